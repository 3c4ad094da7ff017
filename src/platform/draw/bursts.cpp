/*
 * Steps the live particle bursts in whole fixed frames; for a given frame advance must run before
 * emit, because emit already ages its burst up to that frame and a later advance would step it
 * again.
 */
#include "platform/draw/bursts.h"

#include <algorithm>

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"

namespace draw {

void BurstSet::advance(std::int64_t frame, const std::unordered_set<const engine::Component*>& live) {
    // From frame 10 to 13 is 3 steps, to 100 is 30; the first call and a frame number that went
    // back give 0.
    const std::int64_t frames = m_lastFrame < 0 ? 0 : std::clamp<std::int64_t>(frame - m_lastFrame, 0, kMaxCatchUp);
    m_lastFrame = frame;
    std::erase_if(m_bursts, [&](const Live& b) { return !live.contains(b.source); });
    for (Live& b : m_bursts)
        for (std::int64_t i = 0; i < frames; ++i) b.burst.step(static_cast<float>(engine::kFrameSeconds));
    std::erase_if(m_bursts, [](const Live& b) { return b.burst.done(); });
}

void BurstSet::emit(const engine::ParticleSystem& system, std::int64_t asked, std::int64_t frame) {
    const engine::Vector3 p = system.gameObject().position();
    Burst burst = Burst::emit(system, {p.x, p.y}, m_rng);
    const std::int64_t age = std::clamp<std::int64_t>(frame - asked, 0, kMaxCatchUp);
    for (std::int64_t i = 0; i < age; ++i) burst.step(static_cast<float>(engine::kFrameSeconds));
    if (!burst.done()) m_bursts.push_back({&system, std::move(burst)});
}

std::vector<const Burst*> BurstSet::bursts() const {
    std::vector<const Burst*> out;
    out.reserve(m_bursts.size());
    // These point into m_bursts, so the next advance or emit may invalidate them.
    for (const Live& b : m_bursts) out.push_back(&b.burst);
    return out;
}

}  // namespace draw
