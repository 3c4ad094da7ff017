#include "app/runner.h"

#include <malloc.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/front_end_factory.h"
#include "app/monkey.h"
#include "app/session.h"
#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"

#ifndef TT_SOURCE_ASSETS
#define TT_SOURCE_ASSETS "assets"
#endif

namespace app {

namespace fs = std::filesystem;

std::string findAssetRoot(const std::string& given, const char* argv0) {
    if (!given.empty()) return given;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        const fs::path beside = exe.parent_path() / "assets";
        if (fs::is_regular_file(beside / "scenes/build.json", ec)) return beside.string();
    }
    return TT_SOURCE_ASSETS;
}

namespace {

/// Resident memory of this process in KiB (0 where /proc is missing).
long residentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "tidytruck: %s\n", why.c_str());
    return 1;
}

}  // namespace

bool parseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0;
    std::istringstream in(text);
    if (!(in >> w >> x >> h) || x != 'x' || !in.eof() || w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

int run(const RunOptions& o, const char* argv0) {
    const auto started = std::chrono::steady_clock::now();
    bool reportTiming = o.timing;
    engine::Log& log = engine::Log::instance();
    log.setEcho(false);
    if (!o.log.empty() && !log.openFile(o.log)) return fail("cannot write the log file " + o.log);

    std::vector<Command> script;
    if (!o.script.empty()) {
        std::string text;
        if (!readFile(o.script, text)) return fail("cannot read the script " + o.script);
        try {
            script = parseScript(text, o.script);
        } catch (const engine::LoadError& e) {
            std::fprintf(stderr, "tidytruck: %s\n", e.what());
            return 2;
        }
    }

    SessionOptions so;
    so.assetRoot = findAssetRoot(o.assets, argv0);
    so.prefsFile = o.prefs;
    so.configFile = o.config;
    so.seed = o.seed;
    so.windowed = !o.headless;
    if (!o.size.empty()) parseSize(o.size, so.width, so.height);

    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(so);
        session->start(o.scene);
    } catch (const engine::LoadError& e) {
        return fail(e.what());
    }
    engine::World& world = session->world();

    // A front end: a window, or an offscreen renderer when a headless run records.
    std::unique_ptr<engine::FrontEnd> frontEnd;
    if (!o.headless || !o.record.empty()) {
        frontEnd = makeFrontEnd({so.width, so.height, o.fullscreen, o.headless, so.assetRoot}, session->assets());
        if (!frontEnd) return fail("cannot open the display (try --headless)");
        frontEnd->onBackground = [&] { session->flush(); };
        if (!o.headless) session->openLinksInTheSystem();
        session->setFrontEnd(frontEnd.get());
    }
    if (!o.record.empty()) {
        std::error_code ec;
        fs::create_directories(o.record, ec);
        if (ec) return fail("cannot create the record directory " + o.record);
    }

    ScriptPlayer player(std::move(script), o.record);
    const long long extraFrames =
        o.frames > 0 ? o.frames : static_cast<long long>(std::ceil(o.seconds * engine::kFramesPerSecond - 1e-6));
    long long extraRun = 0;
    auto afterFrame = [&] {
        if (!frontEnd || o.recordEvery <= 0 || world.frame() % o.recordEvery != 0) return;
        char name[64];
        std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(world.frame()));
        frontEnd->screenshot(world, o.record + name);
    };
    // A headless frame: run it, draw it when recording, take its picture when one is due.
    auto headlessFrame = [&] {
        session->step();
        session->present();
        afterFrame();
    };
    // One frame of the run: the script's input for it, or one of the extra frames after it.
    auto nextFrame = [&]() -> bool {
        if (player.beforeFrame(*session)) return true;
        return extraRun++ < extraFrames;
    };

    if (o.monkey > 0) {
        // Random play instead of a script; any broken invariant ends the run with its seed.
        Monkey monkey(o.seed);
        const long long frames = static_cast<long long>(std::ceil(o.monkey * engine::kFramesPerSecond));
        bool seen[3] = {false, false, false};
        for (long long f = 0; f < frames; ++f) {
            monkey.beforeFrame(*session);
            headlessFrame();
            if (world.sceneIndex() >= 0 && world.sceneIndex() < 3) seen[world.sceneIndex()] = true;
            const std::string broken = monkey.check(*session);
            if (!broken.empty()) {
                std::fprintf(stderr, "tidytruck: monkey seed %llu broke an invariant at frame %lld: %s\n",
                             static_cast<unsigned long long>(o.seed), static_cast<long long>(world.frame()),
                             broken.c_str());
                if (!o.dump.empty()) session->writeDump(o.dump);
                return 3;
            }
            if (world.quitRequested()) world.loadScene(0), world.clearQuit();
            // Memory once per simulated hour, so a soak shows whether it stays flat.
            if ((f + 1) % (3600LL * engine::kFramesPerSecond) == 0)
                std::printf("tidytruck: monkey seed %llu hour %lld: resident %ld KiB, heap in use %zu KiB\n",
                            static_cast<unsigned long long>(o.seed), (f + 1) / (3600LL * engine::kFramesPerSecond),
                            residentKiB(), mallinfo2().uordblks / 1024);
        }
        std::printf("tidytruck: monkey seed %llu: %lld frames, scenes %s%s%s, %d trips to the background\n",
                    static_cast<unsigned long long>(o.seed), static_cast<long long>(frames), seen[0] ? "0" : "",
                    seen[1] ? "1" : "", seen[2] ? "2" : "", monkey.backgroundTrips());
    } else if (o.headless) {
        while (!world.quitRequested() && nextFrame()) headlessFrame();
    } else {
        // Fixed simulation steps of 1/60 s, drawing at the display's rate.
        using clock = std::chrono::steady_clock;
        const bool bounded = !o.script.empty() || o.frames > 0 || o.seconds > 0;
        auto last = clock::now();
        double pending = 0;
        bool running = true;
        while (running && !world.quitRequested()) {
            if (!frontEnd->pumpEvents(world)) break;
            const auto now = clock::now();
            if (frontEnd->paused()) {
                last = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            // A long stall (a debugger, a slow first frame) does not fast-forward the game.
            pending += std::min(std::chrono::duration<double>(now - last).count(), 0.25);
            last = now;
            while (pending >= engine::kFrameSeconds) {
                pending -= engine::kFrameSeconds;
                if (bounded && !nextFrame()) {
                    running = false;
                    break;
                }
                session->step();
                afterFrame();
            }
            session->present();
            if (reportTiming) {
                // Counted from the run's start: the process's own start-up adds a few ms more.
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                std::printf("tidytruck: first frame presented after %.1f ms\n", ms);
                std::fflush(stdout);
                reportTiming = false;
            }
        }
    }
    session->flush();
    if (!o.dump.empty() && !session->writeDump(o.dump)) return fail("cannot write the dump " + o.dump);
    if (!o.record.empty() && o.headless) std::printf("tidytruck: pictures in %s\n", o.record.c_str());
    return 0;
}

}  // namespace app
