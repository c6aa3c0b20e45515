/*
 * Checks scene files from both ends: SceneWriter turns built objects into JSON text, SceneReader
 * builds objects from such text, and what went in has to come out again. Other tests feed the
 * reader broken files and compare the exact line it refuses them with, whether it builds at once,
 * through a queued load or through the start-up check. The later ones run the game's own binary,
 * and change files on disk between loads. Objects under construction are looked at through
 * staged_objects(), inside trial_build() or while a load's activation is held back. Tests that
 * write files use a folder named after the process id and remove it at the end.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/assets.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_error.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scene_reader.hpp"
#include "engine/scene_writer.hpp"
#include "frontend/links.hpp"
#include "frontend/loading.hpp"
#include "frontend/splash.hpp"
#include "level/taxi_wheels.hpp"
#include "scenes/game_registry.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/scene_files.hpp"
#include "scenes/vehicle_model.hpp"
#include "support/test_runtime.hpp"
#include "vehicle/handling_table.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(FARELINE_TEST_DATA) + "/scenes";

// The scene has to be registered in `rt` beforehand. A scene that cannot be written comes out as a
// SceneError, which callers either expect or guard against.
std::string dump_text(Runtime& rt, const std::string& scene) {
    return SceneWriter::to_text(SceneFiles::dump(rt, scene));
}

// The text written from what the file builds, in a runtime of its own.
std::string reload_text(const std::string& text, const std::string& scene,
                        RuntimeOptions o = RuntimeOptions::for_tests()) {
    // The text is registered as if it were a scene of the game, so it is built by the ordinary
    // queued load and then dumped. A refusal arrives through the callback and is turned into a
    // test failure there. The options matter: text dumped with a window has to be read with one
    // too, or its window-only parts are left out.
    test::TestRuntime t(o);
    t.rt->scenes().register_scene(scene, [text](SceneBuild& b) {
        SceneReader(game_registry(), b.runtime)
            .queue_text(b, text, "dumped.json", ".",
                        [](const SceneError& e) { ADD_FAILURE() << e.what(); });
    });
    return dump_text(*t.rt, scene);
}

// Dump, load, dump gives the same file, for every scene of the build. A scene whose code
// wires something a file cannot say yet is refused by the writer, in one line; once it no
// longer is, it leaves this list and must read back like the others.
TEST(SceneFile, EveryScenesDumpReadsBackToTheSameFile) {
    // While the set is empty each scene takes the round trip below. A name listed here must throw,
    // so an entry that has become writable fails the test until it is taken out.
    const std::set<std::string> not_yet = {};
    test::TestRuntime t;
    register_game_scenes(t.rt->scenes());
    for (int i = 0; i < t.rt->scenes().scene_count(); ++i) {
        const std::string name = t.rt->scenes().name_of(i);
        SCOPED_TRACE(name);
        // The outer runtime serves to list the names; each scene is dumped in one of its own, so
        // objects and settings of one scene cannot show up in the text of another.
        test::TestRuntime fresh;
        register_game_scenes(fresh.rt->scenes());
        if (not_yet.count(name)) {
            EXPECT_THROW(dump_text(*fresh.rt, name), SceneError);
            continue;
        }
        std::string first;
        ASSERT_NO_THROW(first = dump_text(*fresh.rt, name));
        // Two empty dumps would compare equal, so the first must have some substance before the
        // comparison means anything.
        ASSERT_GT(first.size(), 100u);
        std::string second;
        ASSERT_NO_THROW(second = reload_text(first, name));
        EXPECT_EQ(first, second);
    }
}

// As a window builds it, the gameplay scene has its taxis' look-only parts, marked so, and
// reads back to the same file too.
TEST(SceneFile, TheGameplaySceneAsAWindowBuildsItReadsBackToTheSameFile) {
    RuntimeOptions o = RuntimeOptions::for_tests();
    // With headless off the look-only parts are made. The same options go to reload_text() below;
    // a headless reading would drop those parts and the two texts would differ.
    o.headless = false;
    test::TestRuntime t(o);
    register_game_scenes(t.rt->scenes());
    const std::string first = dump_text(*t.rt, "Gameplay");
    EXPECT_NE(
        first.find(R"({"type": "BrakeLights", "window": true, "lamps": "Taxi0/BrakeLights"})"),
        std::string::npos);
    EXPECT_EQ(reload_text(first, "Gameplay", o), first);
}

// A turn a designer can write in degrees is written so, and only where those degrees give the
// same rotation back bit for bit; any other stays a quaternion.
TEST(SceneFile, ATurnIsWrittenInDegreesWhereTheyGiveItBackExactly) {
    // A quarter turn about y is the quaternion (0, sin 45, 0, cos 45). As a float that sine prints
    // as 0.70710677, so the fourth case comes back as 90 degrees. The fifth, 0.7071068, is the
    // next float up: writing 90 there would lose the last bit, so it stays a quaternion.
    const struct {
        const char* written;  // the object's turn, as the file has it
        const char* dumped;
    } cases[] = {
        {R"("euler": [0, 90, 0])", R"("euler": [0, 90, 0])"},
        {R"("euler": [50, -35, 0])", R"("euler": [50, -35, 0])"},
        {R"("euler": [12.5, 0, -170])", R"("euler": [12.5, 0, -170])"},
        {R"("rotation": [0, 0.70710677, 0, 0.70710677])", R"("euler": [0, 90, 0])"},
        // a hair off 90 degrees, as a camera aimed at a point is
        {R"("rotation": [0, 0.7071068, 0, 0.7071068])",
         R"("rotation": [0, 0.7071068, 0, 0.7071068])"},
        {R"("rotation": [0.029892137, -0.5593376, 0.02018922, 0.82815474])",
         R"("rotation": [0.029892137, -0.5593376, 0.02018922, 0.82815474])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string text =
            std::string(R"({"version": 1, "objects": [{"name": "A", )") + c.written + "}]}";
        const std::string dump = reload_text(text, "Turn");
        // The closing brace straight after the turn shows that the object is written with its name
        // and turn alone; values left at their defaults add no keys.
        EXPECT_NE(dump.find(std::string(R"({"name": "A", )") + c.dumped + "}"), std::string::npos)
            << dump;
        // The second trip starts from the dumped form, so the form the writer chooses must itself
        // be stable, even where it differs from what was first written.
        EXPECT_EQ(reload_text(dump, "Turn"), dump);
    }
}

// A file builds in the steps it marks, as the code builds did: the load's progress moves by
// their weights, one step a frame, and the dump marks them again. A step that fails refuses
// the objects of the steps before it too.
TEST(SceneFile, AFileBuildsInTheStepsItMarks) {
    // Two marks cut the file into three steps: A; then B and C; then D. D's field names A/C, an
    // object made in an earlier step, so references have to reach back across the marks.
    const std::string text = R"({"version": 1, "objects": [
        {"name": "A"}, {"step": 2}, {"name": "B"}, {"name": "C", "parent": "A"}, {"step": 1},
        {"name": "D", "components": [{"type": "Loading", "loadingpanel": "A/C"}]}]})";
    test::TestRuntime t;
    t.rt->scenes().register_scene("Steps", [text](SceneBuild& b) {
        SceneReader(game_registry(), b.runtime)
            .queue_text(b, text, "steps.json", ".",
                        [](const SceneError& e) { ADD_FAILURE() << e.what(); });
    });
    auto load = t.rt->scenes().load_async("Steps");
    // Holding activation back keeps the finished objects staged, where they can be counted after
    // each frame. It is let go further down, once the counts are taken.
    load->allow_scene_activation = false;
    std::vector<float> progress;
    std::vector<std::size_t> made;
    // Three frames for the three steps and a fourth to show that a finished load waits without
    // moving on.
    for (int i = 0; i < 4; ++i) {
        t.frames(1);
        progress.push_back(load->progress());
        made.push_back(t.rt->staged_objects().size());
    }
    // The objects before the first mark weigh 1, the marked steps 2 and 1, so 4 in all. Progress
    // after each frame is 1/4, 3/4 and 4/4 of 0.9, and it stays at 0.9 while activation is held.
    // The staged objects grow from 1 to 3 to 4 alongside.
    EXPECT_EQ(progress, (std::vector<float>{static_cast<float>(0.9 * 0.25),
                                            static_cast<float>(0.9 * 0.75), 0.9f, 0.9f}));
    EXPECT_EQ(made, (std::vector<std::size_t>{1, 3, 4, 4}));
    load->allow_scene_activation = true;
    t.frames(1);
    ASSERT_NE(t.rt->find("D"), nullptr);
    EXPECT_EQ(t.rt->find("D")->get<Loading>()->loadingpanel, t.rt->find("C"));

    const std::string dump = reload_text(text, "Steps");
    EXPECT_NE(dump.find(R"({"name": "A"},
    {"step": 2},
    {"name": "B"})"),
              std::string::npos)
        << dump;
    EXPECT_EQ(reload_text(dump, "Steps"), dump);

    // The last step's field fails: nothing of the file stays, whichever step made it.
    std::string refused;
    test::TestRuntime u;
    // The callback stores the line instead of failing the test, since here the refusal is what is
    // wanted. `refused` is captured by reference, so it must outlive the frames that run the load.
    u.rt->scenes().register_scene("Broken", [&refused](SceneBuild& b) {
        SceneReader(game_registry(), b.runtime)
            .queue_text(b,
                        R"({"version": 1, "objects": [{"name": "A"}, {"step": 1},
                {"name": "B", "components": [{"type": "Loading", "loadingpanel": "Z"}]}]})",
                        "broken.json", ".",
                        [&refused](const SceneError& e) { refused = e.what(); });
    });
    auto broken = u.rt->scenes().load_async("Broken");
    // With activation held, an object left over from the first step would still be staged and be
    // seen by the check below. A was built a frame before B failed, so it has to be taken back.
    broken->allow_scene_activation = false;
    u.frames(3);
    EXPECT_EQ(refused, "broken.json: B: Loading.loadingpanel: no object 'Z'");
    EXPECT_TRUE(u.rt->staged_objects().empty());
}

// Broken files, each with its one line: the objects list of a file named t.json.
struct BrokenCase {
    // Just the value of "objects"; broken_text() puts the rest of the file around it.
    const char* objects;
    const char* message;
};
// Two tests read this table: one builds the text directly, the other writes it to disk for the
// check and the load. A message begins with t.json so that the second can swap in the real path; a
// case added here has to be refused with the same line on all three routes.
const BrokenCase kBroken[] = {
    {R"([{"name": "A", "components": [{"type": "Sprocket"}]}])",
     "t.json: A: unknown component 'Sprocket'"},
    {R"([{"name": "A", "components": [{"type": "Camera", "dept": 2}]}])",
     "t.json: A: Camera.dept: Camera has no field 'dept'"},
    {R"([{"name": "A", "components": [{"type": "Camera", "depth": "far"}]}])",
     "t.json: A: Camera.depth: expected a number, got string"},
    {R"([{"name": "A", "components": [{"type": "Text", "font_size": 2.5}]}])",
     "t.json: A: Text.font_size: expected a whole number"},
    {R"([{"name": "A", "components": [{"type": "Text", "alignment": "Middle"}]}])",
     "t.json: A: Text.alignment: unknown value 'Middle' (one of UpperLeft, UpperCenter, "
     "UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, "
     "LowerRight)"},
    {R"([{"name": "A", "components": [{"type": "Loading", "loadingpanel": "A/Panel"}]}])",
     "t.json: A: Loading.loadingpanel: no object 'A/Panel'"},
    {R"([{"name": "A", "components": [{"type": "Splash", "slider": "A"}]}])",
     "t.json: A: Splash.slider: object \"A\" has no component of the field's type"},
    {R"([{"name": "B"}, {"name": "B"},
         {"name": "A", "components": [{"type": "Loading", "loadingpanel": "B"}]}])",
     "t.json: A: Loading.loadingpanel: 'B': 2 objects are named 'B' there: add an index, "
     "as in 'B[0]'"},
    {R"([{"name": "A", "parent": "Nowhere"}])",
     "t.json: Nowhere/A: parent: no object 'Nowhere' (a parent comes before its children)"},
    {R"([{"name": "A", "components": [{"type": "Button", "on_click":
         [{"target": "A", "handler": "LoadScene"}]}]}])",
     "t.json: A: Button.on_click: no component on 'A' has a handler 'LoadScene'"},
    {R"([{"name": "A", "components": [{"type": "MeshRenderer", "materials": ["chrome"]}]}])",
     "t.json: A: MeshRenderer.materials: item 0: no material 'chrome' in the file's "
     "materials"},
    {R"([{"name": "A", "components": [{"type": "Button", "on_click":
         [{"target": "A", "handler": "Panel.show"}]}]}])",
     "t.json: A: Button.on_click: handler 'Panel.show' shows or hides an object named "
     "'Panel', not 'A'"},
    {R"j([{"name": "A", "components": [{"type": "Button", "on_click":
         [{"target": "A", "handler": "Splash.LoadScene(2)"}]}]}])j",
     "t.json: A: Button.on_click: no component on 'A' has a handler 'Splash.LoadScene'"},
    {R"([{"name": "A", "components": [{"type": "MeshRenderer", "materials": [null]}]}])",
     "t.json: A: MeshRenderer.materials: item 0: not a material"},
    {R"([{"name": "A", "components": [{"type": "Animator", "states": {"Open": null}}]}])",
     "t.json: A: Animator.states: 'Open': expected a clip (an object with name and tracks)"},
    {R"([{"build": "fountain"}])",
     "t.json: (build fountain): build: no procedure named 'fountain'"},
    {R"([{"build": "CityStreets", "args": {}}])",
     "t.json: (build CityStreets): build: no procedure named 'CityStreets' takes arguments"},
    {R"([{"name": "A", "components": [{"type": "VehicleController", "handling": 4}]}])",
     "t.json: A: VehicleController.handling: no taxi 4 in the handling table (0 to 3)"},
    {R"([{"name": "A", "components": [{"type": "VehicleController", "controls": "Canvas"}]}])",
     "t.json: A: VehicleController.controls: no object 'Canvas'"},
    {R"([{"name": "A", "components": [{"type": "TaxiWheels"}]}])",
     "t.json: A: TaxiWheels.window: TaxiWheels is made only where there is a "
     "window: mark it \"window\": true"},
    {R"([{"name": "A", "components": [{"type": "RigidBody", "window": true}]}])",
     "t.json: A: RigidBody.window: RigidBody is made with or without a window"},
    {R"([{"name": "A", "window": 1}])", "t.json: A: window: expected true or false"},
    {R"([{"prefab": "lamp.json", "window": true}])",
     "t.json: objects[0]: window: only an object of the file's own is marked so"},
    {R"([{"build": "DropZone", "args": {"level": 11}}])",
     "t.json: (build DropZone): args: level: a level from 1 to 10"},
    {R"([{"name": "A", "layer": 40}])", "t.json: A: layer: a layer is 0 to 31"},
    {R"([{"name": "A/B"}])", "t.json: A/B: name: a name has no '/', '[' or ']'"},
    {R"([{"name": "A", "colour": "red"}])", "t.json: A: colour: unknown key 'colour'"},
    {R"([{"name": "A", "components": [{"type": "HandlingBars", "follows": "A"}]}])",
     "t.json: A: HandlingBars.follows: object \"A\" has neither a mainmenu nor a "
     "VehicleSelection"},
    {R"([{"name": "A", "components": [{"type": "CustomiserChoices", "choices":
         [{"button": "A", "kind": "Paint", "index": 0, "name": "Red"}]}]}])",
     "t.json: A: CustomiserChoices.choices: choice 0: the button has no Picture, Label, "
     "Mark and Price"},
    {R"([{"name": "A", "components": [{"type": "mainmenu", "links": "other.json"}]}])",
     "t.json: A: mainmenu.links: expected \"links.json\" (the game's links file) or null"},
    {R"([{"name": "A"}, {"step": 0}])",
     "t.json: objects[1]: step: a step mark is {\"step\": weight}, weight above 0"},
    {R"([{"name": "A", "components": [{"type": "Splash", "privacy_url": {"link": "terms"}}]}])",
     "t.json: A: Splash.privacy_url: expected an address or {\"link\": \"privacy_policy\"}"},
    {R"([{"name": "A", "components": [{"type": "MyCamera", "Rotation": {"YLimt": [2, 35]}}]}])",
     "t.json: A: MyCamera.Rotation: no setting 'YLimt'"},
    {R"([{"name": "A", "components": [{"type": "MyCamera", "RaysCaster": {"layer": "8"}}]}])",
     "t.json: A: MyCamera.RaysCaster: layer: expected a whole number"},
    {R"([{"name": "A", "components": [{"type": "MyCamera", "Rotation": [2, 35]}]}])",
     "t.json: A: MyCamera.Rotation: expected an object of settings"},
};
// Files broken as a whole.
const std::pair<const char*, const char*> kBrokenWhole[] = {
    {R"({"version": 1, "objects": [)",
     "t.json: not a JSON file: parse error at line 1, column 28: syntax error while parsing "
     "value - unexpected end of input; expected '[', '{', "
     "or a literal"},
    {R"({"version": 2, "objects": []})", "t.json: version: this game reads version 1"},
    {R"({"version": 1, "objects": {}})", "t.json: objects: expected a list of objects"},
};

// Wraps the list in a valid file of version 1, so the object inside is the one thing wrong:
// [{"name": "A/B"}] becomes {"version": 1, "objects": [{"name": "A/B"}]}. Files broken as a whole
// are not passed through here.
std::string broken_text(const BrokenCase& c) {
    return std::string(R"({"version": 1, "objects": )") + c.objects + "}";
}

// Each broken file is refused in one line naming the file, the object and the field, and
// nothing of it stays in the scene being built.
TEST(SceneFile, BrokenFilesAreRefusedWholeWithOneLine) {
    test::TestRuntime t;
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.objects);
        const std::string text = broken_text(c);
        // Each text gets a trial build of its own in the shared runtime. The staged objects are
        // checked inside it, while leftovers of the refused file would still be there to see.
        t.rt->trial_build([&] {
            try {
                SceneReader(game_registry(), *t.rt).build_text(text, "t.json");
                // Reached when the build returns without throwing, which would otherwise let a
                // file that is wrongly accepted pass unnoticed.
                ADD_FAILURE() << "read";
            } catch (const SceneError& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
            EXPECT_TRUE(t.rt->staged_objects().empty());
        });
    }
    // And the file as a whole.
    for (const auto& [text, message] : kBrokenWhole) {
        // `text` and `message` are structured bindings, which not every compiler lets a lambda
        // capture by reference, so they are copied in under the same names.
        t.rt->trial_build([&, text = text, message = message] {
            try {
                SceneReader(game_registry(), *t.rt).build_text(text, "t.json");
                ADD_FAILURE() << text;
            } catch (const SceneError& e) {
                EXPECT_EQ(std::string(e.what()), message);
            }
        });
    }
}

// The reader's parse gives the library's own document, to the order of keys and the kind of
// number, for the game's scene files and the awkward corners; and the same line when it fails.
TEST(SceneFile, TheParseGivesTheLibrarysOwnDocument) {
    // The awkward corners are repeated keys, minus zero as a whole number and as a fraction, the
    // largest unsigned and the smallest signed 64-bit numbers, empty keys, nested empty lists, an
    // escaped character, and documents that are a bare list, string or number.
    std::vector<std::string> texts = {
        R"({"b": 1, "a": [1, -0, 2.5, 18446744073709551615, -9223372036854775808, 1e300],
            "a": {"x": null, "y": [], "z": {}}, "c": [[[]], [{}], "\u00e9\n"], "b": true})",
        R"([])",
        R"("text")",
        R"(-0.0)",
        R"({"": {"": {"": [false]}}})",
    };
    for (const auto& e :
         fs::recursive_directory_iterator(fs::path(FARELINE_SOURCE_ASSETS) / "scenes"))
        if (e.path().extension() == ".json") {
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
    // Five texts are written out above, so more than eight means that at least four scene files
    // were found. A wrong or empty folder fails here instead of quietly shrinking the test.
    ASSERT_GT(texts.size(), 8u);
    for (const std::string& text : texts) {
        const SceneJson mine = SceneReader::parse(text, "t.json");
        const SceneJson theirs = SceneJson::parse(text);
        EXPECT_EQ(mine, theirs);
        // Equality takes 1 and 1.0 for the same number. The printed forms differ, so comparing
        // them as well catches a number read as the wrong kind, and keys in another order.
        EXPECT_EQ(mine.dump(), theirs.dump());
    }
    for (const char* bad : {R"({"a": [1, 2})", R"({"a" 1})", "[1] x", "", "{\"a\": 1e999}"}) {
        std::string theirs = "none";
        try {
            // 1e999 is well-formed but too large for a double, which the library reports with
            // another exception type than a syntax error. Catching the common base takes in both.
            [[maybe_unused]] const SceneJson j = SceneJson::parse(bad);
        } catch (const SceneJson::exception& e) {
            theirs = e.what();
            // The library opens its message with an id in square brackets. Everything up to the
            // first "] " is cut and the reader's own opening put in its place, giving the line
            // expected of SceneReader. Should the library accept the text, "none" stays and the
            // comparison fails.
            theirs = "t.json: not a JSON file: " + theirs.substr(theirs.find("] ") + 2);
        }
        try {
            SceneReader::parse(bad, "t.json");
            ADD_FAILURE() << bad;
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), theirs);
        }
    }
}

// What a load of the file at `path` refuses it with (empty: it builds).
std::string load_refusal(const std::string& path) {
    // Takes the route a real load takes, file by file through the scene manager, in a new runtime
    // each time, so nothing parsed or built by the check can help it along.
    test::TestRuntime t;
    std::string refused;
    t.rt->scenes().register_scene("Broken", [&path, &refused](SceneBuild& b) {
        SceneReader(game_registry(), b.runtime)
            .queue_file(b, path, [&refused](const SceneError& e) { refused = e.what(); });
    });
    // Activation is held so that after a refusal any object left behind would still be staged. A
    // file that builds may leave staged objects, which is why the check below runs only when there
    // was a refusal.
    t.rt->scenes().load_async("Broken")->allow_scene_activation = false;
    t.frames(3);
    if (!refused.empty()) {
        EXPECT_TRUE(t.rt->staged_objects().empty());
    }
    return refused;
}

// The start-up check makes less than a load (none of the game's meshes), yet refuses every
// broken file with the very line its load refuses it with; a file that loads passes it.
TEST(SceneFile, TheCheckAndTheLoadRefuseAFileInTheSameLine) {
    // The process id keeps test processes running side by side out of each other's folder.
    // Whatever an earlier process of the same id left is cleared first.
    const fs::path dir = fs::temp_directory_path() / ("fareline-same-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "prefabs");
    // The stream is a temporary, closed at the end of the statement, so the prefab is complete on
    // disk before anything reads it. This one is broken inside, while lamp.json below is sound and
    // wears a mesh the game makes.
    std::ofstream(dir / "prefabs" / "bad.json")
        << R"({"version": 1, "objects": [{"name": "P", "components": [{"type": "Sprocket"}]}]})";
    std::ofstream(dir / "prefabs" / "lamp.json") << R"({"version": 1, "objects": [{"name": "Lamp",
        "components": [{"type": "MeshRenderer", "mesh": "vehicle:Owl/body"}]}]})";
    // Text, and its line with "t.json" for the file's path and "DIR/" for its folder.
    std::vector<std::pair<std::string, std::string>> files;
    for (const BrokenCase& c : kBroken) files.emplace_back(broken_text(c), c.message);
    for (const auto& [text, message] : kBrokenWhole) files.emplace_back(text, message);
    // An override's key is a path within the instance. The empty key is its root, so L2's own
    // renderer gets the bad mesh; "Bulb" is looked for as L2/Bulb and not found. Faults in an
    // override are reported against the file that instances the prefab, faults inside the prefab
    // against the prefab's file. An empty message marks a file that has to read.
    const std::pair<const char*, const char*> more[] = {
        // What the check does not make, named right and wrong.
        {R"([{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "vehicle:Owl/roof"}]}])",
         "t.json: A: MeshRenderer.mesh: the game makes no mesh 'vehicle:Owl/roof'"},
        {R"([{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "vehicle:roof_board4"}]}])",
         "t.json: A: MeshRenderer.mesh: the game makes no mesh 'vehicle:roof_board4'"},
        {R"([{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "vehicle:Owl/body"}]},
             {"name": "B", "components": [{"type": "Loading", "loadingpanel": "A/C"}]}])",
         "t.json: B: Loading.loadingpanel: no object 'A/C'"},
        // Prefabs: none there, a broken one instanced twice (parsed once), overrides.
        {R"([{"prefab": "prefabs/none.json"}])", "DIR/prefabs/none.json: no such file"},
        {R"([{"prefab": "prefabs/bad.json"}, {"prefab": "prefabs/bad.json"}])",
         "DIR/prefabs/bad.json: P: unknown component 'Sprocket'"},
        {R"([{"prefab": "prefabs/lamp.json", "name": "L1"}, {"prefab": "prefabs/lamp.json",
             "name": "L2", "overrides": {"": {"components": {"MeshRenderer": {"mesh": "vehicle:Nope/body"}}}}}])",
         "t.json: L2: MeshRenderer.mesh: the game makes no mesh 'vehicle:Nope/body'"},
        {R"([{"prefab": "prefabs/lamp.json", "name": "L1"}, {"prefab": "prefabs/lamp.json",
             "name": "L2", "overrides": {"Bulb": {"active": false}}}])",
         "t.json: L2: overrides: no object 'L2/Bulb'"},
        // And files that read.
        {R"([{"prefab": "prefabs/lamp.json", "name": "L1"}, {"prefab": "prefabs/lamp.json"},
             {"name": "B", "components": [{"type": "Loading", "loadingpanel": "L1"}]}])",
         ""},
        {R"([{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "vehicle:tyre"}]}])",
         ""},
    };
    for (const auto& [objects, message] : more)
        files.emplace_back(std::string(R"({"version": 1, "objects": )") + objects + "}", message);

    const std::string path = (dir / "t.json").string();
    // Turns a table message into the line expected on disk: "t.json: version: ..." starts with the
    // full path of t.json instead, and "DIR/prefabs/none.json: ..." with the temporary folder.
    // Only the start of the line is replaced, and an empty message stays empty.
    auto in_dir = [&](std::string line) {
        if (line.starts_with("t.json")) line.replace(0, 6, path);
        if (line.starts_with("DIR/")) line.replace(0, 4, dir.string() + "/");
        return line;
    };
    // One runtime checks all the texts, and each is written over the last at the same path. A
    // parse kept from the previous text would show up here as the wrong line.
    test::TestRuntime t;
    for (const auto& [text, message] : files) {
        SCOPED_TRACE(text);
        std::ofstream(path) << text;
        std::string checked;
        try {
            SceneFiles::check(*t.rt, path);
        } catch (const SceneError& e) {
            checked = e.what();
        }
        EXPECT_EQ(checked, in_dir(message));
        // The load is compared with what the check actually said rather than with the table, so a
        // difference between the two routes is reported even where the table itself is out of
        // date.
        EXPECT_EQ(load_refusal(path), checked);
        // The check must leave nothing staged, for files that read as well as for refused ones.
        EXPECT_TRUE(t.rt->staged_objects().empty());
    }
    fs::remove_all(dir);
}

// A press reaches what its handler names: an object shown or hidden, or one component's
// handler; once the target is gone the press does nothing.
TEST(SceneFile, PressesCallTheHandlersTheyName) {
    test::TestRuntime t;
    t.load("Buttons", [](Runtime& rt) {
        SceneReader(game_registry(), rt)
            .build_text(R"({"version": 1, "objects": [
            {"name": "Panel"},
            {"name": "Lamp", "active": false},
            {"name": "Switch", "components": [{"type": "Button", "on_click": [
                {"target": "Panel", "handler": "Panel.hide"},
                {"target": "Lamp", "handler": "Lamp.show"},
                {"target": "Listener", "handler": "AnalyticsListener.MenuScreenOpen"}]}]},
            {"name": "Listener", "components": [{"type": "AnalyticsListener"}]}]})",
                        "buttons.json");
    });
    // The handlers keep the order of the file's list, so entry 0 is the one that hides the panel
    // and the listener's comes last.
    auto* b = t.rt->find("Switch")->get<Button>();
    ASSERT_EQ(b->on_click.size(), 3u);
    EXPECT_EQ(b->on_click[0].name, "Panel.hide");
    GameObject* panel = t.rt->find("Panel");
    // The listener is destroyed and a frame run before the press, so its handler's target is gone
    // by then. The click still has to return true and carry out the other two handlers.
    t.rt->destroy(t.rt->find("Listener"));
    t.rt->frame(1.0 / 60);
    EXPECT_TRUE(b->click());
    EXPECT_FALSE(panel->active_self());
    EXPECT_NE(t.rt->find("Lamp"), nullptr);
}

// The privacy page named by the links file: one edit there reaches the splash and the consent
// screen, and a dump names it again rather than copying its address.
TEST(SceneFile, ThePrivacyPageComesFromTheLinksFile) {
    // The splash names its page through the links file and the loading screen gives an address
    // outright, so both ways of filling such a field are in one file.
    const std::string text = R"({"version": 1, "objects": [
        {"name": "Splash", "components": [{"type": "Splash",
            "privacy_url": {"link": "privacy_policy"}}]},
        {"name": "Loading", "components": [{"type": "Loading",
            "terms_url": "https://example.org/terms"}]}]})";
    test::TestRuntime t;
    t.load("Links",
           [&](Runtime& rt) { SceneReader(game_registry(), rt).build_text(text, "links.json"); });
    // The expected address is taken from the links themselves, so changing the page there does not
    // break the test. It must not be empty, or a field that was never filled in would compare
    // equal to it.
    const std::string page = Links::build(t.rt->log()).privacy_policy;
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(t.rt->find("Splash")->get<Splash>()->privacy_url, page);
    EXPECT_EQ(t.rt->find("Loading")->get<Loading>()->terms_url, "https://example.org/terms");
    const std::string dump = reload_text(text, "Links");
    EXPECT_NE(dump.find(R"("link": "privacy_policy")"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("terms_url": "https://example.org/terms")"), std::string::npos);
}

// A missing child is reported by name and returned as null. A null `o` is treated the same way, so
// one lookup can be handed straight to the next.
GameObject* child(GameObject* o, const char* name) {
    GameObject* c = o ? o->find_child(name) : nullptr;
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A prefab instanced twice: each copy refers to its own parts, and the overrides change only
// the copy they are written on.
TEST(SceneFile, PrefabInstancesTakeTheirOverrides) {
    test::TestRuntime t;
    // The built objects are looked at within the trial build. An ASSERT in the lambda leaves the
    // lambda, not the test, so anything placed after trial_build() would still run.
    t.rt->trial_build([&] {
        SceneReader(game_registry(), *t.rt).build_file(kData + "/street.json");
        GameObject* street = t.rt->staged_objects().front().get();
        ASSERT_EQ(street->name, "Street");
        ASSERT_EQ(street->child_count(), 2u);
        GameObject* left = street->child(0);
        GameObject* right = street->child(1);
        EXPECT_EQ(left->name, "Left");
        EXPECT_EQ(right->name, "Right");
        EXPECT_EQ(left->local_position.get(), (Vec3{-4, 0, 0}));

        // Untouched copy: as in the prefab, wired to its own board and light.
        auto* lload = left->get<Loading>();
        EXPECT_EQ(lload->loadingpanel, child(left, "Board"));
        EXPECT_EQ(lload->privacypanel, child(left, "Light"));
        EXPECT_EQ(child(left, "Board")->local_position.get(), (Vec3{0, 1, 0}));
        EXPECT_TRUE(child(left, "Board")->get<MeshRenderer>()->cast_shadows);
        EXPECT_FALSE(child(left, "Light")->active_self());
        EXPECT_EQ(child(left, "Light")->get<Camera>()->depth, 2);

        // Overridden copy.
        auto* rload = right->get<Loading>();
        EXPECT_EQ(rload->loadingpanel, child(right, "Board"));
        // An override may point outside its own copy: here the right instance's panel is the light
        // of the left one, while its board, not overridden, is still its own.
        EXPECT_EQ(rload->privacypanel, child(left, "Light"));
        EXPECT_EQ(child(right, "Board")->local_position.get(), (Vec3{0, 2, 0}));
        EXPECT_FALSE(child(right, "Board")->get<MeshRenderer>()->cast_shadows);
        EXPECT_TRUE(child(right, "Light")->active_self());
        // The overrides reach single fields of nested objects: the depth goes from the prefab's 2
        // to 5 and the board's height from 1 to 2, while the left copy above keeps the prefab's
        // values.
        EXPECT_EQ(child(right, "Light")->get<Camera>()->depth, 5);
        // Each copy has its own material from the prefab's table.
        EXPECT_EQ(child(right, "Board")->get<MeshRenderer>()->shared_material()->color,
                  Color::rgb(255, 193, 37));
    });
}

// A procedure's arguments reach what it makes and are written back as given.
TEST(SceneFile, AProcedureTakesItsArgumentsAndTheyAreWrittenBack) {
    const std::string text = R"({"version": 1, "objects": [{"name": "Level4"},
        {"build": "DropZone", "parent": "Level4", "args": {"level": 4}}]})";
    test::TestRuntime t;
    t.rt->trial_build([&] {
        SceneReader(game_registry(), *t.rt).build_text(text, "t.json");
        GameObject* level = t.rt->staged_objects().front().get();
        ASSERT_EQ(level->child_count(), 1u);
        // The writer is given all the staged objects, those made by the procedure included. They
        // must be folded back into the one build entry with its arguments, leaving two entries in
        // the file: Level4 and the procedure.
        std::vector<const GameObject*> objects;
        for (const auto& o : t.rt->staged_objects()) objects.push_back(o.get());
        const SceneJson out = SceneWriter(game_registry()).write(objects, "t");
        ASSERT_EQ(out["objects"].size(), 2u);
        EXPECT_EQ(out["objects"][1], SceneJson::parse(R"({"build": "DropZone", "parent":
                                       "Level4", "args": {"level": 4}})"));
    });
}

// What a file marks as made only with a window is left out headless, with what is under it,
// and made with a window; either way the file reads back as it was written.
TEST(SceneFile, WindowOnlyObjectsAndComponentsAreMadeOnlyWithAWindow) {
    // Lamp is marked as window-only and Bulb is not, but Bulb hangs under Lamp and has to share
    // its fate. Car's TaxiWheels is marked and refers to Lamp, so a headless build has to drop the
    // component together with the object it names.
    const std::string text = R"({"version": 1, "objects": [
        {"name": "Car", "components": [{"type": "TaxiWheels", "window": true,
                                        "wheels": ["Car/Lamp", null, null, null]},
                                       {"type": "RigidBody", "mass": 900}]},
        {"name": "Lamp", "parent": "Car", "window": true},
        {"name": "Bulb", "parent": "Car/Lamp"},
        {"name": "Seat", "parent": "Car"},
        {"name": "Guide", "components": [{"type": "VehicleController", "handling": 2}]}]})";
    std::string written[2];
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window);
        RuntimeOptions o = RuntimeOptions::for_tests();
        o.headless = !window;
        test::TestRuntime t(o);
        t.rt->trial_build([&] {
            SceneReader(game_registry(), *t.rt).build_text(text, "t.json");
            std::vector<const GameObject*> objects;
            for (const auto& obj : t.rt->staged_objects()) objects.push_back(obj.get());
            // With a window all five are made: Car, Lamp, Bulb, Seat and Guide. Headless loses
            // Lamp and Bulb, leaving three, and Car's children go from two to one. Seat is the
            // last child in both cases.
            ASSERT_EQ(objects.size(), window ? 5u : 3u);
            const GameObject* car = objects[0];
            ASSERT_EQ(car->child_count(), window ? 2u : 1u);
            EXPECT_EQ(car->child(car->child_count() - 1)->name, "Seat");
            EXPECT_EQ(car->get<TaxiWheels>() != nullptr, window);
            ASSERT_NE(car->get<RigidBody>(), nullptr);
            EXPECT_EQ(car->get<RigidBody>()->mass, 900);
            if (window) {
                EXPECT_EQ(car->get<TaxiWheels>()->wheels[0], car->child(0));
            }
            // The tuning is the handling table's own for that taxi.
            const auto* vc = objects.back()->get<VehicleController>();
            // The file gives just the number 2; the forces come from the table when the component
            // is read, so a change in the table reaches scenes without editing them.
            EXPECT_EQ(vc->tuning.engine_force, HandlingTable::shared().tuning(2).engine_force);

            written[window] =
                SceneWriter::to_text(SceneWriter(game_registry()).write(objects, "t"));
        });
        const std::string& w = written[window];
        // Counts the marks in the dump. With a window there are two, on TaxiWheels and on Lamp;
        // Bulb follows its parent and gets none. Headless there are none, as the marked parts were
        // not made and so cannot be written.
        std::size_t marks = 0;
        for (auto at = w.find("\"window\": true"); at != std::string::npos;
             at = w.find("\"window\": true", at + 1))
            ++marks;
        EXPECT_EQ(marks, window ? 2u : 0u);
        // Read back under the same options, since a file with marks loses those parts in a
        // headless runtime and would not come out as the same text.
        test::TestRuntime again(o);
        again.rt->trial_build([&] {
            SceneReader(game_registry(), *again.rt).build_text(w, "t.json");
            std::vector<const GameObject*> objects;
            for (const auto& obj : again.rt->staged_objects()) objects.push_back(obj.get());
            EXPECT_EQ(SceneWriter::to_text(SceneWriter(game_registry()).write(objects, "t")), w);
        });
    }
}

// A car dressed in code is written with the names of the meshes and materials the game
// makes for it, not their vertices, and reads back wearing the very same shared ones.
TEST(SceneFile, ACarsMeshesAreWrittenByName) {
    const VehicleModel::Shape& owl = VehicleModel::taxi(3);
    const VehicleModel::Shape& bus = VehicleModel::bus();
    SceneJson written;
    {
        // The first runtime ends with this block, so the JSON is all that carries over. The car is
        // rebuilt from names, not from objects that are still alive.
        test::TestRuntime t;
        t.rt->trial_build([&] {
            GameObject* car = t.rt->create("Car");
            auto paint = make_material("paint", Color::rgb(250, 200, 20));
            // The options decide which parts exist: brake_lamps gives the taxi its BrakeLights
            // child, and one_mesh gives the bus a single mesh, written as vehicle:Bus/whole.
            VehicleModel::dress(*t.rt, car, owl, 0, paint, paint, {.brake_lamps = true});
            GameObject* sign = t.rt->create("Sign", car);
            sign->add<MeshRenderer>(VehicleModel::roof_board(2), paint);
            GameObject* b = t.rt->create("Bus");
            VehicleModel::dress(*t.rt, b, bus, 0, paint, paint, {.one_mesh = true});
            std::vector<const GameObject*> all;
            for (const auto& o : t.rt->staged_objects()) all.push_back(o.get());
            written = SceneWriter(game_registry()).write(all, "Cars");
        });
    }
    // A "meshes" table in the document would mean that some mesh was written out with its own data
    // instead of by name.
    EXPECT_FALSE(written.contains("meshes"));
    const std::string text = SceneWriter::to_text(written);
    for (const char* name : {"vehicle:Owl/body", "vehicle:Owl/detail", "vehicle:Owl/brake",
                             "vehicle:tyre", "vehicle:rim", "vehicle:roof_board2",
                             "vehicle:Bus/whole", "vehicle:detail", "vehicle:tyre"})
        EXPECT_NE(text.find(std::string("\"") + name + "\""), std::string::npos) << name;

    test::TestRuntime t;
    t.rt->trial_build([&] {
        SceneReader(game_registry(), *t.rt).build_text(text, "cars.json");
        GameObject* car = t.rt->staged_objects().front().get();
        auto mesh_of = [](GameObject* o) { return o->get<MeshRenderer>()->mesh; };
        // Compares pointers, not shapes: a mesh that looks the same but was built a second time
        // would fail, since the rebuilt car must share the game's own.
        EXPECT_EQ(mesh_of(child(car, "Body")), VehicleModel::body(owl));
        EXPECT_EQ(child(car, "Detail")->get<MeshRenderer>()->shared_material(),
                  VehicleModel::detail_material());
        EXPECT_EQ(mesh_of(child(car, "BrakeLights")), VehicleModel::brake(owl));
        // Child 5 is a tyre and carries its rim as first child. The index rests on the order in
        // which dress() makes the parts, so adding a part ahead of the wheels moves it.
        EXPECT_EQ(mesh_of(car->child(5)), VehicleModel::tyre());
        EXPECT_EQ(mesh_of(car->child(5)->child(0)), VehicleModel::rim());
        EXPECT_EQ(mesh_of(child(car, "Sign")), VehicleModel::roof_board(2));
        EXPECT_EQ(t.rt->staged_objects().size(), written["objects"].size());
    });
    // A name of the game's that it makes nothing for, or a source it has not.
    const std::pair<const char*, const char*> wrong[] = {
        {R"({"type": "MeshRenderer", "mesh": "vehicle:Owl/roof"})",
         "t.json: A: MeshRenderer.mesh: the game makes no mesh 'vehicle:Owl/roof'"},
        {R"({"type": "MeshRenderer", "mesh": "vehicle:roof_board4"})",
         "t.json: A: MeshRenderer.mesh: the game makes no mesh 'vehicle:roof_board4'"},
        {R"({"type": "MeshRenderer", "materials": ["vehicle:chrome"]})",
         "t.json: A: MeshRenderer.materials: item 0: the game makes no material "
         "'vehicle:chrome'"},
        {R"({"type": "MeshRenderer", "mesh": "boat:hull"})",
         "t.json: A: MeshRenderer.mesh: no shape or mesh 'boat:hull' (shapes: Box, Sphere, "
         "Cylinder, Capsule, Plane, Quad)"},
    };
    // Each component is put alone on an object A, so the message names nothing but that
    // component's field. The unknown "boat:" source gets a different line from an unknown name
    // under "vehicle:".
    for (const auto& [component, message] : wrong) {
        const std::string file =
            std::string(R"({"version": 1, "objects": [{"name": "A", "components": [)") + component +
            "]}]}";
        t.rt->trial_build([&, message = message] {
            try {
                SceneReader(game_registry(), *t.rt).build_text(file, "t.json");
                ADD_FAILURE() << file;
            } catch (const SceneError& e) {
                EXPECT_EQ(std::string(e.what()), message);
            }
        });
    }
}

// The sample prefab leads back to itself. The reader has to end that with a SceneError instead of
// instancing without end, and take back whatever it had made by then.
TEST(SceneFile, APrefabThatHoldsItselfIsRefused) {
    test::TestRuntime t;
    t.rt->trial_build([&] {
        EXPECT_THROW(SceneReader(game_registry(), *t.rt).build_file(kData + "/loop.json"),
                     SceneError);
        EXPECT_TRUE(t.rt->staged_objects().empty());
    });
}

// What one run of the game's binary left behind: its exit status and the text of its two output
// streams.
struct CliRun {
    int status;
    std::string out, err;
};

// Runs the binary through the shell and collects its output from out.txt and err.txt in `dir`,
// which must exist already; the next run in the same folder overwrites both. `args` goes into the
// command as it is, so callers put their own quotes round paths.
CliRun run(const std::string& args, const fs::path& dir) {
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    const int raw = std::system(
        (std::string("'") + FARELINE_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "'")
            .c_str());
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // system() returns a wait status, not an exit code, so it has to be unpacked. -1 stands for a
    // command that did not exit normally and cannot be mistaken for a real status.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// A modded copy of the assets with a scene file of its own: --assets reads it (over the
// environment's folder), and a broken one stops the game with its one line.
TEST(SceneFileCli, ASceneIsReadFromTheAssetsFolderGiven) {
    const fs::path dir =
        fs::temp_directory_path() / ("fareline-scenes-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path assets = dir / "assets";
    fs::create_directories(dir);
    fs::copy(FARELINE_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    fs::create_directories(assets / "scenes");
    // Starts with a space so that it can be appended to any command below.
    const std::string a = " --assets '" + assets.string() + "'";

    CliRun dumped = run("scene dump Consent", dir);
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    const std::string modded = [&] {
        std::string s = dumped.out;
        // Replaces the quoted heading in the dump: 15 letters and spaces plus two quotes make the
        // 17 characters taken out. The text stays in the writer's own layout, so a later dump can
        // be compared with it exactly.
        const auto at = s.find("\"BEFORE YOU PLAY\"");
        EXPECT_NE(at, std::string::npos);
        return s.replace(at, 17, "\"MODDED CONSENT\"");
    }();
    std::ofstream(assets / "scenes" / "Consent.json") << modded;

    CliRun from_assets = run("scene dump Consent" + a, dir);
    ASSERT_EQ(from_assets.status, 0) << from_assets.err;
    EXPECT_EQ(from_assets.out, modded);
    // The flag wins over the variable.
    const std::string env = "FARELINE_ASSETS='" + (dir / "nowhere").string() + "' ";
    const std::string env_out = (dir / "env.txt").string();
    // Done without run() because the variable has to stand in front of the binary's name in the
    // command.
    const int raw = std::system((env + "'" + FARELINE_BINARY + "' scene dump Consent" + a + " >'" +
                                 env_out + "' 2>/dev/null")
                                    .c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    std::stringstream env_text;
    env_text << std::ifstream(env_out).rdbuf();
    EXPECT_EQ(env_text.str(), modded);

    // The game plays the modded scene; a broken file stops it with one line.
    CliRun played =
        run("--headless --scene Consent --frames 30 --data-dir '" + dir.string() + "'" + a, dir);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.out.find(R"("event":"scene","name":"Consent")"), std::string::npos);
    std::ofstream(assets / "scenes" / "Consent.json") << R"({"version": 1, "objects": [
        {"name": "Loading", "components": [{"type": "Loading", "privacypanel": "Canvas"}]}]})";
    // No scene is named this time, yet the broken Consent file still has to stop the game. The
    // error stream must hold that one line and nothing else.
    CliRun broken = run("--headless --frames 5 --data-dir '" + dir.string() + "'" + a, dir);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "fareline: " + (assets / "scenes" / "Consent.json").string() +
                              ": Loading: Loading.privacypanel: no object 'Canvas'\n");
    EXPECT_EQ(
        run("scene check '" + (assets / "scenes" / "Consent.json").string() + "'" + a, dir).status,
        1);
    // Leaving out the scene's name is a usage error, with status 2. A scene the game does not have
    // and an assets folder that does not exist both give 1.
    EXPECT_EQ(run("scene dump" + a, dir).status, 2);
    EXPECT_EQ(run("scene dump Nowhere" + a, dir).status, 1);
    EXPECT_EQ(run("--headless --assets '" + (dir / "nowhere").string() + "'", dir).status, 1);
    fs::remove_all(dir);
}

// The load after a check builds what the check read, and a file changed since is read again.
TEST(SceneFile, ALoadAfterACheckReadsAFileChangedSince) {
    const fs::path dir = fs::temp_directory_path() / ("fareline-check-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    const std::string file = (dir / "scenes" / "Room.json").string();
    // The assets folder is set for the process and not for `t`, so it is set again at the end,
    // before the folder is removed; later tests would otherwise look for files in it.
    set_assets_dir(dir.string());
    test::TestRuntime t;
    // No code build is passed along with the name, so whatever appears in the scene has come from
    // the file.
    t.rt->scenes().register_scene("Room", SceneFiles::prefer_file("Room", nullptr));
    // Texts of one length: only the file's time tells them apart.
    for (const char* name : {"Lamp", "Desk"}) {
        std::ofstream(file) << R"({"version": 1, "objects": [{"name": "Lamp"}]})";
        // In the first pass the file stays as checked and Lamp is loaded. In the second it is
        // rewritten between the check and the load, so building from what was checked would give
        // Lamp where Desk is expected.
        SceneFiles::check(*t.rt, file, true);
        if (std::string(name) == "Desk") {
            std::ofstream(file) << R"({"version": 1, "objects": [{"name": "Desk"}]})";
            // Two writes close together can get the same file time, and these texts are equally
            // long. Moving the time on by a second makes the change visible whatever the file
            // system's resolution.
            fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
        }
        t.rt->scenes().load("Room");
        t.rt->frame(1.0 / 60);
        EXPECT_NE(t.rt->find(name), nullptr) << name;
    }
    set_assets_dir("");
    fs::remove_all(dir);
}

// With the designer's key a scene is built again from its file; a file that would be refused
// leaves the scene running as it is.
// A scene loaded again reads what its files say now: a file kept parsed from the last load
// is used only while it is unchanged, the scene's own file and its prefabs alike.
TEST(SceneFile, ALoadAgainReadsTheFilesChangedSince) {
    const fs::path dir = fs::temp_directory_path() / ("fareline-again-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes" / "prefabs");
    const std::string room = (dir / "scenes" / "Room.json").string();
    const std::string lamp = (dir / "scenes" / "prefabs" / "lamp.json").string();
    std::ofstream(room) << R"({"version": 1, "objects": [{"prefab": "prefabs/lamp.json"}]})";
    std::ofstream(lamp) << R"({"version": 1, "objects": [{"name": "Lamp"}]})";
    set_assets_dir(dir.string());
    test::TestRuntime t;
    t.rt->scenes().register_scene("Room", SceneFiles::prefer_file("Room", nullptr));
    // A load takes effect during a frame, so one is run before the objects are looked up.
    auto load = [&] {
        t.rt->scenes().load("Room");
        t.rt->frame(1.0 / 60);
    };
    load();
    EXPECT_NE(t.rt->find("Lamp"), nullptr);
    load();
    EXPECT_NE(t.rt->find("Lamp"), nullptr) << "the same files, kept";
    // Only the prefab changes; the scene's own file is left untouched. The reader therefore has to
    // look at the prefab's file as well before reusing what it kept. The new name also makes the
    // file longer, so the change does not hang on the file time alone.
    std::ofstream(lamp) << R"({"version": 1, "objects": [{"name": "DeskLamp"}]})";
    load();
    EXPECT_EQ(t.rt->find("Lamp"), nullptr);
    EXPECT_NE(t.rt->find("DeskLamp"), nullptr) << "the prefab as it is now";
    // Now the other way round: the scene's file changes and the prefab does not. DeskLamp has to
    // come from the prefab again, next to the new Desk.
    std::ofstream(room) << R"({"version": 1, "objects": [{"prefab": "prefabs/lamp.json"},
                                                          {"name": "Desk"}]})";
    load();
    EXPECT_NE(t.rt->find("DeskLamp"), nullptr);
    EXPECT_NE(t.rt->find("Desk"), nullptr) << "the scene's file as it is now";
    set_assets_dir("");
    fs::remove_all(dir);
}

// Goes through the three cases in turn: a changed file without the key, the key with a file that
// reads, and the key with one that does not. The load counter tells a rebuilt scene from one left
// running.
TEST(SceneFile, F5ReloadsTheSceneFromItsFileOnlyWhenItReads) {
    const fs::path dir = fs::temp_directory_path() / ("fareline-f5-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    const std::string file = (dir / "scenes" / "Room.json").string();
    std::ofstream(file) << R"({"version": 1, "objects": [{"name": "Lamp"}]})";
    set_assets_dir(dir.string());
    test::TestRuntime t;
    int loads = 0;
    t.rt->scenes().register_scene("Room", SceneFiles::prefer_file("Room", nullptr));
    // Counts finished loads. Each later step compares the count, since finding an object does not
    // show whether the scene was built once or twice.
    t.rt->scenes().on_loaded([&loads](const std::string&) { ++loads; });
    SceneFiles::install_reload_key(*t.rt);
    t.rt->scenes().load("Room");
    t.rt->frame(1.0 / 60);
    ASSERT_EQ(loads, 1);
    ASSERT_NE(t.rt->find("Lamp"), nullptr);

    std::ofstream(file) << R"({"version": 1, "objects": [{"name": "Desk"}]})";
    t.rt->frame(1.0 / 60);
    EXPECT_EQ(loads, 1) << "no key, no reload";
    // The press is seen in the first frame and the reload is done by the end of the second.
    // Letting go in between makes the next press, further down, a new one.
    t.rt->input().set_key(Key::F5, true);
    t.rt->frame(1.0 / 60);
    t.rt->input().set_key(Key::F5, false);
    t.rt->frame(1.0 / 60);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(t.rt->find("Lamp"), nullptr);
    EXPECT_NE(t.rt->find("Desk"), nullptr);

    // "size" is not a key an object may have, so this file is refused. The count stays at 2, and
    // the Desk found afterwards is the one from the reload before.
    std::ofstream(file) << R"({"version": 1, "objects": [{"name": "Desk", "size": 2}]})";
    t.rt->input().set_key(Key::F5, true);
    t.rt->frame(1.0 / 60);
    t.rt->input().set_key(Key::F5, false);
    t.rt->frame(1.0 / 60);
    EXPECT_EQ(loads, 2);
    EXPECT_NE(t.rt->find("Desk"), nullptr);
    // With the key a refusal goes to the log, not out of frame() as an exception, so a designer
    // can correct the file and press again while the game runs.
    EXPECT_TRUE(t.logged("designer: " + file + ": Desk: size: unknown key 'size'"));
    set_assets_dir("");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace fl
