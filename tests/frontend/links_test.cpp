/*
 * Checks which web addresses the link buttons open and which ones the links file is allowed to
 * supply. The button test takes its expected addresses from the same Links data the build uses,
 * then presses the real buttons and reads the list of URLs the application opened. The loader
 * tests feed files with bad content and expect empty fields instead of errors.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/log.hpp"
#include "frontend/links.hpp"
#include "frontend/menu_fixture.hpp"

namespace fl::testing {
namespace {

class LinksTest : public MenuFixture {};

// rfind with position 0 can match only at the start, so this is a prefix test.
bool acceptable(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("market://", 0) == 0;
}

TEST_F(LinksTest, EveryLinkButtonOpensOneAddressOfTheBuildEveryTime) {
    const Links& links = Links::build(rt->log());
    // The two promo buttons go through menu_promotions, which holds indices into promotions, while
    // game1 to game5 map straight to entries 0 to 4. Rows of one scene stand together, so a scene
    // is loaded once.
    const struct {
        const char* scene;
        const char* handler;
        std::string want;
    } cases[] = {
        {"mainmenu", "RateUs", links.store_app_prefix + links.application_id},
        {"mainmenu", "privacy", links.privacy_policy},
        {"mainmenu", "more", links.developer_page},
        {"mainmenu", "promo1",
         links.promotions[static_cast<std::size_t>(links.menu_promotions[0])].url},
        {"mainmenu", "promo2",
         links.promotions[static_cast<std::size_t>(links.menu_promotions[1])].url},
        {"mainmenu", "game1", links.promotions[0].url},
        {"mainmenu", "game2", links.promotions[1].url},
        {"mainmenu", "game3", links.promotions[2].url},
        {"mainmenu", "game4", links.promotions[3].url},
        {"mainmenu", "game5", links.promotions[4].url},
        {"Splash", "PrivacyLink", links.privacy_policy},
        {"Consent", "terms", links.privacy_policy},
    };
    std::set<std::string> promoted;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        EXPECT_TRUE(acceptable(c.want)) << c.want;
        if (rt->scenes().active_name() != c.scene) open(c.scene);
        if (c.scene == std::string("Consent")) seconds(3.1);
        if (auto* panel = object("PromotionPanel")) panel->set_active(true);
        // The second press shows that a button goes on working, adding exactly one URL each time.
        for (int i = 0; i < 2; ++i) {
            auto before = rt->app().opened_urls().size();
            // A button may sit on a hidden object, and press() would then do nothing.
            if (auto* b = button(c.handler)) b->object().set_active(true);
            ASSERT_TRUE(press(c.handler));
            ASSERT_EQ(rt->app().opened_urls().size(), before + 1);
            EXPECT_EQ(rt->app().opened_urls().back(), c.want);
        }
        const std::string h = c.handler;
        // Promoted games open the store's web page, not a link only the store app knows.
        if (h.rfind("game", 0) == 0 || h.rfind("promo", 0) == 0) {
            EXPECT_EQ(c.want.rfind("https://", 0), 0u) << c.want;
        }
        if (h.rfind("game", 0) == 0) promoted.insert(c.want);
    }
    // The set drops duplicates, so two buttons sharing an address would leave fewer than five.
    EXPECT_EQ(promoted.size(), 5u) << "five different games";
    EXPECT_EQ(links.rate_page().rfind(links.store_app_prefix, 0), 0u);
}

TEST(LinksFile, AddressesThatAreNotHttpsOrStoreLinksAreDropped) {
    Log log;
    log.set_stderr(false);
    int warnings = 0;
    // The comparison adds 1 for a warning and 0 for other levels.
    log.add_sink([&](LogLevel lv, const std::string&) { warnings += lv == LogLevel::Warning; });
    Links links = Links::load(std::string(FARELINE_TEST_DATA) + "/frontend/links_unsafe.json", log);
    EXPECT_EQ(links.privacy_policy, "");  // http://
    EXPECT_EQ(links.developer_page, "");  // javascript:
    EXPECT_EQ(links.promotions[0].url, "https://example.org/game");
    EXPECT_EQ(links.promotions[1].url, "");  // file://
    EXPECT_EQ(links.promotions[3].url, "");  // a space: the platform would refuse it
    EXPECT_EQ(links.promotions[4].url, "");  // missing
    EXPECT_EQ(links.rate_page(), "market://details?id=net.example.game");
    // Matches the four refused addresses above; the missing one is left empty without a warning.
    EXPECT_EQ(warnings, 4);

    Links none = Links::load(std::string(FARELINE_TEST_DATA) + "/frontend/no_such_file.json", log);
    EXPECT_EQ(none.rate_page(), "");
}

TEST(LinksFile, AFieldOfTheWrongTypeIsSkippedNotThrown) {
    Log log;
    log.set_stderr(false);
    const auto path = std::string(FARELINE_TEST_DATA) + "/frontend/links_wrong_types.json";
    // Declared outside the macro, whose statement runs in a block of its own, so the result is
    // still there to check.
    Links links;
    ASSERT_NO_THROW(links = Links::load(path, log));
    EXPECT_EQ(links.promotions[0].title, "");
    // The wrongly typed title does not cost the entry its valid address.
    EXPECT_EQ(links.promotions[0].url, "https://example.org/game");
    EXPECT_EQ(links.rate_page(), "");  // the application id is not text
}

}  // namespace
}  // namespace fl::testing
