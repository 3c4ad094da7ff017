// Feeds arbitrary bytes to the scene-file loader as a scene over the shipped assets. A file
// must load or be refused with a LoadError that names it and a JSON path. A file that loads
// is then played as the first scene of a fresh game for a second of random taps and drags.
// Anything else (another exception, a crash, a sanitizer report) is a finding.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/monkey.h"
#include "app/session.h"
#include "game/register_components.h"
#include "game/scenes.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "reliability/overlay_assets.h"
#include "scratch_dir.h"

namespace {

constexpr const char* kPath = "scenes/fuzz.json";

namespace fs = std::filesystem;

std::string assetRoot() {
    const char* env = std::getenv("TT_ASSETS");
    return env && *env ? env : TT_SOURCE_DIR "/assets";
}

// A copy of the assets whose first scene is replaced by each input that loads. libFuzzer may
// leave without running exit handlers, so each run clears the copies of runs that are gone.
fs::path playground() {
    const fs::path dir = freshScratchDir("tt-scene-fuzz-");
    fs::copy(assetRoot(), dir, fs::copy_options::recursive);
    return dir;
}

struct Setup {
    OverlayAssets assets{assetRoot()};
    engine::ComponentRegistry registry;
    fs::path root = playground();
    fs::path firstScene;

    Setup() {
        engine::Log::instance().setEcho(false);
        game::registerComponents(registry);
        std::string why;
        const auto text = assets.read("scenes/build.json", engine::FileKind::Scene, why);
        const std::size_t a = text ? text->find('"') : std::string::npos;
        const std::size_t b = a == std::string::npos ? a : text->find('"', a + 1);
        if (b == std::string::npos) std::abort();
        firstScene = root / "scenes" / text->substr(a + 1, b - a - 1);
    }
};

void play(const Setup& s, const std::string& scene, std::uint64_t seed) {
    std::ofstream(s.firstScene, std::ios::binary | std::ios::trunc) << scene;
    app::SessionOptions o;
    o.assetRoot = s.root.string();
    o.prefsFile = ":memory:";
    app::Session session(o);
    session.start(game::scenes::kMenu);
    app::Monkey monkey(seed);
    for (int f = 0; f < 60; ++f) {
        try {
            monkey.beforeFrame(session);
        } catch (const engine::LookupError&) {
            // The monkey aims through the scene's camera, which the input may lack.
        }
        session.step();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup s;
    s.assets.put(kPath, std::string(reinterpret_cast<const char*>(data), size));
    engine::World world(s.assets);
    try {
        engine::readScene(world, s.registry, kPath);
    } catch (const engine::LoadError& e) {
        const std::string msg = e.what();
        const std::string head = std::string(kPath) + ": $";
        if (msg.compare(0, head.size(), head) != 0 || msg.find(": ", head.size()) == std::string::npos) {
            std::fprintf(stderr, "a refusal that names no file and JSON path: %s\n", msg.c_str());
            std::abort();
        }
        engine::Log::instance().clear();
        return 0;
    }
    play(s, std::string(reinterpret_cast<const char*>(data), size), size);
    engine::Log::instance().clear();
    return 0;
}
