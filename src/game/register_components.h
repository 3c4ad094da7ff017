#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Registers every component type the scene files may name: the engine's, the toolkit's and
/// the game's. One explicit list, no self-registering statics.
void registerComponents(engine::ComponentRegistry& registry);

// The scene controllers' registrations. Every other area declares its own in its
// register.h (interaction/, effects/, state/, ads/).
void registerCleaningComponents(engine::ComponentRegistry& registry);
void registerRepairComponents(engine::ComponentRegistry& registry);
void registerMenuComponents(engine::ComponentRegistry& registry);

}  // namespace game
