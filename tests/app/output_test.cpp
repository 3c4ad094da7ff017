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

    /// As `run`, with stderr read through a pipe (so a file size limit leaves it alone).
    Outcome runPiped(const std::string& args, const std::string& shell) {
        const std::string cmd = "cd " + dir.string() + " && (" + shell + " timeout 60 " + TT_BINARY_DIR +
                                "/src/tidytruck --headless --frames 60 " + args +
                                " 2>&1 >/dev/null; echo \"exit $?\") | cat >err.txt";
        const int status = std::system(("sh -c '" + cmd + "'").c_str());
        std::string err = readFile(dir / "err.txt");
        const std::size_t mark = err.rfind("exit ");
        if (!WIFEXITED(status) || mark == std::string::npos) return {-1, err, ""};
        const int code = std::atoi(err.c_str() + mark + 5);
        err.erase(mark);
        return {code, err, ""};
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
    // A folder in the events file's place (a link to /dev/full is replaced now, not written through).
    fs::create_directories(dir / "data" / "analytics.jsonl");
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

// Settings on a full file system: exit 0, nothing on stderr, while the dump said isRated 1 and
// no settings file existed (the final flush's result was ignored). A folder that cannot hold
// the settings was blamed on an analytics event only.
TEST_F(RunnerFiles, SettingsThatCannotBeSavedAreReportedWithTheOtherOutput) {
    std::ofstream(dir / "not-a-folder") << "x";
    const std::string rate = "--scene 2 --script " + std::string(TT_SOURCE_DIR) + "/assets/scripts/repair.txt ";
    const struct {
        const char* what;
        std::string args, shell, lost, first;
    } cases[] = {
        // No file may grow; stderr goes through a pipe, which the limit does not touch.
        {"a full file system", rate + "--prefs prefs.json", "trap \"\" XFSZ; ulimit -f 0;", "settings save",
         "ANALYTICS: [" + (dir / "analytics.jsonl").string() + "] cannot append the event (File too large)"},
        {"a folder that cannot hold files", rate + "--prefs not-a-folder/prefs.json", "", "settings save",
         "STORE: [not-a-folder/prefs.json] cannot be read (open: Not a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = runPiped(c.args, c.shell);
        EXPECT_EQ(r.code, 4) << r.err;
        EXPECT_TRUE(r.err.starts_with("tidytruck: the run could not write ")) << r.err;
        EXPECT_NE(r.err.find(c.lost), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(first: " + c.first), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "prefs.json"));
    }
    // With room the same run saves the rating and ends with 0.
    const Outcome ok = run(rate + "--prefs prefs.json");
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(readFile(dir / "prefs.json").find("\"isRated\": 1"), std::string::npos);
}

// With several pictures lost, the summary named the last one as the first.
TEST_F(RunnerFiles, TheSummaryNamesTheFirstFailureInTime) {
    const Outcome r = run("--prefs :memory: --record pics --record-every 20", "trap \"\" XFSZ; ulimit -f 16;");
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_NE(r.err.find("3 pictures (first: VIDEO: [pics/frame-000020.png]"), std::string::npos) << r.err;
}

// A root run recording into a folder someone else may write to: a link planted at a
// picture's name made the PNG replace the link's target (root's file, now mode 0644); one at
// the events file got a line appended to it; the log truncated what its link pointed to.
// Each output is now made at its own name; the planted target stays as it was. Temporary
// files that a killed run left are cleared at the next start.
TEST_F(RunnerFiles, NoOutputIsWrittenThroughALinkAndAKilledRunsTemporariesGo) {
    fs::create_directories(dir / "pics");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "secret") << "private";
    ::chmod((dir / "secret").c_str(), 0600);
    const char* planted[] = {"pics/frame-000060.png", "dump.json", "log.txt", "data/analytics.jsonl"};
    for (const char* name : planted) fs::create_symlink(dir / "secret", dir / name);
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale[] = {"pics/frame-000030.png.tmp." + std::to_string(gone),
                                 "dump.json.tmp." + std::to_string(gone)};
    for (const std::string& name : stale) std::ofstream(dir / name) << "half a picture";

    const Outcome r = run("--prefs data/prefs.json --record pics --record-every 60 --dump dump.json --log log.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readFile(dir / "secret"), "private");
    EXPECT_EQ(fs::status(dir / "secret").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    for (const char* name : planted) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::is_symlink(dir / name));
        EXPECT_TRUE(fs::is_regular_file(dir / name));
        EXPECT_GT(fs::file_size(dir / name), 0u);
    }
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

// `screenshot ../../x.png` in a script wrote outside --record. A picture's name must stay in
// the record folder; one that does not is refused, logged and counted as not written.
TEST_F(RunnerFiles, AScriptsPictureStaysInsideTheRecordFolder) {
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / "pics" / "real");
    fs::create_directory_symlink(dir / "elsewhere", dir / "pics" / "link");
    const struct {
        std::string name;
        fs::path lands;  // where the picture would be
        bool taken;
    } cases[] = {
        {"../../x.png", dir.parent_path() / "x.png", false},
        {"../x.png", dir / "x.png", false},
        {"real/../../x2.png", dir / "x2.png", false},
        {(dir / "elsewhere" / "abs.png").string(), dir / "elsewhere" / "abs.png", false},
        {"link/through.png", dir / "elsewhere" / "through.png", false},
        {"ok.png", dir / "pics" / "ok.png", true},
        {"real/deeper.png", dir / "pics" / "real" / "deeper.png", true},
        {(dir / "pics" / "inside.png").string(), dir / "pics" / "inside.png", true},
    };
    std::ofstream script(dir / "shots.txt");
    for (const auto& c : cases) script << "screenshot " << c.name << "\n";
    script.close();
    const Outcome r = run("--prefs :memory: --record pics --script shots.txt --log log.txt");
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_NE(r.err.find("could not write 5 pictures (first: SCRIPT: [line 1] screenshot \"../../x.png\" is not "
                         "inside the record folder: not taken)"),
              std::string::npos)
        << r.err;
    const std::string log = readFile(dir / "log.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(c.lands), c.taken);
        if (!c.taken) {
            EXPECT_NE(log.find("screenshot \"" + c.name + "\""), std::string::npos) << log;
        }
    }
}
