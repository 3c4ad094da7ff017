#include "app/wiring.h"

#include <nlohmann/json.hpp>

#include "app/session.h"
#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/services/config.h"
#include "platform/services/links.h"
#include "platform/services/services.h"
#include "platform/services/store.h"

namespace app {

struct Wiring::Parts {
    services::GameConfig config;
    std::unique_ptr<services::KeyValueStore> prefs;
    services::RecordingLinks links;
};

Wiring::Wiring(const engine::Assets& assets, const SessionOptions& options) : m_parts(std::make_unique<Parts>()) {
    Parts& p = *m_parts;
    p.config = options.configFile.empty() ? services::loadGameConfig(assets)
                                          : services::loadGameConfigFile(options.configFile);
    if (options.prefsFile == ":memory:") {
        p.prefs = std::make_unique<services::MemoryStore>();
    } else {
        const std::string path = options.prefsFile.empty() ? services::defaultPrefsPath() : options.prefsFile;
        if (path.empty())
            p.prefs = std::make_unique<services::MemoryStore>();  // no data folder: settings last for this run
        else
            p.prefs = std::make_unique<services::FileStore>(path);
    }
    services::Services s;
    s.prefs = p.prefs.get();
    s.links = &p.links;
    s.config = &p.config;
    services::current() = s;
}

Wiring::~Wiring() { services::current() = services::Services{}; }

void Wiring::flush() { m_parts->prefs->flush(); }

void Wiring::describe(nlohmann::json& d) const {
    d["analytics"] = nlohmann::json::array();
    d["ads"] = nlohmann::json::array();
    d["links"] = m_parts->links.opened();
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [k, v] : m_parts->prefs->values()) prefs[k] = v;
    d["prefs"] = std::move(prefs);
}

}  // namespace app
