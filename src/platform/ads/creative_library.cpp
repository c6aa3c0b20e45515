/*
 * Turns the promotion files of each ad format into checked creatives and hands them out by number.
 * A library starts with one built-in creative per format; loading then replaces a format's list
 * only once its whole file has parsed. Every refusal goes through one throwing helper whose text
 * names the entry and field, and the loader turns it into a log line. So no format's list is empty
 * after construction or loading, which picking relies on.
 */
#include "platform/ads/creative_library.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/application.hpp"
#include "engine/log.hpp"

namespace fl {

namespace {

using json = nlohmann::json;

// Never returns, so the checks below read straight on after it: the code past a failed check can
// take the value as good.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

// A value that isn't a string becomes "", so the length check refuses it with the same message.
// Example: "#ff8000" gives 255, 128, 0.
Color parse_color(const json& v, const std::string& where) {
    std::string s = v.is_string() ? v.get<std::string>() : "";
    // Reads two characters without a bounds check, so it may run only after the check for exactly
    // seven characters.
    auto hex = [&](std::size_t i) {
        int n = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            char c = s[k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) fail(where, "needs a colour \"#rrggbb\"");
            n = n * 16 + d;
        }
        return n;
    };
    if (s.size() != 7 || s[0] != '#') fail(where, "needs a colour \"#rrggbb\"");
    return Color::rgb(hex(1), hex(3), hex(5));
}

// An absent optional field gives "", but one that is present must still be a string within the
// limit. The limit counts bytes, so accented letters use up more than one.
std::string text(const json& e, const char* key, const std::string& where, bool required,
                 std::size_t max = 120) {
    if (!e.contains(key)) {
        if (required) fail(where + " field '" + key + "'", "is missing");
        return "";
    }
    const json& v = e[key];
    if (!v.is_string()) fail(where + " field '" + key + "'", "needs a text");
    std::string s = v.get<std::string>();
    if (s.size() > max) fail(where + " field '" + key + "'", "is too long");
    return s;
}

float fraction(const json& s, const char* key, const std::string& where, float fallback) {
    if (!s.contains(key)) return fallback;
    const json& v = s[key];
    // The range runs from -1 to 2, so a shape may start off the picture or reach past it. Written
    // as a negated "in range" test, it also refuses NaN, which fails both comparisons.
    if (!v.is_number() || !(v.get<double>() >= -1 && v.get<double>() <= 2))
        fail(where + " field '" + key + "'", "needs a fraction of the picture");
    return v.get<float>();
}

// Built in code and never passed through the parser, so it needs no file and can't fail on one.
// The first shape takes the creative's default accent colour.
AdCreative builtin(AdFormat f) {
    AdCreative c;
    c.id = "house-" + std::string(format_name(f));
    c.headline = "Fareline";
    c.body = "Pick up, drop off, get paid.";
    c.link = "https://fareline.net";
    c.picture = {{PictureShape::Kind::Rect, 0.15f, 0.45f, 0.7f, 0.3f, 0, 0.3f, c.accent},
                 {PictureShape::Kind::Circle, 0.3f, 0.78f, 0, 0, 0.1f, 0, Color::black()},
                 {PictureShape::Kind::Circle, 0.7f, 0.78f, 0, 0, 0.1f, 0, Color::black()}};
    return c;
}

}  // namespace

CreativeLibrary::CreativeLibrary() {
    for (AdFormat f :
         {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
        creatives_[static_cast<std::size_t>(f)] = {builtin(f)};
}

std::vector<AdCreative> CreativeLibrary::parse(const json& j) {
    // An empty list is refused here because picking divides by the list's size.
    if (!j.is_object() || !j.contains("creatives") || !j["creatives"].is_array() ||
        j["creatives"].empty())
        fail("(top)", "needs \"creatives\": a list of one or more promotions");
    std::vector<AdCreative> out;
    std::size_t i = 0;
    for (const json& e : j["creatives"]) {
        // Entries are counted from 0 in messages. The id joins the text as soon as it is read, so
        // later errors name both.
        std::string where = "entry " + std::to_string(i++);
        if (!e.is_object()) fail(where, "needs an object");
        AdCreative c;
        c.id = text(e, "id", where, true, 40);
        where += " ('" + c.id + "')";
        c.headline = text(e, "headline", where, true, 60);
        c.body = text(e, "body", where, false);
        // Checked for presence first, so an absent action keeps the creative's own default instead
        // of becoming "". The colours below work the same way.
        if (e.contains("action")) c.action = text(e, "action", where, true, 24);
        c.link = text(e, "link", where, true, 300);
        // Checked at load time, so a creative with a link the game won't open never reaches a
        // list.
        if (!Application::is_allowed_url(c.link))
            fail(where + " field 'link'", "is not a link the game may open");
        if (e.contains("background")) c.background = parse_color(e["background"], where);
        if (e.contains("accent")) c.accent = parse_color(e["accent"], where);
        if (e.contains("ink")) c.ink = parse_color(e["ink"], where);
        if (e.contains("picture")) {
            const json& p = e["picture"];
            if (!p.is_array() || p.size() > 64)
                fail(where + " field 'picture'", "needs a list of at most 64 shapes");
            std::size_t k = 0;
            for (const json& s : p) {
                std::string sw = where + " shape " + std::to_string(k++);
                if (!s.is_object()) fail(sw, "needs an object");
                PictureShape shape;
                std::string kind = text(s, "shape", sw, true, 10);
                if (kind == "rect") {
                    shape.kind = PictureShape::Kind::Rect;
                } else if (kind == "circle") {
                    shape.kind = PictureShape::Kind::Circle;
                } else {
                    fail(sw + " field 'shape'", "needs \"rect\" or \"circle\"");
                }
                // Absent measures are 0, whatever the shape's kind: a rect without "w" loads with
                // no width, not with an error.
                shape.x = fraction(s, "x", sw, 0);
                shape.y = fraction(s, "y", sw, 0);
                shape.w = fraction(s, "w", sw, 0);
                shape.h = fraction(s, "h", sw, 0);
                shape.r = fraction(s, "r", sw, 0);
                shape.radius = fraction(s, "radius", sw, 0);
                if (!s.contains("color")) fail(sw + " field 'color'", "is missing");
                shape.color = parse_color(s["color"], sw + " field 'color'");
                c.picture.push_back(shape);
            }
        }
        // Nothing is handed back until the last entry passes; one bad entry discards the whole
        // file's list.
        out.push_back(std::move(c));
    }
    return out;
}

CreativeLibrary CreativeLibrary::load(const std::string& dir, Log& log) {
    CreativeLibrary lib;
    for (AdFormat f :
         {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
        std::string path = dir + "/" + std::string(format_name(f)) + ".json";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            log.error("ad creatives " + path + ": cannot read the file; using the built-in one");
            // Leaves the list the constructor made, and the other formats still get their turn.
            continue;
        }
        try {
            // The assignment happens only after both parses succeed, so a throw leaves the
            // built-in list in place. Syntax errors from the JSON library also derive from
            // std::exception and land in the same handler.
            lib.creatives_[static_cast<std::size_t>(f)] = parse(json::parse(in));
        } catch (const std::exception& e) {
            log.error("ad creatives " + path + ": " + e.what() + "; using the built-in one");
        }
    }
    return lib;
}

// Wraps any number into the list: with 3 creatives, 7 gives index 1. The reference points into
// this library and lives no longer than its list.
const AdCreative& CreativeLibrary::pick(AdFormat f, std::uint64_t n) const {
    const auto& list = of(f);
    return list[n % list.size()];
}

}  // namespace fl
