#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/ad_networks.h"
#include "platform/services/ad_test_views.h"
#include "platform/services/ads_config.h"

namespace engine {
class World;
}

namespace services {

/// The shipped ad networks: local stand-ins that reach no network and show clearly marked
/// test advertisements. How they behave (loads that fail or take time, an unsupported video
/// network, the result a show reports) comes from AdsConfig.
///
/// Once attached to a world they are drawn there by the views given (`AdTestViews`): a banner
/// strip at the top of the screen and full-screen cards that take every press. A headless run
/// closes a card by itself after `cardSeconds` (0: in the frame it opened); in a window its
/// close control appears after `closeDelaySeconds` and the player closes it.
///
/// Every call the game makes is recorded in order (`calls()`, the state dump's "ads" list), as
/// "Network.call(arguments)" with " -> result" for queries. Loads, readiness and events run on
/// the frames the attached world steps (or on `step()` calls when there is no world); events
/// and show results are delivered on a later frame, never inside the call that caused them.
class LocalAdNetworks final : public AdNetworks {
public:
    enum class Mode { Headless, Window };

    LocalAdNetworks(AdsConfig config, Mode mode);
    ~LocalAdNetworks() override;
    LocalAdNetworks(const LocalAdNetworks&) = delete;
    LocalAdNetworks& operator=(const LocalAdNetworks&) = delete;

    QuorrelNetwork& quorrel() override;
    NimbalNetwork& nimbal() override;
    VistraNetwork& vistra() override;
    std::string vistraGameId() const override { return m_config.vistraGameId; }

    /// Lets `world` step the networks once per frame; the test ads are drawn there by `views`
    /// (nullptr: nothing is drawn).
    void attach(engine::World& world, std::unique_ptr<AdTestViews> views);
    /// One frame: due loads, events and show results, card timers, the banner's place.
    void step();

    const std::vector<std::string>& calls() const;
    /// Also tells `observer` of each call as it is recorded (tests line calls up with the log).
    void setCallObserver(std::function<void(const std::string&)> observer);
    /// Forgets the recorded calls (a test looking at one step of the game).
    void clearCalls();
    /// Whether a full-screen card is up.
    bool cardShowing() const;
    /// Closes the card that is up, as its close control does.
    void closeCard();
    const AdsConfig& config() const { return m_config; }

    struct Impl;

private:
    AdsConfig m_config;
    std::unique_ptr<Impl> m;
};

}  // namespace services
