// Feeds arbitrary bytes to the scene-file loader as a scene over the shipped assets. A file
// must load or be refused with a LoadError that names it and a JSON path; anything else
// (another exception, a crash, a sanitizer report) is a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/register_components.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "reliability/overlay_assets.h"

namespace {

constexpr const char* kPath = "scenes/fuzz.json";

struct Setup {
    OverlayAssets assets;
    engine::ComponentRegistry registry;

    Setup() : assets(root()) {
        engine::Log::instance().setEcho(false);
        game::registerComponents(registry);
    }
    static std::string root() {
        const char* env = std::getenv("TT_ASSETS");
        return env && *env ? env : TT_SOURCE_DIR "/assets";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup s;
    s.assets.put(kPath, std::string(reinterpret_cast<const char*>(data), size));
    engine::World world(s.assets);
    try {
        const engine::LoadedScene scene = engine::readScene(world, s.registry, kPath);
    } catch (const engine::LoadError& e) {
        const std::string msg = e.what();
        const std::string head = std::string(kPath) + ": $";
        if (msg.compare(0, head.size(), head) != 0 || msg.find(": ", head.size()) == std::string::npos) {
            std::fprintf(stderr, "a refusal that names no file and JSON path: %s\n", msg.c_str());
            std::abort();
        }
    }
    engine::Log::instance().clear();
    return 0;
}
