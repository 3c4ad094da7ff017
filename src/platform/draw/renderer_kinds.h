#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace engine {
class Component;
class Renderer;
}  // namespace engine

namespace draw {

/// The kinds of renderer the scene drawer draws, each by a function of its own.
enum class RendererKind : std::uint8_t {
    Sprite,       ///< engine::SpriteRenderer: a sprite file
    Image,        ///< engine::UiImage: a sprite file, shown while enabled
    FrameSprite,  ///< toolkit::Sprite: the sprite file of its current frame
    Text,         ///< toolkit::TextMesh: text in the game's font
    Other,        ///< a renderer of another type: in the drawing order, but draws nothing
    None,         ///< not a renderer
};

/// Tells the kind of a component from its dynamic type, each type looked up once: every
/// renderer class is final, so the type names the kind exactly, and after the first frame a
/// component costs a comparison of type addresses or two, not a chain of casts.
class RendererKinds {
public:
    RendererKind of(const engine::Component& c) const;
    /// The component as a renderer, for a kind other than None.
    static const engine::Renderer& renderer(const engine::Component& c, RendererKind kind);
    /// The sprite file a renderer of `kind` draws, or nullptr (none, an empty name, a text,
    /// a disabled image).
    static const std::string* spriteOf(const engine::Renderer& r, RendererKind kind);
    /// Calls `fn(renderer, kind)` for each renderer that may show, in scene order: those of
    /// active objects, not removed. The drawer and the change signature walk the same set.
    template <class Fn>
    void forEachShown(const engine::World& world, Fn&& fn) const {
        world.forEachObject([&](engine::GameObject& o) {
            if (o.destroyed() || !o.activeInHierarchy()) return;
            for (const auto& comp : o.components()) {
                if (comp->removed()) continue;
                if (const RendererKind kind = of(*comp); kind != RendererKind::None) fn(renderer(*comp, kind), kind);
            }
        });
    }

private:
    mutable std::vector<std::pair<const std::type_info*, RendererKind>> m_seen;
};

}  // namespace draw
