#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// The three advertising networks the game shows ads from, as the advertising facade
// (ads/exhibit_ads.h) sees them. Every call returns normally, also before initialisation;
// what a network does with it is its own matter.

// --- Quorrel: cached full-screen interstitials -------------------------------------------

class QuorrelNetwork {
public:
    virtual ~QuorrelNetwork() = default;
    /// Asks the network to cache an interstitial at its default location.
    virtual void cacheInterstitial() = 0;
    /// Asks the network to show an interstitial at its default location; it decides whether one appears.
    virtual void showInterstitial() = 0;
};

// --- Nimbal: banners, interstitials and rewarded videos from ad-unit identifiers ----------

/// An ad request. The game builds them empty; the fields exist because the network takes them.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;
};

enum class AdSize { SmartBanner };
enum class AdPosition { Top };

class NimbalBanner {
public:
    virtual ~NimbalBanner() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

class NimbalInterstitial {
public:
    virtual ~NimbalInterstitial() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    /// Whether a loaded ad is waiting to be shown (false once it has been shown).
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

/// What a rewarded video gives when it has been watched.
struct Reward {
    std::string type;
    double amount = 0;
};

/// The network's single rewarded-video object. Its events are delivered on later frames,
/// never from inside the call that caused them.
class NimbalRewardedVideo {
public:
    using Handler = std::function<void()>;
    using FailedHandler = std::function<void(const std::string& message)>;
    using RewardedHandler = std::function<void(const Reward& reward)>;

    virtual ~NimbalRewardedVideo() = default;
    virtual void loadAd(const AdRequest& request, std::string_view adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;

    // Subscriptions; each event calls its handlers in subscription order.
    virtual void onAdLoaded(Handler h, const void* owner = nullptr) = 0;
    virtual void onAdFailedToLoad(FailedHandler h, const void* owner = nullptr) = 0;
    virtual void onAdOpening(Handler h, const void* owner = nullptr) = 0;
    virtual void onAdStarted(Handler h, const void* owner = nullptr) = 0;
    virtual void onAdClosed(Handler h, const void* owner = nullptr) = 0;
    virtual void onAdRewarded(RewardedHandler h, const void* owner = nullptr) = 0;
    virtual void onAdLeavingApplication(Handler h, const void* owner = nullptr) = 0;
    /// Drops every handler subscribed with `owner`: the object lives for the process, its
    /// subscribers (scene components) do not.
    virtual void unsubscribe(const void* owner) = 0;
};

class NimbalNetwork {
public:
    virtual ~NimbalNetwork() = default;
    // Ad objects are shared with their holder and may outlive the network (a process that
    // runs the game more than once, as tests do): once the network is gone they do nothing
    // and report nothing loaded.
    /// A new banner for the ad unit.
    virtual std::shared_ptr<NimbalBanner> createBanner(std::string_view adUnitId, AdSize size, AdPosition position) = 0;
    /// A new interstitial for the ad unit.
    virtual std::shared_ptr<NimbalInterstitial> createInterstitial(std::string_view adUnitId) = 0;
    /// The network's single rewarded-video object.
    virtual NimbalRewardedVideo& rewardedVideo() = 0;
    /// Whether the app pauses while an ad has it in the background on iOS.
    virtual void setiOSAppPauseOnBackground(bool pause) = 0;
};

// --- Vistra: video ads by placement -----------------------------------------------------

/// How a Vistra show ended, as the network reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct ShowOptions {
    /// Called once, on a later frame, with the outcome of the show.
    std::function<void(ShowResult)> resultCallback;
};

class VistraNetwork {
public:
    /// The placement used when a call names none.
    static constexpr std::string_view kDefaultPlacement = "defaultVideo";

    virtual ~VistraNetwork() = default;
    virtual bool isSupported() const = 0;
    virtual void initialize(std::string_view gameId, bool testMode) = 0;
    virtual bool isReady(std::string_view placement = kDefaultPlacement) const = 0;
    virtual void show(std::string_view placement = kDefaultPlacement) = 0;
    virtual void show(std::string_view placement, const ShowOptions& options) = 0;
};

/// The three networks, installed by the app into services::current().ads.
class AdNetworks {
public:
    virtual ~AdNetworks() = default;
    virtual QuorrelNetwork& quorrel() = 0;
    virtual NimbalNetwork& nimbal() = 0;
    virtual VistraNetwork& vistra() = 0;
    /// The game's Vistra identifier (seven decimal digits), a build setting from configuration.
    virtual std::string vistraGameId() const = 0;
};

}  // namespace services
