/*
 * Runs the save manager inside a headless runtime against real files in a directory of its own.
 * Each test puts a file, or nothing, at the save path, opens a scene whose manager loads it into
 * the given catalogue, and then compares catalogue, file bytes and log lines. Log lines are the
 * evidence of success or refusal, so tests clear them when an earlier load or save could satisfy
 * or spoil a later check. Other tests cover interrupted saves, resets, leftover temporaries and a
 * second manager.
 */
#include "state/save_load.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "state/catalogue_fixture.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "state/save_data_codec.hpp"
#include "state/save_fixtures.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;

class SaveLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep test processes running at the same time out of each
        // other's files, and the removal below clears what an earlier run with the same id left.
        dir = fs::temp_directory_path() /
              ("fareline-save-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        t = std::make_unique<test::TestRuntime>(RuntimeOptions{.data_dir = dir.string(),
                                                               .in_memory_prefs = true,
                                                               .headless = true,
                                                               .log_to_stderr = false});
    }
    void TearDown() override {
        // The runtime goes first because the directory being removed is its data directory.
        t.reset();
        fs::remove_all(dir);
    }

    std::string save_path() const { return (dir / "Fareline.dat").string(); }
    int temporaries() const {
        int n = 0;
        // Counts any name containing ".tmp", including names that the manager does not treat as
        // its own.
        for (auto& e : fs::directory_iterator(dir))
            n += e.path().filename().string().find(".tmp") != std::string::npos;
        return n;
    }

    // A scene holding a save manager wired to `catalogue`, run to its first frame.
    SaveLoad* open_scene(const std::string& name, std::shared_ptr<CarData> catalogue) {
        SaveLoad* made = nullptr;
        // Use each scene name once per runtime: load() registers the builder only for an unknown
        // name, and this lambda refers to locals of the current call. load() runs the frame that
        // brings the scene in, so `made` is set when it returns.
        t->load(name, [&](Runtime& rt) {
            made = rt.create("SaveManager")->add<SaveLoad>();
            made->carData = catalogue;
        });
        t->frames(1);
        return made;
    }

    fs::path dir;
    std::unique_ptr<test::TestRuntime> t;
};

TEST_F(SaveLoadTest, FirstRunKeepsTheAuthoredCatalogue) {
    auto catalogue = test::authored_catalogue();
    open_scene("menu", catalogue);
    EXPECT_EQ(*catalogue, *test::authored_catalogue());
    // A missing file still counts as a successful load, unlike a damaged one, which must not log
    // this line.
    EXPECT_TRUE(t->logged("Loaded"));
    EXPECT_FALSE(fs::exists(save_path())) << "loading never writes";
}

TEST_F(SaveLoadTest, LoadsAnotherRuntimesFileOnTheFirstFrameAndSavesItBackByteForByte) {
    const auto fixture = test::read_bytes(test::savefile_fixture("four_taxis.dat"));
    test::write_bytes(save_path(), fixture);
    auto catalogue = test::authored_catalogue();
    SaveLoad* manager = open_scene("menu", catalogue);
    ASSERT_TRUE(t->logged("Loaded"));
    EXPECT_EQ(catalogue->currentVehicle, 2);
    EXPECT_EQ(catalogue->cars[2].decalId, 0);
    EXPECT_EQ(catalogue->cars[3].decalId, 2);
    EXPECT_TRUE(catalogue->cars[1].purchased);
    EXPECT_FALSE(catalogue->cars[2].purchased);

    // With the fixture removed, the bytes compared below can only come from Save().
    fs::remove(save_path());
    manager->Save();
    EXPECT_TRUE(t->logged("Saved"));
    EXPECT_EQ(test::read_bytes(save_path()), fixture);
    EXPECT_EQ(temporaries(), 0);
}

