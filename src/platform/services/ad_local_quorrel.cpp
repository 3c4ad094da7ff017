// The local Quorrel: cached interstitials.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/ad_local_state.h"

namespace services {

namespace {

using Impl = LocalAdNetworks::Impl;

class LocalQuorrel final : public QuorrelNetwork {
public:
    explicit LocalQuorrel(Impl& s) : m(s) {}
    void cacheInterstitial() override {
        m.record("Quorrel.cacheInterstitial()");
        cache();
    }
    void showInterstitial() override {
        m.record("Quorrel.showInterstitial()");
        // With nothing cached, or an ad not yet due, the call leaves only its record.
        if (!m_cachedAt || m.frame < *m_cachedAt) return;
        // If another card is up, this one is refused and the cached ad is kept for a later call.
        if (m.openCard("Quorrel interstitial", nullptr)) {
            // The network caches the next one by itself.
            m_cachedAt.reset();
            cache();
        }
    }

private:
    // Sets the due frame anew, so asking again while an ad is cached restarts the wait. With loads
    // off nothing is ever set, and showInterstitial() opens no card.
    void cache() {
        if (m.config.quorrel.loads) m_cachedAt = m.dueAfter(m.config.quorrel.seconds);
    }
    Impl& m;
    std::optional<std::int64_t> m_cachedAt;
};

}  // namespace

std::unique_ptr<QuorrelNetwork> makeLocalQuorrel(Impl& state) { return std::make_unique<LocalQuorrel>(state); }

}  // namespace services
