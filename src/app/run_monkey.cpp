#include <malloc.h>

#include <cstddef>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; g++ 12 ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/monkey.h"
#include "app/runs.h"
#include "app/stop_signal.h"
#include "game/rate_menu.h"
#include "game/scenes.h"
#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/text.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/services/services.h"
#include "platform/services/store.h"

namespace app {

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

/// The scene's name in its file's: "scenes/1-cleaning.json" -> "cleaning" (the folder, the
/// build number before the first '-' and the extension go).
std::string sceneName(std::string_view path) {
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    if (const auto dash = path.find('-'); dash != std::string_view::npos) path.remove_prefix(dash + 1);
    if (path.ends_with(".json")) path.remove_suffix(5);
    return std::string(path);
}

/// For each scene that scenes/build.json lists, its own script, scripts/<name>.txt, which the
/// monkey plays the start of on entering the scene; none where the scene has no script (the
/// menu, a test fixture's scenes). A new scene with a script is played from its start without
/// a change here.
std::vector<ScenePrefix> scenePrefixes(const engine::Assets& assets, const engine::SceneLibrary& scenes) {
    std::vector<ScenePrefix> prefixes;
    for (std::size_t i = 0; i < scenes.paths.size(); ++i) {
        const std::string file = "scripts/" + sceneName(scenes.paths[i]) + ".txt";
        if (!assets.exists(file)) continue;
        std::string why;
        const std::optional<std::string> text = assets.read(file, engine::FileKind::Script, why);
        if (!text) {
            engine::log::warning("MONKEY: [prefix] " + file + ": " + why);
            continue;
        }
        try {
            prefixes.push_back({static_cast<int>(i), parseScript(*text, file)});
        } catch (const engine::LoadError& e) {
            engine::log::warning(std::string("MONKEY: [prefix] ") + e.what());
        }
    }
    return prefixes;
}

/// Bytes the allocator has handed out, in KiB, or nothing where that is not known. Under
/// AddressSanitizer mallinfo2() reports 0 (its allocator replaces glibc's), so its own count
/// is read instead; any other allocator that answers 0 gives no figure.
std::optional<std::size_t> heapInUseKiB() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes() / 1024;
#elif defined(__GLIBC__)
    const std::size_t bytes = mallinfo2().uordblks;
    if (bytes == 0) return std::nullopt;
    return bytes / 1024;
#else
    return std::nullopt;
#endif
}

}  // namespace

std::string heapInUseText() {
    const std::optional<std::size_t> kib = heapInUseKiB();
    return kib ? "heap in use " + std::to_string(*kib) + " KiB" : "heap in use not known here";
}

int runMonkey(RunContext& run) {
    // Random play instead of a script; any broken invariant ends the run with its seed.
    const RunOptions& o = run.options;
    Session& session = run.session;
    engine::World& world = session.world();
    const engine::SceneLibrary none;
    const engine::SceneLibrary& scenes = world.scenes() ? *world.scenes() : none;
    Monkey monkey(o.seed, scenePrefixes(session.assets(), scenes));
    // The end of the repair scene's flow: its rating prompt, and the save that rating makes.
    int prompts = 0;
    bool promptUp = false;
    const long long frames = static_cast<long long>(std::ceil(o.monkey * engine::kFramesPerSecond));
    std::vector<bool> seen(scenes.paths.size(), false);
    long long f = 0;
    for (; f < frames && !stopSignal(); ++f) {
        monkey.beforeFrame(session);
        run.headlessFrame();
        if (world.sceneIndex() >= 0 && static_cast<std::size_t>(world.sceneIndex()) < seen.size())
            seen[static_cast<std::size_t>(world.sceneIndex())] = true;
        const engine::GameObject* prompt = world.tryFindObject("RatingMenu");
        if (prompt && !promptUp) ++prompts;
        promptUp = prompt != nullptr;
        const std::string broken = monkey.check(session);
        if (!broken.empty()) {
            std::fprintf(stderr, "tidytruck: monkey seed %llu broke an invariant at frame %lld: %s\n",
                         static_cast<unsigned long long>(o.seed), static_cast<long long>(world.frame()),
                         engine::printable(broken).c_str());
            if (!o.dump.empty()) session.writeDump(o.dump);
            return 3;
        }
        if (world.quitRequested()) world.loadScene(game::scenes::kMenu), world.clearQuit();
        // Memory once per simulated hour, so a soak shows whether it stays flat.
        if ((f + 1) % (3600LL * engine::kFramesPerSecond) == 0)
            std::printf("tidytruck: monkey seed %llu hour %lld: resident %ld KiB, %s\n",
                        static_cast<unsigned long long>(o.seed), (f + 1) / (3600LL * engine::kFramesPerSecond),
                        residentKiB(), heapInUseText().c_str());
    }
    std::string reached;
    for (std::size_t scene = 0; scene < seen.size(); ++scene)
        if (seen[scene]) reached += std::to_string(scene);
    const bool rated = services::current().prefs && services::current().prefs->getInt(game::RateMenu::kRatedKey) == 1;
    std::printf(
        "tidytruck: monkey seed %llu: %lld frames, scenes %s, %d trips to the background, %d scripted scene starts, "
        "the rating prompt %d times, %s\n",
        static_cast<unsigned long long>(o.seed), f, reached.c_str(), monkey.backgroundTrips(), monkey.scriptedStarts(),
        prompts, rated ? "rated" : "not rated");
    return 0;
}

}  // namespace app
