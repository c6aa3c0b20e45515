#pragma once
// What the SDK has on screen, above the game: banner views at their place and size,
// one full-screen ad with its close button and countdown, and the consent form. Main
// thread only. Each frame it takes the player's taps and the back key first, and lays out
// a list of shapes and texts that the window draws (a headless run keeps only the list).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/color.hpp"
#include "engine/input.hpp"
#include "engine/rect_transform.hpp"
#include "platform/ads/ad_creative.hpp"
#include "platform/ads/ad_format.hpp"
#include "platform/ads/tcf_signals.hpp"

namespace fl {

class AdsCore;
class AdSlot;
class Application;

class AdScreen {
  public:
    // Pixels, origin bottom-left, back to front.
    struct DrawItem {
        enum class Kind { Panel, Text, Picture };
        Kind kind = Kind::Panel;
        Rect rect;
        Color color = Color::white();
        float radius = 0;
        std::string text;
        float text_size = 0;
        bool bold = false;
        bool align_left = false;
        std::vector<PictureShape> picture;
        // Items of one banner view share a name that stands for what they show, so a
        // window may draw them once and keep the picture.
        std::string layer;
    };
    // What a tap can hit, back to front.
    struct Element {
        std::string name;
        Rect rect;
    };
    // The consent form the screen shows: the answer goes to `answered` (purposes, page).
    struct Form {
        std::function<void(const TcfSignals::Purposes&, int consent_screen)> answered;
    };

    AdScreen(std::shared_ptr<AdsCore> core, Application& app);
    ~AdScreen();

    // Start of a frame: returns whether the frame's input was the SDK's.
    bool update(Input& input, double now);
    // Main thread. False when something full-screen is up already.
    bool present_form(Form form);

    const std::vector<DrawItem>& draw_list() const { return draw_; }
    const std::vector<Element>& elements() const { return elements_; }
    const Element* element(const std::string& name) const;
    // Main thread: what a finger lifted on that element does (bots press as a player would,
    // from after the frame's updates). False when nothing of that name is on screen.
    bool tap(const std::string& name);
    // A full-screen ad or the consent form covers the game.
    bool covered() const { return full_ != nullptr || form_ != nullptr; }
    std::optional<AdFormat> full_screen_format() const;
    bool form_showing() const { return form_ != nullptr; }
    // The banner views on screen now.
    int banners_on_screen() const { return banners_on_screen_; }

  private:
    struct FullScreen;
    struct FormState;
    void take_present_requests();
    void tick_full_screen();
    void layout(int w, int h);
    void layout_banner(const AdCreative& c, Rect r, bool tall);
    void layout_full_screen(int w, int h);
    void layout_form(int w, int h);
    void activate(const std::string& name);
    void close_full_screen();
    void answer_form(TcfSignals::Purposes purposes, int screen);
    void panel(Rect r, Color c, float radius = 0);
    void text(Rect r, const std::string& s, float size, Color c, bool bold = false,
              bool left = false);
    void element(const std::string& name, Rect r, std::function<void()> action);

    std::shared_ptr<AdsCore> core_;
    Application& app_;
    double now_ = 0;
    std::unique_ptr<FullScreen> full_;
    std::unique_ptr<FormState> form_;
    std::vector<DrawItem> draw_;
    std::vector<Element> elements_;
    std::vector<std::function<void()>> actions_;
    std::string pressed_;
    int banners_on_screen_ = 0;
    // What the last layout of banners alone was made from: the screen size, then each
    // banner view and its revision. Empty after a layout with something full-screen.
    std::vector<std::pair<const AdSlot*, std::uint64_t>> laid_out_;
};

}  // namespace fl
