// The save tools as a user runs them: the real program, its output and exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "state/catalogue_fixture.hpp"
#include "state/save_data.hpp"
#include "state/save_data_codec.hpp"
#include "state/save_fixtures.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// What one run left behind; status is -1 if the program did not exit normally.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the save command with both output streams sent to files, reads them back and removes them.
// The folder is named by process id alone, so calls within one process must follow one another.
// The shell splits args into words, which lets a case pass none, one or several; paths in it need
// their own quotes.
Outcome fareline_save(const std::string& args) {
    const fs::path tmp =
        fs::temp_directory_path() / ("fareline-save-cmd-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    const std::string out = (tmp / "out").string(), err = (tmp / "err").string();
    const std::string cmd =
        std::string("'") + FARELINE_BINARY + "' save " + args + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    auto text = [](const std::string& p) {
        const auto b = test::read_bytes(p);
        return std::string(b.begin(), b.end());
    };
    // Both files are read into strings here, before the folder that holds them is deleted.
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
    fs::remove_all(tmp);
    return r;
}

TEST(SaveCommand, DumpPrintsTheRecordWithMemberNames) {
    const Outcome r = fareline_save("dump '" + test::savefile_fixture("four_taxis.dat") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The ordered type keeps members as printed. The plain one sorts its keys, so carCountPurchase
    // would come before currentVehicle and the check on the first key would fail.
    const auto json = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(json.begin().key(), "currentVehicle");
    EXPECT_EQ(json["currentVehicle"], 2);
    EXPECT_EQ(json["carSignIds"], nlohmann::ordered_json({2, 0, 1, 3}));
    EXPECT_EQ(json["car4DecalPurchase"], nlohmann::ordered_json({true, false, true}));
    EXPECT_EQ(json.size(), 22u);
}

// Status 1 means the file could not be used, 2 that the command line was wrong. In both cases the
// reason is a single line on the error stream and standard output stays empty, so a caller that
// redirects it never takes a message for a dump.
TEST(SaveCommand, BadFilesAndBadUsageFailWithOneLine) {
    const fs::path bad =
        fs::temp_directory_path() / ("fareline-bad-" + std::to_string(::getpid()) + ".dat");
    auto bytes = test::read_bytes(test::savefile_fixture("four_taxis.dat"));
    // Cuts a good save short, so the start is still valid and only the missing rest is at fault.
    bytes.resize(100);
    test::write_bytes(bad.string(), bytes);
    const fs::path pipe = bad.string() + ".pipe";
    // Opening a pipe for reading blocks until someone writes to it, and nobody does here. The
    // program has to check the kind of file first, or this case would hang instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"dump '" + bad.string() + "'", 1, "not a save file: truncated"},
        {"dump /no/such/file.dat", 1, "cannot open /no/such/file.dat"},
        {"dump '" + pipe.string() + "'", 1, "not a regular file"},
        {"dump '" + fs::temp_directory_path().string() + "'", 1, "not a regular file"},
        {"dump", 2, "dump needs exactly one FILE"},
        {"", 2, "missing action"},
        {"load x", 2, "unknown action \"load\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = fareline_save(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // One newline means one whole line: neither a missing line end nor a second line of usage
        // text is accepted.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_TRUE(r.out.empty());
    }
    fs::remove(bad);
    fs::remove(pipe);
}

TEST(SaveCommand, NewWritesTheAuthoredCatalogue) {
    const fs::path file =
        fs::temp_directory_path() / ("fareline-new-" + std::to_string(::getpid()) + ".dat");
    const Outcome r = fareline_save("new '" + file.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares the decoded record with one captured from the authored catalogue, so a new save
    // must start with the same taxis and parts as the asset.
    EXPECT_EQ(SaveDataCodec::decode(test::read_bytes(file.string())),
              SaveData::capture(*test::authored_catalogue()));
    fs::remove(file);
}

}  // namespace
}  // namespace fl
