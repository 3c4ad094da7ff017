#pragma once

#include <SDL_audio.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {
class Assets;
class AudioSource;
class Component;
}  // namespace engine

namespace synth {
class ClipScore;
class ClipStream;
}  // namespace synth

namespace sdl {

using synth::ClipScore;
using synth::ClipStream;

/// Plays audio sources' clips on SDL's audio device, from their text descriptions; the
/// device's callback adds the sounding voices together, each at its volume, and passes the
/// sum through a soft limiter (`limitSample`), so effects over the music never clip. A
/// looping source (the music) plays on a voice of its own, so a burst of effects never cuts
/// the music off; when every effect voice is busy the oldest effect gives way to the newest.
///
/// A short clip is synthesised at once, on first use, and its samples are kept. A long one
/// (more than kInlineVoiceSeconds of voices: the music) is never held as samples: the
/// callback renders it from its description a block at a time (ClipStream), each source
/// that plays it with a stream of its own. Only its scale must be known first, and finding it
/// takes a pass over the whole clip, run on a thread of its own so the first frame never
/// waits (inline in the browser build, which has no threads); its source starts sounding from
/// the frame the scale is ready, and an effect that comes more than kLateEffectSeconds late
/// is dropped rather than heard out of step.
///
/// The music voice plays the newest looping source that is still live; when that one goes
/// (a scene's own music left with its scene) the one before comes back where it was: its
/// stream waits where it stopped.
class AudioPlayer {
public:
    /// Voices that can sound at once: the music's and the effects'.
    static constexpr int kVoices = 16;
    static constexpr double kInlineVoiceSeconds = 4;
    static constexpr double kLateEffectSeconds = 0.25;
    static constexpr std::size_t kMixChunk = 1024;  ///< samples summed at a time

    /// Opens the audio device; without one (or with `enabled` false) everything is silent.
    AudioPlayer(const engine::Assets& assets, bool enabled);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    bool open() const { return m_device != 0; }
    /// Starts `source`'s clip from its beginning; a clip it is still playing is cut first.
    void play(const engine::AudioSource& source);
    /// Stops voices whose source stopped, went or is no longer playing.
    void update(const std::unordered_set<const engine::Component*>& live);
    void pause();
    void resume();
    bool paused() const { return m_paused; }
    /// For tests that count voices: while held, the device's callback does not run, so no
    /// voice advances or ends however slowly the test's thread is scheduled. The game's own
    /// calls still go through (SDL's device lock is recursive).
    void hold(bool held);
    /// Voices sounding now (a paused voice counts: it goes on when the device resumes).
    int playing() const;
    /// Whether the music's voice is sounding.
    bool musicPlaying() const;
    /// Sources waiting for their clip's samples.
    int pending() const { return static_cast<int>(m_pending.size()); }

private:
    using Clip = std::vector<std::int16_t>;
    /// A clip ready to play: the samples of a short one, or the score of a long one.
    struct Sound {
        Clip samples;
        std::shared_ptr<const ClipScore> score;
    };
    struct Voice {
        const Clip* clip = nullptr;    ///< held samples, or nullptr
        ClipStream* stream = nullptr;  ///< or a stream (in m_streams); neither when silent
        std::size_t at = 0;            ///< next sample of `clip`
        bool loop = false;
        int volume = SDL_MIX_MAXVOLUME;
        std::uint64_t started = 0;  ///< order of starting, to find the oldest effect
        const engine::AudioSource* owner = nullptr;
        /// The device's thread clears `clip` or `stream` when a clip that does not loop ends.
        bool sounding() const { return clip || stream; }
    };

    /// A looping source that had the music voice, and where it was when it gave it up (a
    /// stream keeps its own place).
    struct Music {
        const engine::AudioSource* owner;
        const Clip* clip;
        std::size_t at;
        ClipStream* stream;
        int volume;
    };
    struct Pending {
        const engine::AudioSource* source;
        std::shared_future<Sound> sound;
        Uint64 asked;  ///< SDL_GetTicks64 when the source played
    };

    static void SDLCALL mix(void* self, Uint8* stream, int bytes);
    /// The clip, ready or on its way; an invalid future for a clip that cannot be used
    /// (logged once).
    std::shared_future<Sound> clip(const std::string& name);
    /// Puts the clip on a voice for `source`.
    void start(const engine::AudioSource& source, const Sound& sound);
    /// Moves the streams that no voice plays and no waiting music holds to `into`, to be
    /// freed once the device's lock (which the caller holds) is let go.
    void takeIdleStreams(std::vector<std::unique_ptr<ClipStream>>& into);
    /// The voice for a new effect: a silent one, else the oldest effect.
    Voice& effectVoice();

    const engine::Assets& m_assets;
    SDL_AudioDeviceID m_device = 0;
    bool m_paused = false;
    bool m_held = false;
    std::uint64_t m_starts = 0;
    std::atomic<bool> m_closing{false};  ///< tells synthesis threads to give up
    std::map<std::string, std::shared_future<Sound>> m_clips;
    struct Scoring;
    /// Scores long clips for a build without threads, kScoringMsAFrame at each update.
    void scoreSome();
    static constexpr int kScoringMsAFrame = 6;
    std::vector<std::unique_ptr<Scoring>> m_scoring;     ///< oldest first
    std::vector<std::unique_ptr<ClipStream>> m_streams;  ///< every stream a voice or m_music may use
    std::vector<Pending> m_pending;
    std::vector<Music> m_music;                         ///< looping sources, newest last
    std::array<Voice, kVoices> m_voices;                ///< [0] is the music's; guarded by the device's lock
    std::array<std::int32_t, kMixChunk> m_mixSum{};     ///< the device thread's scratch
    std::array<std::int16_t, kMixChunk> m_streamOut{};  ///< the device thread's scratch
};

}  // namespace sdl
