/*
 * Connects the local ad networks to a world's frames. The constructor builds one shared state and
 * has three factories make their networks on it; the accessors and card calls then work on that
 * same state. Once `attach` has run, a frame hook passes the world's steps, scene loads, resizes
 * and forgotten objects to it.
 */
#include "platform/services/ad_local_networks.h"

#include <memory>
#include <utility>

#include "platform/engine/world.h"
#include "platform/services/ad_local_state.h"

namespace services {

namespace {

using Impl = LocalAdNetworks::Impl;

/// Steps the networks with the world's frames.
class AdsHook final : public engine::FrameHook {
public:
    explicit AdsHook(std::weak_ptr<Impl*> token) : m_token(std::move(token)) {}
    void step() override {
        if (auto p = m_token.lock()) (*p)->step();
    }
    void forget(const engine::GameObject& o) override {
        if (auto p = m_token.lock())
            if ((*p)->views) (*p)->views->forget(o);
    }
    void sceneLoaded() override {
        if (auto p = m_token.lock()) (*p)->sceneLoaded();
    }
    void screenResized() override {
        if (auto p = m_token.lock())
            if ((*p)->views) (*p)->views->screenResized();
    }

private:
    // Weak, so the hook does not keep the token alive: once it has expired, `lock()` gives null
    // and every callback does nothing.
    std::weak_ptr<Impl*> m_token;
};

}  // namespace

// --- LocalAdNetworks ------------------------------------------------------------------------

LocalAdNetworks::LocalAdNetworks(AdsConfig config, Mode mode)
    : m_config(std::move(config)), m(std::make_unique<Impl>(m_config, mode)) {
    // The factories take the state by reference, so they run only once `m` exists.
    m->quorrel = makeLocalQuorrel(*m);
    m->nimbal = makeLocalNimbal(*m);
    m->vistra = makeLocalVistra(*m);
}

// Defaulted here rather than in the header because `unique_ptr` needs the complete `Impl` to
// delete it.
LocalAdNetworks::~LocalAdNetworks() = default;

QuorrelNetwork& LocalAdNetworks::quorrel() { return *m->quorrel; }
NimbalNetwork& LocalAdNetworks::nimbal() { return *m->nimbal; }
VistraNetwork& LocalAdNetworks::vistra() { return *m->vistra; }

void LocalAdNetworks::attach(engine::World& world, std::unique_ptr<AdTestViews> views) {
    // The world is borrowed, the views are owned; null views are allowed, as the hook checks
    // before using them.
    m->world = &world;
    m->views = std::move(views);
    world.addHook(std::make_unique<AdsHook>(m->alive));
}

void LocalAdNetworks::step() { m->step(); }
const std::vector<std::string>& LocalAdNetworks::calls() const { return m->calls; }
void LocalAdNetworks::setCallObserver(std::function<void(const std::string&)> observer) {
    m->observer = std::move(observer);
}
void LocalAdNetworks::clearCalls() { m->calls.clear(); }
bool LocalAdNetworks::cardShowing() const { return m->card.has_value(); }
void LocalAdNetworks::closeCard() { m->closeCard(); }

}  // namespace services
