#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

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

    // Through a link the file it points to is replaced, and the link stays a link.
    fs::create_symlink(file, dir / "link");
    EXPECT_EQ(engine::writeWholeFile((dir / "link").string(), "second"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(readFile(file), "second");

    // A device is written into, never replaced; a FIFO nobody reads fails at once.
    EXPECT_NE(engine::writeWholeFile("/dev/full", "x").find("No space left"), std::string::npos);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    EXPECT_NE(engine::writeWholeFile((dir / "fifo").string(), "x"), "");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_NE(engine::writeWholeFile((dir / "no" / "such" / "folder").string(), "x"), "");
}
