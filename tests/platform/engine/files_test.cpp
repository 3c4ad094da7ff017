#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/engine/assets.h"
#include "platform/engine/files.h"
#include "support/files.h"

namespace fs = std::filesystem;
using engine::FileKind;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void spit(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }

    ScratchFolder scratch{"tt-files"};
    fs::path dir = scratch.path();
};

}  // namespace

// A folder made SDL report a size of INT64_MAX (and the reader reserve it); /dev/zero never
// ends; opening a FIFO waits for a writer. None of them may be read, and none may block.
TEST_F(FilesTest, OnlyARegularFileWithinItsKindsLimitIsReadAndAnythingElseIsNamed) {
    const std::size_t limit = engine::maxFileBytes(FileKind::Sound);
    fs::create_directory(dir / "folder");
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink("/dev/null", dir / "null");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    spit("at-limit", std::string(limit, 'x'));
    spit("over-limit", std::string(limit + 1, 'x'));
    spit("empty", "");
    const struct {
        const char* name;
        const char* why;  // "" = read whole
    } cases[] = {
        {"folder", "a folder, not a file"},
        {"zero", "a device, not a file"},
        {"null", "a device, not a file"},
        {"fifo", "a FIFO, not a file"},
        {"missing", "no such file"},
        {"over-limit", "larger than 64 KiB, the limit for a sound description"},
        {"at-limit", ""},
        {"empty", ""},
    };
    const engine::DirectoryAssets assets(dir.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto direct = engine::readRegularFile((dir / c.name).string(), FileKind::Sound, why);
        EXPECT_EQ(why, c.why);
        std::string assetWhy;
        const auto asset = assets.read(c.name, FileKind::Sound, assetWhy);
        EXPECT_EQ(assetWhy, c.why);
        if (*c.why == '\0') {
            ASSERT_TRUE(direct && asset);
            EXPECT_EQ(*direct, readFile(dir / c.name));
            EXPECT_EQ(*asset, *direct);
        } else {
            EXPECT_FALSE(direct || asset);
        }
        // The scene loader's check names the same reason; the size is only known on reading.
        if (std::string(c.name).find("limit") == std::string::npos) {
            EXPECT_EQ(assets.problem(c.name), c.why);
        }
    }
}

TEST_F(FilesTest, AWholeFileWriteReplacesTheFileOrLeavesThePreviousOneAsItWas) {
    const fs::path file = dir / "dump.json";
    EXPECT_EQ(engine::writeWholeFile(file.string(), "first"), "");
    EXPECT_EQ(readFile(file), "first");

    // A full disk (here a file size limit) partway through: the old file stays whole and no
    // temporary file is left behind.
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const std::string why = engine::writeWholeFile(file.string(), std::string(10000, 'x'));
        ::_exit(why.find("File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure was not reported";
    EXPECT_EQ(readFile(file), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A link at the name is replaced by the new file; the file it pointed to stays as it was
    // (before, the rename went to the link's target: a planted link replaced someone's file).
    fs::create_symlink(file, dir / "link");
    EXPECT_EQ(engine::writeWholeFile((dir / "link").string(), "second"), "");
    EXPECT_FALSE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(readFile(dir / "link"), "second");
    EXPECT_EQ(readFile(file), "first");
    fs::remove(dir / "link");

    // A device is written into, never replaced; a FIFO nobody reads fails at once.
    EXPECT_NE(engine::writeWholeFile("/dev/full", "x").find("No space left"), std::string::npos);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    EXPECT_NE(engine::writeWholeFile((dir / "fifo").string(), "x"), "");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_NE(engine::writeWholeFile((dir / "no" / "such" / "folder").string(), "x"), "");
}

// Every way the game opens a file for writing, over a link planted at the name: the link's
// target (someone else's file) must stay byte for byte, and the name must end as a file of
// ours. Before, each of them wrote through the link.
TEST_F(FilesTest, NoWriterFollowsALinkAtTheNameItWasGiven) {
    const fs::path secret = dir / "secret";
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> write;  // "" on success
        const char* expected;                                  // what the name holds after
    } cases[] = {
        {"a whole file (pictures, dumps)", [](const std::string& p) { return engine::writeWholeFile(p, "new"); },
         "new"},
        {"the log (emptied at start)",
         [](const std::string& p) {
             std::string why;
             const int fd = engine::openForWriting(p, false, why);
             if (fd < 0) return why;
             const bool ok = ::write(fd, "log", 3) == 3;
             ::close(fd);
             return std::string(ok ? "" : "write");
         },
         "log"},
        {"the analytics events (appended)",
         [](const std::string& p) {
             std::string why;
             const int fd = engine::openForWriting(p, true, why);
             if (fd < 0) return why;
             const bool ok = ::write(fd, "event", 5) == 5;
             ::close(fd);
             return std::string(ok ? "" : "write");
         },
         "event"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spit("secret", "private");
        ::chmod(secret.c_str(), 0600);
        fs::create_symlink(secret, dir / "out");
        EXPECT_EQ(c.write((dir / "out").string()), "");
        EXPECT_EQ(readFile(secret), "private");
        EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::is_symlink(dir / "out"));
        EXPECT_EQ(readFile(dir / "out"), c.expected);
        fs::remove(dir / "out");
    }
}

// `--dump /dev/stdout` and `--log /dev/fd/3` name the process's own streams through links:
// they are written into (a root run replacing /dev/stdout by a file would break it for
// everyone); a link to any other device is replaced like any other link.
TEST_F(FilesTest, ALinkToThisProcesssOwnStreamIsWrittenThroughAndNoOther) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string own = "/dev/fd/" + std::to_string(fds[1]);
    EXPECT_EQ(engine::writeWholeFile(own, "dump"), "");
    std::string why;
    const int fd = engine::openForWriting(own, true, why);
    ASSERT_GE(fd, 0) << why;
    EXPECT_EQ(::write(fd, "log", 3), 3);
    ::close(fd);
    ::close(fds[1]);
    char buf[16] = {};
    EXPECT_EQ(::read(fds[0], buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "dumplog");
    ::close(fds[0]);
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

    fs::create_symlink("/dev/null", dir / "null");
    EXPECT_EQ(engine::writeWholeFile((dir / "null").string(), "x"), "");
    EXPECT_FALSE(fs::is_symlink(dir / "null"));
    EXPECT_EQ(readFile(dir / "null"), "x");
}

// A run killed between writing a temporary file and renaming it (SIGKILL, SIGXFSZ) left
// `NAME.tmp.PID` for ever. They are cleared at the next start, unless their process lives.
TEST_F(FilesTest, TemporaryFilesOfAProcessThatIsGoneAreRemoved) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"frame-000060.png.tmp." + dead, true},
        {"dump.json.tmp." + dead, true},
        {"frame-000120.png.tmp." + alive, false},  // a live run writing into the same folder
        {"notes.tmp.txt", false},
        {"frame.png.tmp.", false},
        {"frame.png.tmp.12x", false},
        {"frame.png", false},
    };
    for (const auto& c : cases) spit(c.name, "x");
    fs::create_directory(dir / ("folder.tmp." + dead));
    EXPECT_EQ(engine::removeStaleTemporaries(dir.string()), 2);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / ("folder.tmp." + dead))) << "only files are removed";
    // With a prefix, only that file's temporaries.
    spit("dump.json.tmp." + dead, "x");
    spit("other.json.tmp." + dead, "x");
    EXPECT_EQ(engine::removeStaleTemporaries(dir.string(), "dump.json.tmp."), 1);
    EXPECT_TRUE(fs::exists(dir / ("other.json.tmp." + dead)));
}
