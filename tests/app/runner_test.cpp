#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/runs.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// code is the exit status, or -1 when the command did not exit normally; real statuses are 0 to
// 255, so the two cannot be confused.
struct Result {
    int code;
    std::string err;
};

/// This process's scratch folder, removed when the process ends.
const fs::path& scratchFolder() {
    // A function-local static is built on the first call, so later callers get the same folder,
    // and its destructor runs at normal process exit.
    static const ScratchFolder folder("tt-runner");
    return folder.path();
}

/// Runs the real binary headless; stderr is captured.
Result runGame(const std::string& args) {
    // The same file serves each call and the shell truncates it, so its text is read into the
    // Result before returning.
    const std::string errFile = (scratchFolder() / "stderr.txt").string();
    // args reaches the shell unquoted. That lets a caller add its own redirection, as the monkey
    // run does for stdout, but paths put into it must hold no spaces.
    const std::string cmd = std::string(TT_BINARY_DIR) + "/src/tidytruck " + args + " 2>" + errFile;
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(errFile)};
}

std::string tempPath(const std::string& name) { return (scratchFolder() / name).string(); }

const std::string kFixture = std::string(TT_SOURCE_DIR) + "/tests/fixtures/runner";

}  // namespace

TEST(Runner, AScriptRunWritesTheStateDumpAndTheLog) {
    const std::string script = tempPath("s.txt"), dump = tempPath("d.json"), log = tempPath("log.txt");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(script) << "wait 0.5\ntap button\ndump " << tempPath("mid.json") << "\n";
    const Result r = runGame("--headless --assets " + kFixture + " --script " + script + " --frames 10 --dump " + dump +
                             " --log " + log + " --prefs " + tempPath("prefs.json"));
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(dump);
    const auto d = nlohmann::json::parse(in);
    EXPECT_EQ(d["scene"], 0);
    // wait 0.5 is 30 frames at 60 per second, the tap takes 2 and --frames adds 10, which gives
    // 42; the dump command itself costs none.
    EXPECT_EQ(d["frame"], 30 + 2 + 10);
    EXPECT_NEAR(d["time"].get<double>(), 42.0 / 60, 1e-9);
    for (const char* key : {"objects", "log", "analytics", "ads", "links", "prefs"})
        EXPECT_TRUE(d.contains(key)) << key;
    // Objects are looked up by index, so reordering the fixture's objects breaks these checks.
    const auto& button = d["objects"][2];
    EXPECT_EQ(button["name"], "button");
    EXPECT_EQ(button["button"], true);
    EXPECT_EQ(button["position"], nlohmann::json::array({2.0, 1.0, 0.0}));
    EXPECT_EQ(button["components"], nlohmann::json::array({"SpriteRenderer", "BoxCollider2D", "Button"}));
    // Around position (2, 1) this reads as the lower corner (1, 0) followed by the upper corner
    // (3, 2).
    EXPECT_EQ(button["bounds"], nlohmann::json::array({1.0, 0.0, 3.0, 2.0}));
    EXPECT_EQ(d["objects"][1]["plays"], 1);
    EXPECT_TRUE(fs::exists(tempPath("mid.json")));
}

