/*
 * Turns pointer events into a drag that the scene can interrupt by seating the object. The press
 * decides whether this object is dragged at all, and m_dragging carries that answer to the later
 * handlers, which return at once after a refused press. During a drag event the scene's drop table
 * calls back into isInside and seat.
 */
#include "interaction/drag.h"

#include <algorithm>
#include <optional>
#include <string>

#include "interaction/drop_table.h"
#include "platform/engine/components.h"
#include "platform/engine/errors.h"
#include "platform/engine/object.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"

namespace game {

DropTable* findDropTable(const engine::World& world) { return world.findActiveComponent<DropTable>(); }

// --- events -------------------------------------------------------------------------------

Drag::Subscription Drag::Event::add(Callback cb) {
    // Ids only rise and entries go to the end, so vector order is subscription order.
    m_callbacks.emplace_back(m_next, std::move(cb));
    return m_next++;
}

void Drag::Event::remove(Subscription s) {
    std::erase_if(m_callbacks, [s](const auto& entry) { return entry.first == s; });
}

void Drag::Event::raise() const {
    // A copy, so a callback may unsubscribe itself.
    const auto callbacks = m_callbacks;
    // A callback unsubscribed by an earlier one still runs in this raise; one added meanwhile
    // waits for the next.
    for (const auto& [id, cb] : callbacks) cb();
}

// --- lifecycle and pointer ------------------------------------------------------------------

void Drag::Awake() {
    engine::GameObject& o = gameObject();
    if (o.findComponent<engine::BoxCollider2D>()) return;
    auto& collider = o.addComponent<engine::BoxCollider2D>();
    if (const auto* r = o.findComponent<engine::Renderer>()) collider.size = r->size;
}

engine::Vector3 Drag::pointerWorld() const {
    const engine::Vector2 p = world().pointerScreen();
    return world().mainCamera().screenToWorld({p.x, p.y, screenPoint.z}, world().screenSize());
}

bool Drag::anotherIsDragged() const {
    for (const engine::GameObject* o : world().pressedObjects()) {
        if (o == &gameObject()) continue;
        for (const auto& c : o->components())
            if (const auto* d = dynamic_cast<const Drag*>(c.get()); d && !d->removed() && d->m_dragging) return true;
    }
    return false;
}

void Drag::onPointerDown() {
    m_dragging = !anotherIsDragged();
    if (!m_dragging) return;
    const engine::Vector3 p = gameObject().position();
    const engine::Vector3 w = pointerWorld();
    // Keeps the grabbed point under the finger: object at x 5 and pointer at 3 give 2, so a
    // pointer at 4 puts the object at 6.
    offset = p - w;
    // Grabbed while a move is bringing it in (or taking it away): from the press on it follows
    // the finger alone, and a miss returns it where the move was taking it, its resting place,
    // not to the press point, which may lie almost off the screen.
    const std::optional<engine::Vector3> rest = tween::stopMoves(gameObject());
    const engine::Vector3 home = rest.value_or(p);
    setPosOnUP = {home.x, home.y};
    m_down.raise();
}

void Drag::onPointerDrag() {
    if (!m_dragging) return;
    const engine::Vector3 q = pointerWorld() + offset;
    gameObject().setPosition(q);
    // The table may seat the object, replacing the position just set, so this runs before the move
    // subscribers are told.
    if (DropTable* table = findDropTable(world())) table->dropAt(*this, q);
    m_move.raise();
}

void Drag::onPointerUp() {
    if (!m_dragging) return;
    m_dragging = false;
    gameObject().setPosition({setPosOnUP.x, setPosOnUP.y, 0});
    m_up.raise();
}

// --- dispatch -------------------------------------------------------------------------------

bool Drag::isInside(const engine::Vector3& q, std::string_view target) const {
    const engine::Bounds b = findObject(target).component<engine::Renderer>().bounds();
    return q.x > b.min.x && q.x < b.max.x && q.y > b.min.y && q.y < b.max.y;
}

void Drag::seat(const engine::Vector3& localPosition) {
    // Relative to the parent, unlike the world position the drag sets.
    gameObject().setLocalPosition(localPosition);
    gameObject().removeComponent(*this);
}

void Drag::removeFrom(engine::GameObject& object) {
    for (const auto& c : object.components()) {
        if (auto* d = dynamic_cast<Drag*>(c.get())) {
            object.removeComponent(*d);
            // Only the first Drag found is removed, and leaving here ends the walk over the
            // component list just acted on.
            return;
        }
    }
    throw engine::LookupError(engine::quoted(object.name()) + " has no component Drag");
}

}  // namespace game
