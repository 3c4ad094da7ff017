#include "platform/sdl/audio_dispatch.h"

#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace sdl {

void AudioDispatch::dispatch(const std::vector<engine::EffectEvent>& effects,
                             const std::unordered_set<const engine::Component*>& live) {
    for (const engine::EffectEvent& e : effects) {
        // A source freed in the frame (a scene load) has nothing left to play.
        if (e.kind != engine::EffectEvent::Kind::Sound || !live.contains(e.source)) continue;
        if (const auto* a = dynamic_cast<const engine::AudioSource*>(e.source)) m_player->play(*a);
    }
    m_player->update(live);
}

}  // namespace sdl
