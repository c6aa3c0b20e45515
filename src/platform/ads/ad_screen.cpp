/*
 * Shows banners, one full-screen ad at a time and the consent form as a list of shapes, and turns
 * taps into actions. Each update moves the ad's timers, takes waiting show requests, lays out,
 * handles input against that layout, then lays out again so the result shows in the same frame.
 * Layout fills three lists: what to draw, what can be hit, and an action for each hit area at the
 * same index. Full-screen state and form state exclude each other, and ad events reach a slot's
 * handlers through the core.
 */
#include "platform/ads/ad_screen.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/application.hpp"
#include "platform/ads/ad_size.hpp"
#include "platform/ads/ad_slot.hpp"
#include "platform/ads/ads_core.hpp"

namespace fl {

// The creative is a copy taken when the ad goes up, so drawing doesn't depend on later changes to
// the slot. `shown_at` is on the clock passed to update, and `earned` turns true once and stays
// so.
struct AdScreen::FullScreen {
    std::shared_ptr<AdSlot> slot;
    AdFormat format;
    AdCreative creative;
    double shown_at = 0;
    bool earned = false;
};

// The switches start all off, so confirming without touching any of them answers with no purpose
// granted. `manage` picks the second page.
struct AdScreen::FormState {
    Form form;
    bool manage = false;
    TcfSignals::Purposes switches{};
};

namespace {

const Color kInk = Color::rgb(30, 30, 30);
const Color kCard = Color::rgb(250, 250, 247);
const Color kBlue = Color::rgb(38, 110, 220);
const Color kShade = Color::rgb(0, 0, 0, 150);

Rect place(Rect outer, float fx, float fy, float fw, float fh) {
    return {outer.x + outer.w * fx, outer.y + outer.h * fy, outer.w * fw, outer.h * fh};
}

}  // namespace

AdScreen::AdScreen(std::shared_ptr<AdsCore> core, Application& app)
    : core_(std::move(core)), app_(app) {}

// Defined here because the unique_ptr members need the complete FullScreen and FormState, which
// the header only declares.
AdScreen::~AdScreen() = default;

std::optional<AdFormat> AdScreen::full_screen_format() const {
    if (!full_) return std::nullopt;
    return full_->format;
}

// Searches from the front, so the topmost of two equal names wins. The pointer is good only until
// the next layout rebuilds the list.
const AdScreen::Element* AdScreen::element(const std::string& name) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

// Lays out at once, so the form's buttons can be found by tap() before the next update.
bool AdScreen::present_form(Form form) {
    if (covered()) return false;
    form_ = std::make_unique<FormState>();
    form_->form = std::move(form);
    layout(app_.screen_width(), app_.screen_height());
    return true;
}

// The first live request takes the screen; a later one in the same batch finds it covered and is
// refused like a request made during an ad.
void AdScreen::take_present_requests() {
    for (auto& slot : core_->take_present_requests()) {
        if (slot->destroyed()) continue;
        if (covered()) {
            // It was never on screen: it can still be shown later.
            slot->set_state(AdSlot::State::Loaded);
            AdError e(AdErrorCode::AnotherAdShowing, "Another full-screen ad is on screen");
            core_->deliver_soon(slot, [e](const AdSlot::Handlers& h) {
                if (h.failed_to_show) h.failed_to_show(e);
            });
            continue;
        }
        auto snap = slot->snapshot();
        full_ = std::make_unique<FullScreen>();
        full_->slot = slot;
        full_->format = slot->format();
        full_->creative = snap.creative.value_or(AdCreative{});
        full_->shown_at = now_;
        AdEvent ev = slot->event();
        // Opened and impression go in one delivery, which fixes their order.
        core_->deliver_soon(slot, [ev](const AdSlot::Handlers& h) {
            if (h.opened) h.opened(ev);
            if (h.impression) h.impression(ev);
        });
    }
}

// Drops an ad whose slot was destroyed and marks a rewarded ad as earned once its time is up. The
// `earned` check keeps the reward from being sent again every frame.
void AdScreen::tick_full_screen() {
    if (full_ && full_->slot->destroyed()) full_.reset();  // gone with its owner, silently
    if (!full_ || full_->format != AdFormat::Rewarded || full_->earned) return;
    // The small margin absorbs rounding in the clock: shown at 5 with a duration of 10, a time a
    // hair under 15 still counts.
    if (now_ + 1e-9 < full_->shown_at + core_->settings().rewarded_duration) return;
    full_->earned = true;
    if (core_->settings().reward_order == RewardOrder::RewardThenClose) {
        core_->deliver_soon(full_->slot, [](const AdSlot::Handlers& h) {
            if (h.reward) h.reward(Reward{});
        });
    }
}

// Needs a full-screen ad to be up. The slot pointer and the reward decision are taken before the
// reset, since both come from the state it frees. With CloseThenReward one delivery makes both
// calls, so closed comes before the reward.
void AdScreen::close_full_screen() {
    auto slot = full_->slot;
    bool pay_after = full_->earned && full_->format == AdFormat::Rewarded &&
                     core_->settings().reward_order == RewardOrder::CloseThenReward;
    full_.reset();
    slot->set_state(AdSlot::State::Spent);
    AdEvent ev = slot->event();
    core_->deliver_soon(slot, [ev, pay_after](const AdSlot::Handlers& h) {
        if (h.closed) h.closed(ev);
        if (pay_after && h.reward) h.reward(Reward{});
    });
}

// By value: a caller may pass the switches of the very form this frees.
void AdScreen::answer_form(TcfSignals::Purposes purposes, int screen) {
    // The callback is moved out and the form freed before it runs, so the callback finds the
    // screen uncovered and may present another form.
    auto done = std::move(form_->form.answered);
    form_.reset();
    if (done) done(purposes, screen);
}

bool AdScreen::update(Input& in, double now) {
    now_ = now;
    const int w = app_.screen_width(), h = app_.screen_height();
    // The first tick clears an ad whose slot is gone, so a waiting request can have the screen in
    // this same frame. The second lets an ad that has just gone up earn at once if its duration is
    // zero.
    tick_full_screen();
    take_present_requests();
    tick_full_screen();
    // Hit tests below need the rectangles of this frame, not those from before a resize or a new
    // ad.
    layout(w, h);

    // While something covers the game all input counts as taken, even a press that hits no
    // element.
    bool took = covered();
    bool down = in.mouse_button_down(0);
    bool up = in.mouse_button_up(0);
    Vec2 at = in.pointer();
    // Touches override the mouse position, and the last touch that began or ended this frame gives
    // the point tested.
    for (const Touch& t : in.touches()) {
        if (t.phase == TouchPhase::Began) down = true, at = t.position;
        if (t.phase == TouchPhase::Ended) up = true, at = t.position;
    }
    auto hit = [&]() -> std::string {
        for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
            if (it->rect.contains(at)) return it->name;
        return {};
    };
    if (down) {
        // A press on nothing clears the name, so sliding onto a button and lifting there doesn't
        // trigger it.
        pressed_ = hit();
        if (!pressed_.empty()) took = true;
    }
    if (up && !pressed_.empty()) {
        took = true;
        // The lift counts only on the element that was pressed. Comparing names rather than
        // pointers lets a press survive the layouts that happen between press and lift.
        std::string name = std::exchange(pressed_, {});
        if (hit() == name) activate(name);
    }
    if (in.key_down(Key::Escape) && covered()) {
        // The back key belongs to the ad while it covers the game; it closes it once the
        // close button is up.
        took = true;
        // The form has no AdClose element, so the back key is swallowed there without answering
        // it.
        if (full_ && element("AdClose") != nullptr) close_full_screen();
    }
    layout(w, h);
    return took;
}

// Skips the press-and-lift check and acts on the last layout; what it changes is drawn by a later
// layout.
bool AdScreen::tap(const std::string& name) {
    if (!element(name)) return false;
    activate(name);
    return true;
}

void AdScreen::activate(const std::string& name) {
    for (std::size_t i = elements_.size(); i-- > 0;) {
        if (elements_[i].name == name) {
            // Runs a copy, because the action may end up in a new layout: an answered form's
            // callback can present another form, which clears `actions_` while the action is still
            // running.
            auto action = actions_[i];
            action();
            return;
        }
    }
}

void AdScreen::panel(Rect r, Color c, float radius) {
    DrawItem d;
    d.kind = DrawItem::Kind::Panel;
    d.rect = r;
    d.color = c;
    d.radius = radius;
    draw_.push_back(std::move(d));
}

void AdScreen::text(Rect r, const std::string& s, float size, Color c, bool bold, bool left) {
    DrawItem d;
    d.kind = DrawItem::Kind::Text;
    d.rect = r;
    d.text = s;
    d.text_size = size;
    d.color = c;
    d.bold = bold;
    d.align_left = left;
    draw_.push_back(std::move(d));
}

// The one place that adds to `elements_` and `actions_`, keeping their indexes matched as
// activate() relies on. Later calls lie on top of earlier ones.
void AdScreen::element(const std::string& name, Rect r, std::function<void()> action) {
    elements_.push_back({name, r});
    actions_.push_back(std::move(action));
}

void AdScreen::layout(int w, int h) {
    const auto banners = core_->banners();
    if (full_ || form_) {
        // An empty record never equals a new one, which has at least the screen entry, so banners
        // are laid out afresh once the cover is gone.
        laid_out_.clear();
    } else {
        // Banners alone change only with the screen or their slots: most frames keep the
        // list they had.
        std::vector<std::pair<const AdSlot*, std::uint64_t>> from;
        from.reserve(banners.size() + 1);
        // Width sits in the upper 32 bits and height in the lower, so 1920x1080 and 1080x1920
        // differ. Revisions are unique across slots, so a new slot at a freed slot's address isn't
        // taken for the old one.
        from.emplace_back(nullptr,
                          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(w)) << 32) |
                              static_cast<std::uint32_t>(h));
        for (const auto& slot : banners) from.emplace_back(slot.get(), slot->revision());
        if (from == laid_out_) return;
        laid_out_ = std::move(from);
    }
    draw_.clear();
    elements_.clear();
    actions_.clear();
    banners_on_screen_ = 0;
    int n = 0;
    for (auto& slot : banners) {
        auto snap = slot->snapshot();
        if (snap.destroyed || snap.hidden || snap.state != AdSlot::State::Loaded) continue;
        if (!snap.creative) continue;
        AdSlot::Banner b = slot->banner();
        Vec2 size = b.size.pixels(w, h);
        float x = 0, y = 0;
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        // With y growing upwards, Bottom can leave y at 0. A 320x50 banner on a 1920x1080 screen
        // is 960x150 pixels, so Top puts it at x 480, y 930.
        switch (b.position) {
            case AdPosition::Top:
                x = (fw - size.x) / 2, y = fh - size.y;
                break;
            case AdPosition::Bottom:
                x = (fw - size.x) / 2;
                break;
            case AdPosition::TopLeft:
                y = fh - size.y;
                break;
            case AdPosition::TopRight:
                x = fw - size.x, y = fh - size.y;
                break;
            case AdPosition::BottomLeft:
                break;
            case AdPosition::BottomRight:
                x = fw - size.x;
                break;
            case AdPosition::Center:
                x = (fw - size.x) / 2, y = (fh - size.y) / 2;
                break;
        }
        Rect r{std::round(x), std::round(y), size.x, size.y};
        // Numbers count only the banners drawn, so hiding the first one renames those after it.
        std::string name = "AdBanner" + std::to_string(++n);
        layout_banner(*snap.creative, r, size.y > size.x * 0.5f);
        AdCreative creative = *snap.creative;
        // The action keeps its own hold on the slot and a copy of the link, as it outlives this
        // loop.
        element(name, r, [this, slot, link = creative.link] {
            AdEvent ev = slot->event();
            core_->deliver_soon(slot, [ev](const AdSlot::Handlers& h) {
                if (h.clicked) h.clicked(ev);
            });
            app_.open_url(link);
        });
        ++banners_on_screen_;
    }
    // Comes after the banners so that its shapes and hit areas lie over them.
    if (full_) layout_full_screen(w, h);
    if (form_) layout_form(w, h);
}

