#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Register the hint-arrow effects and the decorations.
void registerArrowEffects(engine::ComponentRegistry& registry);
void registerDecorationEffects(engine::ComponentRegistry& registry);

}  // namespace game
