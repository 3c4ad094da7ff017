/*
 * Simulates short-lived particles on the CPU. A burst is emitted once with its style copied in,
 * then stepped until its list is empty; size and colour are worked out from age on request and not
 * stored.
 */
#include "platform/draw/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/components.h"

namespace draw {

namespace {
constexpr int kMaxParticles = 2000;  // an authoring slip must not stall the frame
}

Burst Burst::emit(const engine::ParticleSystem& s, const engine::Vector2& origin, std::mt19937& rng) {
    Burst b;
    b.style = {s.sortingOrder, s.gravity, s.particleSize, s.sizeEnd, s.startColor, s.endColor, s.shape};
    const int n = std::clamp(s.count, 0, kMaxParticles);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    b.particles.reserve(static_cast<std::size_t>(n));
    // With direction 90 and spread 60, headings run from 60 to 120 degrees.
    for (int i = 0; i < n; ++i) {
        const float deg = s.direction + (unit(rng) - 0.5f) * s.spread;
        const float rad = deg * std::numbers::pi_v<float> / 180.0f;
        const float speed = s.speed * (0.6f + 0.4f * unit(rng));
        Particle p;
        p.position = origin;
        p.velocity = {std::cos(rad) * speed, std::sin(rad) * speed};
        p.lifetime = std::max(s.lifetime, 0.0f) * (0.75f + 0.25f * unit(rng));
        p.spin = (unit(rng) - 0.5f) * 360.0f;
        p.angle = unit(rng) * 360.0f;
        // A system whose lifetime is zero or negative gives an empty burst, which is done at once.
        if (p.lifetime > 0) b.particles.push_back(p);
    }
    return b;
}

void Burst::step(float dt) {
    for (Particle& p : particles) {
        // Velocity changes before position, so this step's gravity already moves the particle. The
        // drawer puts larger y higher on screen, so negative gravity pulls down.
        p.velocity.y += style.gravity * dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.angle += p.spin * dt;
        p.age += dt;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

float Burst::sizeAt(const Particle& p) const {
    // Linear in age: from 0.25 to 0.05, a particle halfway through its life measures 0.15.
    const float k = progress(p);
    return style.sizeStart + (style.sizeEnd - style.sizeStart) * k;
}

engine::Color Burst::colorAt(const Particle& p) const {
    const float k = progress(p);
    const engine::Color &a = style.startColor, &b = style.endColor;
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

}  // namespace draw
