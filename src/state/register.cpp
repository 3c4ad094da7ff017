/*
 * Adds the BgSoundController and test component types to the registry the caller passes in.
 */
#include "state/register.h"
#include "platform/engine/registry.h"
#include "state/bg_sound_controller.h"
#include "state/test_component.h"

namespace game {

void registerStateComponents(engine::ComponentRegistry& registry) {
    registry.add<BgSoundController>();
    registry.add<test>();
}

}  // namespace game
