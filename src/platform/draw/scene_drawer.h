#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/draw/draw_list.h"
#include "platform/draw/optimisations.h"
#include "platform/draw/renderer_kinds.h"
#include "platform/draw/texture_source.h"
#include "platform/draw/view.h"

namespace engine {
class Renderer;
class World;
}  // namespace engine

namespace draw {

struct Burst;

/// Turns a frame of the world into a draw list: the walk over the world's renderers in
/// drawing order (sorting order, then scene order; bursts above the sprites of their own
/// order), culling what is off screen, whatever lies under an opaque layer that fills the
/// screen or under the opaque parts of large sprites drawn above it (covers), large sprites cut
/// into the tiles that show, and the size tracking that rasterises a sprite at its exact size
/// once it holds still. It never draws: an executor runs the list.
class SceneDrawer {
public:
    /// The draw list of the world's frame on an `out.width` x `out.height` screen: its
    /// background and commands. `draw` counts the draws so far, this one included.
    void build(const engine::World& world, const std::vector<const Burst*>& bursts, TextureSource& textures,
               std::uint64_t draw, DrawList& out);
    /// A hash of everything a draw of the world depends on: the same value, the same picture.
    std::uint64_t signature(const engine::World& world, std::size_t bursts, int width, int height) const;
    /// Whether the last list had a sprite still growing or shrinking: the next frame differs.
    bool settling() const { return m_settling; }
    /// Which of covers, hidden layers and tiles to use (all by default).
    void setOptimisations(const Optimisations& o) { m_optimisations = o; }
    /// Forgets the sizes of renderers not drawn in the two draws before `draw`.
    void forgetUnseen(std::uint64_t draw);

    /// What was drawn, for the benchmark's like-for-like bare program: quads and their pixels.
    std::uint64_t quads() const { return m_quads; }
    /// Of them, by how the renderer draws them (for the bare program to draw the same): turned
    /// or mirrored; else scaled (drawn at another size than their texture's); else tinted or
    /// faded (a colour or alpha mod). Each with its pixels.
    enum class Way { Turned, Scaled, Tinted };
    std::uint64_t quadsDrawn(Way w) const { return m_ways[int(w)].quads; }
    double pixelsDrawn(Way w) const { return m_ways[int(w)].pixels; }
    std::uint64_t turnedQuads() const { return quadsDrawn(Way::Turned); }
    double quadPixels() const { return m_quadPixels; }

    /// Game frames (not draws: a fast display draws each frame several times) at one size
    /// before a sprite counts as holding still. The slow end of a scale-in would otherwise be
    /// rasterised at every pixel size it passes through.
    static constexpr std::int64_t kSteadyFrames = 6;
    /// A sprite drawn larger than this many pixels on a side is not drawn (a mistaken scale):
    /// even cut into tiles its geometry is past what the rasteriser's floats can place.
    static constexpr float kMaxDrawnSide = 1 << 20;

private:
    struct Item {
        int order, seq;
        const engine::Renderer* renderer;
        RendererKind kind;
        const Burst* burst;
    };
    struct SizeTrack {
        int w = 0, h = 0;
        std::int64_t since = 0;  ///< the game frame it took this size
        std::uint64_t seen = 0;  ///< the draw it was last seen in
    };
    /// A part of a sprite's exact-size rasterisation and where its top left lands on screen.
    struct Tile {
        PixelBox box;
        int x, y;
    };
    /// A sprite drawn pixel for pixel at its exact size: still, upright, not mirrored,
    /// untinted in alpha. Its picture, placement, size and top left on screen.
    struct Still {
        const std::string* sprite;
        Placement at;
        int w, h;
        std::int64_t x, y;
    };
    struct Cover {
        std::size_t item;  ///< its index in m_items: it hides only what is drawn before it
        RectI box;
    };