TEST_F(SaveLoadTest, UnreadableFileLeavesTheCatalogueUntouched) {
    const auto good = test::read_bytes(test::savefile_fixture("four_taxis.dat"));
    // Gives the offset of the first match. The needle must occur in the fixture, since a miss
    // gives the file size, which is not a valid index.
    auto find = [&](std::vector<std::uint8_t> needle) {
        return std::search(good.begin(), good.end(), needle.begin(), needle.end()) - good.begin();
    };
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.begin() + 600);
    auto wrong_class = good;
    // Offset 7 is the last letter of the eight-letter name, so "SaveData" becomes "SaveDato", as
    // the expected reason shows.
    wrong_class[find({'S', 'a', 'v', 'e', 'D', 'a', 't', 'a'}) + 7] = 'o';
    auto huge_array = good;
    const auto first_array = find({0x0f, 3, 0, 0, 0});
    // The array length follows the five matched bytes, lowest byte first: ff ff ff 7f is
    // 0x7fffffff, or 2147483647. The load must refuse it by comparing it with the stream instead
    // of trying to allocate that much.
    for (int k = 0; k < 4; ++k) huge_array[first_array + 5 + k] = k == 3 ? 0x7f : 0xff;
    auto foreign_vehicle = good;
    // The match begins at the low byte of currentVehicle, which is 2 in this fixture; the bytes
    // after it only make the match specific. The file stays well formed, so the refusal has to
    // come from comparing it with the catalogue.
    foreign_vehicle[find({0x02, 0, 0, 0, 0x09, 0x03})] = 9;  // currentVehicle 9 of 4 taxis

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"truncated", truncated, "truncated"},
        {"wrong class", wrong_class, "root class is \"SaveDato\""},
        {"huge array length", huge_array, "array length 2147483647 exceeds the stream"},
        {"vehicle we do not have", foreign_vehicle, "currentVehicle 9"},
        {"empty", {}, "empty stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp once per test, so calling it here gives each case an emptied
        // directory and a new runtime with no earlier log lines.
        SetUp();
        test::write_bytes(save_path(), c.bytes);
        auto catalogue = test::authored_catalogue();
        open_scene("menu", catalogue);
        // Comparing the whole catalogue also catches a load that applied some fields before it
        // failed.
        EXPECT_EQ(*catalogue, *test::authored_catalogue());
        EXPECT_FALSE(t->logged("Loaded"));
        EXPECT_TRUE(t->logged(c.reason));
        EXPECT_EQ(test::read_bytes(save_path()), c.bytes) << "the file is left for inspection";
    }
}

TEST_F(SaveLoadTest, FailedSaveKeepsThePreviousFile) {
    auto catalogue = test::authored_catalogue();
    SaveLoad* manager = open_scene("menu", catalogue);
    manager->Save();
    const auto previous = test::read_bytes(save_path());
    ASSERT_FALSE(previous.empty());
    // Makes the next save differ from the previous file, so equal bytes below prove that the old
    // file was not replaced.
    catalogue->cars[1].purchased = true;

    // Interrupted between writing the new file and putting it in place.
    manager->before_replace = [] { throw std::runtime_error("power cut"); };
    // The first save logged "Saved", which would spoil the check that this one does not.
    t->lines.clear();
    manager->Save();
    EXPECT_EQ(test::read_bytes(save_path()), previous);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_TRUE(t->logged("power cut"));
    EXPECT_FALSE(t->logged("Saved"));

    // A catalogue the record cannot hold is not written at all.
    manager->before_replace = nullptr;
    // Three taxis are one fewer than a record needs. With the hook removed, only this can make the
    // save fail.
    catalogue->cars.pop_back();
    t->lines.clear();
    manager->Save();
    EXPECT_EQ(test::read_bytes(save_path()), previous);
    EXPECT_TRUE(t->logged("at least 4 taxis"));
    EXPECT_FALSE(t->logged("Saved"));
}

