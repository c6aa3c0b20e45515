/*
 * Turns the catalogue's JSON text into a checked CarData and keeps one shared copy for the
 * process. nlohmann's parser builds a tree first, then Parser walks it from the root down to the
 * part lists, copies values into plain structs and throws CatalogueError at the first problem, so
 * a caller gets a complete catalogue or none. shared() adds a load on first use through slot(),
 * the single static pointer that set_shared() can replace. In a parsed catalogue the fitted ids
 * are in range and each kind of list has the same length in all taxis.
 */
#include "state/catalogue.hpp"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets.hpp"
#include "state/catalogue_error.hpp"

namespace fl {
namespace {

using nlohmann::json;

// Walks the document keeping the path of the value in hand, so every error can say exactly
// which entry of which taxi is wrong.
class Parser {
  public:
    explicit Parser(const std::string& source) : source_(source) {}

    // Builds "source: path: problem" and drops the path part when `where` is empty. It never
    // returns, which is why the readers below can use a value straight after their check without
    // an else branch.
    [[noreturn]] void fail(const std::string& where, const std::string& problem) const {
        throw CatalogueError(source_ + ": " + (where.empty() ? "" : where + ": ") + problem);
    }

    // The parse functions call this before they read any field, so a misspelt key is reported as
    // unknown instead of the correct one as missing: a colour entry with "colour" in place of
    // "color" fails with unknown field "colour".
    void only_fields(const json& obj, const std::string& where,
                     std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : obj.items()) {
            bool known = false;
            for (auto a : allowed) known = known || key == a;
            if (!known) fail(where, "unknown field \"" + key + "\"");
        }
    }

    // No field has a default: absence is an error. The reference points into the JSON tree, so it
    // holds only while the root passed to parse_root is alive.
    const json& field(const json& obj, const std::string& where, const char* name) const {
        auto it = obj.find(name);
        if (it == obj.end()) fail(where, std::string("missing field \"") + name + "\"");
        return *it;
    }

    std::string text(const json& obj, const std::string& where, const char* name) const {
        const json& v = field(obj, where, name);
        if (!v.is_string()) fail(at(where, name), "expected a string");
        return v.get<std::string>();
    }

    bool flag(const json& obj, const std::string& where, const char* name) const {
        const json& v = field(obj, where, name);
        if (!v.is_boolean()) fail(at(where, name), "expected true or false");
        return v.get<bool>();
    }

    // A number written with a decimal point, such as 3.0, is stored as floating point by the JSON
    // library and is refused here, even though its value is whole.
    std::int32_t integer(const json& obj, const std::string& where, const char* name) const {
        const json& v = field(obj, where, name);
        if (!v.is_number_integer()) fail(at(where, name), "expected a whole number");
        // Unsigned values are compared before any conversion to a signed type.
        // 18446744073709551615 read as int64 would turn into -1 and pass the signed test; compared
        // as uint64 it is above 0x7fffffff and fails.
        if (v.is_number_unsigned()
                ? v.get<std::uint64_t>() > 0x7fffffffu
                : (v.get<std::int64_t>() < std::numeric_limits<int32_t>::min() ||
                   v.get<std::int64_t>() > std::numeric_limits<int32_t>::max())) {
            fail(at(where, name), "out of range");
        }
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    }

    // Accepts 0 to 1e9 inclusive, whole or fractional. The range is tested on the double, then the
    // value is rounded to float, so whole prices above 16777216 may lose their last digits:
    // 16777217 is stored as 16777216.
    float price(const json& obj, const std::string& where, const char* name) const {
        const json& v = field(obj, where, name);
        if (!v.is_number()) fail(at(where, name), "expected a number");
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < 0 || d > 1e9) fail(at(where, name), "price out of range");
        return static_cast<float>(d);
    }

    Color colour(const json& obj, const std::string& where, const char* name) const {
        const json& v = field(obj, where, name);
        const std::string here = at(where, name);
        // The length is checked before the loop because v[k] on a const array must not go past its
        // end.
        if (!v.is_array() || v.size() != 4) fail(here, "expected [red, green, blue, alpha]");
        float c[4];
        for (std::size_t k = 0; k < 4; ++k) {
            if (!v[k].is_number()) fail(here, "expected [red, green, blue, alpha]");
            const double d = v[k].get<double>();
            // Written as a negated range so that a NaN, for which both comparisons are false,
            // would be refused too.
            if (!(d >= 0 && d <= 1)) fail(here, "components must lie between 0 and 1");
            c[k] = static_cast<float>(d);
        }
        return Color{c[0], c[1], c[2], c[3]};
    }

    const json& list(const json& obj, const std::string& where, const char* name) const {
        const json& v = field(obj, where, name);
        if (!v.is_array()) fail(at(where, name), "expected a list");
        return v;
    }

