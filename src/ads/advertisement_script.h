#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace game {

/// Hands the facade this scene's Nimbal ad-unit identifiers and, in the first scene of the
/// process that carries it, initialises the ad networks.
class AdvertisementScript final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AdvertisementScript";

    std::string NimbalBannerID;
    std::string NimbalInterstitialID;

    /// Copies the identifiers (every time), then initialises the networks once per process.
    void Start() override;

    /// Quorrel interstitial, then a log line.
    static void ShowQuorrelAds();
    /// A log line, then the Nimbal interstitial (or its Vistra fallback).
    static void ShowNimbalInterstitialAd();

    std::string_view typeName() const override { return kTypeName; }
};

}  // namespace game
