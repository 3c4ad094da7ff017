#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace services {
class NimbalBanner;
class NimbalInterstitial;
class AdNetworks;
struct AdRequest;
enum class ShowResult;
}  // namespace services

namespace game {

/// The advertising facade: one per process, created on first use, never released. Every
/// scene reaches the three ad networks (services::current().ads) through it. The networks are
/// initialised once, by the first AdvertisementScript to start; every show call returns
/// normally, also before that, and reports nothing back to its caller.
class ExhibitAds final {
public:
    /// The single instance, created on first use.
    static ExhibitAds& Instance();
    /// Replaces the instance with a fresh one (a new run of the app in tests).
    static void resetForTests();

    std::int32_t ExhibitAdCounter = 0;
    /// True once the networks have been initialised.
    bool isForemost = false;
    std::string intsNimbalBanner;
    std::string intsNimbalIntstl;
    /// Created at initialisation; nullptr before.
    std::shared_ptr<services::NimbalInterstitial> interstitial;

    /// Quorrel cache, Nimbal banner (shown at once), Nimbal interstitial load, Vistra start.
    void InitializeAllAds();
    void InitializeQuorrelAds();
    void InitializeNimbalBannerAd();
    void InitializeNimbalInterstitialAd();
    void InitializeVistraAdvertisements();

    /// Quorrel interstitial at its default location; the network decides.
    void ShowQuorrelAd();
    /// The Nimbal interstitial when it is loaded, the Vistra default placement otherwise.
    void ShowNimbalInterstitialAd();
    /// The Vistra default placement when it is ready; nothing otherwise.
    void ShowVistraAdvertisement();
    /// The Vistra "rewardedVideo" placement, with its result logged.
    void ShowVistraRewardedAd();

    void RevealNimbalBanner();
    void ConcealNimbalBanner();

private:
    ExhibitAds() = default;
    void HandleShowResult(services::ShowResult result);
    services::AdRequest CreateAdvertisementRequest();

    std::shared_ptr<services::NimbalBanner> banner;
};

/// The ad networks in use; nullptr while the app has installed none.
services::AdNetworks* adNetworks();

}  // namespace game
