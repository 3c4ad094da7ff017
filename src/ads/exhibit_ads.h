#pragma once

#include <cstdint>
#include <string>

namespace game {

/// The advertising facade: one per process, created on first use, never released. Every
/// scene reaches the three ad networks through it.
class ExhibitAds final {
public:
    /// The single instance, created on first use.
    static ExhibitAds& Instance();

    std::int32_t ExhibitAdCounter = 0;
    bool isForemost = false;
    std::string intsNimbalBanner;
    std::string intsNimbalIntstl;

    void InitializeAllAds();
    void ShowQuorrelAd();
    void ShowNimbalInterstitialAd();
    void ShowVistraAdvertisement();
    void ShowVistraRewardedAd();

private:
    ExhibitAds() = default;
};

}  // namespace game
