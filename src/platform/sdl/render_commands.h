#pragma once

#include <SDL_render.h>

#include <cstdint>
#include <vector>

namespace sdl {

/// A rectangle of whole screen pixels: [x0, x1) x [y0, y1).
struct ScreenBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t(x1 - x0) * (y1 - y0); }
    /// Whether the two share a pixel.
    bool meets(const ScreenBox& o) const;
    bool contains(const ScreenBox& o) const;
    /// The smallest box holding both (either may be empty).
    ScreenBox united(const ScreenBox& o) const;
    ScreenBox clipped(const ScreenBox& to) const;
    friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};

/// One drawing call of a frame, with everything it reads, kept so that the next frame can
/// tell which calls are the same. A frame is drawn by running its commands in order; the
/// front end records them first (rasterising what they need) and runs them after.
struct RenderCommand {
    enum class Kind : std::uint8_t {
        Copy,      ///< SDL_RenderCopyF
        CopyEx,    ///< SDL_RenderCopyExF, turned about the centre and/or mirrored
        Geometry,  ///< SDL_RenderGeometry, textured triangles
        Fill,      ///< SDL_RenderFillRectF in `colour`
    };
    Kind kind = Kind::Copy;
    /// What a copy or geometry draws from; only used to run the command, never compared (SDL
    /// may hand a freed texture's address to a new one).
    SDL_Texture* texture = nullptr;
    /// Which texture that is (`TextureCache::serial`); 0 when unknown: then the command is
    /// never taken for another.
    std::uint64_t textureSerial = 0;
    bool part = false;  ///< a copy of `src` only, not of the whole texture
    SDL_Rect src{};
    SDL_FRect dst{};  ///< where a copy lands, or the rectangle filled
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color colour{255, 255, 255, 255};  ///< the texture's colour and alpha mod; a fill's draw colour
    bool blend = true;                     ///< a fill blends; else it replaces what is there
    std::vector<SDL_Vertex> vertices;      ///< geometry's
    std::vector<int> indices;

    /// Set by `measure`: every screen pixel the command may change...
    ScreenBox bounds;
    /// ...and whether, run under any clip rectangle, it changes those pixels inside the clip
    /// exactly as it does unclipped. The software renderer's 1:1 blits and fills do; a scaled
    /// copy takes its source pixels from where the clip cuts it, a turned one goes through
    /// temporary pictures, and triangles may be drawn as either: those are run unclipped, or
    /// with a clip that holds all of them.
    bool clipSafe = false;
};

/// Fills in `c.bounds` and `c.clipSafe` on a `screenW` x `screenH` screen. `sourceW` x
/// `sourceH` is the size of what a copy reads (the texture, or `src`).
void measure(RenderCommand& c, int sourceW, int sourceH, int screenW, int screenH);

/// Whether two commands make the same SDL call on the same texture (bounds aside).
bool sameDrawing(const RenderCommand& a, const RenderCommand& b);
std::uint64_t drawingHash(const RenderCommand& c);

/// Makes the SDL calls of `c`: the texture's colour and alpha mod, the draw colour and
/// blend mode of a fill (put back to blending after), then the drawing call itself.
void runCommand(SDL_Renderer* renderer, const RenderCommand& c);

/// Where the picture of `before` (what the screen shows) must be drawn again to become the
/// picture of `now`, as boxes of `screen` to clear and redraw each with every command of
/// `now` that meets it; empty when nothing changed.
///
/// Commands equal in every field are matched in order (a walk of `now`, each taking the first
/// equal command of `before` after the last one taken); each command left unmatched, of either
/// frame, puts its bounds in the region. A pixel outside the region is then changed by the
/// same commands in the same order in both frames, so it keeps its value. A box that meets a
/// command of `now` that is not clip-safe grows to hold all of that command, until no box
/// does; boxes that meet, or that cost less as one box than as two passes, become one. When
/// the boxes add up to most of the screen the answer is the whole screen, in one box.
std::vector<ScreenBox> changedBoxes(const std::vector<RenderCommand>& before, const std::vector<RenderCommand>& now,
                                    const ScreenBox& screen);

}  // namespace sdl
