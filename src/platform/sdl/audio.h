#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

struct Mix_Chunk;

namespace engine {
class Assets;
class AudioSource;
class Component;
}  // namespace engine

namespace sdl {

/// Plays audio sources' clips through SDL_mixer. Clips are synthesised from their text
/// descriptions on first use and kept. Looping sources (the music) play on a channel of
/// their own, so a burst of effects never cuts the music off.
class AudioPlayer {
public:
    /// Opens the audio device; without one (or with `enabled` false) everything is silent.
    AudioPlayer(const engine::Assets& assets, bool enabled);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    bool open() const { return m_open; }
    /// Starts `source`'s clip from its beginning; a clip it is still playing is cut first.
    void play(const engine::AudioSource& source);
    /// Stops channels whose source stopped, went or is no longer playing.
    void update(const std::unordered_set<const engine::Component*>& live);
    void pause();
    void resume();
    /// Channels playing now.
    int playing() const;

private:
    Mix_Chunk* chunk(const std::string& clip);

    const engine::Assets& m_assets;
    bool m_open = false;
    std::map<std::string, Mix_Chunk*> m_chunks;        ///< nullptr for a clip that cannot be used
    std::vector<const engine::AudioSource*> m_owners;  ///< per channel, the source that plays on it
};

}  // namespace sdl
