#pragma once

// The state the local ad networks share (used by ad_local_*.cpp only): their frame clock and
// scheduled tasks, the record of calls, the card that is up and the banner's wish.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/time.h"
#include "platform/services/ad_local_networks.h"
#include "platform/services/ad_test_views.h"

namespace services {

struct LocalAdNetworks::Impl {
    struct Task {
        std::int64_t due;
        std::function<void()> run;
    };
    struct Card {
        std::string label;
        std::function<void()> onClosed;
        std::int64_t openedAt = 0;
    };

    Impl(const AdsConfig& c, Mode m) : config(c), mode(m) {}

    const AdsConfig& config;
    Mode mode;
    engine::World* world = nullptr;
    std::unique_ptr<AdTestViews> views;  ///< with the world; without one nothing is drawn
    std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);
    std::int64_t frame = 0;
    std::vector<Task> tasks;
    std::vector<std::string> calls;
    std::optional<Card> card;
    bool bannerWanted = false;  // shown and not hidden
    std::optional<std::int64_t> bannerLoadedAt;

    std::unique_ptr<QuorrelNetwork> quorrel;
    std::unique_ptr<NimbalNetwork> nimbal;
    std::unique_ptr<VistraNetwork> vistra;

    std::function<void(const std::string&)> observer;
    void record(std::string call);
    /// When a load asked for now completes (it may still fail).
    std::int64_t dueAfter(float seconds) const { return frame + engine::secondsToFrames(seconds); }
    void later(std::int64_t due, std::function<void()> run) { tasks.push_back({due, std::move(run)}); }
    void nextFrame(std::function<void()> run) { later(frame + 1, std::move(run)); }

    /// Puts a card up unless one is; `onClosed` runs when it goes.
    bool openCard(std::string label, std::function<void()> onClosed);
    void closeCard();
    /// One frame: due tasks, the card's timers, the banner.
    void step();
    void updateBanner();
    void sceneLoaded();
};

std::string boolText(bool b);

// One unit each: ad_local_quorrel.cpp, ad_local_nimbal.cpp, ad_local_vistra.cpp.
std::unique_ptr<QuorrelNetwork> makeLocalQuorrel(LocalAdNetworks::Impl& state);
std::unique_ptr<NimbalNetwork> makeLocalNimbal(LocalAdNetworks::Impl& state);
std::unique_ptr<VistraNetwork> makeLocalVistra(LocalAdNetworks::Impl& state);

}  // namespace services
