#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code;
    std::string err, out;
};

/// A scratch folder per test, and the real binary run headless inside a shell (for limits).
class RunnerFiles : public ::testing::Test {
protected:
    /// `shell` runs before the game in the same shell (a `ulimit`); `timeout` ends a hang.
    Outcome run(const std::string& args, const std::string& shell = "") {
        const std::string cmd = "cd " + dir.string() + " && " + shell + " timeout 60 " + TT_BINARY_DIR +
                                "/src/tidytruck --headless --frames 60 " + args + " >out.txt 2>err.txt";
        const int status = std::system(("sh -c '" + cmd + "'").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "err.txt"), readFile(dir / "out.txt")};
    }

    ScratchFolder scratch{"tt-runner-files"};
    fs::path dir = scratch.path();
};

}  // namespace

// A number too large for a double in the configuration ended in an uncaught exception; a
// FIFO as the settings file hung the start; a script of 50 MB took 822 MB. (A folder or a FIFO
// given as --script or --config is refused by the flag check, before any reading.)
TEST_F(RunnerFiles, AFileThatIsNotARegularFileWithinItsLimitIsRefusedAtStartByName) {
    fs::create_directory(dir / "folder");
    fs::create_symlink("/dev/null", dir / "null");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::ofstream(dir / "big.txt") << std::string(2 * 1024 * 1024, '\n');
    std::string config = readFile(fs::path(TT_SOURCE_DIR) / "assets/config/game.json");
    config.replace(config.rfind('}'), 1, R"(, "ads": {"cardSeconds": 1e999}})");
    std::ofstream(dir / "overflow.json") << config;
    const struct {
        std::string args, message;
    } cases[] = {
        {"--config overflow.json",
         "overflow.json: $: not valid JSON ([json.exception.out_of_range.406] number overflow"},
        {"--script big.txt", "cannot read the script big.txt (larger than 1 MiB, the limit for a script)"},
        {"--prefs fifo", "prefs file fifo: a FIFO, not a file"},
        {"--prefs null", "prefs file null: a device, not a file"},
        {"--prefs folder", "prefs file folder: a folder, not a file"},
        {"--log fifo", "cannot write the log file fifo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run((c.args.starts_with("--prefs") ? "" : "--prefs :memory: ") + c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.starts_with("tidytruck: " + c.message)) << r.err.substr(0, 400);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 400);
    }
}

// On a full disk the pictures were cut short or empty, "pictures in …" was printed and the run
// ended with 0. Each kind of output that cannot be written is named and the status is 4.
TEST_F(RunnerFiles, OutputThatCannotBeWrittenIsReportedAndTheStatusSaysSo) {
    fs::create_directory(dir / "data");
    fs::create_symlink("/dev/full", dir / "data" / "analytics.jsonl");
    std::ofstream(dir / "dump.json") << "previous";
    // ulimit -f counts 512-byte blocks in dash: 8 KiB, less than a dump or a picture.
    const std::string full = "trap \"\" XFSZ; ulimit -f 16;";
    const struct {
        const char* what;
        std::string args, shell, lost;
    } cases[] = {
        {"pictures", "--prefs :memory: --record pics --record-every 30", full, "2 pictures"},
        {"the final dump", "--prefs :memory: --dump dump.json", full, "1 state dump"},
        {"a dump on a full device", "--prefs :memory: --dump /dev/full", "", "1 state dump"},
        {"the log", "--prefs :memory: --log /dev/full", "", "log line"},
        {"the analytics events", "--prefs data/prefs.json", "", "analytics event"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(c.args, c.shell);
        EXPECT_EQ(r.code, 4) << r.err;
        EXPECT_TRUE(r.err.starts_with("tidytruck: the run could not write ")) << r.err;
        EXPECT_NE(r.err.find(c.lost), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("pictures in"), std::string::npos) << r.out;
    }
    EXPECT_TRUE(readFile(dir / "dump.json") == "previous") << "a failed dump must not destroy the previous one";
    for (const auto& e : fs::directory_iterator(dir / "pics")) ADD_FAILURE() << "a partial picture: " << e.path();
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp."), std::string::npos) << "left behind: " << e.path();

    // With room, the same run writes everything and says where the pictures are.
    const Outcome ok = run("--prefs :memory: --record pics --record-every 30 --dump dump.json --log log.txt");
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(ok.out.find("pictures in pics"), std::string::npos) << ok.out;
    EXPECT_TRUE(fs::exists(dir / "pics" / "frame-000060.png"));
    EXPECT_EQ(readFile(dir / "dump.json").substr(0, 1), "{");
}
