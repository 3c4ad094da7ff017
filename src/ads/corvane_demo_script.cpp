/*
 * Connects a scene component to the process-wide Nimbal rewarded video. Start fetches the video,
 * requests an ad for adUnitId and subscribes handlers that, apart from the empty reward one, write
 * a log line. ShowRewardBasedVideo plays the ad once it is loaded and otherwise falls back to the
 * Vistra rewarded ad. Since the video can outlive the component, the handlers check a liveness
 * token and the destructor unsubscribes them.
 */
#include "ads/corvane_demo_script.h"

#include "ads/exhibit_ads.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/services/ad_networks.h"
#include "platform/services/services.h"

namespace game {

const engine::MessageTable<CorvaneDemoScript> CorvaneDemoScript::kMessages{
    {"ShowRewardBasedVideo", &CorvaneDemoScript::ShowRewardBasedVideo},
};

// Start passes adUnitId on with its request, so a value set through this field must be in place
// before Start runs.
void CorvaneDemoScript::registerType(engine::ComponentRegistry& registry) {
    registry.add<CorvaneDemoScript>().field("adUnitId", &CorvaneDemoScript::adUnitId);
}

CorvaneDemoScript::~CorvaneDemoScript() {
    // The rewarded video lives for the process; take this component's handlers off it, unless
    // the networks it came from are already gone.
    if (rewardBasedVideo && m_networks && services::current().ads == m_networks) rewardBasedVideo->unsubscribe(this);
}

void CorvaneDemoScript::Start() {
    services::AdNetworks* networks = adNetworks();
    // Without networks nothing is requested or subscribed, and ShowRewardBasedVideo goes to its
    // fallback.
    if (!networks) return;
    // Kept so that the destructor can compare it with the current networks before it touches the
    // video they own.
    m_networks = networks;
    services::NimbalNetwork& nimbal = networks->nimbal();
    rewardBasedVideo = &nimbal.rewardedVideo();
    RequestRewardBasedVideo();
    nimbal.setiOSAppPauseOnBackground(true);

    // The callbacks hold the token weakly: once the component's m_alive is gone, lock() yields
    // null and the event is dropped instead of reaching a destroyed object.
    std::weak_ptr<CorvaneDemoScript*> token = m_alive;
    const void* sender = rewardBasedVideo;
    // Adapts a handler that takes plain AdEventArgs to a callback without parameters. The rewarded
    // and failed events carry data, so they get their own lambdas.
    auto on = [token, sender](void (CorvaneDemoScript::*h)(const void*, const AdEventArgs&)) {
        return [token, sender, h] {
            if (auto self = token.lock()) ((*self)->*h)(sender, AdEventArgs{});
        };
    };
    services::NimbalRewardedVideo& v = *rewardBasedVideo;
    v.onAdRewarded(
        [token, sender](const services::Reward& r) {
            if (auto self = token.lock()) (*self)->HandleRewardBasedVideoRewarded(sender, r);
        },
        this);
    // Every subscription passes this as its owner, the key the destructor hands to unsubscribe;
    // one made without it would stay behind.
    v.onAdLoaded(on(&CorvaneDemoScript::HandleRewardBasedVideoLoaded), this);
    v.onAdFailedToLoad(
        [token, sender](const std::string& message) {
            if (auto self = token.lock()) (*self)->HandleRewardBasedVideoFailedToLoad(sender, {message});
        },
        this);
    v.onAdOpening(on(&CorvaneDemoScript::HandleRewardBasedVideoOpened), this);
    v.onAdStarted(on(&CorvaneDemoScript::HandleRewardBasedVideoStarted), this);
    v.onAdClosed(on(&CorvaneDemoScript::HandleRewardBasedVideoClosed), this);
    v.onAdLeavingApplication(on(&CorvaneDemoScript::HandleRewardBasedVideoLeftApplication), this);
}

// Needs rewardBasedVideo to be set, as Start does just before calling it; there is no null check
// here.
void CorvaneDemoScript::RequestRewardBasedVideo() { rewardBasedVideo->loadAd(services::AdRequest{}, adUnitId); }

void CorvaneDemoScript::ShowRewardBasedVideo() {
    // The null test covers a call made before Start or after a Start that found no networks.
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
    } else {
        ExhibitAds::Instance().ShowVistraRewardedAd();
        engine::log::info("Reward based video ad is not ready yet");
    }
}

void CorvaneDemoScript::HandleRewardBasedVideoLoaded(const void*, const AdEventArgs&) {
    engine::log::info("HandleRewardBasedVideoLoaded event received");
}

void CorvaneDemoScript::HandleRewardBasedVideoFailedToLoad(const void*, const AdFailedToLoadEventArgs& args) {
    engine::log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.Message);
}

void CorvaneDemoScript::HandleRewardBasedVideoOpened(const void*, const AdEventArgs&) {
    engine::log::info("HandleRewardBasedVideoOpened event received");
}

void CorvaneDemoScript::HandleRewardBasedVideoStarted(const void*, const AdEventArgs&) {
    engine::log::info("HandleRewardBasedVideoStarted event received");
}

void CorvaneDemoScript::HandleRewardBasedVideoClosed(const void*, const AdEventArgs&) {
    engine::log::info("HandleRewardBasedVideoClosed event received");
}

void CorvaneDemoScript::HandleRewardBasedVideoRewarded(const void*, const services::Reward&) {}

void CorvaneDemoScript::HandleRewardBasedVideoLeftApplication(const void*, const AdEventArgs&) {
    engine::log::info("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace game
