#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace draw {

/// The drawing's optimisations, each on a switch of its own so that a fault in a picture can
/// be narrowed to one of them. All are on by default; each is meant to leave every pixel as
/// it is (tiles, turned triangles and nearest turns aside, below). `TT_DRAW_OFF` in the environment turns some off for
/// a run: a comma-separated list of the names below, or `all` (`TT_FULL_REDRAW=1`, the older name, turns off
/// `partial-redraw`).
struct Optimisations {
    /// `covers`: what lies wholly under the opaque pixels of large still sprites drawn above
    /// it is neither rasterised nor drawn.
    bool covers = true;
    /// `hidden-layers`: the walk from the top ends at the first still sprite that covers the
    /// whole screen with opaque pixels; nothing under it is rasterised or drawn.
    bool hiddenLayers = true;
    /// `tiles`: a large sprite that crosses the screen's edge is rasterised in the tiles that
    /// show. Off, it is rasterised whole, so one larger than the pixel budget (one screen) is
    /// rasterised smaller and drawn scaled: one of the two switches that change pixels.
    bool tiles = true;
    /// `whole-or-tiles`: a sprite's whole picture and its tiles at one size replace each other
    /// in the texture cache: once one is made, the other is the first to go over the budget
    /// (a board that slid in in tiles and is then made whole was held both ways, its pixels
    /// twice). Under the budget both stay.
    bool wholeOrTiles = true;
    /// `covered-first`: the texture of a sprite or tile left out under covers (the truck under
    /// a board) is among the first to go when the texture cache is over its budget, rather
    /// than kept as drawn lately; it is made again when the board leaves.
    bool coveredFirst = true;
    /// `turned-triangles`: a turned or mirrored sprite is drawn as two textured triangles, which
    /// the software renderer fills on screen directly, sampling the nearest texel. Off, one
    /// smaller than the screen is a turned copy, which it makes through temporary pictures with
    /// a smooth filter: the other switch that changes pixels (edges, by sampling).
    bool turnedTriangles = true;
    /// `nearest-turns`: a turned or mirrored sprite smaller than the screen is a turned copy
    /// that samples the nearest texel: the software renderer rotates it into one temporary
    /// picture without filtering and blends that with its fast blit, a quarter of the
    /// triangles' cost a pixel (their fill reads and blends each pixel through the generic
    /// format code). Off, `turned-triangles` decides; always off with an accelerated renderer,
    /// which filters triangles at no cost. It changes pixels against the triangles by where
    /// the nearest texel is taken: the third switch that does.
    bool nearestTurns = true;
    /// `reused-blocks`: large blocks SDL frees (the software renderer's temporary picture of
    /// each turned or scaled copy) are kept, a little of them, for its next ones of about the
    /// same size, instead of going back to the system and coming again as fresh pages.
    bool reusedBlocks = true;
    /// `left-scenes`: once a new scene has loaded, the textures the last one drew no longer
    /// count as drawn lately (kept up to twice the cache's budget for an overlay that comes
    /// and goes): over the budget they are the first to go, so a scene's start does not hold
    /// the last scene's pictures beside its own.
    bool leftScenes = true;
    /// `partial-redraw`: with a renderer that keeps its picture between frames (SDL's software
    /// renderer), a frame is drawn only where it differs from the one on screen.
    bool partialRedraw = true;
    /// `unchanged-frames`: a frame whose drawing would read the same as the last drawn one is
    /// not drawn or presented.
    bool unchangedFrames = true;
    /// `saved-frames-only`: with no window (headless recording), a frame's draw list is made as
    /// usual but run only when its picture is read (a screenshot).
    bool savedFramesOnly = true;

    /// The switches named in `off` turned off; nothing, with the reason in `why`, for a name
    /// that is not one of them.
    static std::optional<Optimisations> withOff(std::string_view off, std::string& why);
    /// The environment's choice (TT_DRAW_OFF, TT_FULL_REDRAW), over the defaults; a bad name
    /// is logged once and ignored.
    static Optimisations fromEnvironment();
    /// On where both this and `other` are on.
    Optimisations both(const Optimisations& other) const;
};

}  // namespace draw
