#include "platform/sdl/render_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace sdl {

namespace {

/// Two passes cost about this many pixels more than one: the clip, the clearing fill and each
/// command set up again. Boxes that one box holds with less than this to spare are joined.
constexpr std::int64_t kPassPixels = 128 * 128;
/// Boxes that add up to more than this share of the screen are drawn as the whole screen.
constexpr double kWholeScreenShare = 0.6;
/// More changed commands than this are taken for a change of the whole screen.
constexpr std::size_t kMostBoxes = 1024;

std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

/// The pixels from x0 to x1 and y0 to y1 (screen coordinates), `pad` more each way: floats
/// far out of range (a mistaken scale) are held to what an int can take; NaN is nothing.
ScreenBox around(double x0, double y0, double x1, double y1, int pad) {
    if (!(x0 <= x1) || !(y0 <= y1)) return {};
    constexpr double kFar = 1 << 30;
    auto lo = [&](double v) { return static_cast<int>(std::clamp(std::floor(v), -kFar, kFar)) - pad; };
    auto hi = [&](double v) { return static_cast<int>(std::clamp(std::ceil(v), -kFar, kFar)) + pad; };
    return {lo(x0), lo(y0), hi(x1), hi(y1)};
}

bool sameRect(const SDL_FRect& a, const SDL_FRect& b) {
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.w) == bits(b.w) && bits(a.h) == bits(b.h);
}

bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return bits(a.position.x) == bits(b.position.x) && bits(a.position.y) == bits(b.position.y) &&
           a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           bits(a.tex_coord.x) == bits(b.tex_coord.x) && bits(a.tex_coord.y) == bits(b.tex_coord.y);
}

}  // namespace

bool ScreenBox::meets(const ScreenBox& o) const {
    return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
}

bool ScreenBox::contains(const ScreenBox& o) const {
    return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1);
}

ScreenBox ScreenBox::united(const ScreenBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

ScreenBox ScreenBox::clipped(const ScreenBox& to) const {
    const ScreenBox b{std::max(x0, to.x0), std::max(y0, to.y0), std::min(x1, to.x1), std::min(y1, to.y1)};
    return b.empty() ? ScreenBox{} : b;
}

void measure(RenderCommand& c, int sourceW, int sourceH, int screenW, int screenH) {
    // Generous by a few pixels: SDL turns the float rectangle into ints by truncating, and
    // places a turned picture by the bounding box of its rotated pixel centres.
    const SDL_FRect& d = c.dst;
    ScreenBox b;
    switch (c.kind) {
        case RenderCommand::Kind::Copy:
        case RenderCommand::Kind::Fill: b = around(d.x, d.y, double(d.x) + d.w, double(d.y) + d.h, 1); break;
        case RenderCommand::Kind::CopyEx: {
            const double cx = d.x + d.w / 2.0, cy = d.y + d.h / 2.0, r = std::hypot(double(d.w), double(d.h)) / 2;
            b = around(cx - r, cy - r, cx + r, cy + r, 3);
            break;
        }
        case RenderCommand::Kind::Geometry: {
            if (c.vertices.empty()) break;
            double x0 = c.vertices[0].position.x, x1 = x0, y0 = c.vertices[0].position.y, y1 = y0;
            for (const SDL_Vertex& v : c.vertices) {
                x0 = std::min<double>(x0, v.position.x), x1 = std::max<double>(x1, v.position.x);
                y0 = std::min<double>(y0, v.position.y), y1 = std::max<double>(y1, v.position.y);
            }
            b = around(x0, y0, x1, y1, 2);
            break;
        }
    }
    c.bounds = b.clipped({0, 0, screenW, screenH});
    // The software renderer blits a copy pixel for pixel when what it reads is the size of
    // the integer rectangle it lands in; any other copy is scaled.
    c.clipSafe =
        c.kind == RenderCommand::Kind::Fill ||
        (c.kind == RenderCommand::Kind::Copy && sourceW == static_cast<int>(d.w) && sourceH == static_cast<int>(d.h));
}

bool sameDrawing(const RenderCommand& a, const RenderCommand& b) {
    using K = RenderCommand::Kind;
    if (a.kind != b.kind || !sameRect(a.dst, b.dst) || a.colour.r != b.colour.r || a.colour.g != b.colour.g ||
        a.colour.b != b.colour.b || a.colour.a != b.colour.a)
        return false;
    if (a.kind == K::Fill) return a.blend == b.blend;
    if (a.textureSerial == 0 || a.textureSerial != b.textureSerial || a.part != b.part) return false;
    if (a.part && (a.src.x != b.src.x || a.src.y != b.src.y || a.src.w != b.src.w || a.src.h != b.src.h)) return false;
    if (a.kind == K::CopyEx && (bits(a.angle) != bits(b.angle) || a.flip != b.flip)) return false;
    if (a.kind == K::Geometry)
        return a.indices == b.indices && a.vertices.size() == b.vertices.size() &&
               std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), sameVertex);
    return true;
}

