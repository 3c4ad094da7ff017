/*
 * Registers Drag and binds Rect1, so scene data can supply that reference.
 */
#include "interaction/register.h"
#include "interaction/drag.h"
#include "platform/engine/registry.h"

namespace game {

void registerInteractionComponents(engine::ComponentRegistry& registry) {
    registry.add<Drag>().field("Rect1", &Drag::Rect1);
}

}  // namespace game
