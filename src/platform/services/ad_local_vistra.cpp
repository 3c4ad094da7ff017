// The local Vistra: placements that are ready after a while and a configured show result.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/ad_local_state.h"

namespace services {

namespace {

using Impl = LocalAdNetworks::Impl;

// Readiness is a comparison of frames, with no task: one wait from initialize() serves placements
// not yet shown, and each show that plays starts a new wait for its own placement. A show that
// finds its placement not ready still reports, as Failed.
class LocalVistra final : public VistraNetwork {
public:
    explicit LocalVistra(Impl& s) : m(s) {}
    bool isSupported() const override {
        m.record("Vistra.isSupported() -> " + boolText(m.config.vistraSupported));
        return m.config.vistraSupported;
    }
    void initialize(std::string_view gameId, bool testMode) override {
        m.record("Vistra.initialize(" + std::string(gameId) + ", " + boolText(testMode) + ")");
        // Only the first call starts the wait; later ones are recorded but do not push it back.
        // When unsupported, m_initialized stays false and no placement becomes ready.
        if (!m.config.vistraSupported || m_initialized) return;
        m_initialized = true;
        m_firstReady = m.dueAfter(m.config.vistraReadySeconds);
    }
    bool isReady(std::string_view placement) const override {
        const bool ready = readyNow(placement);
        m.record("Vistra.isReady(" + std::string(placement) + ") -> " + boolText(ready));
        return ready;
    }
    void show(std::string_view placement) override {
        m.record("Vistra.show(" + std::string(placement) + ")");
        play(placement, nullptr);
    }
    void show(std::string_view placement, const ShowOptions& options) override {
        m.record("Vistra.show(" + std::string(placement) + ", options)");
        play(placement, options.resultCallback);
    }

private:
    bool readyNow(std::string_view placement) const {
        // A card from any network makes every placement not ready, which is why play() need not
        // check what openCard() returns.
        if (!m_initialized || m.card) return false;
        const auto it = m_readyAt.find(placement);
        // With initialize() at frame 0 and a wait of 300 frames, placements are ready at 300.
        // Showing one at 400 moves that one to 700, while the others are ready again as soon as
        // the card has gone.
        return m.frame >= (it == m_readyAt.end() ? m_firstReady : it->second);
    }
    void play(std::string_view placement, std::function<void(ShowResult)> result) {
        if (!readyNow(placement)) {
            // Put off by a frame, so the callback does not run inside show().
            if (result) m.nextFrame([result] { result(ShowResult::Failed); });
            return;
        }
        // The configured number is passed on unchanged; one other than 0, 1 or 2 reaches the
        // callback as a ShowResult without a name.
        const auto outcome = static_cast<ShowResult>(m.config.vistraShowResult);
        m.openCard("Vistra video (" + std::string(placement) + ")", [result, outcome] {
            if (result) result(outcome);
        });
        m_readyAt[std::string(placement)] = m.dueAfter(m.config.vistraReadySeconds);
    }

    Impl& m;
    bool m_initialized = false;
    std::int64_t m_firstReady = 0;
    std::map<std::string, std::int64_t, std::less<>> m_readyAt;
};

}  // namespace

std::unique_ptr<VistraNetwork> makeLocalVistra(Impl& state) { return std::make_unique<LocalVistra>(state); }

}  // namespace services
