#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "game/register_components.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/services/ads_config.h"
#include "platform/services/config.h"
#include "platform/services/store.h"
#include "reliability/overlay_assets.h"
#include "support/headless_game.h"

namespace fs = std::filesystem;

namespace {

/// One JSON input of the game: a valid document with "@" where a value goes, and how the
/// game reads it. `read` returns the error the game reports ("" when it took the text).
struct Reader {
    const char* name;
    const char* document;
    const char* valid;  ///< a value the reader takes at "@" (none for the checksummed settings)
    std::function<std::string(const std::string& text)> read;
};

template <class F>
std::string loadError(F&& f) {
    try {
        f();
    } catch (const engine::LoadError& e) {
        return e.what();
    }
    return "";
}

const std::string kConfig =
    R"({"packageId": "com.quillomar.tidytruck", "privacy": {"scheme": "https", "host": "a.example.com"},
        "store": {"scheme": "https", "host": "b.example.com"}, "ads": {"cardSeconds": @}})";

std::vector<Reader> readers() {
    static engine::ComponentRegistry registry = [] {
        engine::ComponentRegistry r;
        game::registerComponents(r);
        return r;
    }();
    return {
        {"scene", R"({"objects": [{"name": "a", "position": @, "components": [{"type": "Camera"}]}]})", "[1, 2, 0]",
         [](const std::string& text) {
             OverlayAssets assets(HeadlessGame::shippedAssets());
             assets.put("scenes/x.json", text);
             engine::World world(assets);
             return loadError([&] { engine::readScene(world, registry, "scenes/x.json"); });
         }},
        {"build list", R"(["0-menu.json", @])", "\"1-cleaning.json\"",
         [](const std::string& text) {
             OverlayAssets assets(HeadlessGame::shippedAssets());
             assets.put("scenes/build.json", text);
             return loadError([&] { engine::SceneLibrary::fromBuildFile(assets, registry); });
         }},
        {"configuration", kConfig.c_str(), "1",
         [](const std::string& text) { return loadError([&] { services::parseGameConfig(text, "game.json"); }); }},
        {"ads of the configuration", kConfig.c_str(), "1",
         [](const std::string& text) { return loadError([&] { services::parseAdsConfig(text, "game.json"); }); }},
        {"settings file", R"({"version": 1, "values": {"isRated": @}, "checksum": 0})", nullptr,
         [](const std::string& text) {
             const fs::path file = fs::temp_directory_path() / ("tt-json-inputs-" + std::to_string(::getpid()));
             std::ofstream(file, std::ios::binary) << text;
             engine::Log::instance().clear();
             const bool empty = services::FileStore(file.string()).values().empty();
             fs::remove(file.string() + ".bad");
             fs::remove(file);
             const auto& log = engine::Log::instance().entries();
             if (!empty || log.size() != 1) return std::string();
             return log[0].text;
         }},
    };
}

}  // namespace

// A number too large for a double ended the configuration and ads readers with an uncaught
// out_of_range; 80,000 brackets in the ads object overflowed the stack when it was printed;
// a parser message quoted a whole unterminated string. Every reader goes through one guard.
TEST(JsonInputs, EveryReaderRefusesWhatItCannotHoldWithOneShortMessageNamingTheFile) {
    engine::Log::instance().setEcho(false);
    // Under the settings file's 64 KiB, so that every reader meets the nesting guard itself.
    const std::string deep = std::string(30000, '[') + std::string(30000, ']');
    const struct {
        const char* name;
        std::string value;
        const char* reason;
    } inputs[] = {
        {"too large for a double", "1e999", "number overflow"},
        {"too small for a double", "-1e999", "number overflow"},
        {"30,000 brackets", deep, "nested deeper than 256 levels"},
        {"an unterminated long string", "\"" + std::string(60000, 'x'), "not valid JSON"},
    };
    for (const Reader& r : readers()) {
        const std::string doc = r.document;
        if (r.valid) {
            EXPECT_EQ(r.read(doc.substr(0, doc.find('@')) + r.valid + doc.substr(doc.find('@') + 1)), "")
                << r.name << ": the valid document is refused";
        }
        for (const auto& in : inputs) {
            SCOPED_TRACE(std::string(r.name) + ", " + in.name);
            const std::string text = doc.substr(0, doc.find('@')) + in.value + doc.substr(doc.find('@') + 1);
            const std::string error = r.read(text);
            EXPECT_NE(error.find(in.reason), std::string::npos) << error.substr(0, 400);
            EXPECT_LT(error.size(), 400u) << "the message quotes the input: " << error.substr(0, 400);
        }
    }
}