    // Has to run before only_fields and field, which look up keys and would give a misleading
    // message for an array or a plain value. The parse functions call it for the check and ignore
    // the result.
    const json& object(const json& v, const std::string& where) const {
        if (!v.is_object()) fail(where, "expected an object");
        return v;
    }

    // Extends a path by one field: "cars[1]" and "rims" give "cars[1].rims". At the root the path
    // is empty and no leading dot is added.
    static std::string at(const std::string& where, const char* name) {
        return where.empty() ? std::string(name) : where + "." + name;
    }
    // Extends a path by one position, so "cars[1].rims" and 2 give "cars[1].rims[2]". Positions
    // count from 0, like the fitted ids.
    static std::string index(const std::string& where, std::size_t k) {
        return where + "[" + std::to_string(k) + "]";
    }

    // The id is stored as written and is not compared with the entry's position; the same holds
    // for rims, decals and roof boards. Fitted ids refer to positions, not to these values.
    MColor parse_color(const json& v, const std::string& where) const {
        object(v, where);
        only_fields(v, where,
                    {"name", "id", "colorPrice", "purchased", "unlocked", "equiped", "color"});
        MColor c;
        c.name = text(v, where, "name");
        c.id = integer(v, where, "id");
        c.colorPrice = price(v, where, "colorPrice");
        c.purchased = flag(v, where, "purchased");
        c.unlocked = flag(v, where, "unlocked");
        c.equiped = flag(v, where, "equiped");
        c.color = colour(v, where, "color");
        return c;
    }

    Rim parse_rim(const json& v, const std::string& where) const {
        object(v, where);
        only_fields(v, where, {"name", "id", "price", "purchased", "unlocked", "rimTexture"});
        Rim r;
        r.name = text(v, where, "name");
        r.id = integer(v, where, "id");
        r.price = price(v, where, "price");
        r.purchased = flag(v, where, "purchased");
        r.unlocked = flag(v, where, "unlocked");
        r.rimTexture = text(v, where, "rimTexture");
        return r;
    }

    Decal parse_decal(const json& v, const std::string& where) const {
        object(v, where);
        only_fields(v, where,
                    {"name", "id", "price", "purchased", "unlocked", "equiped", "texture"});
        Decal d;
        d.name = text(v, where, "name");
        d.id = integer(v, where, "id");
        d.price = price(v, where, "price");
        d.purchased = flag(v, where, "purchased");
        d.unlocked = flag(v, where, "unlocked");
        d.equiped = flag(v, where, "equiped");
        d.texture = text(v, where, "texture");
        return d;
    }

    RoofBoard parse_board(const json& v, const std::string& where) const {
        object(v, where);
        only_fields(v, where, {"name", "id", "price", "purchased", "unlocked", "equiped"});
        RoofBoard b;
        b.name = text(v, where, "name");
        b.id = integer(v, where, "id");
        b.price = price(v, where, "price");
        b.purchased = flag(v, where, "purchased");
        b.unlocked = flag(v, where, "unlocked");
        b.equiped = flag(v, where, "equiped");
        return b;
    }

    // Reads one list in file order, which matters because an entry's position is its identity for
    // colorId, rimId and the like. `one` parses a single element and is given that element's own
    // path for its errors. An empty list is accepted here; fitted() and parse_root decide whether
    // it may stay empty.
    template <typename T, typename F>
    std::vector<T> parse_list(const json& car, const std::string& where, const char* name,
                              F&& one) const {
        const json& v = list(car, where, name);
        std::vector<T> out;
        out.reserve(v.size());
        for (std::size_t k = 0; k < v.size(); ++k)
            out.push_back(one(v[k], index(at(where, name), k)));
        return out;
    }

    // Valid positions run from 0 to size - 1: with three entries 2 passes and 3 fails. An empty
    // list has no valid position, so parse_car, which checks all four kinds, in effect demands at
    // least one entry of each kind in every taxi.
    void fitted(std::int32_t id, std::size_t size, const std::string& where,
                const char* name) const {
        if (id < 0 || static_cast<std::size_t>(id) >= size) {
            fail(at(where, name),
                 std::to_string(id) + " is not a position in its list of " + std::to_string(size));
        }
    }

    Car parse_car(const json& v, const std::string& where) const {
        object(v, where);
        only_fields(v, where,
                    {"name", "purchased", "equiped", "id", "price", "colorId", "decalId", "rimId",
                     "signId", "rims", "colors", "decals", "roofBoards"});
        Car car;
        car.name = text(v, where, "name");
        car.purchased = flag(v, where, "purchased");
        car.equiped = flag(v, where, "equiped");
        car.id = integer(v, where, "id");
        car.price = price(v, where, "price");
        car.colorId = integer(v, where, "colorId");
        car.decalId = integer(v, where, "decalId");
        car.rimId = integer(v, where, "rimId");
        car.signId = integer(v, where, "signId");
        car.rims = parse_list<Rim>(
            v, where, "rims", [&](const json& e, const std::string& w) { return parse_rim(e, w); });
        car.colors = parse_list<MColor>(
            v, where, "colors",
            [&](const json& e, const std::string& w) { return parse_color(e, w); });
        car.decals = parse_list<Decal>(
            v, where, "decals",
            [&](const json& e, const std::string& w) { return parse_decal(e, w); });
        car.roofBoards = parse_list<RoofBoard>(
            v, where, "roofBoards",
            [&](const json& e, const std::string& w) { return parse_board(e, w); });
        // These checks come after the lists are filled, since they need the final sizes. Code that
        // later indexes colors[colorId] and its siblings relies on them.
        fitted(car.colorId, car.colors.size(), where, "colorId");
        fitted(car.decalId, car.decals.size(), where, "decalId");
        fitted(car.rimId, car.rims.size(), where, "rimId");
        fitted(car.signId, car.roofBoards.size(), where, "signId");
        return car;
    }