// A strip 960x150 gets pad 12, a picture 201.6x126 at the left, and a button 249.6 wide at the
// right; the headline takes what is left between. Tall banners stack headline, body and button
// under each other, with the picture on top.
void AdScreen::layout_banner(const AdCreative& c, Rect r, bool tall) {
    std::size_t first = draw_.size();
    panel(r, c.background);
    float pad = std::max(2.0f, r.h * (tall ? 0.03f : 0.08f));
    if (!tall) {
        float side = r.h - 2 * pad;
        DrawItem pic;
        pic.kind = DrawItem::Kind::Picture;
        pic.rect = {r.x + pad, r.y + pad, side * 1.6f, side};
        pic.picture = c.picture;
        draw_.push_back(std::move(pic));
        float cta_w = std::min(r.w * 0.26f, r.h * 2.6f);
        Rect cta{r.x + r.w - cta_w - pad, r.y + pad * 1.5f, cta_w, r.h - 3 * pad};
        panel(cta, c.accent, cta.h * 0.3f);
        text(cta, c.action, cta.h * 0.42f, kInk, true);
        float tx = r.x + pad * 2 + side * 1.6f;
        text({tx, r.y, cta.x - tx - pad, r.h}, c.headline, r.h * 0.34f, c.ink, true, true);
    } else {
        DrawItem pic;
        pic.kind = DrawItem::Kind::Picture;
        pic.rect = place(r, 0.04f, 0.42f, 0.92f, 0.54f);
        pic.picture = c.picture;
        draw_.push_back(std::move(pic));
        text(place(r, 0.05f, 0.27f, 0.9f, 0.13f), c.headline, r.h * 0.075f, c.ink, true);
        text(place(r, 0.05f, 0.17f, 0.9f, 0.1f), c.body, r.h * 0.045f, c.ink);
        Rect cta = place(r, 0.25f, 0.03f, 0.5f, 0.12f);
        panel(cta, c.accent, cta.h * 0.3f);
        text(cta, c.action, cta.h * 0.45f, kInk, true);
    }
    Rect badge{r.x, r.y + r.h - std::max(10.0f, r.h * (tall ? 0.07f : 0.3f)),
               std::max(16.0f, r.h * (tall ? 0.1f : 0.42f)),
               std::max(10.0f, r.h * (tall ? 0.07f : 0.3f))};
    panel(badge, Color::rgb(255, 204, 0));
    text(badge, "Ad", badge.h * 0.75f, kInk, true);
    // The name holds creative and size but not position, for example "id@960x150", and goes on
    // every item this call added, from `first` on.
    std::string layer = c.id + "@" + std::to_string(static_cast<int>(r.w)) + "x" +
                        std::to_string(static_cast<int>(r.h));
    for (std::size_t i = first; i < draw_.size(); ++i) draw_[i].layer = layer;
}

