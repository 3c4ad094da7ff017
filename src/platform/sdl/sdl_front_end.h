#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/optimisations.h"

namespace engine {
class Assets;
class FrontEnd;
class World;
}  // namespace engine

namespace sdl {

struct SdlOptions {
    int width = 1280, height = 720;  ///< window size in window pixels (landscape)
    bool fullscreen = false;
    /// No display: SDL's offscreen (or dummy) video driver and the software renderer, for
    /// recording headless. Pictures are the same as a window's software rendering.
    bool offscreen = false;
    std::string assetRoot;
    /// Draw every pixel of every frame. By default the software renderer, whose picture stays
    /// between frames, redraws only where something changed (the same pixels); accelerated
    /// renderers always draw whole frames. TT_FULL_REDRAW=1 in the environment does the same.
    bool fullRedraw = false;
    /// Which of the drawing's optimisations to use; the environment (TT_DRAW_OFF) may turn
    /// more of them off.
    draw::Optimisations optimisations = {};
    /// The audio device is left for openAudio (the browser opens it at the page's first touch:
    /// no sound plays before one, and opening it is a long task).
    bool audioLater = false;
};

/// Opens the window (or the offscreen surface), the renderer, the audio device and the font.
/// Returns nullptr, after a line in the log, when no display can be opened. A missing audio
/// device or font is only logged: the game runs silent or without text. One at a time.
std::unique_ptr<engine::FrontEnd> makeSdlFrontEnd(const SdlOptions& options, const engine::Assets& assets);

/// Opens the audio device that SdlOptions::audioLater left closed (nothing if it is open), and
/// starts the looping clips of `world` that are playing, the music, from their beginning.
void openAudio(engine::FrontEnd& frontEnd, const engine::World& world);
/// Rasterises the pictures the world's next frame will draw, stopping once about `ms` have
/// gone, without drawing: true when all are made, so that the next present costs no
/// rasterising. The browser prepares its first frame so, a slice per task.
bool prepareFrame(engine::FrontEnd& frontEnd, engine::World& world, double ms);
/// Lets each draw rasterise for about `ms` (0: no limit); past that, a picture the cache holds
/// at another size is drawn scaled from it and made at its own size in a later frame (a
/// change of pixel density then costs no frame much). Pictures drawn so are not the
/// desktop's, pixel for pixel: not for recordings.
void setRasterSlice(engine::FrontEnd& frontEnd, double ms);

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
/// Tests: holds the audio device's callback (AudioPlayer::hold) so that the voices counted by
/// audioState are those the frames started, not what a loaded machine's scheduling left.
void holdAudio(engine::FrontEnd& frontEnd, bool held);

/// What a front end's drawing holds and has cost: for tests and diagnostics.
struct VideoState {
    std::uint64_t rasterised = 0;  ///< SVG rasterisations so far, small probes included
    std::int64_t textureBytes = 0, peakTextureBytes = 0;
    std::int64_t byteBudget = 0;   ///< what the texture cache keeps at most, beyond one frame's needs
    std::int64_t pixelBudget = 0;  ///< the most pixels of one rasterisation
    std::uint64_t lookups = 0, hits = 0;
    std::uint64_t framesDrawn = 0;  ///< draws, screenshots' own included
    /// Draws whose list was run: all of them, but for a recording's frames never saved.
    std::uint64_t framesRun = 0;
    std::uint64_t framesUnchanged = 0;  ///< game frames not drawn since nothing on screen had moved
    std::uint64_t framesInPart = 0;     ///< draws that redrew only where something changed
    std::uint64_t pixelsRedrawn = 0;    ///< pixels cleared and drawn, over all draws
    std::uint64_t pixelsOfFrames = 0;   ///< the screen's pixels, over all draws
};
/// Zero for a front end that makeSdlFrontEnd did not make.
VideoState videoState(const engine::FrontEnd& frontEnd);

/// Draws the frame the front end drew last again, every pixel of it, and leaves it as the
/// picture: for tests that hold a frame drawn only where it changed against the whole frame.
void redrawWhole(engine::FrontEnd& frontEnd, engine::World& world);
/// The picture the front end holds now, as ARGB8888 rows of `width` pixels; false when there
/// is none (not made by makeSdlFrontEnd, or it cannot be read).
bool readPicture(engine::FrontEnd& frontEnd, std::vector<std::uint32_t>& pixels, int& width, int& height);

/// Reads the asset root through SDL_RWops: files of a directory on desktop; on Android a
/// relative root (or "") reaches the app's package assets.
std::unique_ptr<engine::Assets> makeSdlAssets(const std::string& root);

}  // namespace sdl