TEST(Runner, BadInputEndsWithOneLineAndANonZeroCode) {
    const std::string bad = tempPath("bad.txt");
    std::ofstream(bad) << "wait 1\nfly away\n";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--headless --frames nope", "--frames"},
        {"--headless --bogus", "bogus"},
        {"--headless --assets " + kFixture + " --script " + bad, "bad.txt:2: unknown command \"fly\""},
        {"--headless --assets " + kFixture + " --scene 5", "no scene with build index 5"},
        {"--headless --lang xx", "--lang: no texts in \"xx\" (shipped: en de fr es pt it nl pl tr)"},
        {"--headless --assets " + kFixture + " --script /nonexistent/x.txt",
         "--script: \"/nonexistent/x.txt\" does not exist"},
    };
    for (const auto& c : cases) {
        const Result r = runGame(c.args);
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << " -> " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// What a run shows never depends on the machine's language unless a flag asks: a headless run
// under a German locale shows English; --lang picks a language (a region falls back to it), and
// --lang system follows the locale.
TEST(Runner, TheLanguageComesFromTheFlagAndAHeadlessRunIgnoresTheMachinesLocale) {
    const struct {
        std::string env, flag, shown;
    } cases[] = {
        {"LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE=", "", "Let's play!"},
        {"LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE=", "--lang system", "Los geht's!"},
        {"LANG=C LC_ALL= LC_MESSAGES= LANGUAGE=", "--lang fr-CA", "On joue\u00a0!"},
        {"LANG=en_GB.UTF-8 LC_ALL=pl_PL.UTF-8 LC_MESSAGES= LANGUAGE=", "--lang system", "Gramy!"},
        {"LANG=C LC_ALL= LC_MESSAGES= LANGUAGE=", "--lang system", "Let's play!"},
    };
    for (const auto& c : cases) {
        const std::string dump = tempPath("lang.json");
        fs::remove(dump);
        const std::string cmd = "env " + c.env + " " + std::string(TT_BINARY_DIR) +
                                "/src/tidytruck --headless --prefs :memory: --frames 1 " + c.flag + " --dump " + dump;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::string shown;
        const nlohmann::json d = nlohmann::json::parse(readFile(dump));
        for (const auto& o : d["objects"])
            if (o["name"] == "noticePlayLabel") shown = o.value("text", "");
        EXPECT_EQ(shown, nlohmann::json::parse("\"" + c.shown + "\"").get<std::string>()) << cmd;
    }
}

TEST(Runner, MonkeyPlayBreaksNoInvariantAndVisitsEveryScene) {
    // A short seeded stretch of random play; `make soak` runs long ones.
    int rated = 0;
    for (const char* seed : {"1", "2", "3"}) {
        const std::string out = tempPath(std::string("monkey-") + seed + ".txt");
        // The stdout redirection travels inside args, ahead of the 2> that runGame appends.
        const Result r = runGame(std::string("--headless --monkey 300 --prefs :memory: --seed ") + seed + " >" + out);
        EXPECT_EQ(r.code, 0) << "seed " << seed << ": " << r.err;
        const std::string printed = readFile(out);
        EXPECT_NE(printed.find("scenes 012"), std::string::npos) << "seed " << seed << ": " << printed;
        // The leading space matters: without it a count such as 10 would match as well.
        EXPECT_EQ(printed.find(" 0 scripted scene starts"), std::string::npos) << "seed " << seed << ": " << printed;
        // Counts seeds, not prompts: one seed of the three that gets as far as rating is enough.
        if (printed.find("the rating prompt 1 times, rated") != std::string::npos) ++rated;
    }
    // Random input alone never fitted the seven parts in order, so it never reached the rating
    // prompt and never saved; the scenes' scripted starts take it there.
    EXPECT_GE(rated, 1);
}

// Three kinds of run times three signals make nine launches, each checked for exit status, stderr
// line, log entry and dump.
TEST(Runner, AStopSignalEndsTheRunWithItsDumpTheLogAndAStatusThatSaysSo) {
    // Headless, random play and a window (SDL's dummy driver, as ctest sets it): before, the
    // headless runs died with no dump and no message and the window ended with exit 0.
    const struct {
        const char* label;
        std::vector<std::string> args;
    } runs[] = {
        {"headless", {"--headless", "--assets", kFixture, "--frames", "1000000000"}},
        {"monkey", {"--headless", "--monkey", "1000000", "--seed", "4"}},
        {"window", {"--assets", kFixture, "--frames", "1000000000"}},
    };
    const std::pair<int, const char*> signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& run : runs) {
        for (const auto& [sig, name] : signals) {
            const std::string what = std::string(run.label) + " " + name, log = tempPath("stop-log.txt"),
                              dump = tempPath("stop-dump.json"), err = tempPath("stop-err.txt");
            // The log's appearance is the sign that the game is ready, so one left by the previous
            // run would end the wait at once; an old dump could likewise pass for a new one.
            fs::remove(log);
            fs::remove(dump);
            std::vector<std::string> full = {
                std::string(TT_BINARY_DIR) + "/src/tidytruck", "--prefs", ":memory:", "--log", log, "--dump", dump};
            full.insert(full.end(), run.args.begin(), run.args.end());
            // Going through std::system would hide the pid, and the signal must reach the game
            // itself, not a shell.
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                std::vector<char*> argv;
                // argv only borrows pointers into full, which must stay unchanged until execv; the
                // closing nullptr is how execv finds the end.
                for (auto& a : full) argv.push_back(a.data());
                argv.push_back(nullptr);
                ::setenv("SDL_VIDEODRIVER", "dummy", 1);
                ::setenv("SDL_AUDIODRIVER", "dummy", 1);
                // _exit skips static destructors, which in this forked copy would delete the
                // scratch folder the parent still uses. 126 and 127 also stay clear of the
                // expected 128 + signal.
                if (!std::freopen(err.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout)) ::_exit(126);
                ::execv(argv[0], argv.data());
                ::_exit(127);
            }
            // The log opens once the handlers are in place; then let it run a little (a signal
            // that comes while the game is still starting must end it the same way).
            for (int i = 0; i < 400 && !fs::exists(log); ++i) ::usleep(25000);
            ::usleep(300000);
            ::kill(pid, sig);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            const std::string stderrText = readFile(err);
            // A normal exit shows that the game handled the signal; the default action would have
            // killed it and left no exit status.
            ASSERT_TRUE(WIFEXITED(status)) << what << ": ended by signal " << WTERMSIG(status) << "\n" << stderrText;
            // With the usual Linux numbers this is 143 for SIGTERM, 130 for SIGINT and 129 for
            // SIGHUP.
            EXPECT_EQ(WEXITSTATUS(status), 128 + sig) << what << "\n" << stderrText;
            EXPECT_NE(stderrText.find(std::string("tidytruck: stopped by ") + name + " at frame "), std::string::npos)
                << what << "\n"
                << stderrText;
            EXPECT_NE(readFile(log).find(std::string("info\tRUN: [stop] ") + name + " at frame "), std::string::npos)
                << what;
            // With exceptions turned off, an empty or cut-off dump gives a discarded value, so the
            // failure can name the run.
            const auto d = nlohmann::json::parse(readFile(dump), nullptr, false);
            ASSERT_FALSE(d.is_discarded()) << what << ": no dump";
            EXPECT_TRUE(d.contains("frame")) << what;
            // rfind from position 0 is a starts-with test; the stop entry must be the last one in
            // the dumped log.
            EXPECT_EQ(d["log"].back()["text"].get<std::string>().rfind(std::string("RUN: [stop] ") + name, 0), 0u)
                << what;
        }
    }
}