    void collectItems(const engine::World& world, const std::vector<const Burst*>& bursts);
    /// The first item worth drawing (what lies under an opaque full-screen layer is not), and
    /// the covers of the items above it.
    std::size_t findCovers();
    /// Takes `c` into the list (unless it touches no pixel on screen); `sourceW` x `sourceH`
    /// is what a copy reads.
    void record(DrawCommand c, int sourceW, int sourceH);
    void drawText(const engine::Renderer& r);
    void drawSprite(const engine::Renderer& r, const std::string& sprite);
    /// Draws the tiles of a still sprite that show and are not covered; false when it must be
    /// drawn scaled instead (wholly on screen yet over the pixel budget).
    bool drawTiles(const engine::Renderer& r, const std::string& sprite, const Placement& p, int w, int h);
    void drawBurst(const Burst& b);
    void copy(const TextureRef& t, const Placement& p, const Colour& tint);
    /// A turned sprite as two textured triangles cut to the screen.
    void copyTurned(const TextureRef& t, const Placement& p, const Colour& tint);
    void fill(Colour flat, const Placement& p, const engine::Color& tint);
    /// The size track of `r` drawn `w` x `h` now; a renderer seen for the first time is
    /// taken to hold still: most do.
    SizeTrack& track(const engine::Renderer& r, int w, int h);
    bool steady(const SizeTrack& t) const { return m_gameFrame - t.since >= kSteadyFrames; }
    /// Counts a quad drawn at `p`; the pixels of it on screen.
    double countQuad(const Placement& p);

    // Covers and tiles (covers.cpp).
    /// The parts of a still, upright `w` x `h` sprite whose top left is at (`x`, `y`) that
    /// show on the screen: the whole picture when it is small or wholly on screen, else the
    /// tiles it crosses, so nothing off screen is rasterised.
    void visibleTiles(int w, int h, std::int64_t x, std::int64_t y, std::vector<Tile>& out) const;
    std::optional<Still> still(const engine::Renderer& r, RendererKind kind) const;
    /// Whether the renderer (item `index`) covers the whole screen with fully opaque pixels
    /// (tiles under covers drawn after it count as opaque: what shows there is): what lies
    /// below it is neither drawn nor rasterised.
    bool hidesBelow(const engine::Renderer& r, RendererKind kind, std::size_t index);
    /// Adds the large rectangles of fully opaque pixels that `r`, item `index`, draws pixel for
    /// pixel (a board over the backdrop) to the covers: what lies wholly under covers is
    /// neither rasterised nor drawn, since its pixels would be covered exactly.
    void addCovers(const engine::Renderer& r, RendererKind kind, std::size_t index);
    /// Whether every pixel of `box` (screen pixels) lies under covers drawn after the item
    /// at `index` in m_items (under one, or under several together: a board's tiles).
    bool coveredAfter(const RectI& box, std::size_t index) const;
    bool hidden(const RectI& box) const { return coveredAfter(box, m_drawing); }
    /// The same for a placement's box, with room for any rotation.
    bool hidden(const Placement& p) const;

    RendererKinds m_kinds;
    Optimisations m_optimisations;
    // The frame being built.
    TextureSource* m_textures = nullptr;
    DrawList* m_out = nullptr;
    ScreenView m_view;
    engine::Vector2 m_camera{}, m_screen{};
    std::int64_t m_gameFrame = 0;  ///< the world's frame being drawn
    std::uint64_t m_draw = 0;      ///< the draw being built
    std::vector<Item> m_items;
    std::vector<Tile> m_tiles;
    std::vector<Cover> m_covers;
    std::size_t m_drawing = 0;  ///< the index in m_items of the item being drawn

    std::unordered_map<const engine::Renderer*, SizeTrack> m_sizes;
    std::unordered_set<const engine::Renderer*> m_tooLargeWarned;
    bool m_settling = false;  ///< the last list had a sprite still growing or shrinking
    int m_cameraSceneWarned = INT_MIN;
    std::uint64_t m_quads = 0;
    double m_quadPixels = 0;
    struct WayCount {
        std::uint64_t quads = 0;
        double pixels = 0;
    };
    WayCount m_ways[3];
};

}  // namespace draw
