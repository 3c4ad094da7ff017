/*
 * Chooses the concrete services for one run from its session options, owns them, and publishes
 * plain pointers to them through `services::current()`. The constructor works from config to
 * store, analytics and ads, since the ads are read out of the config, and publishes last. From
 * then on the same objects answer for saving, failure counts and the state dump. The destructor
 * withdraws the pointers before the objects themselves go.
 */
#include "app/wiring.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include "ads/test_ad_views.h"
#include "app/session.h"
#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"

#include "platform/sdl/open_url.h"
#include "platform/services/ad_local_networks.h"
#include "platform/services/ads_config.h"
#include "platform/services/analytics_local.h"
#include "platform/services/config.h"
#include "platform/services/links.h"
#include "platform/services/services.h"
#include "platform/services/store.h"

namespace app {

namespace {

/// Records every address (the dump lists them) and, in a window, also opens it.
class Links final : public services::LinkOpener {
public:
    bool open(const std::string& url) override {
        // Recorded before the system is asked, so the dump lists the address even when opening it
        // fails. Once `system` is set, its answer is the one returned.
        const bool kept = recorded.open(url);
        return system ? system->open(url) : kept;
    }
    services::RecordingLinks recorded;
    std::unique_ptr<services::SystemLinks> system;
};

}  // namespace

// Held on the heap, so the pointers in `services::current()` keep their targets for as long as the
// Wiring owns this. Members go in reverse order: the ad networks first, the config last.
struct Wiring::Parts {
    services::GameConfig config;
    std::unique_ptr<services::KeyValueStore> prefs;
    Links links;
    std::unique_ptr<services::LocalAnalytics> analytics;
    std::unique_ptr<services::LocalAdNetworks> ads;
};

// A refused prefs file throws before anything is installed, so a failed construction leaves
// `services::current()` as it was.
Wiring::Wiring(const engine::Assets& assets, const SessionOptions& options, engine::World& world)
    : m_parts(std::make_unique<Parts>()) {
    Parts& p = *m_parts;
    p.config = options.configFile.empty() ? services::loadGameConfig(assets)
                                          : services::loadGameConfigFile(options.configFile);
    if (options.prefsFile == ":memory:") {
        p.prefs = std::make_unique<services::MemoryStore>();
    } else {
        const std::string path = options.prefsFile.empty() ? services::defaultPrefsPath() : options.prefsFile;
        if (path.empty())
            p.prefs = std::make_unique<services::MemoryStore>();  // no data folder: settings last for this run
        else if (const std::string why = services::FileStore::refusal(path); !why.empty())
            throw engine::LoadError("prefs file " + path + ": " + why);
        else
            p.prefs = std::make_unique<services::FileStore>(path);
    }
    // Analytics events go beside the store's file, in the user data folder by default.
    std::string dataDir;
    // The folder stays empty for ":memory:". With the working directory /home/u, the prefs file
    // "saves/p.json" gives /home/u/saves.
    if (options.prefsFile.empty()) {
        dataDir = services::userDataDir();
    } else if (options.prefsFile != ":memory:") {
        // A bare file name lies in the working directory.
        dataDir = std::filesystem::absolute(options.prefsFile).parent_path().string();
    }
    p.analytics = std::make_unique<services::LocalAnalytics>(services::analyticsFileIn(dataDir));
    p.ads = std::make_unique<services::LocalAdNetworks>(
        services::readAdsObject(p.config.ads.get(),
                                options.configFile.empty() ? "config/game.json" : options.configFile),
        options.windowed ? services::LocalAdNetworks::Mode::Window : services::LocalAdNetworks::Mode::Headless);
    p.ads->attach(world, std::make_unique<game::TestAdViews>(world));

    services::Services s;
    s.analytics = p.analytics.get();
    s.ads = p.ads.get();
    s.prefs = p.prefs.get();
    s.links = &p.links;
    s.config = &p.config;
    services::current() = s;
}

// This body runs before `m_parts` is destroyed, so no pointer to a dead service stays installed.
// It clears whatever is installed, so one Wiring must be gone before the next is built.
Wiring::~Wiring() { services::current() = services::Services{}; }

void Wiring::flush() { m_parts->prefs->flush(); }

int Wiring::failedAnalyticsWrites() const { return m_parts->analytics->failedWrites(); }

const engine::WriteFailure& Wiring::firstAnalyticsFailure() const { return m_parts->analytics->firstFailure(); }

int Wiring::failedSaves() const { return m_parts->prefs->failedSaves(); }

const engine::WriteFailure* Wiring::firstSaveFailure() const { return m_parts->prefs->firstSaveFailure(); }

void Wiring::openLinksInTheSystem() {
    m_parts->links.system =
        std::make_unique<services::SystemLinks>([](const std::string& u) { return sdl::openUrl(u); });
}

// Optional fields of an event are left out rather than written as null, so a reader must test for
// the key. Links come from the recorder, whether or not the system opened them. A value already in
// `d` under one of the four keys is replaced.
void Wiring::describe(nlohmann::json& d) const {
    nlohmann::json analytics = nlohmann::json::array();
    for (const services::AnalyticsEvent& e : m_parts->analytics->events()) {
        nlohmann::json j{{"event", e.kind}};
        if (e.status) j["status"] = std::string(services::statusName(*e.status));
        if (!e.name.empty()) j["name"] = e.name;
        if (e.score) j["score"] = *e.score;
        analytics.push_back(std::move(j));
    }
    d["analytics"] = std::move(analytics);
    d["ads"] = m_parts->ads->calls();
    d["links"] = m_parts->links.recorded.opened();
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [k, v] : m_parts->prefs->values()) prefs[k] = v;
    d["prefs"] = std::move(prefs);
}

}  // namespace app
