#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Registers every component type the scene files may name: the engine's, the toolkit's and
/// the game's. One explicit list, no self-registering statics: each other area declares its
/// own in its register.h (interaction/, effects/, state/, ads/), and each scene controller
/// registers itself beside its messages (`registerType`).
void registerComponents(engine::ComponentRegistry& registry);

}  // namespace game
