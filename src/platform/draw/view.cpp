#include "platform/draw/view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/components.h"

namespace draw {

ScreenView screenView(const engine::Vector2& screen, float orthographicSize) {
    ScreenView v;
    const float w = std::max(screen.x, 1.0f), h = std::max(screen.y, 1.0f);
    const float aspect = w / h;
    const float ortho = orthographicSize > 0 ? orthographicSize : 1;
    if (aspect >= engine::kSafeAspect) {
        v.halfExtents = {ortho * aspect, ortho};
        v.safeArea.h = h;
        v.safeArea.w = h * engine::kSafeAspect;
    } else {
        const float halfW = ortho * engine::kSafeAspect;
        v.halfExtents = {halfW, halfW / aspect};
        v.safeArea.w = w;
        v.safeArea.h = w / engine::kSafeAspect;
    }
    v.pixelsPerUnit = h / (2 * v.halfExtents.y);
    v.safeArea.x = (w - v.safeArea.w) / 2;
    v.safeArea.y = (h - v.safeArea.h) / 2;
    return v;
}

Placement place(const engine::Affine& t, const engine::Vector2& size, const engine::Vector2& cameraCentre,
                const ScreenView& view, const engine::Vector2& screen) {
    Placement p;
    const float ppu = view.pixelsPerUnit;
    p.centre = {screen.x / 2 + (t.translation.x - cameraCentre.x) * ppu,
                screen.y / 2 - (t.translation.y - cameraCentre.y) * ppu};
    // The 2x2 x/y part: columns are where the local x and y axes land.
    const float a = t.linear.m[0][0], b = t.linear.m[1][0];  // local x axis
    const float c = t.linear.m[0][1], d = t.linear.m[1][1];  // local y axis
    const float sx = std::sqrt(a * a + b * b);
    const float det = a * d - b * c;
    // Whatever the x axis does not carry of the area is the y scale (a skew is dropped).
    const float sy = sx > 1e-6f ? std::abs(det) / sx : std::sqrt(c * c + d * d);
    p.flipX = det < 0;
    // With a mirror the x axis points backwards: the turn is that of the unmirrored axis.
    const float ax = p.flipX ? -a : a, bx = p.flipX ? -b : b;
    const float worldAngle = sx > 1e-6f ? std::atan2(bx, ax) : std::atan2(-c, d);
    p.angle = -worldAngle * 180.0f / std::numbers::pi_v<float>;
    p.width = std::abs(size.x) * sx * ppu;
    p.height = std::abs(size.y) * sy * ppu;
    return p;
}

int rasterBucket(float pixels, int maxSide) {
    if (!(pixels > 1)) return 1;
    constexpr float kStep = 1.125f;
    const float steps = std::ceil(std::log(pixels) / std::log(kStep) - 1e-4f);
    const float bucket = std::ceil(std::pow(kStep, steps));
    return static_cast<int>(std::clamp(bucket, 1.0f, static_cast<float>(maxSide)));
}

}  // namespace draw
