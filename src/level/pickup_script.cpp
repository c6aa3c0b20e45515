/*
 * Holds the pick-up scene of each level as data and works out when its mission panel appears.
 * Player::tarncam() plays a script row by row: it performs the row's actions, then waits the row's
 * time. panel_time() walks the same rows without performing them, so a changed wait before the
 * panel shifts both the scene and the computed time. The scenes share a core: child 4 starts
 * "Enter", child 11's animator is enabled, then child 12 is switched on and child 4 off.
 */
#include "level/pickup_script.hpp"

#include <array>

namespace fl::pickups {

using namespace act;

namespace {

// Short name for the table; being negative, it can't be mistaken for a real wait, zero included.
constexpr double kEnd = ScriptRow::kEnd;

// Row i is level i + 1, and the vectors are built once, on the first call, so pointers from
// script() stay valid. A script row with no actions is a plain delay: level 3 opens with 20
// seconds of it, while levels 8 and 10 act in their first row. Within a row the actions run in the
// order written with no wait between them, so a step that must be seen before another needs an
// earlier row.
const std::array<PickupScript, 10>& table() {
    static const std::array<PickupScript, 10> t = {
        // 1: the bus brings her to the terminal; she walks to the taxi.
        PickupScript{
            {{}, 3},
            {{off(ref("ROADBUS")), on(ref("terminamusc")), on(ref("terminalbus"))}, 2},
            {{off(child_of("terminalbus", 0)), on(ref("fadepanel")), on(ref("doorcam"))}, 1.5},
            {{animator(ref("busdoor"))}, 2.5},
            {{off(ref("fadepanel")), animator(ref("FEMEL1")), follower(ref("FEMEL1"))}, 3},
            {{off(ref("doorcam")), on(ref("terminacam"))}, 5},
            {{camera_on(), off(ref("pepl1")), off(ref("terminacam")), off(ref("FEMEL1")),
              on(ref("fadepanel"))},
             1.5},
            {{off(ref("fadepanel")), enter_on_4()}, 2.3},
            {{animator(child(11))}, 2},
            {{off(child(4)), on(child(12)), state(ref("GIRLENTERCAR"), "girlenter")}, 2.3},
            {{animator(child(6))}, 2},
            {{off(ref("terminamusc")), on(ref("instructionpanel")), off(ref("GIRLENTERCAR")),
              on(child(5))},
             1.5},
            {{}, kEnd},
        },
        // 2: the office.
        PickupScript{
            {{}, 3},
            {{on(ref("TARNCAM1")), off(ref("tarncam4")), on(ref("fadepanel"))}, 4},
            {{on(ref("TARNCAM2")), off(ref("fadepanel")), off(ref("TARNCAM1"))}, 6},
            {{off(ref("TARNCAM2")), on(ref("tarncam3"))}, 4},
            {{camera_on(), on(ref("fadepanel")), enter_on_4()}, 2.3},
            {{animator(child(11))}, 2},
            {{on(child(12)), off(child(4)), off(ref("TARNCAM2")), off(ref("tarncam3")),
              state(ref("manpassnger1"), "MAN ENTER")},
             2.3},
            {{off(ref("fadepanel")), animator(child(6))}, 2},
            {{on(child(9)), off(ref("manpassnger1")), off(ref("carsitem")),
              on(ref("instructionpanel"))},
             kEnd},
        },
        // 3: the event.
        PickupScript{
            {{}, 20},
            {{off(ref("poepl3")), enter_on_4(), camera_on(), dress_female(child(5), 0)}, 2.3},
            {{animator(child(11))}, 1.5},
            {{on(child(12)), off(child(4)), state(ref("passngser3"), "femaleenter3")}, 2.3},
            {{animator(child(6))}, 1.5},
            {{on(child(5)), off(ref("passngser3"))}, 1.5},
            {{on(ref("instructionpanel"))}, kEnd},
        },
        // 4: the accident.
        PickupScript{
            {{}, 5},
            {{clip(ref("langracam"), "lagra2")}, 5},
            {{off(ref("langracam")), on(ref("cam4"))}, 12},
            {{enter_on_4(), camera_on(), off(ref("langra"))}, 2.3},
            {{animator(child(11))}, 2},
            {{on(child(12)), off(child(4))}, 1.5},
            {{on(ref("instructionpanel"))}, kEnd},
        },
        // 5: the restaurant.
        PickupScript{
            {{}, 12},
            {{off(ref("hotelcam2")), on(ref("hotelcam1")), on(ref("fadepanel")), enter_on_4()},
             2.3},
            {{animator(child(11))}, 2},
            {{on(child(12)), off(child(4))}, 3},
            {{off(ref("fadepanel")), camera_on(), off(ref("hotelitem")),
              on(ref("instructionpanel"))},
             kEnd},
        },
        // 6: the patient.
        PickupScript{
            {{}, 3},
            {{clip(ref("mareezcam"), "mareezcam1")}, 2.5},
            {{clip(ref("mareezcam"), "mareezcam2")}, 5},
            {{camera_on(), off(ref("mareezcam")), on(child(9)), dress_male(child(9), 9),
              enter_on_4()},
             2.3},
            {{animator(child(11))}, 2},
            {{on(child(12)), off(child(4))}, 1.5},
            {{off(ref("doctor")), on(ref("instructionpanel"))}, kEnd},
        },
        // 7: the airport.
        PickupScript{
            {{}, 5},
            {{off(ref("PLANE")), camera_on(), enter_on_4()}, 2.3},
            {{animator(child(11))}, 2},
            {{on(child(12)), off(child(4))}, 1.5},
            {{on(ref("instructionpanel"))}, kEnd},
        },
        // 8: the labourer, straight away.
        PickupScript{
            {{camera_on(), enter_on_4()}, 2.3},
            {{animator(child(11))}, 2},
            {{on(child(12)), off(child(4)), state(ref("labou8"), "MAN ENTER")}, 2.3},
            {{animator(child(6))}, 2.5},
            {{off(ref("labou8")), on(child(9)), dress_male(child(9), 9),
              on(ref("instructionpanel"))},
             kEnd},
        },
        // 9: the student.
        PickupScript{
            {{}, 7.5},
            {{clip(ref("camf5nsh"), "cam5end2")}, 4},
            {{camera_on(), off(ref("camf5nsh")), enter_on_4()}, 2.3},
            {{animator(child(11))}, 2},
            {{on(child(12)), off(child(4)), state(ref("student5"), "femaleenter3")}, 2.3},
            {{animator(child(6))}, 2.5},
            {{on(child(5)), off(ref("student5")), dress_female(child(5), 0)}, 1.5},
            {{on(ref("instructionpanel"))}, kEnd},
        },
        // 10: the bank officer, straight away.
        PickupScript{
            {{enter_on_4()}, 2.3},
            {{animator(child(11))}, 2},
            {{on(child(12)), off(child(4)), state(ref("bankgirl"), "femaleenter3")}, 2.3},
            {{animator(child(6))}, 2.5},
            {{on(child(5)), off(ref("banker")), camera_on(), dress_female(child(5), 4)}, 1.5},
            {{on(ref("instructionpanel"))}, kEnd},
        },
    };
    return t;
}

// Matches only switching on the panel object itself; an action on one of its children (child >= 0)
// doesn't count. The field name is compared as text, so renaming it in the table without changing
// it here makes panel_time() return -1.
bool shows_panel(const ScriptRow& row) {
    for (const auto& a : row.actions)
        if (a.kind == ActionKind::Activate && a.target.field == "instructionpanel" &&
            a.target.child < 0)
            return true;
    return false;
}

}  // namespace

const PickupScript* script(int level) {
    if (level < 1 || level > 10) return nullptr;
    return &table()[static_cast<std::size_t>(level - 1)];
}

// Level 8 as an example: its panel is in the fifth row, so the four waits before it give 2.3 + 2 +
// 2.3 + 2.5 = 9.1 seconds.
double panel_time(int level) {
    const PickupScript* s = script(level);
    if (!s) return -1;
    double t = 0;
    for (const auto& row : *s) {
        // Checked before this row's wait is added, because a row's actions come before its wait.
        // In level 1 the panel row's own 1.5 seconds are therefore left out of the 27.1.
        if (shows_panel(row)) return t;
        // Keeps a negative kEnd from being subtracted from the sum.
        if (row.wait > 0) t += row.wait;
    }
    // Also reached when a script never activates the panel, so -1 doesn't by itself mean an
    // unknown level.
    return -1;
}

}  // namespace fl::pickups