// A frame whose drawing takes long (here a sprite of a thousand screen-sized rings, 13 s to
// rasterise at 1280x720) kept a stop signal waiting until it was over. The rasterisation now
// gives up when the signal comes; the run ends as usual, with its log line, dump and status.
TEST(Runner, AStopSignalEndsTheRunWithinASecondEvenInsideALongFrame) {
    const fs::path root = scratchFolder() / "slow-assets";
    fs::copy(kFixture, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(root / "scenes" / "0-buttons.json") << R"({"objects": [
        {"name": "cam", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "slow", "components": [{"type": "SpriteRenderer", "sprite": "sprites/slow.svg", "size": [17.8, 10]}]}]})";
    std::ofstream svg(root / "sprites" / "slow.svg");
    svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="36" viewBox="0 0 64 36">)";
    for (int i = 0; i < 998; ++i)
        svg << "<circle cx=\"" << i % 64 << R"(" cy="18" r="30" fill="#4080c0" stroke="#000" stroke-width="2"/>)";
    svg << "</svg>";
    svg.close();
    const std::string log = tempPath("slow-log.txt"), dump = tempPath("slow-dump.json");
    std::vector<std::string> args = {std::string(TT_BINARY_DIR) + "/src/tidytruck",
                                     "--headless",
                                     "--assets",
                                     root.string(),
                                     "--record",
                                     tempPath("slow-pics"),
                                     "--size",
                                     "1280x720",
                                     "--frames",
                                     "1000000",
                                     "--prefs",
                                     ":memory:",
                                     "--log",
                                     log,
                                     "--dump",
                                     dump};
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The first frame's drawing begins at once and lasts seconds.
    for (int i = 0; i < 400 && !fs::exists(log); ++i) ::usleep(25000);
    ::usleep(1000000);
    ::kill(pid, SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    // Generous for a loaded machine: before, the run went on for the rest of the frame (over 10 s).
    EXPECT_LT(seconds, 5.0);
    EXPECT_NE(readFile(log).find("info\tRUN: [stop] SIGTERM at frame "), std::string::npos);
    const auto d = nlohmann::json::parse(readFile(dump), nullptr, false);
    ASSERT_FALSE(d.is_discarded()) << "no dump";
    EXPECT_EQ(d["log"].back()["text"].get<std::string>().rfind("RUN: [stop] SIGTERM", 0), 0u);
}