void AdScreen::layout_full_screen(int w, int h) {
    const AdCreative& c = full_->creative;
    const auto& s = core_->settings();
    Rect all{0, 0, static_cast<float>(w), static_cast<float>(h)};
    float u = all.h / 100.0f;  // one hundredth of the screen height
    panel(all, c.background);
    // Added first, so the close button and the continue bar placed over it win the hit test.
    element("AdCreative", all, [this] {
        AdEvent ev = full_->slot->event();
        core_->deliver_soon(full_->slot, [ev](const AdSlot::Handlers& h) {
            if (h.clicked) h.clicked(ev);
        });
        app_.open_url(full_->creative.link);
    });
    DrawItem pic;
    pic.kind = DrawItem::Kind::Picture;
    pic.rect = place(all, 0.05f, 0.16f, 0.46f, 0.66f);
    pic.picture = c.picture;
    draw_.push_back(std::move(pic));
    text(place(all, 0.54f, 0.56f, 0.42f, 0.2f), c.headline, 8 * u, c.ink, true);
    text(place(all, 0.54f, 0.38f, 0.42f, 0.16f), c.body, 4.2f * u, c.ink);
    Rect cta = place(all, 0.6f, 0.18f, 0.3f, 0.12f);
    panel(cta, c.accent, cta.h * 0.3f);
    text(cta, c.action, 5 * u, kInk, true);
    Rect badge{2 * u, all.h - 7 * u, 7 * u, 5 * u};
    panel(badge, Color::rgb(255, 204, 0), u);
    text(badge, "Ad", 3.6f * u, kInk, true);

    double shown = now_ - full_->shown_at;
    Rect close{all.w - 11 * u, all.h - 11 * u, 9 * u, 9 * u};
    bool can_close = true;
    if (full_->format == AdFormat::Interstitial && shown + 1e-9 < s.interstitial_close_delay) {
        can_close = false;
        // Rounds up, so a delay of 3 shows 3 at 0.5 seconds and 1 at 2 seconds, and never 0 before
        // the close button replaces it.
        int left = static_cast<int>(std::ceil(s.interstitial_close_delay - shown - 1e-9));
        panel(close, kShade, close.h * 0.5f);
        text(close, std::to_string(left), 4.5f * u, Color::white(), true);
    }
    if (full_->format == AdFormat::Rewarded) {
        Rect pill{11 * u, all.h - 9.5f * u, 34 * u, 7 * u};
        panel(pill, kShade, pill.h * 0.5f);
        double left = s.rewarded_duration - shown;
        std::string label =
            full_->earned
                ? "Reward earned"
                : "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-9))) + " s";
        text(pill, label, 4 * u, Color::white(), true);
        // How far the video has played.
        float played = static_cast<float>(std::clamp(shown / s.rewarded_duration, 0.0, 1.0));
        panel({0, 0, all.w, 1.2f * u}, kShade);
        panel({0, 0, all.w * played, 1.2f * u}, c.accent);
    }
    if (full_->format == AdFormat::AppOpen) {
        Rect bar{0, 0, all.w, 9 * u};
        panel(bar, kShade);
        text(bar, "Continue to the game  >", 4.2f * u, Color::white(), true);
        element("AdContinue", bar, [this] { close_full_screen(); });
    }
    // Only an interstitial makes the player wait. A rewarded ad can be closed from the start, but
    // before `earned` is set that pays nothing.
    if (can_close) {
        panel(close, kShade, close.h * 0.5f);
        text(close, "X", 5 * u, Color::white(), true);
        element("AdClose", close, [this] { close_full_screen(); });
    }
}

