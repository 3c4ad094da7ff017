#include "platform/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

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
constexpr int kChannels = 16;
constexpr int kMusicChannel = 0;  // reserved: Mix_PlayChannel(-1) never picks it
constexpr int kEffectGroup = 1;   // every other channel
}  // namespace

AudioPlayer::AudioPlayer(const engine::Assets& assets, bool enabled) : m_assets(assets) {
    if (!enabled) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log::warning(std::string("AUDIO: [device] cannot start audio, running silent: ") + SDL_GetError());
        return;
    }
    // Mono: every clip is synthesised mono, and a stereo device would hold each chunk twice
    // (about 7 MiB more for the menu's two music clips). SDL spreads it over the speakers.
    if (Mix_OpenAudio(kSynthRate, AUDIO_S16SYS, 1, 1024) != 0) {
        engine::log::warning(std::string("AUDIO: [device] cannot open, running silent: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    m_open = true;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kMusicChannel + 1);
    Mix_GroupChannels(kMusicChannel + 1, kChannels - 1, kEffectGroup);
    m_owners.assign(kChannels, nullptr);
}

AudioPlayer::~AudioPlayer() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : m_chunks)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* AudioPlayer::chunk(const std::string& clip) {
    if (auto it = m_chunks.find(clip); it != m_chunks.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (auto text = m_assets.read(clip)) {
        try {
            const std::string wav = toWav(synthesise(engine::parseSound(*text, clip)));
            c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
            if (!c) engine::log::warning("AUDIO: [" + clip + "] cannot load: " + Mix_GetError());
        } catch (const engine::LoadError& e) {
            engine::log::warning(std::string("AUDIO: ") + e.what());
        }
    } else {
        engine::log::warning("AUDIO: [" + clip + "] cannot read the clip");
    }
    m_chunks.emplace(clip, c);
    return c;
}

void AudioPlayer::play(const engine::AudioSource& source) {
    if (!m_open || source.clip.empty()) return;
    Mix_Chunk* c = chunk(source.clip);
    if (!c) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (m_owners[ch] == &source) {
            Mix_HaltChannel(ch);
            m_owners[ch] = nullptr;
        }
    int ch = Mix_PlayChannel(source.loop ? kMusicChannel : -1, c, source.loop ? -1 : 0);
    if (ch < 0 && !source.loop) {
        // Every effect channel is busy: the newest sound matters more than the oldest.
        if (const int oldest = Mix_GroupOldest(kEffectGroup); oldest >= 0) Mix_HaltChannel(oldest);
        ch = Mix_PlayChannel(-1, c, 0);
    }
    if (ch < 0) return;
    m_owners[ch] = &source;
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(source.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void AudioPlayer::update(const std::unordered_set<const engine::Component*>& live) {
    if (!m_open) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        const engine::AudioSource* s = m_owners[ch];
        if (!s) continue;
        if (!Mix_Playing(ch)) {
            m_owners[ch] = nullptr;
        } else if (!live.contains(s) || !s->isPlaying()) {
            Mix_HaltChannel(ch);
            m_owners[ch] = nullptr;
        }
    }
}

void AudioPlayer::pause() {
    if (m_open) Mix_Pause(-1);
}

void AudioPlayer::resume() {
    if (m_open) Mix_Resume(-1);
}

int AudioPlayer::playing() const { return m_open ? Mix_Playing(-1) : 0; }

}  // namespace sdl
