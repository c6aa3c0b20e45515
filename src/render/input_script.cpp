/*
 * Turns script text into a list of timed actions and hands them out as the clock passes them. load
 * reads a whole file and gives it to parse, which replaces any earlier list and rewinds next_. The
 * caller then polls due with the current time and frame; next_ moves past whatever was returned,
 * so polling again does not repeat an action.
 */
#include "render/input_script.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace fl::render {

namespace {

struct KindName {
    const char* name;
    InputScript::Kind kind;
    int args;  // 0, 1 word or rest of line, 2 numbers
};

const KindName kKinds[] = {
    {"click", InputScript::Kind::Click, 2},
    {"down", InputScript::Kind::Down, 2},
    {"up", InputScript::Kind::Up, 2},
    {"move", InputScript::Kind::Move, 2},
    {"key", InputScript::Kind::Key, 1},
    {"keydown", InputScript::Kind::KeyDown, 1},
    {"keyup", InputScript::Kind::KeyUp, 1},
    {"press", InputScript::Kind::Press, 1},
    {"screenshot", InputScript::Kind::Screenshot, 1},
    {"quit", InputScript::Kind::Quit, 0},
};

// Accepts a token only if the whole of it is a number: 12 passes, while 12z fails because reading
// stops before the end.
bool parse_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::istringstream in(s);
    in >> out;
    // Bounded, so every later conversion to int or float is defined.
    return !in.fail() && in.eof() && std::isfinite(out) && std::fabs(out) <= 1e9;
}

}  // namespace

bool InputScript::parse(std::string_view text, std::string& error) {
    actions_.clear();
    next_ = 0;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        auto hash = line.find('#');
        // Cuts at the first # wherever it stands, so a name cannot contain one.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string when, verb;
        if (!(words >> when)) continue;
        // A bad line also throws away the actions read before it, so a failed parse leaves an
        // empty list and finished() returns true.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            actions_.clear();
            return false;
        };
        Action a;
        if (when[0] == 'f') {
            double f = 0;
            // f120 gives frame 120, while f1.5 is refused. A frame of 0 or more is also what makes
            // due ignore the time.
            if (!parse_number(when.substr(1), f) || f < 0 || f != std::floor(f))
                return fail("bad frame '" + when + "'");
            a.frame = static_cast<int>(f);
        } else if (!parse_number(when, a.time) || a.time < 0) {
            return fail("bad time '" + when + "'");
        }
        if (!(words >> verb)) return fail("missing action");
        const KindName* kind = nullptr;
        for (const auto& k : kKinds) {
            if (verb == k.name) kind = &k;
        }
        if (kind == nullptr) return fail("unknown action '" + verb + "'");
        a.kind = kind->kind;
        if (kind->args == 2) {
            std::string xs, ys;
            double x = 0, y = 0;
            if (!(words >> xs >> ys) || !parse_number(xs, x) || !parse_number(ys, y))
                return fail(verb + " wants X Y");
            a.x = static_cast<float>(x);
            a.y = static_cast<float>(y);
        } else if (kind->args == 1) {
            // Takes the rest of the line, so a name may have spaces inside it. Blanks after it and
            // the carriage return of a CRLF file are trimmed below.
            std::getline(words >> std::ws, a.name);
            while (!a.name.empty() &&
                   (a.name.back() == ' ' || a.name.back() == '\t' || a.name.back() == '\r'))
                a.name.pop_back();
            if (a.name.empty()) return fail(verb + " wants a name");
        }
        std::string extra;
        if (kind->args != 1 && (words >> extra)) return fail("unexpected '" + extra + "'");
        actions_.push_back(a);
    }
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string inner;
    if (!parse(buffer.str(), inner)) {
        error = path + ": " + inner;
        return false;
    }
    return true;
}

std::vector<InputScript::Action> InputScript::due(double time, int frame) {
    std::vector<Action> out;
    // Stops at the first action that is not ready, even if later ones are. With an f120 line
    // before a 1.5 line, the second waits for frame 120 however late the clock is, which keeps
    // file order.
    while (next_ < actions_.size()) {
        const Action& a = actions_[next_];
        bool ready = a.frame >= 0 ? frame >= a.frame : time >= a.time;
        if (!ready) break;
        out.push_back(a);
        ++next_;
    }
    return out;
}

}  // namespace fl::render
