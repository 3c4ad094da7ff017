#pragma once

#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "platform/draw/particles.h"

namespace engine {
class Component;
class ParticleSystem;
}  // namespace engine

namespace draw {

/// The particle bursts on screen, in the order they began. They live in simulated time: each
/// present advances them by the game frames run since the last one.
class BurstSet {
public:
    /// Bursts catch up at most this many frames at once (after a stall).
    static constexpr std::int64_t kMaxCatchUp = 30;

    /// Drops the bursts whose particle system is no longer `live`, then advances the rest to
    /// the world's `frame` and drops those that ended.
    void advance(std::int64_t frame, const std::unordered_set<const engine::Component*>& live);
    /// A play of `system` asked for at frame `asked`, in the world's `frame`: a burst asked
    /// for in a step that was not drawn (the browser's display frame, a window catching up)
    /// starts as old as it is, as if every step had been drawn.
    void emit(const engine::ParticleSystem& system, std::int64_t asked, std::int64_t frame);
    bool empty() const { return m_bursts.empty(); }
    std::size_t size() const { return m_bursts.size(); }
    /// The bursts, oldest first.
    std::vector<const Burst*> bursts() const;

private:
    struct Live {
        const engine::ParticleSystem* source;
        Burst burst;
    };
    std::vector<Live> m_bursts;
    std::mt19937 m_rng{12345};
    std::int64_t m_lastFrame = -1;
};

}  // namespace draw