    CarData parse_root(const json& root) const {
        object(root, "");
        only_fields(root, "", {"currentVehicle", "cars"});
        CarData data;
        data.currentVehicle = integer(root, "", "currentVehicle");
        data.cars = parse_list<Car>(
            root, "", "cars", [&](const json& e, const std::string& w) { return parse_car(e, w); });
        // Must come before front() below, which is undefined on an empty vector, and before
        // fitted(), which would otherwise blame currentVehicle for the missing taxis.
        if (data.cars.empty()) fail("cars", "the catalogue needs at least one taxi");
        fitted(data.currentVehicle, data.cars.size(), "", "currentVehicle");

        // The showroom and the save file index one taxi's lists with another's positions.
        const Car& first = data.cars.front();
        // Testing taxi 0 is enough: the loop below forces the other taxis to the same number of
        // roof boards.
        if (first.roofBoards.size() < 4) fail("cars[0].roofBoards", "every taxi needs at least 4");
        for (std::size_t k = 1; k < data.cars.size(); ++k) {
            const Car& car = data.cars[k];
            const std::string where = index("cars", k);
            // Compares one list length with taxi 0's and throws on a difference, for example
            // "cars[2].rims: has 3 entries, taxi 0 has 4; all taxis must match". Matching taxi 0
            // makes all taxis match each other.
            const auto same = [&](std::size_t a, std::size_t b, const char* name) {
                if (a != b) {
                    fail(at(where, name), "has " + std::to_string(a) + " entries, taxi 0 has " +
                                              std::to_string(b) + "; all taxis must match");
                }
            };
            same(car.colors.size(), first.colors.size(), "colors");
            same(car.decals.size(), first.decals.size(), "decals");
            same(car.rims.size(), first.rims.size(), "rims");
            same(car.roofBoards.size(), first.roofBoards.size(), "roofBoards");
        }
        return data;
    }

  private:
    // A reference, not a copy: the string given to the constructor must outlive the parser. In
    // Catalogue::parse both last for the whole call.
    const std::string& source_;
};

}  // namespace

// Only the JSON syntax step sits inside the try block. CatalogueErrors from parse_root pass
// through unchanged, with their path intact. The result holds its own copies of the strings, so
// neither the tree nor json_text is needed afterwards.
std::shared_ptr<CarData> Catalogue::parse(std::string_view json_text, const std::string& source) {
    Parser parser(source);
    json root;
    try {
        root = json::parse(json_text);
    } catch (const json::exception& e) {
        // Syntax errors, and numbers too large for any type (out_of_range), alike.
        parser.fail("", std::string("not valid JSON (") + e.what() + ")");
    }
    return std::make_shared<CarData>(parser.parse_root(root));
}

std::shared_ptr<CarData> Catalogue::load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CatalogueError(path + ": cannot open the vehicle catalogue");
    std::ostringstream text;
    // An empty file inserts nothing and sets a fail state on `text` alone, so parse receives empty
    // text and reports it as not valid JSON.
    text << in.rdbuf();
    if (in.bad()) throw CatalogueError(path + ": read error");
    return parse(text.str(), path);
}

// Returns the pointer by reference so that shared() and set_shared() assign to the same static. It
// starts out null, which means not loaded yet.
std::shared_ptr<CarData>& Catalogue::slot() {
    static std::shared_ptr<CarData> catalogue;
    return catalogue;
}

// assets_dir matters only while the slot is null: after a load from "a", a call with "b" still
// returns the catalogue from "a". If load_file throws, the slot stays null and the next call tries
// again.
std::shared_ptr<CarData> Catalogue::shared(const std::string& assets_dir) {
    auto& s = slot();
    if (!s) s = load_file(assets_dir + "/" + std::string(kFileName));
    return s;
}

std::shared_ptr<CarData> Catalogue::shared() {
    return shared(fl::assets_dir());
}

// Only the slot changes. Anyone who already holds the old pointer keeps the old CarData alive and
// does not see the new one.
void Catalogue::set_shared(std::shared_ptr<CarData> catalogue) {
    slot() = std::move(catalogue);
}

}  // namespace fl
