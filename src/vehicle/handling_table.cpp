/*
 * Turns a JSON object of per-taxi numbers into a checked table, keeps one copy for the run and
 * converts an entry into the car's tuning. Loading reads the whole file and hands its text to the
 * parser, which either returns a complete table or throws HandlingError, so no partly filled table
 * gets out. The shared copy is loaded on first use and stays until it is replaced.
 */
#include "vehicle/handling_table.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets.hpp"
#include "vehicle/handling_error.hpp"

namespace fl {
namespace {

using nlohmann::json;

// What each field may hold: wide enough for any taxi a designer might want, narrow enough
// that the car stays drivable (and the physics step stable).
struct Field {
    const char* name;
    float HandlingTable::Taxi::*value;
    double low, high;
};
// Both ends of a range are allowed. The parser uses this list to refuse unknown names as well as
// to demand present ones, so a new row makes that field compulsory in every entry.
constexpr std::array<Field, 6> kFields{{
    {"mass", &HandlingTable::Taxi::mass, 500, 5000},
    {"engineForce", &HandlingTable::Taxi::engineForce, 1000, 20000},
    {"brakeForce", &HandlingTable::Taxi::brakeForce, 2000, 80000},
    {"grip", &HandlingTable::Taxi::grip, 0.5, 5},
    {"topSpeed", &HandlingTable::Taxi::topSpeed, 5, 50},
    {"steering", &HandlingTable::Taxi::steering, 0.1, 1.2},
}};

std::string number_text(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
}

// An empty pointer means nothing is loaded yet. Being local to the function, the pointer is built
// on the first call, whatever order the program's globals start in.
std::shared_ptr<const HandlingTable>& slot() {
    static std::shared_ptr<const HandlingTable> table;
    return table;
}

}  // namespace

HandlingTable HandlingTable::parse(std::string_view json_text, const std::string& source) {
    // Always throws, so the checks below need no return after it.
    const auto fail = [&](const std::string& where, const std::string& problem) {
        throw HandlingError(source + ": " + (where.empty() ? "" : where + ": ") + problem);
    };
    json root;
    try {
        root = json::parse(json_text);
    } catch (const json::exception& e) {
        fail("", std::string("not valid JSON (") + e.what() + ")");
    }
    if (!root.is_object()) fail("", "expected an object keyed by taxi position");

    // Keyed by number so that the walk below goes 2, 3, ..., 10; as text, "10" would sort before
    // "2".
    std::map<std::size_t, Taxi> found;
    for (const auto& [key, entry] : root.items()) {
        std::size_t position = 0;
        const char* end = key.data() + key.size();
        const auto [at, ec] = std::from_chars(key.data(), end, position);
        // Parsing stops at the first non-digit, so "1a" leaves `at` short of the end. Leading
        // zeros are refused because "01" and "1" would otherwise both name taxi 1.
        if (key.empty() || ec != std::errc() || at != end || (key.size() > 1 && key[0] == '0'))
            fail("\"" + key + "\"", "not a taxi position (0, 1, 2, ...)");
        const std::string where = "taxi " + key;
        if (!entry.is_object()) fail(where, "expected an object");
        for (const auto& [name, value] : entry.items()) {
            bool known = false;
            for (const Field& f : kFields) known = known || name == f.name;
            if (!known) fail(where, "unknown field \"" + name + "\"");
        }
        Taxi taxi;
        for (const Field& f : kFields) {
            auto it = entry.find(f.name);
            if (it == entry.end()) fail(where, std::string("missing field \"") + f.name + "\"");
            if (!it->is_number()) fail(where + ": " + f.name, "expected a number");
            const double d = it->get<double>();
            // Written as a negated test so that a NaN, which fails both comparisons, is refused
            // too.
            if (!(d >= f.low && d <= f.high)) {
                fail(where + ": " + f.name, "must lie between " + number_text(f.low) + " and " +
                                                number_text(f.high) + " (got " + number_text(d) +
                                                ")");
            }
            taxi.*f.value = static_cast<float>(d);
        }
        found[position] = taxi;
    }
    if (found.empty()) fail("", "no taxi has handling");

    HandlingTable table;
    table.source_ = source;
    for (const auto& [position, taxi] : found) {
        // With only 0 and 2 present, position 2 arrives while the table holds one entry, and the
        // error names taxi 1.
        if (position != table.taxis_.size()) {
            fail("taxi " + std::to_string(table.taxis_.size()),
                 "missing (the positions must run 0, 1, 2, ... without a gap)");
        }
        table.taxis_.push_back(taxi);
    }
    return table;
}

HandlingTable HandlingTable::load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HandlingError(path + ": cannot open the handling table");
    std::ostringstream text;
    // An empty file leaves an empty string, which the parser then refuses as invalid JSON.
    text << in.rdbuf();
    if (in.bad()) throw HandlingError(path + ": read error");
    return parse(text.str(), path);
}

const HandlingTable& HandlingTable::shared() {
    auto& s = slot();
    // If loading throws, the slot stays empty and the next call tries again.
    if (!s)
        s = std::make_shared<const HandlingTable>(load_file(asset_path(std::string(kFileName))));
    return *s;
}

void HandlingTable::set_shared(std::shared_ptr<const HandlingTable> table) {
    slot() = std::move(table);
}

// A mass of 1400 and a brake force of 11900 give a brake_decel of 8.5. The parser's lower bound on
// mass keeps that division away from zero.
RaycastCarTuning HandlingTable::tuning(std::size_t position) const {
    RaycastCarTuning t;
    if (position >= taxis_.size()) return t;
    const Taxi& h = taxis_[position];
    t.mass = h.mass;
    t.engine_force = h.engineForce;
    // The car brakes by deceleration; the table gives the force, so a heavier taxi with the
    // same brakes stops later.
    t.brake_decel = h.brakeForce / h.mass;
    t.friction_slip = h.grip;
    t.top_speed = h.topSpeed;
    t.max_steer = h.steering;
    return t;
}

// Positions have no gaps, so comparing counts is enough: 3 entries for 5 taxis reports taxi 3 as
// missing, and 5 entries for 3 taxis reports taxi 3 as surplus.
void HandlingTable::require_taxis(std::size_t taxis) const {
    if (taxis_.size() < taxis) {
        throw HandlingError(source_ + ": taxi " + std::to_string(taxis_.size()) +
                            ": missing; the catalogue has " + std::to_string(taxis) + " taxis");
    }
    if (taxis_.size() > taxis) {
        throw HandlingError(source_ + ": taxi " + std::to_string(taxis) +
                            ": the catalogue has no such taxi (it has " + std::to_string(taxis) +
                            ")");
    }
}

}  // namespace fl
