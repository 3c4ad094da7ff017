#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace engine {
class ParticleSystem;
}

namespace draw {

/// One emitted particle, in world units.
struct Particle {
    engine::Vector2 position, velocity;
    float age = 0, lifetime = 1;
    float spin = 0, angle = 0;  ///< degrees per second, degrees
};

/// The parameters of a burst, copied from its particle system when it plays, so the burst
/// keeps going after the system's object is gone.
struct BurstStyle {
    int sortingOrder = 0;
    float gravity = 0, sizeStart = 0.25f, sizeEnd = 0.05f;
    engine::Color startColor, endColor;
    std::string shape;
};

/// The particles of one play of a particle system.
struct Burst {
    BurstStyle style;
    std::vector<Particle> particles;

    /// `count` particles at `origin`, heading within `spread` degrees around `direction`, at
    /// 60% to 100% of `speed`, living 75% to 100% of `lifetime`.
    static Burst emit(const engine::ParticleSystem& system, const engine::Vector2& origin, std::mt19937& rng);
    /// Advances by `dt` seconds: gravity, motion, ageing; the dead are dropped.
    void step(float dt);
    bool done() const { return particles.empty(); }

    /// How far through its life a particle is, 0..1, and its size and colour then.
    static float progress(const Particle& p) { return p.lifetime > 0 ? std::min(p.age / p.lifetime, 1.0f) : 1; }
    float sizeAt(const Particle& p) const;
    engine::Color colorAt(const Particle& p) const;
};

}  // namespace draw
