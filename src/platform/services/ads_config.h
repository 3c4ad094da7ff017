#pragma once

#include <string>
#include <string_view>

namespace services {

/// How one kind of local test ad behaves when it is loaded (cached, made ready).
struct AdLoadBehaviour {
    bool loads = true;                    ///< false: the load fails
    float seconds = 0;                    ///< how long a load takes before it succeeds or fails
    std::string failMessage = "No fill";  ///< what a failed load reports
};

/// The advertising settings of assets/config/game.json's "ads" object: the Vistra game
/// identifier and how the local test networks behave, so every path of the facade (loads
/// that fail, unsupported networks, every show result) can be played on purpose.
///
///     "ads": {
///       "vistraGameId": "4711023",
///       "cardSeconds": 0, "closeDelaySeconds": 1.5,
///       "quorrel": {"loads": true, "seconds": 0},
///       "nimbal": {"banner": {...}, "interstitial": {"loads": true, "seconds": 1},
///                  "rewardedVideo": {"loads": false, "failMessage": "No fill"},
///                  "rewardType": "coins", "rewardAmount": 1},
///       "vistra": {"supported": true, "readySeconds": 0, "showResult": "finished"}
///     }
///
/// Every key may be left out; it then keeps the default below.
struct AdsObject;

struct AdsConfig {
    std::string vistraGameId = "4711023";
    /// Headless runs: how long a full-screen card stays up before it closes itself.
    float cardSeconds = 0;
    /// Windowed runs: the close control of a full-screen card appears after this delay.
    float closeDelaySeconds = 1.5f;

    AdLoadBehaviour quorrel;
    AdLoadBehaviour nimbalBanner;
    AdLoadBehaviour nimbalInterstitial;
    AdLoadBehaviour nimbalRewardedVideo;
    std::string rewardType = "coins";
    double rewardAmount = 1;

    bool vistraSupported = true;
    /// Seconds after initialisation (and after each show) until a placement is ready.
    float vistraReadySeconds = 0;
    /// What a Vistra show reports: 0 failed, 1 skipped, 2 finished (other numbers pass through).
    int vistraShowResult = 2;
};

/// Reads the "ads" object of a configuration file's text; a file without one gives the
/// defaults. Throws engine::LoadError naming `fileName`, the JSON path and the reason for
/// bad JSON, an unknown key, a value of the wrong type or a game identifier that is not
/// seven decimal digits.
AdsConfig parseAdsConfig(std::string_view jsonText, std::string_view fileName);

/// Reads the "ads" object itself (GameConfig::ads), with the same checks and paths; none gives
/// the defaults.
AdsConfig readAdsObject(const AdsObject* ads, std::string_view fileName);

}  // namespace services
