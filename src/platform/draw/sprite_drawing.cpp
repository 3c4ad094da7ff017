// The scene drawer's functions for each kind of renderer, and the copies and fills they make.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/draw/scene_drawer.h"
#include "platform/engine/components.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/toolkit/toolkit.h"

namespace draw {

namespace {

/// Cap height of the game's fonts as a share of the point size: a text mesh's `fontSize`
/// is its cap height in world units.
constexpr float kCapHeight = 0.7f;

std::uint8_t to8(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
Colour colourOf(const engine::Color& c) { return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)}; }

/// A copy of all of `t`, tinted `c` (the texture's colour and alpha mod).
DrawCommand copyOf(const TextureRef& t, const Colour& c) {
    DrawCommand cmd;
    cmd.texture = t.handle;
    cmd.textureSerial = t.serial;
    cmd.colour = c;
    return cmd;
}

/// Whether any of a box around `p` reaching `reach` each way from its centre is on screen.
bool onScreen(const Placement& p, float reach, const engine::Vector2& screen) {
    return !(p.centre.x + reach < 0 || p.centre.y + reach < 0 || p.centre.x - reach > screen.x ||
             p.centre.y - reach > screen.y);
}

/// Cuts the convex polygon `poly` to the rectangle [x0, x1] x [y0, y1], one edge at a time.
void clipPolygon(std::vector<Vertex>& poly, float x0, float y0, float x1, float y1) {
    const float edges[4] = {x0, y0, x1, y1};
    std::vector<Vertex> next;
    for (int e = 0; e < 4 && !poly.empty(); ++e) {
        auto along = [&](const Vertex& q) { return e % 2 == 0 ? q.x : q.y; };
        auto inside = [&](const Vertex& q) { return e < 2 ? along(q) >= edges[e] : along(q) <= edges[e]; };
        auto cross = [&](const Vertex& a, const Vertex& b) {
            const float k = (along(a) - edges[e]) / ((along(a) - edges[e]) - (along(b) - edges[e]));
            return Vertex{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.colour, a.u + (b.u - a.u) * k,
                          a.v + (b.v - a.v) * k};
        };
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vertex& a = poly[i];
            const Vertex& b = poly[(i + 1) % poly.size()];
            if (inside(a)) next.push_back(a);
            if (inside(a) != inside(b)) next.push_back(cross(a, b));
        }
        poly.swap(next);
    }
}

}  // namespace

void SceneDrawer::drawText(const engine::Renderer& r) {
    const auto& text = static_cast<const toolkit::TextMesh&>(r);
    if (r.color.a <= 0 || text.text.empty() || text.fontSize <= 0) return;
    // The object's scale sizes the text; rasterise at a bucketed point size and scale to fit.
    Placement p = place(r.gameObject().worldTransform(), {1, 1}, m_camera, m_view, m_screen);
    const float unitW = p.width, unitH = p.height;
    const float wanted = text.fontSize * unitH / kCapHeight;
    if (!std::isfinite(wanted)) return;
    const int points = rasterBucket(wanted, 512);
    const TextureRef tex = m_textures->text(text.text, points);
    if (!tex) return;
    const float k = wanted / static_cast<float>(points);
    p.height = static_cast<float>(tex.h) * k;
    p.width = static_cast<float>(tex.w) * k * (unitH > 0 ? unitW / unitH : 1);
    if (!(p.width < kMaxDrawnSide && p.height < kMaxDrawnSide)) return;
    // The renderer places a scaled copy at the integer parts of its rectangle and, for a
    // blended texture, stretches it into a temporary picture of that size on every draw.
    // Text that holds its size and lies wholly on screen is stretched once the same way
    // and drawn pixel for pixel: the same pixels, without the per-draw picture.
    const RectF box{p.centre.x - p.width / 2, p.centre.y - p.height / 2, p.width, p.height};
    const int dw = static_cast<int>(box.w), dh = static_cast<int>(box.h);
    if (p.upright() && !p.flipX && box.x >= 0 && box.y >= 0 && box.x + box.w <= m_screen.x &&
        box.y + box.h <= m_screen.y && (dw != tex.w || dh != tex.h) && dw > 0 && dh > 0) {
        if (steady(track(r, dw, dh)))
            if (const TextureRef fitted = m_textures->text(text.text, points, dw, dh)) {
                countQuad(p);
                DrawCommand cmd = copyOf(fitted, colourOf(r.color));
                cmd.dst =
                    RectF{static_cast<float>(static_cast<int>(box.x)), static_cast<float>(static_cast<int>(box.y)),
                          static_cast<float>(dw), static_cast<float>(dh)};
                record(std::move(cmd), dw, dh);
                return;
            }
    }
    copy(tex, p, colourOf(r.color));
}

