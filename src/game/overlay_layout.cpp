/*
 * Fits a code-built overlay to the main camera by moving and scaling its root, then sizes the
 * first child to cover the view; without a camera it falls back to scale 1 at the origin.
 */
#include "game/overlay_layout.h"

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace game {

void layoutOverlay(engine::GameObject& root, const engine::World& world) {
    engine::Vector3 centre{};
    float scale = 1;
    engine::Vector2 cover{20, 12};
    if (const engine::Camera* cam = world.tryMainCamera()) {
        const engine::Vector3 p = cam->gameObject().position();
        scale = cam->orthographicSize / 5;
        centre = {p.x, p.y - 0.3f * scale, 0};
        const engine::Vector2 half = cam->halfExtents(world.screenSize());
        // Divided by the scale because the shade inherits it from the root. With half extents 16
        // by 10 and scale 2 this gives 17 by 11, drawn as 34 by 22: one unit beyond each edge.
        cover = {(half.x * 2 + 2) / scale, (half.y * 2 + 2) / scale};
    }
    root.setPosition(centre);
    root.setLocalScale({scale, scale, 1});
    if (engine::GameObject* shade = root.childCount() > 0 ? &root.child(0) : nullptr) {
        shade->component<engine::SpriteRenderer>().size = cover;
        shade->component<engine::BoxCollider2D>().size = cover;
    }
}

}  // namespace game
