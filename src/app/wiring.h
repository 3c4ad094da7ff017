#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Assets;
class World;
struct WriteFailure;
}  // namespace engine

namespace app {

struct SessionOptions;

/// Creates the platform services a run uses (store, links, analytics, ad networks),
/// installs them into `services::current()` and describes them in the state dump.
class Wiring {
public:
    Wiring(const engine::Assets& assets, const SessionOptions& options, engine::World& world);
    ~Wiring();
    void flush();
    /// Analytics events that could not be appended to their file, and the first one's warning.
    int failedAnalyticsWrites() const;
    const engine::WriteFailure& firstAnalyticsFailure() const;
    /// Settings saves that failed while some value is still unsaved, and the first one's warning.
    int failedSaves() const;
    const engine::WriteFailure* firstSaveFailure() const;
    /// Sends links to the system from now on instead of only recording them (a windowed run).
    void openLinksInTheSystem();
    /// Adds `analytics`, `ads`, `links` and `prefs` to the dump.
    void describe(nlohmann::json& dump) const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace app
