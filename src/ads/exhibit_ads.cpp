/*
 * Routes the game's ad calls to the Quorrel, Nimbal and Vistra networks through one lazily created
 * object. Each call looks the networks up again instead of keeping a pointer, so they may be
 * installed after the facade exists. Initialisation fills `banner` and `interstitial`, which later
 * show and hide calls test for null. Both Nimbal ids must be set before that, since they are read
 * when the ads are created.
 */
#include "ads/exhibit_ads.h"

#include <memory>

#include "platform/engine/log.h"
#include "platform/services/ad_networks.h"
#include "platform/services/services.h"

namespace game {

namespace {
constexpr std::string_view kVistraRewardedPlacement = "rewardedVideo";

std::unique_ptr<ExhibitAds>& slot() {
    static std::unique_ptr<ExhibitAds> instance;
    return instance;
}
}  // namespace

services::AdNetworks* adNetworks() { return services::current().ads; }

ExhibitAds& ExhibitAds::Instance() {
    auto& s = slot();
    // The constructor is private, so std::make_unique could not call it.
    if (!s) s.reset(new ExhibitAds());
    return *s;
}

// Only empties the slot; the next Instance() call builds the new object. References obtained
// earlier dangle after this.
void ExhibitAds::resetForTests() { slot().reset(); }

// With no networks installed (a bare test world) every call below does nothing.

void ExhibitAds::InitializeAllAds() {
    InitializeQuorrelAds();
    InitializeNimbalBannerAd();
    InitializeNimbalInterstitialAd();
    InitializeVistraAdvertisements();
}

void ExhibitAds::InitializeQuorrelAds() {
    if (auto* n = adNetworks()) n->quorrel().cacheInterstitial();
}

void ExhibitAds::InitializeNimbalBannerAd() {
    auto* n = adNetworks();
    if (!n) return;
    banner = n->nimbal().createBanner(intsNimbalBanner, services::AdSize::SmartBanner, services::AdPosition::Top);
    banner->loadAd(CreateAdvertisementRequest());
    banner->show();
}

void ExhibitAds::InitializeNimbalInterstitialAd() {
    auto* n = adNetworks();
    if (!n) return;
    interstitial = n->nimbal().createInterstitial(intsNimbalIntstl);
    interstitial->loadAd(CreateAdvertisementRequest());
}

void ExhibitAds::InitializeVistraAdvertisements() {
    auto* n = adNetworks();
    if (!n) return;
    services::VistraNetwork& v = n->vistra();
    // Vistra is left uninitialised on a platform it does not support.
    if (v.isSupported()) v.initialize(n->vistraGameId(), false);
}

void ExhibitAds::ShowQuorrelAd() {
    if (auto* n = adNetworks()) n->quorrel().showInterstitial();
}

void ExhibitAds::ShowNimbalInterstitialAd() {
    // Before initialisation there is no interstitial: that counts as not loaded.
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
    else
        ShowVistraAdvertisement();
}

void ExhibitAds::ShowVistraAdvertisement() {
    auto* n = adNetworks();
    if (!n) return;
    services::VistraNetwork& v = n->vistra();
    if (v.isReady()) v.show();
}

void ExhibitAds::ShowVistraRewardedAd() {
    auto* n = adNetworks();
    if (!n) return;
    services::ShowOptions options;
    // The facade is never released while the networks run, so `this` outlives the callback;
    // a test reset in between is caught by looking the instance up again.
    options.resultCallback = [](services::ShowResult r) { Instance().HandleShowResult(r); };
    // Returns without waiting for a result; HandleShowResult gets it through the callback.
    n->vistra().show(kVistraRewardedPlacement, options);
}

void ExhibitAds::HandleShowResult(services::ShowResult result) {
    switch (result) {
        case services::ShowResult::Finished: engine::log::info("Video completed - Offer a reward to the player"); break;
        case services::ShowResult::Skipped: engine::log::warning("Video was skipped - Do NOT reward the player"); break;
        case services::ShowResult::Failed: engine::log::error("Video failed to show"); break;
        // Any other result is ignored without a log line.
        default: break;
    }
}

services::AdRequest ExhibitAds::CreateAdvertisementRequest() { return {}; }

void ExhibitAds::RevealNimbalBanner() {
    // Null until InitializeNimbalBannerAd has run with networks installed; an earlier call is not
    // remembered.
    if (banner) banner->show();
}

void ExhibitAds::ConcealNimbalBanner() {
    if (banner) banner->hide();
}

}  // namespace game
