// What the scene drawer leaves out: tiles of large sprites that do not show, and whatever
// lies under the opaque pixels of sprites drawn above it (covers).
#include <algorithm>
#include <cmath>

#include "platform/draw/scene_drawer.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"

namespace draw {

namespace {

/// The pixels `a` and `b` share, in `out`; false when they share none.
bool intersect(const RectI& a, const RectI& b, RectI& out) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return false;
    const int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
    const int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
    out = {x0, y0, x1 - x0, y1 - y0};
    return out.w > 0 && out.h > 0;
}

}  // namespace

void SceneDrawer::visibleTiles(int w, int h, std::int64_t x, std::int64_t y, std::vector<Tile>& out) const {
    out.clear();
    const auto sw = static_cast<std::int64_t>(m_screen.x), sh = static_cast<std::int64_t>(m_screen.y);
    const bool inside = x >= 0 && y >= 0 && x + w <= sw && y + h <= sh;
    // Tiles of a quarter of the screen each way, laid from the picture's centre: a layer
    // centred on the camera is cut exactly at the screen's edges.
    const int tw = std::max(64, static_cast<int>(sw / 4)), th = std::max(64, static_cast<int>(sh / 4));
    if (!m_optimisations.tiles || inside || std::int64_t(w) * h <= std::int64_t(tw) * th * 4) {
        out.push_back({PixelBox{0, 0, w, h}, static_cast<int>(x), static_cast<int>(y)});
        return;
    }
    // The picture's pixels that show, [vx0, vx1) x [vy0, vy1).
    const std::int64_t vx0 = std::max<std::int64_t>(0, -x), vx1 = std::min<std::int64_t>(w, sw - x);
    const std::int64_t vy0 = std::max<std::int64_t>(0, -y), vy1 = std::min<std::int64_t>(h, sh - y);
    if (vx1 <= vx0 || vy1 <= vy0) return;
    const std::int64_t cx = w / 2, cy = h / 2;
    auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    for (std::int64_t ky = floorDiv(vy0 - cy, th); ky <= floorDiv(vy1 - 1 - cy, th); ++ky)
        for (std::int64_t kx = floorDiv(vx0 - cx, tw); kx <= floorDiv(vx1 - 1 - cx, tw); ++kx) {
            const std::int64_t bx0 = std::max<std::int64_t>(0, cx + kx * tw),
                               bx1 = std::min<std::int64_t>(w, cx + (kx + 1) * tw);
            const std::int64_t by0 = std::max<std::int64_t>(0, cy + ky * th),
                               by1 = std::min<std::int64_t>(h, cy + (ky + 1) * th);
            out.push_back({PixelBox{static_cast<int>(bx0), static_cast<int>(by0), static_cast<int>(bx1 - bx0),
                                    static_cast<int>(by1 - by0)},
                           static_cast<int>(x + bx0), static_cast<int>(y + by0)});
        }
}

std::optional<SceneDrawer::Still> SceneDrawer::still(const engine::Renderer& r, RendererKind kind) const {
    if (std::lround(std::clamp(r.color.a, 0.0f, 1.0f) * 255) != 255) return std::nullopt;
    const std::string* sprite = RendererKinds::spriteOf(r, kind);
    if (!sprite) return std::nullopt;
    const Placement p = place(r.gameObject().worldTransform(), r.size, m_camera, m_view, m_screen);
    if (!p.upright() || p.flipX || !(p.width < kMaxDrawnSide && p.height < kMaxDrawnSide)) return std::nullopt;
    if (!std::isfinite(p.centre.x) || !std::isfinite(p.centre.y)) return std::nullopt;
    // A sprite seen for the first time is taken to hold still, as in drawSprite.
    const int w = static_cast<int>(std::lround(p.width)), h = static_cast<int>(std::lround(p.height));
    const auto track = m_sizes.find(&r);
    if (track != m_sizes.end() && (track->second.w != w || track->second.h != h || !steady(track->second)))
        return std::nullopt;
    return Still{sprite,
                 p,
                 w,
                 h,
                 std::lround(p.centre.x - static_cast<float>(w) / 2),
                 std::lround(p.centre.y - static_cast<float>(h) / 2)};
}

