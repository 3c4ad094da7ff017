#include "app/runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/front_end_factory.h"
#include "app/runs.h"
#include "app/stop_signal.h"
#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/files.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"
#include "platform/engine/texts.h"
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
#ifdef TT_INSTALLED_ASSETS
        // Installed under a prefix (make install): bin/tidytruck and share/tidytruck/assets.
        const fs::path installed = (exe.parent_path() / TT_INSTALLED_ASSETS).lexically_normal();
        if (fs::is_regular_file(installed / "scenes/build.json", ec)) return installed.string();
#endif
    }
    return TT_SOURCE_ASSETS;
}

namespace {

int fail(const std::string& why) {
    // Messages carry names and paths from the command line and the files: escaped, so a NUL
    // cannot cut one short and an escape sequence cannot reach the terminal.
    std::fprintf(stderr, "tidytruck: %s\n", engine::printable(why).c_str());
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

std::string runLanguage(const std::string& lang, bool headless, const std::vector<std::string>& languages) {
    // Headless runs (tests, scripts, digests) show English unless asked: the machine's
    // language never changes what they record.
    if (lang.empty() && headless) return "en";
    if (lang.empty() || lang == "system") return engine::Texts::choose(engine::Texts::systemPreferences(), languages);
    return engine::Texts::match(lang, languages);
}

int run(const RunOptions& o, const char* argv0) {
    const auto started = std::chrono::steady_clock::now();
    // From here a stop signal ends the run cleanly, even one that comes while it starts.
    catchStopSignals();
    engine::Log& log = engine::Log::instance();
    log.setEcho(false);
    if (!o.log.empty() && !log.openFile(o.log)) return fail("cannot write the log file " + o.log);

    std::vector<Command> script;
    if (!o.script.empty()) {
        std::string why;
        const auto text = engine::readRegularFile(o.script, engine::FileKind::Script, why);
        if (!text) return fail("cannot read the script " + o.script + " (" + why + ")");
        try {
            script = parseScript(*text, o.script);
        } catch (const engine::LoadError& e) {
            std::fprintf(stderr, "tidytruck: %s\n", engine::printable(e.what()).c_str());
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
        const engine::DirectoryAssets assets(so.assetRoot);
        const std::vector<std::string> languages = engine::Texts::shipped(assets);
        so.language = runLanguage(o.lang, o.headless, languages);
        if (so.language.empty()) {
            std::string list;
            for (const std::string& l : languages) list += " " + l;
            std::fprintf(stderr, "tidytruck: --lang: no texts in %s (shipped:%s)\n", engine::quoted(o.lang).c_str(),
                         list.c_str());
            return 2;
        }
        session = std::make_unique<Session>(so);
        session->start(o.scene);
    } catch (const engine::LoadError& e) {
        return fail(e.what());
    }

    // A front end: a window, or an offscreen renderer when a headless run records.
    std::unique_ptr<engine::FrontEnd> frontEnd;
    if (!o.headless || !o.record.empty()) {
        frontEnd = makeFrontEnd({so.width, so.height, o.fullscreen, o.headless, so.assetRoot}, session->assets());
        if (!frontEnd) {
            // The front end logged why; say it here too, since the log is not echoed.
            std::string why;
            for (const auto& e : log.entries())
                if (e.level == engine::LogLevel::Error) why = ": " + e.text;
            return fail("cannot open the display (try --headless)" + why);
        }
        frontEnd->onBackground = [&] { session->flush(); };
        if (!o.headless) session->openLinksInTheSystem();
        session->setFrontEnd(frontEnd.get());
    }
    if (!o.record.empty()) {
        std::error_code ec;
        fs::create_directories(o.record, ec);
        if (ec) return fail("cannot create the record directory " + o.record);
        // Pictures a killed run had not renamed into place yet.
        engine::removeStaleTemporaries(o.record);
    }
    if (!o.dump.empty()) {
        const fs::path dump(o.dump);
        engine::removeStaleTemporaries(dump.parent_path().string(), dump.filename().string() + ".tmp.");
    }

    RunContext run{o, *session, frontEnd.get(), ScriptPlayer(std::move(script), o.record), started};
    run.extraFrames =
        o.frames > 0 ? o.frames : static_cast<long long>(std::ceil(o.seconds * engine::kFramesPerSecond - 1e-6));
    if (o.monkey > 0) {
        if (const int code = runMonkey(run)) return code;
    } else if (o.headless) {
        runHeadless(run);
    } else {
        runWindowed(run);
    }
    // A run that a signal stopped ends as a completed one does, and says so in its status.
    const int stopped = stopSignal();
    const long long frame = session->world().frame();
    if (stopped)
        engine::log::info(std::string("RUN: [stop] ") + stopSignalName(stopped) + " at frame " + std::to_string(frame));
    // A settings save that fails here is counted with the other output not written.
    session->flush();
    // A recording ends only when every picture is written; those that could not be are
    // logged before the dump, which then lists them.
    session->finishPictures();
    if (!o.dump.empty()) session->writeDump(o.dump);
    // Output that could not be written (a full disk) makes a failed run, and says which.
    const std::string lost = session->unwritten();
    if (!lost.empty())
        fail("the run could not write " + lost);
    else if (!o.record.empty() && o.headless)
        std::printf("tidytruck: pictures in %s\n", o.record.c_str());
    if (stopped) {
        std::fflush(stdout);
        std::fprintf(stderr, "tidytruck: stopped by %s at frame %lld\n", stopSignalName(stopped), frame);
        return stoppedExitCode(stopped);
    }
    return lost.empty() ? 0 : kExitUnwritten;
}

}  // namespace app
