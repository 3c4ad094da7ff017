#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/script.h"
#include "platform/engine/math.h"

namespace app {

class ScriptPlayer;
class Session;

/// A scene's own script, which the monkey may play from the scene's start (see Monkey).
struct ScenePrefix {
    int scene = 0;                ///< build index
    std::vector<Command> script;  ///< from the scene's first frame
};

/// A child let loose on the game: random taps (half of them aimed at buttons, so every scene
/// is reached), drags, a second finger while the first is down (and a second press of the
/// first), the back key and trips to the background. After every frame it checks the game's invariants.
///
/// Random input alone never fits the seven parts in their order, so it would never reach the
/// end of the repair scene, its rating prompt or the save behind it. Given scene prefixes,
/// each time a scene with one is entered the monkey plays, one time in two, the start of its
/// script (the whole of it half of those times, else up to a random command), and goes on at
/// random from wherever that leaves the game.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed, std::vector<ScenePrefix> prefixes = {});
    ~Monkey();

    /// Queues this frame's input.
    void beforeFrame(Session& session);
    /// Checks the invariants after a frame; returns the first one broken, or "".
    std::string check(Session& session);

    /// How many times the game went to the background and back.
    int backgroundTrips() const { return m_trips; }
    /// How many scene starts were played from a scene prefix.
    int scriptedStarts() const { return m_scriptedStarts; }

private:
    engine::Vector2 randomPoint(Session& session);
    engine::Vector2 randomButton(Session& session);
    /// On entering a scene: perhaps starts playing its prefix.
    void enterScene(Session& session, int scene);

    static constexpr std::int64_t kSecondFinger = 1;  ///< the pointer id of the other finger
    std::mt19937_64 m_rng;
    int m_gesture = 0;  ///< frames left of the current gesture
    engine::Vector2 m_from{}, m_to{};
    int m_length = 0;
    int m_trips = 0;
    long long m_frames = 0;
    std::vector<ScenePrefix> m_prefixes;
    int m_scene = -1;                          ///< the scene seen at the last frame
    std::unique_ptr<ScriptPlayer> m_scripted;  ///< a prefix being played
    int m_scriptedStarts = 0;
};

}  // namespace app
