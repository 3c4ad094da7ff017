#pragma once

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

/// Reads the asset root through SDL_RWops: files of a directory on desktop; on Android a
/// relative root (or "") reaches the app's package assets.
std::unique_ptr<engine::Assets> makeSdlAssets(const std::string& root);

}  // namespace sdl
