#pragma once

#include "platform/engine/math.h"

namespace engine {
class World;
}

namespace game {

class Drag;

/// What a dragged object's position over a target means in the loaded scene. The scene's
/// controller implements it and owns its rows (which object over which target, where it is
/// seated, which handler runs); the drag tool only moves the object and asks. A table runs its
/// rows in order, each testing `Drag::isInside` before its steps.
class DropTable {
public:
    /// `dragged` has just moved to `position` (its origin, world units) in a drag event.
    virtual void dropAt(Drag& dragged, const engine::Vector3& position) = 0;

protected:
    ~DropTable() = default;
};

/// The loaded scene's drop table: the first live component on an active object that is one,
/// in scene order; nullptr when there is none (dragged objects then only follow the pointer).
DropTable* findDropTable(const engine::World& world);

}  // namespace game
