#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace app {

class Session;

/// A child let loose on the game: random taps (half of them aimed at buttons, so every scene
/// is reached), drags, a second finger while the first is down, the back key and trips to
/// the background. After every frame it checks the game's invariants.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : m_rng(seed) {}

    /// Queues this frame's input.
    void beforeFrame(Session& session);
    /// Checks the invariants after a frame; returns the first one broken, or "".
    std::string check(Session& session);

    /// How many times the game went to the background and back.
    int backgroundTrips() const { return m_trips; }

private:
    engine::Vector2 randomPoint(Session& session);
    engine::Vector2 randomButton(Session& session);

    std::mt19937_64 m_rng;
    int m_gesture = 0;  ///< frames left of the current gesture
    engine::Vector2 m_from{}, m_to{};
    int m_length = 0;
    int m_trips = 0;
    long long m_frames = 0;
};

}  // namespace app