TEST(Runner, AWindowWithNoDisplayIsRefusedInsteadOfRunningInvisibly) {
    // SDL fell back to its offscreen driver: an invisible game on software GL, exit 0 at the end.
    const std::string err = tempPath("no-display.txt");
    // SDL_VIDEODRIVER is unset too, or the dummy driver that ctest sets would be chosen and the
    // refusal never reached. --frames 600 bounds the run should the window open after all.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER " +
                            std::string(TT_BINARY_DIR) + "/src/tidytruck --prefs :memory: --assets " + kFixture +
                            " --frames 600 2>" + err;
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readFile(err).find("no display: SDL found only its \"offscreen\" driver; set DISPLAY or WAYLAND_DISPLAY"),
              std::string::npos)
        << readFile(err);
}

TEST(Runner, TheMonkeysHeapFigureIsTheAllocatorsOrSaysItIsNotKnown) {
    // Under AddressSanitizer mallinfo2() answers 0: the hourly line read "heap in use 0 KiB".
    const std::string text = app::heapInUseText();
    EXPECT_NE(text, "heap in use 0 KiB");
    EXPECT_TRUE(text == "heap in use not known here" ||
                (text.starts_with("heap in use ") && text.ends_with(" KiB") && text[12] >= '1' && text[12] <= '9'))
        << text;
}

TEST(Runner, AnUprightViewHoldsTheGameAndTurningBackGoesOnFromTheSameFrame) {
    // The same play with and without two upright spells: one while the cleaning scene's boards
    // slide in, one in the middle of a drag. Taps, drags and the back key made while upright
    // reach nothing; the drag ends where the finger was as the phone turned.
    const std::string upright = tempPath("upright.txt"), straight = tempPath("straight.txt");
    std::ofstream(upright) << "frames 1\ntap leftMask\nframes 60\nscreenshot before.png\n"
                              "resize 720 1280\ntap rightMask\nback\nwait 0.5\nscreenshot turn.png\n"
                              "resize 1280 720\nscreenshot after.png\nframes 70\n"
                              "drag dust -5.8 2.3 0.3\n"
                              "resize 360 740\ndrag dust 3 3 0.5\ntap centerMask\nback\nwait 1\n"
                              "resize 1280 720\nwait 1.5\ndump upright.json\n";
    std::ofstream(straight) << "frames 1\ntap leftMask\nframes 60\nframes 70\n"
                               "drag dust -5.8 2.3 0.3\nrelease\nframes 89\ndump straight.json\n";
    const std::string assets = std::string(TT_SOURCE_DIR) + "/assets";
    for (const std::string& script : {upright, straight}) {
        const Result r = runGame("--headless --prefs :memory: --assets " + assets + " --scene 1 --script " + script +
                                 " --record " + scratchFolder().string());
        ASSERT_EQ(r.code, 0) << r.err;
    }
    std::ifstream a(tempPath("upright.json")), b(tempPath("straight.json"));
    auto held = nlohmann::json::parse(a), plain = nlohmann::json::parse(b);
    EXPECT_EQ(held["frame"], 1 + 2 + 60 + 70 + 19 + 90);
    for (const char* key : {"scene", "frame", "time", "objects", "analytics", "ads", "links", "prefs", "gate"})
        EXPECT_EQ(held[key], plain[key]) << key;
    // The log says when the game was held and where it went on; nothing else differs.
    std::vector<std::string> views;
    auto withoutViews = [&views](const nlohmann::json& log) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : log) {
            const std::string text = e["text"];
            if (text.rfind("VIEW: ", 0) == 0)
                views.push_back(text);
            else
                out.push_back(e);
        }
        return out;
    };
    EXPECT_EQ(withoutViews(held["log"]), withoutViews(plain["log"]));
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0], "VIEW: [upright] 720x1280: the game is held at frame 63 until the view is turned sideways");
    EXPECT_EQ(views[1], "VIEW: [sideways] the game goes on at frame 63 after 33 frames held");
    // The picture taken while upright is of the upright view (the turn-the-phone picture).
    const std::string png = readFile(tempPath("turn.png"));
    ASSERT_GE(png.size(), 24u);
    auto be32 = [&png](std::size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 720u);
    EXPECT_EQ(be32(20), 1280u);
    // Turned back, the game's picture is the one it left, before a frame has run.
    EXPECT_TRUE(readFile(tempPath("after.png")) == readFile(tempPath("before.png"))) << "after.png is not before.png";
}
