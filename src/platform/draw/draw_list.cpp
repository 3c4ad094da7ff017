#include "platform/draw/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace draw {

namespace {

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

bool sameRect(const RectF& a, const RectF& b) {
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.w) == bits(b.w) && bits(a.h) == bits(b.h);
}

bool sameVertex(const Vertex& a, const Vertex& b) {
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && a.colour == b.colour && bits(a.u) == bits(b.u) &&
           bits(a.v) == bits(b.v);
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

void measure(DrawCommand& c, int sourceW, int sourceH, int screenW, int screenH) {
    // Generous by a few pixels: SDL turns the float rectangle into ints by truncating, and
    // places a turned picture by the bounding box of its rotated pixel centres.
    const RectF& d = c.dst;
    ScreenBox b;
    switch (c.kind) {
        case DrawCommand::Kind::Copy:
        case DrawCommand::Kind::Fill: b = around(d.x, d.y, double(d.x) + d.w, double(d.y) + d.h, 1); break;
        case DrawCommand::Kind::CopyEx: {
            const double cx = d.x + d.w / 2.0, cy = d.y + d.h / 2.0, r = std::hypot(double(d.w), double(d.h)) / 2;
            b = around(cx - r, cy - r, cx + r, cy + r, 3);
            break;
        }
        case DrawCommand::Kind::Geometry: {
            if (c.vertices.empty()) break;
            double x0 = c.vertices[0].x, x1 = x0, y0 = c.vertices[0].y, y1 = y0;
            for (const Vertex& v : c.vertices) {
                x0 = std::min<double>(x0, v.x), x1 = std::max<double>(x1, v.x);
                y0 = std::min<double>(y0, v.y), y1 = std::max<double>(y1, v.y);
            }
            b = around(x0, y0, x1, y1, 2);
            break;
        }
    }
    c.bounds = b.clipped({0, 0, screenW, screenH});
    // The software renderer blits a copy pixel for pixel when what it reads is the size of
    // the integer rectangle it lands in; any other copy is scaled.
    c.clipSafe =
        c.kind == DrawCommand::Kind::Fill ||
        (c.kind == DrawCommand::Kind::Copy && sourceW == static_cast<int>(d.w) && sourceH == static_cast<int>(d.h));
}

bool sameDrawing(const DrawCommand& a, const DrawCommand& b) {
    using K = DrawCommand::Kind;
    if (a.kind != b.kind || !sameRect(a.dst, b.dst) || a.colour != b.colour) return false;
    if (a.kind == K::Fill) return a.blend == b.blend;
    if (a.textureSerial == 0 || a.textureSerial != b.textureSerial || a.part != b.part) return false;
    if (a.part && (a.src.x != b.src.x || a.src.y != b.src.y || a.src.w != b.src.w || a.src.h != b.src.h)) return false;
    if (a.kind == K::CopyEx && (bits(a.angle) != bits(b.angle) || a.mirrored != b.mirrored || a.nearest != b.nearest))
        return false;
    if (a.kind == K::Geometry)
        return a.indices == b.indices && a.vertices.size() == b.vertices.size() &&
               std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), sameVertex);
    return true;
}

std::uint64_t drawingHash(const DrawCommand& c) {
    // FNV-1a over the fields that tell most commands apart; sameDrawing settles the rest.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xff)) * 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(c.kind));
    mix(c.kind == DrawCommand::Kind::Fill ? 0 : c.textureSerial);
    mix(bits(c.dst.x) | std::uint64_t(bits(c.dst.y)) << 32);
    mix(bits(c.dst.w) | std::uint64_t(bits(c.dst.h)) << 32);
    mix(std::uint64_t(c.colour.r) | std::uint64_t(c.colour.g) << 8 | std::uint64_t(c.colour.b) << 16 |
        std::uint64_t(c.colour.a) << 24);
    if (c.kind == DrawCommand::Kind::CopyEx) mix(bits(c.angle));
    if (!c.vertices.empty()) mix(bits(c.vertices[0].x) | std::uint64_t(bits(c.vertices[0].y)) << 32);
    return h;
}

}  // namespace draw