void SceneDrawer::addCovers(const engine::Renderer& r, RendererKind kind, std::size_t index) {
    // Only large covers are worth looking up: they hide the backdrop's tiles and layers.
    const std::int64_t large = static_cast<std::int64_t>(m_screen.x) * static_cast<std::int64_t>(m_screen.y) / 16;
    const std::optional<Still> s = still(r, kind);
    if (!s) return;
    const Placement& p = s->at;
    if (p.centre.x + p.width / 2 < 0 || p.centre.y + p.height / 2 < 0 || p.centre.x - p.width / 2 > m_screen.x ||
        p.centre.y - p.height / 2 > m_screen.y)
        return;
    if (std::int64_t(s->w) * s->h < large || m_textures->flatColour(*s->sprite)) return;
    visibleTiles(s->w, s->h, s->x, s->y, m_tiles);
    if (m_tiles.size() == 1 && m_tiles[0].box == PixelBox{0, 0, s->w, s->h} &&
        std::int64_t(s->w) * s->h > m_textures->pixelBudget())
        return;  // drawn scaled
    for (const Tile& tile : m_tiles) {
        // A tile under covers above is not drawn: it covers nothing either.
        if (coveredAfter(RectI{tile.x, tile.y, tile.box.w, tile.box.h}, index)) continue;
        PixelBox core;
        if (!m_textures->svgPart(*s->sprite, s->w, s->h, tile.box, nullptr, &core) || core.w < 1 || core.h < 1)
            continue;
        m_covers.push_back({index, RectI{tile.x + core.x, tile.y + core.y, core.w, core.h}});
    }
}

bool SceneDrawer::coveredAfter(const RectI& box, std::size_t index) const {
    // What is left of the box once each cover is taken out of it, in rectangles.
    constexpr std::size_t kMostPieces = 32;
    RectI pieces[kMostPieces], next[kMostPieces];
    std::size_t count = 0;
    if (box.w > 0 && box.h > 0) pieces[count++] = box;
    for (const Cover& c : m_covers) {
        if (count == 0) break;
        if (c.item <= index) continue;
        std::size_t n = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const RectI& r = pieces[k];
            RectI in;
            if (!intersect(r, c.box, in)) {
                if (n == kMostPieces) return false;
                next[n++] = r;
                continue;
            }
            // The parts of r above, below, left and right of the cover.
            const RectI parts[4] = {{r.x, r.y, r.w, in.y - r.y},
                                    {r.x, in.y + in.h, r.w, r.y + r.h - (in.y + in.h)},
                                    {r.x, in.y, in.x - r.x, in.h},
                                    {in.x + in.w, in.y, r.x + r.w - (in.x + in.w), in.h}};
            for (const RectI& part : parts) {
                if (part.w <= 0 || part.h <= 0) continue;
                if (n == kMostPieces) return false;  // too scattered to be worth it: drawn
                next[n++] = part;
            }
        }
        std::copy(next, next + n, pieces);
        count = n;
    }
    return count == 0;
}

bool SceneDrawer::hidden(const Placement& p) const {
    if (m_covers.empty()) return false;
    const float rx = p.upright() ? p.width / 2 : (p.width + p.height) * 0.5f;
    const float ry = p.upright() ? p.height / 2 : rx;
    // One pixel more each way: the renderer places a box at the integer parts of its corners.
    const float x0 = std::floor(p.centre.x - rx) - 1, y0 = std::floor(p.centre.y - ry) - 1;
    const float x1 = std::ceil(p.centre.x + rx) + 1, y1 = std::ceil(p.centre.y + ry) + 1;
    if (!(x0 > -1e6f && y0 > -1e6f && x1 < 1e6f && y1 < 1e6f)) return false;
    return hidden(
        RectI{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)});
}

bool SceneDrawer::hidesBelow(const engine::Renderer& r, RendererKind kind, std::size_t index) {
    // Only a sprite drawn pixel for pixel: a scaled one may leave a soft edge inside the screen.
    const std::optional<Still> s = still(r, kind);
    if (!s) return false;
    const float left = s->at.centre.x - s->at.width / 2, top = s->at.centre.y - s->at.height / 2;
    if (left > 0 || top > 0 || left + s->at.width < m_screen.x || top + s->at.height < m_screen.y) return false;
    if (const std::optional<Colour> flat = m_textures->flatColour(*s->sprite)) return flat->a == 255;
    if (s->x > 0 || s->y > 0 || s->x + s->w < m_screen.x || s->y + s->h < m_screen.y) return false;
    visibleTiles(s->w, s->h, s->x, s->y, m_tiles);
    for (const Tile& tile : m_tiles) {
        if (coveredAfter(RectI{tile.x, tile.y, tile.box.w, tile.box.h}, index)) continue;
        bool opaque = false;
        if (!m_textures->svgPart(*s->sprite, s->w, s->h, tile.box, &opaque) || !opaque) return false;
    }
    return !m_tiles.empty();
}

}  // namespace draw
