// The pause panel as a player meets it: the P key, restart, settings on top, cash at the edge.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/box_collider.hpp"
#include "engine/input.hpp"
#include "engine/preference_store.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/ui_event_system.hpp"
#include "level/player.hpp"
#include "level/taxi_coin.hpp"
#include "scenes/gameplay_fixture.hpp"
#include "state/stored_sum.hpp"

namespace fl {
namespace {

using test::GameplayScene;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct PausePanel : GameplayScene {
    void tap_key(Key k) {
        t->input().set_key(k, true);
        t->frame(kStep);
        t->input().set_key(k, false);
        t->frame(kStep);
    }
    // A press and release at a screen point, a frame each.
    void click(Vec2 p) {
        t->input().set_pointer(p);
        t->input().set_mouse_button(0, true);
        t->frame(kStep);
        t->input().set_mouse_button(0, false);
        t->frame(kStep);
    }
    void reach_drop_zone() {
        GameObject* zone = t->find_with_tag("DROP");
        ASSERT_NE(zone, nullptr);
        lm().player->get<Player>()->on_trigger_enter(*zone->get<BoxCollider>());
    }
    std::vector<std::pair<std::string, PreferenceStore::Value>> stored() {
        auto e = t->prefs().entries();
        std::sort(e.begin(), e.end());
        return e;
    }
};

TEST(StoredSum, AdditionsStopAtTheEndsOfTheRange) {
    struct Case {
        std::int32_t a, b, sum;
    };
    for (Case c :
         {Case{1200, 500, 1700}, Case{kMax - 500, 500, kMax}, Case{kMax - 499, 500, kMax},
          Case{kMax, kMax, kMax}, Case{kMin, -1, kMin}, Case{kMin, kMax, -1}, Case{-300, 500, 200}})
        EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

// Every handler that adds to "TotalCash" or "score", at the top of the range.
TEST_F(PausePanel, CashAndScoreAdditionsSaturateAtTheTop) {
    t->prefs().set_int("TotalCash", kMax - 100);
    start(2);
    EXPECT_EQ(gm().EANTTEXT->text, std::to_string(kMax - 100));
    gm().complete();
    EXPECT_EQ(t->prefs().get_int("TotalCash"), kMax);
    EXPECT_EQ(gm().totalCoins->text, std::to_string(kMax));
    gm().watchvidoadd();
    EXPECT_EQ(t->prefs().get_int("TotalCash"), kMax);
    EXPECT_EQ(gm().totalCoins->text, std::to_string(kMax));

    t->prefs().set_int("score", kMax - 5);
    GameObject* coin = t->create("coin");
    coin->tag = "Coin";
    TaxiCoin* collector = lm().player->get<TaxiCoin>();
    ASSERT_NE(collector, nullptr);
    collector->collect(*coin);
    EXPECT_EQ(t->prefs().get_int("score"), kMax);
}

}  // namespace
}  // namespace fl
