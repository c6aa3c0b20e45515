// Notes for presses that show nothing else: they come from a listener of their own beside
// the button's handlers, say what the press could not do, and go after a moment.
#include <string>

#include "engine/application.hpp"
#include "engine/game_object.hpp"
#include "engine/input.hpp"
#include "engine/rect_transform.hpp"
#include "engine/text.hpp"
#include "engine/ui_event_system.hpp"
#include "menu_fixture.hpp"
#include "scenes/press_message.hpp"

namespace fl::testing {
namespace {

// Clicks with the pointer instead of calling handlers, because the notes come from a listener
// beside them.
class PressMessages : public MenuFixture {
  protected:
    const GameObject* note() const {
        auto all = rt->find_components<PressMessage>(true);
        return all.empty() ? nullptr : &all.front()->note->object();
    }
    // Gives an empty string while the note is hidden or absent, so old text on a hidden note does
    // not count as shown.
    std::string shown_note() const {
        const GameObject* n = note();
        return n && n->active_in_hierarchy() ? n->get<Text>()->text : "";
    }
    // Press and release get a frame each, so the input is seen in both states. The button must not
    // be null.
    void click(Button* b) {
        Vec2 p = b->object().get<RectTransform>()->screen_rect().center();
        rt->input().set_pointer(p);
        rt->input().set_mouse_button(0, true);
        frames(1);
        rt->input().set_mouse_button(0, false);
        frames(1);
    }
};

TEST_F(PressMessages, LockedLevelsAndCityModeSayWhyAndChangeNothingElse) {
    open("mainmenu");
    mainmenu& m = *mainmenu::Instance;
    ASSERT_NE(note(), nullptr);
    EXPECT_EQ(shown_note(), "");
    m.mainpanel->set_active(false);
    m.modepanel->set_active(true);
    frames(1);
    const auto prefs_before = rt->prefs().entries();
    // The counter keeps running, so the test compares it with its value before the click.
    const unsigned clicks = rt->ui().button_presses();
    click(button("citymode"));
    EXPECT_EQ(shown_note(), "City Mode is coming soon");
    EXPECT_EQ(rt->ui().button_presses(), clicks + 1);
    EXPECT_TRUE(m.modepanel->active_in_hierarchy());
    EXPECT_EQ(rt->prefs().entries(), prefs_before);
    // A tenth of a second past the note's lifetime, when it must be gone.
    seconds(PressMessage::kSeconds + 0.1);
    EXPECT_EQ(shown_note(), "");

    m.modepanel->set_active(false);
    m.levelPanel->set_active(true);
    frames(1);
    // Lock 2 covers level 4.
    Vec2 p = m.locks[2]->get<RectTransform>()->screen_rect().center();
    // The same steps as click(), written out because a lock is a plain object and click() takes a
    // Button.
    rt->input().set_pointer(p);
    rt->input().set_mouse_button(0, true);
    frames(1);
    rt->input().set_mouse_button(0, false);
    frames(1);
    EXPECT_EQ(shown_note(), "Finish level 3 to unlock");
    EXPECT_TRUE(m.levelPanel->active_in_hierarchy());
    EXPECT_EQ(rt->prefs().entries(), prefs_before);
}

TEST_F(PressMessages, ALinkThatCannotOpenIsSaidSoAndOneThatOpensIsNot) {
    open("mainmenu");
    mainmenu& m = *mainmenu::Instance;
    click(button("privacy"));
    EXPECT_EQ(shown_note(), "");
    // Set on the live menu, since the links loader would already have dropped a file address.
    m.links.privacy_policy = "file:///etc/passwd";  // refused by the opener
    click(button("privacy"));
    EXPECT_EQ(shown_note(), "The link could not be opened");
}

}  // namespace
}  // namespace fl::testing
