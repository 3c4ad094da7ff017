#pragma once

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
    /// The "ads" object of the file, as compact JSON text ("{}" when absent). The advertising
    /// code parses and checks it; this loader only requires it to be an object.
    std::string adsJson = "{}";
    /// The most canvas pixels drawn per CSS pixel in the browser (default 2): a denser screen
    /// draws at this density and is scaled up by the browser, since every pixel drawn costs
    /// frame time; the page lowers it further while frames come late. 1 to 8.
    double maxPixelDensity = 2;
};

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
