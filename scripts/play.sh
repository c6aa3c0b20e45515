#!/usr/bin/env bash
# Sets the machine up, builds, and plays the game in a window (arguments go to fareline).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec build/fareline "$@"
