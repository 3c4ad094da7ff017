#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Assets;
}

namespace services {

/// Where one kind of outgoing link points: the game adds the fixed path and query.
struct LinkTarget {
    std::string scheme;
    std::string host;
};

/// The game's settings that are not scene data: read from "config/game.json" in the asset
/// root, or from the file given with --config. Every field must be present and valid, except
/// `allowHttp`, `parentalGate`, `ads` and `maxPixelDensity`, which have defaults.
/// A configuration's "ads" object as parsed (its JSON stays inside the services).
struct AdsObject;

struct GameConfig {
    /// The app's package identifier, as the platform reports it ("com.example.game").
    std::string packageId;
    /// The maker's web host; the privacy-policy page is "/privacy-policy.html" on it.
    LinkTarget privacy;
    /// The app store's host for the developer page and the app's own page.
    LinkTarget store;
    /// Links use "https"; "http" is accepted as well only when this is true (default false).
    bool allowHttp = false;
    /// Whether a grown-up's sum stands before every link out of the game and before quitting
    /// from the menu (default true: a file that does not say keeps the gate).
    bool parentalGate = true;
    /// The "ads" object of the file as it was read (none when absent; adsJson() writes it out).
    /// The advertising code checks it; this loader only requires it to be an object. Kept
    /// parsed, not as text, so that the start reads the file's JSON once.
    std::shared_ptr<const AdsObject> ads;
    /// The most canvas pixels drawn per CSS pixel in the browser (default 2): a denser screen
    /// draws at this density and is scaled up by the browser, since every pixel drawn costs
    /// frame time; the page lowers it further while frames come late. 1 to 8.
    double maxPixelDensity = 2;
};

/// The configuration's "ads" object as compact JSON text, "{}" when it has none.
std::string adsJson(const GameConfig& config);

/// The asset path of the shipped configuration.
inline constexpr std::string_view kGameConfigAsset = "config/game.json";

/// Parses `text`; `file` names it in errors. Throws engine::LoadError naming the file, the
/// JSON path and the reason for syntax errors, missing or unknown keys and invalid values.
GameConfig parseGameConfig(std::string_view text, std::string_view file);

/// Reads `kGameConfigAsset` through `assets`; throws engine::LoadError as above.
GameConfig loadGameConfig(const engine::Assets& assets);

/// Reads a configuration file of the file system (--config FILE); throws engine::LoadError as above.
GameConfig loadGameConfigFile(const std::string& path);

}  // namespace services
