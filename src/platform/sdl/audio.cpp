#include "platform/sdl/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/sound.h"
#include "platform/sdl/synth.h"

namespace sdl {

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

AudioPlayer::~AudioPlayer() {
    if (!m_device) return;
    SDL_CloseAudioDevice(m_device);  // the callback has stopped for good when this returns
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL AudioPlayer::mix(void* self, Uint8* stream, int bytes) {
    auto& player = *static_cast<AudioPlayer*>(self);
    SDL_memset(stream, 0, static_cast<std::size_t>(bytes));  // silence in signed 16-bit
    const std::size_t wanted = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    for (Voice& v : player.m_voices) {
        std::size_t done = 0;
        while (v.clip && done < wanted) {
            const std::size_t n = std::min(wanted - done, v.clip->size() - v.at);
            SDL_MixAudioFormat(stream + done * sizeof(std::int16_t),
                               reinterpret_cast<const Uint8*>(v.clip->data() + v.at), AUDIO_S16SYS,
                               static_cast<Uint32>(n * sizeof(std::int16_t)), v.volume);
            done += n;
            v.at += n;
            if (v.at == v.clip->size()) {
                v.at = 0;
                if (!v.loop) v.clip = nullptr;
            }
        }
    }
}

const AudioPlayer::Clip* AudioPlayer::clip(const std::string& name) {
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second.empty() ? nullptr : &it->second;
    Clip samples;
    std::string why;
    if (auto text = m_assets.read(name, engine::FileKind::Sound, why)) {
        try {
            samples = synthesise(engine::parseSound(*text, name));
            if (samples.empty()) engine::log::warning("AUDIO: [" + name + "] the clip has no length");
        } catch (const engine::LoadError& e) {
            engine::log::warning(std::string("AUDIO: ") + e.what());
        }
    } else {
        engine::log::warning("AUDIO: [" + name + "] cannot read the clip (" + why + ")");
    }
    // Held for the process: a voice may be reading it on the device's thread.
    const Clip& kept = m_clips.emplace(name, std::move(samples)).first->second;
    return kept.empty() ? nullptr : &kept;
}

AudioPlayer::Voice& AudioPlayer::effectVoice() {
    Voice* oldest = &m_voices[kMusicVoice + 1];
    for (int i = kMusicVoice + 1; i < kVoices; ++i) {
        Voice& v = m_voices[i];
        if (!v.clip) return v;
        if (v.started < oldest->started) oldest = &v;
    }
    // Every effect voice is busy: the newest sound matters more than the oldest.
    return *oldest;
}

void AudioPlayer::play(const engine::AudioSource& source) {
    if (!m_device || source.clip.empty()) return;
    const Clip* samples = clip(source.clip);
    if (!samples) return;
    const DeviceLock lock(m_device);
    for (Voice& v : m_voices)
        if (v.owner == &source) v = Voice{};
    Voice& v = source.loop ? m_voices[kMusicVoice] : effectVoice();
    v = Voice{samples,     0,
              source.loop, static_cast<int>(std::lround(std::clamp(source.volume, 0.0f, 1.0f) * SDL_MIX_MAXVOLUME)),
              ++m_starts,  &source};
}

void AudioPlayer::update(const std::unordered_set<const engine::Component*>& live) {
    if (!m_device) return;
    const DeviceLock lock(m_device);
    for (Voice& v : m_voices) {
        if (!v.owner) continue;
        if (!v.clip)
            v.owner = nullptr;  // it ended
        else if (!live.contains(v.owner) || !v.owner->isPlaying())
            v = Voice{};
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
    return static_cast<int>(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.clip; }));
}

bool AudioPlayer::musicPlaying() const {
    if (!m_device) return false;
    const DeviceLock lock(m_device);
    return m_voices[kMusicVoice].clip != nullptr;
}

}  // namespace sdl