void AdScreen::layout_form(int w, int h) {
    Rect all{0, 0, static_cast<float>(w), static_cast<float>(h)};
    float u = all.h / 100.0f;
    panel(all, kShade);
    // Does nothing on purpose: it catches taps beside the card that would otherwise hit a banner
    // underneath.
    element("ConsentShade", all, [] {});
    // On 1920x1080 a unit is 10.8 pixels, so the card is 1620 wide; a narrow screen limits it to
    // nine tenths of the width.
    float cw = std::min(all.w * 0.9f, 150 * u);
    Rect card{(all.w - cw) / 2, 6 * u, cw, 88 * u};
    panel(card, kCard, 3 * u);
    auto button = [&](const std::string& name, Rect r, const std::string& label, bool primary,
                      std::function<void()> fn) {
        panel(r, primary ? kBlue : Color::rgb(225, 230, 238), r.h * 0.25f);
        text(r, label, 4 * u, primary ? Color::white() : kBlue, true);
        element(name, r, std::move(fn));
    };
    FormState& f = *form_;
    if (!f.manage) {
        text(place(card, 0.06f, 0.8f, 0.88f, 0.14f), "Fareline asks for your consent", 6 * u, kInk,
             true);
        text(place(card, 0.06f, 0.36f, 0.88f, 0.44f),
             "Fareline and its house ad network would like to use your data to store and "
             "read information on this device, choose and measure the ads you see, and "
             "improve the game. You can allow all of it, none of it, or choose purpose by "
             "purpose under Manage options. Ads keep playing either way.",
             3.6f * u, Color::rgb(60, 60, 60));
        button("ConsentAccept", place(card, 0.53f, 0.2f, 0.41f, 0.12f), "Consent", true, [this] {
            TcfSignals::Purposes all{};
            all.fill(true);
            answer_form(all, 1);
        });
        button("ConsentReject", place(card, 0.06f, 0.2f, 0.41f, 0.12f), "Do not consent", false,
               [this] { answer_form(TcfSignals::Purposes{}, 1); });
        button("ConsentManage", place(card, 0.3f, 0.05f, 0.4f, 0.1f), "Manage options", false,
               [this] { form_->manage = true; });
        return;
    }
    text(place(card, 0.06f, 0.86f, 0.88f, 0.11f), "Manage options", 5.5f * u, kInk, true);
    for (int i = 0; i < TcfSignals::kPurposeCount; ++i) {
        // Six rows to a column, filled downwards: index 7 is column 1, row 1, at 0.51 across and
        // 0.635 up the card.
        int col = i / 6, row = i % 6;
        Rect line = place(card, 0.04f + 0.47f * col, 0.73f - 0.095f * row, 0.45f, 0.085f);
        bool on = f.switches[static_cast<std::size_t>(i)];
        Rect track{line.x, line.y + line.h * 0.2f, line.h * 1.5f, line.h * 0.6f};
        panel(track, on ? kBlue : Color::rgb(190, 195, 205), track.h * 0.5f);
        float knob = track.h * 0.8f;
        panel({on ? track.x + track.w - knob - track.h * 0.1f : track.x + track.h * 0.1f,
               track.y + track.h * 0.1f, knob, knob},
              Color::white(), knob * 0.5f);
        text({track.x + track.w + u, line.y, line.w - track.w - u, line.h},
             std::string(TcfSignals::purpose_name(i + 1)), 2.6f * u, kInk, false, true);
        // Names and labels count purposes from 1, the switches from 0. The flip shows at the next
        // layout.
        element("ConsentPurpose" + std::to_string(i + 1), line, [this, i] {
            auto& sw = form_->switches[static_cast<std::size_t>(i)];
            sw = !sw;
        });
    }
    // Only the page changes; the switches keep their settings for a return to this page.
    button("ConsentBack", place(card, 0.06f, 0.05f, 0.3f, 0.11f), "Back", false,
           [this] { form_->manage = false; });
    button("ConsentConfirm", place(card, 0.58f, 0.05f, 0.36f, 0.11f), "Confirm choices", true,
           [this] { answer_form(form_->switches, 2); });
}

}  // namespace fl
