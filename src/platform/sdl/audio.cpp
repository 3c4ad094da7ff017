#include "platform/sdl/audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/sound.h"
#include "platform/synth/synth.h"

namespace sdl {

using synth::ClipScorer;
using synth::kSynthRate;
using synth::limitSample;
using synth::scoreClip;
using synth::synthesise;

namespace {

constexpr int kMusicVoice = 0;

/// Holds the device's lock for a scope: the callback does not run meanwhile.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : m_device(device) { SDL_LockAudioDevice(m_device); }
    ~DeviceLock() { SDL_UnlockAudioDevice(m_device); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID m_device;
};

}  // namespace

AudioPlayer::AudioPlayer(const engine::Assets& assets, bool enabled) : m_assets(assets) {
    if (!enabled) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log::warning(std::string("AUDIO: [device] cannot start audio, running silent: ") + SDL_GetError());
        return;
    }
    // The clips' own format: mono 16-bit at the synthesis rate. SDL converts to whatever the
    // hardware wants, so the callback only ever adds samples.
    SDL_AudioSpec want{};
    want.freq = kSynthRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioPlayer::mix;
    want.userdata = this;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (m_device == 0) {
        engine::log::warning(std::string("AUDIO: [device] cannot open, running silent: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(m_device, 0);
}

void AudioPlayer::hold(bool held) {
    if (!m_device || held == m_held) return;
    m_held = held;
    if (held)
        SDL_LockAudioDevice(m_device);
    else
        SDL_UnlockAudioDevice(m_device);
}

AudioPlayer::~AudioPlayer() {
    hold(false);
    m_closing = true;  // a synthesis still running gives up; its future waits for it below
    if (!m_device) return;
    SDL_CloseAudioDevice(m_device);  // the callback has stopped for good when this returns
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL AudioPlayer::mix(void* self, Uint8* stream, int bytes) {
    auto& player = *static_cast<AudioPlayer*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const std::size_t wanted = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    std::array<std::int32_t, kMixChunk>& sum = player.m_mixSum;
    for (std::size_t base = 0; base < wanted; base += kMixChunk) {
        const std::size_t n = std::min(kMixChunk, wanted - base);
        std::fill_n(sum.begin(), n, 0);
        for (Voice& v : player.m_voices) {
            std::size_t done = 0;
            while (v.stream && done < n) {
                // A long clip is rendered here, the next samples of its stream.
                const std::size_t got = v.stream->render(player.m_streamOut.data(), n - done);
                for (std::size_t i = 0; i < got; ++i) sum[done + i] += player.m_streamOut[i] * v.volume;
                done += got;
                if (v.stream->ended()) {
                    if (v.loop)
                        v.stream->restart();
                    else
                        v.stream = nullptr;
                }
            }
            while (v.clip && done < n) {
                const std::size_t take = std::min(n - done, v.clip->size() - v.at);
                const std::int16_t* from = v.clip->data() + v.at;
                for (std::size_t i = 0; i < take; ++i) sum[done + i] += from[i] * v.volume;
                done += take;
                v.at += take;
                if (v.at == v.clip->size()) {
                    v.at = 0;
                    if (!v.loop) v.clip = nullptr;
                }
            }
        }
        // The voices' sum goes through the limiter, so music and effects together never
        // clip: what would pass the ceiling is rounded off softly instead of cut.
        for (std::size_t i = 0; i < n; ++i) out[base + i] = limitSample(sum[i] / SDL_MIX_MAXVOLUME);
    }
}

/// A long clip being scored a few blocks a frame (the browser build), and the promise its
/// players wait on.
struct AudioPlayer::Scoring {
    explicit Scoring(const engine::SoundDesc& desc) : scorer(desc) {}
    ClipScorer scorer;
    std::promise<Sound> done;
};

std::shared_future<AudioPlayer::Sound> AudioPlayer::clip(const std::string& name) {
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second;
    std::shared_future<Sound> sound;  // stays invalid for a clip that cannot be used
    std::string why;
    if (auto text = m_assets.read(name, engine::FileKind::Sound, why)) {
        try {
            engine::SoundDesc desc = engine::parseSound(*text, name);
            double work = 0;
            for (const engine::SoundVoice& v : desc.voices)
                if (v.kind != engine::SoundVoice::Kind::Rest) work += v.duration;
            const bool streamed = work > kInlineVoiceSeconds;
            if (!streamed) {
                std::promise<Sound> done;
                done.set_value(Sound{synthesise(desc), nullptr});
                sound = done.get_future().share();
            } else {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
                // The browser build has no threads: a long clip is scored a few blocks a frame
                // (scoreSome, at each update), so that no frame holds the page for all of it.
                m_scoring.push_back(std::make_unique<Scoring>(desc));
                sound = m_scoring.back()->done.get_future().share();
#else
                // Held for the process (the map), so the device's thread may read it.
                sound = std::async(std::launch::async, [this, desc = std::move(desc)] {
                            return Sound{{}, scoreClip(desc, kSynthRate, &m_closing)};
                        }).share();
#endif
            }
        } catch (const engine::LoadError& e) {
            engine::log::warning(std::string("AUDIO: ") + e.what());
        }
    } else {
        engine::log::warning("AUDIO: [" + name + "] cannot read the clip (" + why + ")");
    }
    m_clips.emplace(name, sound);
    return sound;
}

AudioPlayer::Voice& AudioPlayer::effectVoice() {
    Voice* oldest = &m_voices[kMusicVoice + 1];
    for (int i = kMusicVoice + 1; i < kVoices; ++i) {
        Voice& v = m_voices[i];
        if (!v.sounding()) return v;
        if (v.started < oldest->started) oldest = &v;
    }
    // Every effect voice is busy: the newest sound matters more than the oldest.
    return *oldest;
}

void AudioPlayer::play(const engine::AudioSource& source) {
    if (!m_device || source.clip.empty()) return;
    std::shared_future<Sound> sound = clip(source.clip);
    if (!sound.valid()) return;
    std::erase_if(m_pending, [&](const Pending& p) { return p.source == &source; });
    if (sound.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        start(source, sound.get());
    else
        m_pending.push_back({&source, std::move(sound), SDL_GetTicks64()});
}

void AudioPlayer::start(const engine::AudioSource& source, const Sound& sound) {
    // Made here, not under the lock: a stream copies its voices. A long clip has no score
    // only when its making was cancelled, as the player closes.
    auto stream = sound.score ? std::make_unique<ClipStream>(sound.score) : nullptr;
    if (stream ? stream->size() == 0 : sound.samples.empty()) {
        engine::log::warning("AUDIO: [" + source.clip + "] the clip has no length");
        return;
    }
    const int volume = static_cast<int>(std::lround(std::clamp(source.volume, 0.0f, 1.0f) * SDL_MIX_MAXVOLUME));
    const Clip* samples = stream ? nullptr : &sound.samples;
    ClipStream* streamed = stream ? m_streams.emplace_back(std::move(stream)).get() : nullptr;
    const DeviceLock lock(m_device);
    Voice& music = m_voices[kMusicVoice];
    if (source.loop && music.clip)
        for (Music& m : m_music)
            if (m.owner == music.owner) m.at = music.at;  // it comes back here when the newcomer goes
    for (Voice& v : m_voices)
        if (v.owner == &source) v = Voice{};
    if (source.loop) {
        std::erase_if(m_music, [&](const Music& m) { return m.owner == &source; });
        m_music.push_back({&source, samples, 0, streamed, volume});
    }
    Voice& v = source.loop ? music : effectVoice();
    v = Voice{samples, streamed, 0, source.loop, volume, ++m_starts, &source};
}

void AudioPlayer::scoreSome() {
    if (m_scoring.empty()) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 budget = SDL_GetPerformanceFrequency() * kScoringMsAFrame / 1000;
    while (!m_scoring.empty() && SDL_GetPerformanceCounter() - start < budget) {
        Scoring& s = *m_scoring.front();
        if (!s.scorer.step(1)) continue;
        s.done.set_value(Sound{{}, s.scorer.result()});
        m_scoring.erase(m_scoring.begin());
    }
}

void AudioPlayer::update(const std::unordered_set<const engine::Component*>& live) {
    if (!m_device) return;
    scoreSome();
    auto gone = [&](const engine::AudioSource* s) { return !live.contains(s) || !s->isPlaying(); };
    for (std::size_t i = 0; i < m_pending.size();) {
        Pending& p = m_pending[i];
        if (gone(p.source)) {
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (p.sound.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++i;
            continue;
        }
        const bool late = !p.source->loop && SDL_GetTicks64() - p.asked > kLateEffectSeconds * 1000;
        if (!late) start(*p.source, p.sound.get());
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<std::unique_ptr<ClipStream>> idle;  // freed after the lock is let go
    const DeviceLock lock(m_device);
    for (Voice& v : m_voices) {
        if (!v.owner) continue;
        if (!v.sounding())
            v.owner = nullptr;  // it ended
        else if (!live.contains(v.owner) || !v.owner->isPlaying())
            v = Voice{};
    }
    std::erase_if(m_music, [&](const Music& m) { return gone(m.owner); });
    Voice& music = m_voices[kMusicVoice];
    if (!music.sounding() && !m_music.empty()) {
        const Music& back = m_music.back();
        music = Voice{back.clip, back.stream, back.at, true, back.volume, ++m_starts, back.owner};
    }
    takeIdleStreams(idle);
}

void AudioPlayer::takeIdleStreams(std::vector<std::unique_ptr<ClipStream>>& into) {
    auto used = [&](const ClipStream* s) {
        return std::any_of(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.stream == s; }) ||
               std::any_of(m_music.begin(), m_music.end(), [&](const Music& m) { return m.stream == s; });
    };
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        if (used(it->get())) {
            ++it;
        } else {
            into.push_back(std::move(*it));
            it = m_streams.erase(it);
        }
    }
}

void AudioPlayer::pause() {
    if (!m_device) return;
    SDL_PauseAudioDevice(m_device, 1);
    m_paused = true;
}

void AudioPlayer::resume() {
    if (!m_device) return;
    SDL_PauseAudioDevice(m_device, 0);
    m_paused = false;
}

int AudioPlayer::playing() const {
    if (!m_device) return 0;
    const DeviceLock lock(m_device);
    return static_cast<int>(
        std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.sounding(); }));
}

bool AudioPlayer::musicPlaying() const {
    if (!m_device) return false;
    const DeviceLock lock(m_device);
    return m_voices[kMusicVoice].sounding();
}

}  // namespace sdl
