#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Assets;
class FrontEnd;
}  // namespace engine

namespace sdl {

struct SdlOptions {
    int width = 1280, height = 720;  ///< window size in window pixels (landscape)
    bool fullscreen = false;
    /// No display: SDL's offscreen (or dummy) video driver and the software renderer, for
    /// recording headless. Pictures are the same as a window's software rendering.
    bool offscreen = false;
    std::string assetRoot;
};

/// Opens the window (or the offscreen surface), the renderer, the audio device and the font.
/// Returns nullptr, after a line in the log, when no display can be opened. A missing audio
/// device or font is only logged: the game runs silent or without text. One at a time.
std::unique_ptr<engine::FrontEnd> makeSdlFrontEnd(const SdlOptions& options, const engine::Assets& assets);

/// What a front end's audio is doing: for tests and diagnostics.
struct AudioState {
    bool open = false;    ///< a device is open (otherwise the game runs silent)
    bool paused = false;  ///< held while the app is in the background
    int playing = 0;      ///< voices sounding, the music's among them
    bool music = false;   ///< the music's own voice is sounding
    int pending = 0;      ///< sources waiting for their clip to be synthesised
};
/// Silent for a front end that makeSdlFrontEnd did not make.
AudioState audioState(const engine::FrontEnd& frontEnd);

/// What a front end's drawing holds and has cost: for tests and diagnostics.
struct VideoState {
    std::uint64_t rasterised = 0;  ///< SVG rasterisations so far, small probes included
    std::int64_t textureBytes = 0, peakTextureBytes = 0;
    std::int64_t byteBudget = 0;   ///< what the texture cache keeps at most, beyond one frame's needs
    std::int64_t pixelBudget = 0;  ///< the most pixels of one rasterisation
    std::uint64_t lookups = 0, hits = 0;
    std::uint64_t framesDrawn = 0;      ///< draws, screenshots' own included
    std::uint64_t framesUnchanged = 0;  ///< game frames not drawn since nothing on screen had moved
};
/// Zero for a front end that makeSdlFrontEnd did not make.
VideoState videoState(const engine::FrontEnd& frontEnd);

/// Reads the asset root through SDL_RWops: files of a directory on desktop; on Android a
/// relative root (or "") reaches the app's package assets.
std::unique_ptr<engine::Assets> makeSdlAssets(const std::string& root);

}  // namespace sdl
