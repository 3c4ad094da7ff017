// The real game binary in a real X11 window (Xvfb), driven by a synthetic mouse (xdotool).

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(SdlWindowTest, MousePressDragAndReleaseReachTheGameInARealWindow) {
    for (const char* tool : {"xvfb-run", "xdotool"})
        ASSERT_TRUE(have(tool)) << tool << " is missing: run scripts/install-deps";
    const fs::path dir = fs::temp_directory_path() / ("tt_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    // An 800x450 window shows exactly the safe area: 45 px per world unit, the button (3 x 1.5
    // units at y = -3) spans x 332..468, y 326..394.
    // Every step waits on the event it needs, never on a guess of how long the machine takes:
    // a loaded machine (a full ASan run) is slower, not different.
    std::ofstream script(dir / "drive.sh");
    script << "set -u\n"
           << "export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy\n"
           // In sanitizer builds: X11, D-Bus and the GL driver keep allocations to exit. The
           // front end's own leaks are checked in process by the offscreen tests.
           << "export ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\"\n"
           << "shots='" << (dir / "shots").string() << "'\n"
           << "'" << TT_TIDYTRUCK << "' --assets '" << HeadlessGame::fixture("sdl") << "' --size 800x450 --timing"
           << " --dump '" << (dir / "dump.json").string() << "' --record \"$shots\" --record-every 30 --log '"
           << (dir / "log.txt").string() << "' >'" << (dir / "game-out.txt").string() << "' 2>'"
           << (dir / "stderr.txt").string() << "' &\n"
           << "game=$!\n"
           // until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails after SECONDS.
           << "until_() { local n=$(( $1 * 10 )); shift; while ! \"$@\"; do n=$((n - 1));"
           << " [ $n -gt 0 ] || return 1; kill -0 $game 2>/dev/null || return 1; sleep 0.1; done; }\n"
           // The game loop is running once its first frame is presented.
           << "presented() { grep -q 'first frame presented' '" << (dir / "game-out.txt").string() << "'; }\n"
           << "until_ 60 presented || { echo 'no first frame'; kill $game; exit 3; }\n"
           // `search --sync` gives up (BadWindow) when a window it lists goes away meanwhile, as
           // the short-lived windows of a loaded desktop do: search again until the game's shows.
           << "found() { wid=$(xdotool search --onlyvisible --name 'Tidy Truck' 2>/dev/null | head -1);"
           << " [ -n \"$wid\" ] && xdotool getwindowgeometry \"$wid\" >/dev/null 2>&1; }\n"
           << "until_ 30 found || { echo 'no window'; kill $game; exit 3; }\n"
           << "timeout 5 xdotool windowactivate --sync $wid 2>/dev/null\n"
           << "m() { xdotool mousemove --window $wid $1 $2; sleep 0.05; }\n"
           // Press on the button, slide off and back on, release on it: the button fires.
           << "m 400 360; xdotool mousedown 1; m 600 200; m 420 370; xdotool mouseup 1\n"
           // Press on it, slide off and release outside: nothing (only the moves tell where it is).
           << "m 400 360; xdotool mousedown 1; m 450 250; m 700 100; xdotool mouseup 1\n"
           // The back key: the scene's back binding.
           << "xdotool key --window $wid Escape\n"
           // X delivers the input in order and the game reads all of it before each step: two
           // pictures recorded after it (and the one of frame 120) mean it has been played.
           << "pictures() { ls \"$shots\" | grep -c '\\.png$'; }\n"
           << "sent=$(pictures)\n"
           << "played() { [ $(pictures) -ge $((sent + 2)) ] && [ -f \"$shots/frame-000120.png\" ]; }\n"
           << "until_ 60 played || { echo 'the game did not go on after the input'; kill $game; exit 5; }\n"
           // SIGTERM stops the game: it writes its dump and says it was stopped (128 + 15).
           << "kill -TERM $game; wait $game; code=$?\n"
           << "[ $code -eq 143 ] || { echo \"exit $code after SIGTERM\"; exit 4; }\n";
    script.close();
    const std::string cmd = "xvfb-run -a -s '-screen 0 1280x800x24' bash '" + (dir / "drive.sh").string() + "' >'" +
                            (dir / "out.txt").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream out(dir / "out.txt"), err(dir / "stderr.txt"), game(dir / "game-out.txt");
    std::stringstream messages;
    messages << out.rdbuf() << err.rdbuf() << game.rdbuf();
    ASSERT_EQ(rc, 0) << messages.str();

    std::ifstream dumpFile(dir / "dump.json");
    ASSERT_TRUE(dumpFile) << messages.str();
    const auto dump = nlohmann::json::parse(dumpFile);
    int plays = -1;
    for (const auto& o : dump["objects"])
        if (o["name"] == "speaker") plays = o.value("plays", -1);
    // One Play from the button and one from the back key, each heard by the clip and the burst.
    EXPECT_EQ(plays, 4) << messages.str();
    // Recording works in a window too.
    EXPECT_TRUE(fs::exists(dir / "shots" / "frame-000120.png"));
    fs::remove_all(dir);
}

}  // namespace