void SceneDrawer::drawSprite(const engine::Renderer& r, const std::string& sprite) {
    if (r.color.a <= 0) return;
    Placement p = place(r.gameObject().worldTransform(), r.size, m_camera, m_view, m_screen);
    if (!(p.width >= 0.5f && p.height >= 0.5f) || !std::isfinite(p.centre.x) || !std::isfinite(p.centre.y)) return;
    // Culled before anything is rasterised for it (with room for any rotation).
    if (!onScreen(p, (p.width + p.height) * 0.5f, m_screen)) return;
    if (!(p.width < kMaxDrawnSide && p.height < kMaxDrawnSide)) {
        if (m_tooLargeWarned.insert(&r).second)
            engine::log::warning("VIDEO: [" + sprite + "] drawn " + std::to_string(std::lround(p.width)) + "x" +
                                 std::to_string(std::lround(p.height)) + " px: too large to draw");
        return;
    }
    // Under covers it is neither probed nor drawn, but its size is still followed.
    const bool covered = hidden(p);
    // One flat colour (the shade behind a dialog) is a filled rectangle: no texture to make
    // or hold, however much of the screen it covers.
    if (p.upright() && !covered)
        if (const std::optional<Colour> flat = m_textures->flatColour(sprite)) {
            fill(*flat, p, r.color);
            return;
        }
    // A sprite that holds its size is rasterised at exactly that size and drawn pixel for
    // pixel (the software renderer's fast path); one that is growing or shrinking uses a
    // size step until it holds still again, so it is not rasterised anew every frame.
    const int w = std::max(1, static_cast<int>(std::lround(p.width)));
    const int h = std::max(1, static_cast<int>(std::lround(p.height)));
    const bool still = steady(track(r, w, h));
    if (still && p.upright() && !p.flipX && drawTiles(r, sprite, p, w, h)) return;
    if (!still) m_settling = true;
    if (covered) return;
    int rw = still ? w : rasterBucket(p.width), rh = still ? h : rasterBucket(p.height);
    m_textures->fitPixelBudget(rw, rh);
    p.pixelExact = rw == w && rh == h;
    if (p.pixelExact) p.width = static_cast<float>(w), p.height = static_cast<float>(h);
    copy(m_textures->svg(sprite, rw, rh), p, colourOf(r.color));
}

bool SceneDrawer::drawTiles(const engine::Renderer& r, const std::string& sprite, const Placement& p, int w, int h) {
    // Pixel for pixel, and of a large sprite only the tiles that show.
    const std::int64_t x = std::lround(p.centre.x - static_cast<float>(w) / 2);
    const std::int64_t y = std::lround(p.centre.y - static_cast<float>(h) / 2);
    visibleTiles(w, h, x, y, m_tiles);
    if (m_tiles.size() == 1 && m_tiles[0].box == PixelBox{0, 0, w, h} &&
        std::int64_t(w) * h > m_textures->pixelBudget()) {
        m_tiles.clear();  // wholly on screen yet over the budget: drawn scaled
        return false;
    }
    // Counted as drawn: the pixels of the tiles that are not under a cover.
    bool any = false;
    for (const Tile& tile : m_tiles) {
        const RectI dst{tile.x, tile.y, tile.box.w, tile.box.h};
        if (hidden(dst)) {
            if (m_optimisations.coveredFirst) m_textures->covered(sprite, w, h, tile.box);
            continue;
        }
        if (const TextureRef tex = m_textures->svgPart(sprite, w, h, tile.box)) {
            DrawCommand cmd = copyOf(tex, colourOf(r.color));
            cmd.dst = RectF{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                            static_cast<float>(dst.h)};
            record(std::move(cmd), dst.w, dst.h);
            const int x0 = std::max(dst.x, 0), x1 = std::min<int>(dst.x + dst.w, static_cast<int>(m_screen.x));
            const int y0 = std::max(dst.y, 0), y1 = std::min<int>(dst.y + dst.h, static_cast<int>(m_screen.y));
            if (x1 > x0 && y1 > y0) m_quadPixels += double(x1 - x0) * double(y1 - y0);
            any = true;
        }
    }
    if (any) ++m_quads;
    return true;
}

