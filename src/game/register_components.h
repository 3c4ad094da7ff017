#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Registers every component type the scene files may name: the engine's, the toolkit's and
/// the game's. One explicit list, no self-registering statics.
void registerComponents(engine::ComponentRegistry& registry);

// Each area registers its own components beside them.
void registerInteractionComponents(engine::ComponentRegistry& registry);
void registerCleaningComponents(engine::ComponentRegistry& registry);
void registerRepairComponents(engine::ComponentRegistry& registry);
void registerMenuComponents(engine::ComponentRegistry& registry);
void registerArrowEffects(engine::ComponentRegistry& registry);
void registerDecorationEffects(engine::ComponentRegistry& registry);
void registerStateComponents(engine::ComponentRegistry& registry);
void registerAdsComponents(engine::ComponentRegistry& registry);

}  // namespace game
