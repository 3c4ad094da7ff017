// `cmake --install` into a DESTDIR, then the installed game started from there.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/version.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// What one shell command left behind; code is -1 when the shell itself did not exit normally.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// The redirections are appended to the text, so in "cd / && game" they belong to the game alone
// and are opened after the cd. The scratch path therefore has to be absolute.
Result run(const fs::path& scratch, const std::string& command) {
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    const int status = std::system((command + " >" + out.string() + " 2>" + err.string()).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

}  // namespace

// The steps build on each other: install, look at the files, play, and only then damage the
// installed copy, which is of no use afterwards.
TEST(Install, TheInstalledGameRunsFromItsPrefix) {
    const ScratchFolder scratch("tt-install");
    const fs::path root = scratch.path() / "root";
    // DESTDIR is put in front of the prefix, so /usr/local lands in root/usr/local and the real
    // one is not touched.
    const fs::path prefix = root / "usr/local";
    const Result installed = run(scratch.path(), "DESTDIR=" + root.string() + " " + TT_CMAKE + " --install " +
                                                     TT_BINARY_DIR + " --prefix /usr/local");
    ASSERT_EQ(installed.code, 0) << installed.out << installed.err;

    for (const char* file :
         {"bin/tidytruck", "share/tidytruck/assets/scenes/build.json", "share/tidytruck/assets/fonts/game.ttf",
          "share/applications/tidytruck.desktop", "share/icons/hicolor/256x256/apps/tidytruck.png",
          "share/doc/tidytruck/NOTICES.txt", "share/doc/tidytruck/LICENSE", "share/doc/tidytruck/CHANGELOG.md"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    const std::string entry = readFile(prefix / "share/applications/tidytruck.desktop");
    // The line breaks around a key make it match a whole line: "TryExec=tidytruck" would not pass
    // for Exec. The group header has none in front, as it may open the file.
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=tidytruck\n", "\nIcon=tidytruck\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    const std::string notices = readFile(prefix / "share/doc/tidytruck/NOTICES.txt");
    for (const char* part : {"MIT License", "License: OFL-1.1", "FreeType Project", "libsdl2-ttf-2.0-0", "zlib1g"})
        EXPECT_NE(notices.find(part), std::string::npos) << part;

    // Started from the installed place, out of the source and build trees.
    const std::string game = (prefix / "bin/tidytruck").string();
    // From / a relative path into the source or build tree would lead nowhere.
    const Result version = run(scratch.path(), "cd / && " + game + " --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "tidytruck " + std::string(engine::gameVersion()) + "\n");
    const fs::path dump = scratch.path() / "dump.json";
    // Kept in a variable because the damaged run below repeats it exactly, leaving the scene list
    // as the only difference.
    const std::string headless = "cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + game +
                                 " --headless --frames 30 --prefs :memory: --dump " + dump.string();
    const Result played = run(scratch.path(), headless);
    EXPECT_EQ(played.code, 0) << played.err;
    EXPECT_NE(readFile(dump).find("\"scene\": 0"), std::string::npos);

    // The assets it plays are the installed ones (not the source tree's): a damaged installed
    // scene list stops it.
    std::ofstream(prefix / "share/tidytruck/assets/scenes/build.json", std::ios::trunc) << "{";
    // The temporary stream above closes at the end of its statement, so the lone brace is on disk
    // before the game starts.
    const Result damaged = run(scratch.path(), headless);
    // The file still exists, so the run gets past the flag check, which would have ended with 2,
    // and fails on reading the list.
    EXPECT_EQ(damaged.code, 1);
    EXPECT_NE(damaged.err.find("scenes/build.json"), std::string::npos) << damaged.err;
}