void SceneDrawer::copy(const TextureRef& t, const Placement& p, const Colour& tint) {
    if (!t || p.width < 0.5f || p.height < 0.5f) return;
    // Off screen (with room for any rotation): skip it.
    if (!onScreen(p, (p.width + p.height) * 0.5f, m_screen)) return;
    const double pixels = countQuad(p);
    const bool turned = p.flipX || !p.upright();
    const bool large = double(p.width) * double(p.height) > double(m_screen.x) * double(m_screen.y);
    const bool scaled = !turned && (t.w != static_cast<int>(p.width) || t.h != static_cast<int>(p.height));
    if (turned || scaled || !(tint == Colour{})) {
        WayCount& way = m_ways[int(turned ? Way::Turned : scaled ? Way::Scaled : Way::Tinted)];
        ++way.quads;
        way.pixels += pixels;
    }
    // A turned copy larger than the screen would be rotated whole into temporary pictures:
    // triangles, cut to the screen, draw only what shows.
    const bool nearestTurn = turned && !large && m_optimisations.nearestTurns;
    if (turned && !nearestTurn && (large || m_optimisations.turnedTriangles)) {
        copyTurned(t, p, tint);
        return;
    }
    DrawCommand cmd = copyOf(t, tint);
    RectF dst{p.centre.x - p.width / 2, p.centre.y - p.height / 2, p.width, p.height};
    if (p.pixelExact) dst.x = std::round(dst.x), dst.y = std::round(dst.y);
    if (turned) {
        // The software renderer rotates through a temporary surface: only when it must.
        cmd.kind = DrawCommand::Kind::CopyEx;
        cmd.dst = dst;
        cmd.angle = p.angle;
        cmd.mirrored = p.flipX;
        cmd.nearest = nearestTurn;
        record(std::move(cmd), t.w, t.h);
        return;
    }
    const bool inside = dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= m_screen.x && dst.y + dst.h <= m_screen.y;
    if (inside || (t.w == static_cast<int>(dst.w) && t.h == static_cast<int>(dst.h)) || !large) {
        cmd.dst = dst;
        record(std::move(cmd), t.w, t.h);
        return;
    }
    // Scaled and crossing the screen's edge, the software renderer would first scale the whole
    // texture into a temporary picture of the drawn size: draw only what shows.
    const float x0 = std::max(dst.x, 0.0f), y0 = std::max(dst.y, 0.0f);
    const float x1 = std::min(dst.x + dst.w, m_screen.x), y1 = std::min(dst.y + dst.h, m_screen.y);
    const float kx = t.w / dst.w, ky = t.h / dst.h;
    RectI src{static_cast<int>(std::floor((x0 - dst.x) * kx)), static_cast<int>(std::floor((y0 - dst.y) * ky)), 0, 0};
    src.w = std::min(t.w - src.x, static_cast<int>(std::ceil((x1 - dst.x) * kx)) - src.x);
    src.h = std::min(t.h - src.y, static_cast<int>(std::ceil((y1 - dst.y) * ky)) - src.y);
    if (src.w < 1 || src.h < 1) return;
    cmd.part = true;
    cmd.src = src;
    cmd.dst = RectF{dst.x + src.x / kx, dst.y + src.y / ky, src.w / kx, src.h / ky};
    record(std::move(cmd), src.w, src.h);
}

void SceneDrawer::copyTurned(const TextureRef& t, const Placement& p, const Colour& tint) {
    // The software renderer turns a copy through temporary pictures of its whole drawn size
    // (rotated, then blended); two textured triangles it fills on screen only, from the
    // texture itself. The tint goes in the corners' colours rather than the texture's mod.
    DrawCommand cmd = copyOf(t, Colour{});
    const float a = p.angle * std::numbers::pi_v<float> / 180, cs = std::cos(a), sn = std::sin(a);
    const float hx = p.width / 2, hy = p.height / 2;
    const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    std::vector<Vertex> poly;
    for (int i = 0; i < 4; ++i) {
        const float u = (i == 1 || i == 2) ? 1.0f : 0.0f, v = i >= 2 ? 1.0f : 0.0f;
        poly.push_back({p.centre.x + corners[i][0] * cs - corners[i][1] * sn,
                        p.centre.y + corners[i][0] * sn + corners[i][1] * cs, tint, p.flipX ? 1 - u : u, v});
    }
    // Cut to the screen (and a pixel more) first: the renderer fills triangles in ints.
    clipPolygon(poly, -1, -1, m_screen.x + 1, m_screen.y + 1);
    if (poly.size() < 3) return;
    for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i) cmd.indices.insert(cmd.indices.end(), {0, i, i + 1});
    cmd.kind = DrawCommand::Kind::Geometry;
    cmd.vertices = std::move(poly);
    record(std::move(cmd), 0, 0);
}

void SceneDrawer::fill(Colour flat, const Placement& p, const engine::Color& tint) {
    countQuad(p);
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Fill;
    cmd.colour = {to8(flat.r / 255.0f * tint.r), to8(flat.g / 255.0f * tint.g), to8(flat.b / 255.0f * tint.b),
                  to8(flat.a / 255.0f * tint.a)};
    // Only what shows: the renderer keeps its rectangles in ints.
    const float x0 = std::max(p.centre.x - p.width / 2, -1.0f), y0 = std::max(p.centre.y - p.height / 2, -1.0f);
    const float x1 = std::min(p.centre.x + p.width / 2, m_screen.x + 1),
                y1 = std::min(p.centre.y + p.height / 2, m_screen.y + 1);
    if (x1 <= x0 || y1 <= y0) return;
    cmd.dst = RectF{x0, y0, x1 - x0, y1 - y0};
    // Blending a fully opaque colour leaves exactly that colour: without blending the software
    // renderer fills whole rows at once instead of mixing every pixel (a backdrop covering the
    // screen cost as much as all the sprites over it).
    cmd.blend = cmd.colour.a != 255;
    record(std::move(cmd), 0, 0);
}

}  // namespace draw