TEST_F(SaveLoadTest, DeleteAndResetWipePreferencesAndRewriteTheInMemoryCatalogue) {
    for (auto reset : {&SaveLoad::Delete, &SaveLoad::ResetDataToDefault}) {
        // Both resets start from a clean directory and runtime, so the second cannot pass on the
        // first one's file or log.
        SetUp();
        auto catalogue = test::authored_catalogue();
        SaveLoad* manager = open_scene("menu", catalogue);
        (*t)->prefs().set_int(std::string(keys::kTotalCash), 1700);
        (*t)->prefs().set_string(std::string(keys::kGameStarter), "true");
        (*t)->prefs().set_int(keys::mterial_key(0, 2), 1);
        // Written after the scene has loaded, so the catalogue never sees it. If the file later
        // matches the catalogue, the reset has rewritten it.
        test::write_bytes(save_path(),
                          test::read_bytes(test::savefile_fixture("short_arrays.dat")));
        catalogue->cars[2].purchased = true;
        catalogue->cars[2].rims[3].purchased = true;

        (manager->*reset)();
        // The whole preference store is emptied, not just the keys set above.
        EXPECT_TRUE((*t)->prefs().entries().empty());
        EXPECT_EQ((*t)->prefs().get_string(std::string(keys::kGameStarter)), "");
        EXPECT_EQ(SaveDataCodec::decode(test::read_bytes(save_path())),
                  SaveData::capture(*catalogue))
            << "the showroom inventory survives a reset";
        EXPECT_TRUE(catalogue->cars[2].rims[3].purchased) << "memory is not reset";
        EXPECT_TRUE(t->logged("Saved"));
        EXPECT_TRUE(t->logged("Binary File Deleted and saved"));
    }
}

TEST_F(SaveLoadTest, PipeAtTheSavePathIsRefusedWithoutReadingIt) {
    // The type of file has to be checked before opening: a pipe with no writer blocks its reader,
    // so a missing check would hang this test, not fail an expectation.
    ASSERT_EQ(::mkfifo(save_path().c_str(), 0644), 0);
    auto catalogue = test::authored_catalogue();
    open_scene("menu", catalogue);  // would block forever opening the pipe for reading
    EXPECT_EQ(*catalogue, *test::authored_catalogue());
    EXPECT_FALSE(t->logged("Loaded"));
    EXPECT_TRUE(t->logged("not a regular file"));
}

TEST_F(SaveLoadTest, SaveTidiesTemporariesOfWritersThatDied) {
    // A child that has exited and been waited for supplies a process id that no longer belongs to
    // a running writer. Until it is waited for, it would linger as a zombie and could still look
    // alive. _exit keeps the child from running the test program's own exit handlers.
    const pid_t dead = ::fork();
    if (dead == 0) _exit(0);
    ::waitpid(dead, nullptr, 0);
    // The parent process is certain to be a different process from this one, so its id stands for
    // another writer still at work.
    const std::string living = save_path() + ".tmp." + std::to_string(::getppid());
    for (const std::string& f : {save_path() + ".tmp", save_path() + ".tmp." + std::to_string(dead),
                                 living, save_path() + ".tmpfoo"})
        test::write_bytes(f, {1, 2, 3});
    auto catalogue = test::authored_catalogue();
    open_scene("menu", catalogue)->Save();
    EXPECT_TRUE(t->logged("Saved"));
    EXPECT_TRUE(fs::exists(living)) << "another writer's file in progress stays";
    EXPECT_TRUE(fs::exists(save_path() + ".tmpfoo")) << "not a name of ours";
    // Of the four files, the bare ".tmp" and the dead writer's are gone; the living writer's and
    // ".tmpfoo" remain, and Save() leaves none of its own.
    EXPECT_EQ(temporaries(), 2);
}

TEST_F(SaveLoadTest, SecondSaveManagerRemovesItselfAndTheFirstKeepsItsCatalogue) {
    test::write_bytes(save_path(), test::read_bytes(test::savefile_fixture("four_taxis.dat")));
    auto first_catalogue = test::authored_catalogue();
    SaveLoad* first = open_scene("menu", first_catalogue);
    ASSERT_EQ(SaveLoad::instance, first);

    auto second_catalogue = test::authored_catalogue();
    // Drops the first manager's "Loaded" line so that the last check speaks only of the second.
    t->lines.clear();
    // The returned pointer is ignored because this manager removes itself; the frames that follow
    // give the removal time to take effect.
    open_scene("showroom", second_catalogue);
    t->frames(2);
    EXPECT_EQ(SaveLoad::instance, first);
    EXPECT_EQ(SaveLoad::instance->carData, first_catalogue);
    EXPECT_EQ((*t)->find_components<SaveLoad>().size(), 1u)
        << "the copy is gone, the first survived";
    EXPECT_EQ(*second_catalogue, *test::authored_catalogue()) << "the copy never loaded";
    EXPECT_FALSE(t->logged("Loaded"));
}

}  // namespace
}  // namespace fl
