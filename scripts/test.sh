#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test suite (window tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
cd build
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j"$jobs"
else
  ctest --output-on-failure -j"$jobs"
fi