std::uint64_t drawingHash(const RenderCommand& c) {
    // FNV-1a over the fields that tell most commands apart; sameDrawing settles the rest.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xff)) * 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(c.kind));
    mix(c.kind == RenderCommand::Kind::Fill ? 0 : c.textureSerial);
    mix(bits(c.dst.x) | std::uint64_t(bits(c.dst.y)) << 32);
    mix(bits(c.dst.w) | std::uint64_t(bits(c.dst.h)) << 32);
    mix(std::uint64_t(c.colour.r) | std::uint64_t(c.colour.g) << 8 | std::uint64_t(c.colour.b) << 16 |
        std::uint64_t(c.colour.a) << 24);
    if (c.kind == RenderCommand::Kind::CopyEx) mix(bits(c.angle));
    if (!c.vertices.empty()) mix(bits(c.vertices[0].position.x) | std::uint64_t(bits(c.vertices[0].position.y)) << 32);
    return h;
}

void runCommand(SDL_Renderer* renderer, const RenderCommand& c) {
    using K = RenderCommand::Kind;
    if (c.kind == K::Fill) {
        SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
        if (!c.blend) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(renderer, &c.dst);
        if (!c.blend) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        return;
    }
    if (!c.texture) return;
    SDL_SetTextureColorMod(c.texture, c.colour.r, c.colour.g, c.colour.b);
    SDL_SetTextureAlphaMod(c.texture, c.colour.a);
    const SDL_Rect* src = c.part ? &c.src : nullptr;
    switch (c.kind) {
        case K::Copy: SDL_RenderCopyF(renderer, c.texture, src, &c.dst); break;
        case K::CopyEx: SDL_RenderCopyExF(renderer, c.texture, src, &c.dst, c.angle, nullptr, c.flip); break;
        case K::Geometry:
            SDL_RenderGeometry(renderer, c.texture, c.vertices.data(), static_cast<int>(c.vertices.size()),
                               c.indices.data(), static_cast<int>(c.indices.size()));
            break;
        case K::Fill: break;
    }
}

std::vector<ScreenBox> changedBoxes(const std::vector<RenderCommand>& before, const std::vector<RenderCommand>& now,
                                    const ScreenBox& screen) {
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> where;
    where.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) where[drawingHash(before[i])].push_back(i);

    std::vector<ScreenBox> boxes;
    auto add = [&](const ScreenBox& b) {
        const ScreenBox on = b.clipped(screen);
        if (!on.empty()) boxes.push_back(on);
    };
    std::vector<bool> kept(before.size(), false);
    std::size_t next = 0;  // the first command of `before` that may still be matched
    for (const RenderCommand& c : now) {
        bool matched = false;
        if (const auto it = where.find(drawingHash(c)); it != where.end()) {
            const std::vector<std::size_t>& at = it->second;
            for (auto i = std::lower_bound(at.begin(), at.end(), next); i != at.end(); ++i)
                if (sameDrawing(before[*i], c)) {
                    kept[*i] = matched = true;
                    next = *i + 1;
                    break;
                }
        }
        if (!matched) add(c.bounds);
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!kept[i]) add(before[i].bounds);

    // Thousands of boxes (bursts all over) are the whole screen: not worth joining one by one.
    if (boxes.size() > kMostBoxes) return {screen};
    std::vector<const RenderCommand*> whole;  // the commands that must be drawn whole
    for (const RenderCommand& c : now)
        if (!c.clipSafe) whole.push_back(&c);
    // Close the boxes under those commands, and join boxes, until neither changes anything.
    std::vector<bool> joined;
    for (bool changed = true; changed;) {
        changed = false;
        for (ScreenBox& b : boxes)
            for (const RenderCommand* c : whole)
                if (b.meets(c->bounds) && !b.contains(c->bounds)) {
                    b = b.united(c->bounds);
                    changed = true;
                }
        joined.assign(boxes.size(), false);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (joined[i]) continue;
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                if (joined[j]) continue;
                const ScreenBox both = boxes[i].united(boxes[j]);
                if (boxes[i].meets(boxes[j]) || both.area() <= boxes[i].area() + boxes[j].area() + kPassPixels) {
                    boxes[i] = both;
                    joined[j] = changed = true;
                }
            }
        }
        std::size_t kept = 0;
        std::int64_t area = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (!joined[i]) {
                boxes[kept++] = boxes[i];
                area += boxes[i].area();
            }
        boxes.resize(kept);
        if (area > kWholeScreenShare * double(screen.area())) return {screen};
    }
    return boxes;
}

}  // namespace sdl
