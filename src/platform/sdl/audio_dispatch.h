#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/sdl/audio.h"

namespace engine {
class Assets;
class Component;
struct EffectEvent;
}  // namespace engine

namespace sdl {

/// Hands the world's sound effects to the audio player, and tells it which sources are
/// still live, once a frame; holds the player from the front end's start to its end.
class AudioDispatch {
public:
    explicit AudioDispatch(const engine::Assets& assets) { m_player.emplace(assets, true); }
    ~AudioDispatch() { m_player.reset(); }

    /// Plays the sound effects of `effects` whose source is `live`, in order, then stops the
    /// voices of sources that are not.
    void dispatch(const std::vector<engine::EffectEvent>& effects,
                  const std::unordered_set<const engine::Component*>& live);
    void pause() { m_player->pause(); }
    void resume() { m_player->resume(); }
    const AudioPlayer& player() const { return *m_player; }
    AudioPlayer& player() { return *m_player; }

private:
    std::optional<AudioPlayer> m_player;
};

}  // namespace sdl
