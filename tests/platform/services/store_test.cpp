/*
 * Drives the integer stores from outside: the in-memory one briefly, the file-backed one through
 * restarts, damaged files, failing writes and paths it must leave alone. The fixture gives a test
 * its own folder and empties the process-wide log, and the file tests then judge a store by the
 * values it returns, the files left on disk and the warnings logged. Tests that lower a file size
 * limit or drop root run their body in a forked child, which hands its findings back as text. The
 * data folder lookup is tested in the test process itself, with the environment put back at the
 * end.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

#include "platform/engine/log.h"
#include "platform/services/store.h"
#include "support/files.h"

namespace fs = std::filesystem;
using services::FileStore;

namespace {

// Replaces what the file held. The temporary stream is closed at the end of the statement, so a
// store opened on the next line sees all the bytes; binary mode and a sized string let embedded
// NULs through.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Copies the texts in log order, so a result stays usable after the log is cleared.
std::vector<std::string> logged(engine::LogLevel level) {
    std::vector<std::string> out;
    for (const auto& e : engine::Log::instance().entries())
        if (e.level == level) out.push_back(e.text);
    return out;
}

/// A fresh directory per test, and a log with nothing in it yet.
class StoreTest : public ::testing::Test {
protected:
    // The log outlives each test, and many tests expect an exact number of warnings, so entries
    // from an earlier test would be counted too.
    void SetUp() override {
        engine::Log::instance().clear();
        engine::Log::instance().setEcho(false);
    }
    void TearDown() override { engine::Log::instance().setEcho(true); }

    /// A file the store itself wrote, holding `isRated` = 1.
    std::string validFile() {
        { FileStore(file.string()).setInt("isRated", 1); }
        // The temporary store is already destroyed here, so these bytes are what a later start
        // would find.
        return readFile(file);
    }

    // Members are initialised in the order they are declared: `dir` needs `scratch`, and `file`
    // needs `dir`.
    ScratchFolder scratch{"tt-store"};
    fs::path dir = scratch.path(), file = dir / "prefs.json";
};

/// Runs `body` in a forked child (for process-wide limits) and returns what it reported: "" is success.
std::string inChild(const std::function<std::string()>& body) {
    // The child writes to fds[1] and the parent reads from fds[0]; each closes the end it does not
    // use.
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A gtest failure recorded in the child would stay in the child's copy of memory, so
        // bodies return their findings as text instead of using EXPECT.
        const std::string report = body();
        // `_exit` follows at once, so the child never returns into the test: the checks after
        // inChild and the fixture's TearDown run in the parent alone.
        [[maybe_unused]] const auto n = ::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    // read() gives 0 only when every copy of the write end is closed, which is why the parent
    // closed its own first. Reading before waitpid also keeps a child with a long report from
    // blocking on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashes may have written nothing, and an empty report means success, so the
    // exit status must add text of its own.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child did not exit cleanly)";
    return report;
}

}  // namespace

TEST(MemoryStore, MissingKeysReadAsZeroAndKeysAreCaseSensitive) {
    services::MemoryStore s;
    EXPECT_FALSE(s.hasKey("isRated"));
    EXPECT_EQ(s.getInt("isRated"), 0);
    // getInt gives 0 both for a missing key and for a stored 0; only hasKey tells them apart.
    s.setInt("isRated", 0);
    EXPECT_TRUE(s.hasKey("isRated")) << "a stored 0 is a key all the same";
    s.setInt("IsRated", 7);
    EXPECT_EQ(s.getInt("isRated"), 0);
    EXPECT_EQ(s.getInt("IsRated"), 7);
}

TEST_F(StoreTest, ValuesSurviveARestartAndEverySetIsOnDiskAtOnce) {
    {
        FileStore s(file.string());
        EXPECT_FALSE(s.hasKey("isRated"));
        EXPECT_EQ(s.getInt("isRated"), 0);
        s.setInt("isRated", 0);
        s.setInt("IsRated", 5);
        s.setInt("low", std::numeric_limits<int>::min());
        s.setInt("high", std::numeric_limits<int>::max());
        // Five sets but four distinct keys: repeating a set must not add an entry, which the size
        // check after the restart confirms.
        s.setInt("high", std::numeric_limits<int>::max());
        // Another process reading now sees everything: nothing waits for a flush or the destructor.
        FileStore other(file.string());
        EXPECT_EQ(other.values(), s.values());
    }
    FileStore again(file.string());
    EXPECT_TRUE(again.hasKey("isRated"));
    EXPECT_EQ(again.getInt("isRated"), 0);
    EXPECT_EQ(again.getInt("IsRated"), 5);
    EXPECT_EQ(again.getInt("low"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.getInt("high"), std::numeric_limits<int>::max());
    EXPECT_EQ(again.values().size(), 4u);
    EXPECT_TRUE(engine::Log::instance().entries().empty());
    // Only the file itself is left: no temporaries, nothing set aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(StoreTest, AMissingFolderIsCreated) {
    // Two levels are missing, so creating just the last folder would not be enough.
    file = dir / "a" / "b" / "prefs.json";
    FileStore(file.string()).setInt("k", 3);
    EXPECT_EQ(FileStore(file.string()).getInt("k"), 3);
}

TEST_F(StoreTest, AnUnusableFileIsKeptAsideWithOneWarningAndTheStoreStartsEmpty) {
    const std::string good = validFile();
    std::string edited = good;
    // The searched text is 12 characters long and is swapped for 12 others, leaving valid JSON
    // whose checksum still belongs to the value 1. If the layout of the saved file changes, find()
    // returns npos and replace() throws, so the case cannot quietly test nothing.
    edited.replace(edited.find("\"isRated\": 1"), 12, "\"isRated\": 2");
    std::string wrongVersion = good;
    wrongVersion.replace(wrongVersion.find("\"version\": 1"), 12, "\"version\": 9");
    // The literal is split because a hex escape takes in every hex digit after it, and the E would
    // become part of it. It is an array, not a pointer, so that sizeof counts past the embedded
    // NULs; the case drops the final terminator.
    static constexpr char kGarbage[] =
        "\x7f"
        "ELF\0\0\xff\xfe junk";
    // The cases fail for different reasons. The last is a good file followed by spaces, still
    // valid JSON, so only its size, above kMaxFileBytes, can rule it out.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", std::string(kGarbage, sizeof kGarbage - 1)},
        {"not an object", "[1, 2, 3]"},
        {"value edited by hand", edited},
        {"unknown version", wrongVersion},
        {"no checksum", R"({"version": 1, "values": {"isRated": 1}})"},
        {"value not an integer", R"({"version": 1, "values": {"isRated": 1.5}, "checksum": 0})"},
        {"huge", good + std::string(FileStore::kMaxFileBytes, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::instance().clear();
        spit(file, c.content);
        {
            FileStore s(file.string());
            EXPECT_TRUE(s.values().empty());
            const auto warnings = logged(engine::LogLevel::Warning);
            // An ASSERT, because the next check indexes the first warning.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(file.string() + ".bad"), std::string::npos) << warnings[0];
            EXPECT_EQ(readFile(file.string() + ".bad"), c.content) << "the bad file is kept as it was";
            EXPECT_FALSE(fs::exists(file));
            // The store works normally afterwards.
            s.setInt("isRated", 1);
        }
        EXPECT_EQ(FileStore(file.string()).getInt("isRated"), 1);
        // Still the one warning from the first open: neither the save nor the second open may add
        // another.
        EXPECT_EQ(logged(engine::LogLevel::Warning).size(), 1u);
        // Frees the plain `.bad` name; otherwise the next case's copy would go to a numbered one
        // and the checks above would look at the wrong file.
        fs::remove(file.string() + ".bad");
    }
}

// A second damaged file replaced the first one's copy: the earlier `.bad` was lost.
TEST_F(StoreTest, EveryDamagedFileIsKeptAsideAndNoneReplacesAnEarlierCopy) {
    std::vector<std::string> damaged;
    // Two files more than there are places. With kBadCopies at 5, say, seven files are made: 0
    // goes to `.bad`, 1 to 3 go to `.bad.1` to `.bad.3`, and 4, 5 and 6 take `.bad.4` in turn,
    // which ends up holding 6.
    for (int i = 0; i < FileStore::kBadCopies + 2; ++i) damaged.push_back("damaged " + std::to_string(i));
    for (const std::string& text : damaged) {
        spit(file, text);
        // Opening is enough to move the damaged file away; nothing is set, so the path is free for
        // the next one.
        FileStore s(file.string());
        EXPECT_TRUE(s.values().empty());
    }
    EXPECT_EQ(readFile(file.string() + ".bad"), damaged[0]);
    for (int n = 1; n < FileStore::kBadCopies - 1; ++n)
        EXPECT_EQ(readFile(file.string() + ".bad." + std::to_string(n)), damaged[static_cast<std::size_t>(n)]) << n;
    // Past the bound the newest takes the last place: the folder stays small.
    const std::string last = file.string() + ".bad." + std::to_string(FileStore::kBadCopies - 1);
    EXPECT_EQ(readFile(last), damaged.back());
    EXPECT_FALSE(fs::exists(file.string() + ".bad." + std::to_string(FileStore::kBadCopies)));
}

TEST_F(StoreTest, AReSpacedFileStillLoads) {
    // The checksum covers the values, not the layout, so a file re-spaced by an editor still loads.
    const std::string good = validFile();
    std::string compact;
    for (char c : good)
        if (c != ' ' && c != '\n') compact += c;
    spit(file, compact);
    EXPECT_EQ(FileStore(file.string()).getInt("isRated"), 1);
    EXPECT_TRUE(engine::Log::instance().entries().empty());
}

TEST_F(StoreTest, LeftOverTemporaryFilesAreRemovedAtStart) {
    const std::string good = validFile();
    spit(dir / "prefs.json.tmp.12345", "{\"half");
    // The bare prefix with no suffix counts as a leftover too, while the same pattern on another
    // file's name, below, does not.
    spit(dir / "prefs.json.tmp.", "");
    spit(dir / "other.json.tmp.12345", "not ours");
    FileStore s(file.string());
    EXPECT_EQ(s.getInt("isRated"), 1);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp.12345"));
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp."));
    EXPECT_TRUE(fs::exists(dir / "other.json.tmp.12345"));
    EXPECT_EQ(readFile(file), good);
}

TEST_F(StoreTest, AFailedSaveKeepsTheOldFileAndTheValueInMemoryAndRetries) {
    const std::string path = file.string();
    const std::string report = inChild([&]() -> std::string {
        // By default SIGXFSZ ends the process when a write passes the size limit; ignored, the
        // write fails with EFBIG and the store can react.
        std::signal(SIGXFSZ, SIG_IGN);
        FileStore s(path);
        s.setInt("isRated", 1);
        const std::string before = readFile(path);
        // Let a write get partway, so the save sees a short write and then EFBIG.
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        // Only the soft limit is lowered. The hard limit stays, so that the old value can be set
        // again further down without privileges.
        const rlimit small{static_cast<rlim_t>(before.size() + 10), lim.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The 200-character key makes the new contents outgrow the 10 spare bytes.
        const std::string longKey(200, 'k');
        s.setInt(longKey, 42);
        s.setInt("isRated", 3);
        std::string fails;
        if (readFile(path) != before) fails += "old file changed; ";
        if (s.getInt(longKey) != 42 || s.getInt("isRated") != 3) fails += "values lost from memory; ";
        if (!s.unsaved()) fails += "not marked unsaved; ";
        if (s.flush()) fails += "flush reported success; ";
        // Two sets and a flush have met the limit by now, yet one warning is expected. It is
        // counted here because the child's log is a separate copy that the parent cannot see.
        if (logged(engine::LogLevel::Warning).size() != 1) fails += "expected one warning for the failures; ";
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "prefs.json") fails += "left " + e.path().filename().string() + "; ";

        ::setrlimit(RLIMIT_FSIZE, &lim);
        // No value has changed since the failure, so flush must remember by itself that a save is
        // owed.
        if (!s.flush()) fails += "flush after the limit was lifted failed; ";
        if (s.unsaved()) fails += "still unsaved; ";
        FileStore reread(path);
        if (reread.getInt(longKey) != 42 || reread.getInt("isRated") != 3) fails += "retried save incomplete; ";
        if (logged(engine::LogLevel::Warning).size() != 1) fails += "warned again; ";
        return fails;
    });
    EXPECT_EQ(report, "");
}

TEST_F(StoreTest, ValuesTooLargeForTheFileStayInMemoryInsteadOfMakingAnUnreadableFile) {
    const std::string good = validFile();
    FileStore s(file.string());
    // The key alone fills kMaxFileBytes, so with any JSON around it the file would be over the
    // size the store agrees to load.
    s.setInt(std::string(FileStore::kMaxFileBytes, 'k'), 1);
    EXPECT_TRUE(s.unsaved());
    EXPECT_EQ(s.getInt(std::string(FileStore::kMaxFileBytes, 'k')), 1);
    EXPECT_EQ(readFile(file), good);
    EXPECT_EQ(logged(engine::LogLevel::Warning).size(), 1u);
}

TEST_F(StoreTest, TheDestructorSavesWhatAFailedSaveLeftInMemory) {
    const std::string path = file.string();
    const std::string report = inChild([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        {
            FileStore s(path);
            // With a limit of 0 not even the first byte fits, so the set below cannot reach the
            // disk.
            const rlimit none{0, lim.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &none);
            // The limit is lifted before the scope closes and flush is not called, which leaves
            // the destructor as the one chance to save.
            s.setInt("isRated", 1);
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        return FileStore(path).getInt("isRated") == 1 ? "" : "value not saved on destruction";
    });
    EXPECT_EQ(report, "");
}

TEST_F(StoreTest, UserDataDirFollowsXdgDataHomeThenHome) {
    // Copies the value, since the pointer from getenv may not survive the setenv calls below. An
    // unset variable becomes nullopt, so that it can be unset again instead of being left empty.
    const auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    const auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };

    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    // The lookup also creates the folder, as the next check shows.
    EXPECT_EQ(services::userDataDir(), (dir / "xdg" / "tidytruck").string());
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "tidytruck"));
    EXPECT_EQ(services::defaultPrefsPath(), (dir / "xdg" / "tidytruck" / "prefs.json").string());

    ::setenv("XDG_DATA_HOME", "relative/dir", 1);  // ignored, as the XDG rules say
    EXPECT_EQ(services::userDataDir(), (dir / "home" / ".local" / "share" / "tidytruck").string());

    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(services::userDataDir(), "");
    EXPECT_EQ(logged(engine::LogLevel::Warning).size(), 1u);

    // The checks above are EXPECTs, so a failing one still gets here and later tests see the real
    // environment.
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

// As root, `--prefs /dev/null` was replaced by a regular file at the first save; a FIFO hung
// the start in open(). Only a regular file, or nothing, is used; the rest is refused before
// anything is opened, and a store made over it anyway neither blocks nor replaces it.
TEST_F(StoreTest, OnlyARegularFileOrNothingIsEverReadOrReplaced) {
    fs::create_symlink("/dev/null", dir / "null");  // a device, without touching the real one
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    const struct {
        const char* name;
        const char* refusal;
        // Tells whether the original entry is still in place. For the link it looks at the link
        // itself, since a save that renamed a file over it would leave a regular file there.
        bool (*stillThere)(const fs::path&);
    } cases[] = {
        {"null", "a device, not a file", [](const fs::path& p) { return fs::is_symlink(p); }},
        {"fifo", "a FIFO, not a file", [](const fs::path& p) { return fs::is_fifo(p); }},
        {"folder", "a folder, not a file", [](const fs::path& p) { return fs::is_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / c.name;
        EXPECT_NE(FileStore::refusal(p.string()).find(c.refusal), std::string::npos) << FileStore::refusal(p);
        engine::Log::instance().clear();
        {
            FileStore s(p.string());
            s.setInt("isRated", 1);
            EXPECT_EQ(s.getInt("isRated"), 1);
            EXPECT_FALSE(s.flush());
        }
        // Checked after the scope, so that the save attempted on destruction is covered as well as
        // the set and the flush.
        EXPECT_TRUE(c.stillThere(p));
        EXPECT_EQ(logged(engine::LogLevel::Warning).size(), 1u);
    }
    EXPECT_EQ(FileStore::refusal(file.string()), "") << "nothing there yet";
    validFile();
    EXPECT_EQ(FileStore::refusal(file.string()), "");
}

// A prefs file the game may not read was taken as empty, and the next save replaced it: a
// stored rating was lost with no copy. Now it is left exactly as it is.
TEST_F(StoreTest, AFileThatCannotBeReadIsNeverOverwrittenAndTheRunPlaysFromMemory) {
    const std::string good = validFile();
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);  // so that a replacing save would succeed
    const std::string path = file.string();
    // Dropping root cannot be undone, so it happens in a child. The group goes first, because
    // after setuid the process may no longer change it.
    const std::string report = inChild([&]() -> std::string {
        // Root reads any file: drop to an unprivileged user first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "cannot drop root";
        FileStore s(path);
        std::string fails;
        if (s.hasKey("isRated")) fails += "a value was read; ";
        s.setInt("isRated", 2);
        s.setInt("other", 3);
        if (s.getInt("isRated") != 2 || s.getInt("other") != 3) fails += "values not kept in memory; ";
        if (s.flush()) fails += "flush reported the values lasting; ";
        const auto warnings = logged(engine::LogLevel::Warning);
        if (warnings.size() != 1 || warnings[0].find("in memory") == std::string::npos)
            fails += "expected one warning that says the settings are in memory; ";
        return fails;
    });
    EXPECT_EQ(report, "");
    // Gives the parent its read access back for the comparison.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    EXPECT_EQ(readFile(file), good) << "the file was overwritten";
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));
    // The folder holds the original and nothing else: an unreadable file is not treated as a
    // damaged one, so no copy is set aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
