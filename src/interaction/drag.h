#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object_ref.h"

namespace engine {
class GameObject;
}

namespace game {

/// Makes its object follow the pointer and asks the loaded scene what its position means.
///
/// Press remembers the offset between the object and the pointer and the object's position,
/// or, when a move was carrying the object, stops that move and remembers where it was going.
/// Each drag event moves the object to pointer + offset, then hands that position (the
/// object's origin, not its own bounds) to the scene's drop table (`drop_table.h`), whose rows
/// test it with `isInside` and run their handlers. Release puts the object back at the
/// remembered position, with z 0.
///
/// Each finger is a pointer of its own (the engine gives an object to the finger that pressed
/// it, until that finger lifts), but one object is dragged at a time, since the return
/// position is one for the process: a press on a second draggable object while another finger
/// drags one is ignored, and so are that finger's drag events and its release.
///
/// The object needs a BoxCollider2D to receive the pointer; Awake adds one sized to the
/// renderer when the scene gave it none.
class Drag final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Drag";

    /// The slot of a seated object, as scene files author it (the field's name is theirs);
    /// nothing reads it: the scene's drop table names its targets itself.
    engine::ObjectRef Rect1;

    /// The object's position at the most recent press of any draggable object; one value
    /// for the whole process, since one object is dragged at a time.
    static inline engine::Vector2 setPosOnUP{};

    void Awake() override;
    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;
    std::string_view typeName() const override { return kTypeName; }

    /// A subscription to one of the action events; keep it to unsubscribe.
    using Subscription = std::uint64_t;
    using Callback = std::function<void()>;
    /// Raised after a press, after each drag event's dispatch, after a release; callbacks
    /// run in subscription order.
    Subscription subscribeActionDown(Callback cb) { return m_down.add(std::move(cb)); }
    Subscription subscribeActionMove(Callback cb) { return m_move.add(std::move(cb)); }
    Subscription subscribeActionUp(Callback cb) { return m_up.add(std::move(cb)); }
    void unsubscribeActionDown(Subscription s) { m_down.remove(s); }
    void unsubscribeActionMove(Subscription s) { m_move.remove(s); }
    void unsubscribeActionUp(Subscription s) { m_up.remove(s); }

    /// Whether `position` lies strictly inside the current renderer bounds of the active
    /// object `target` in x and y (an edge is outside; z is not compared).
    bool isInside(const engine::Vector3& position, std::string_view target) const;

    /// Seats the dragged object for good: its local position becomes `localPosition` and its
    /// Drag is removed at the end of the frame (the rest of this drag event still runs).
    void seat(const engine::Vector3& localPosition);

    /// Schedules the removal of the Drag of `object`. A Drag already scheduled for removal
    /// in this frame counts as present (a second remover in the same frame is a no-op);
    /// throws LookupError when the object has had none.
    static void removeFrom(engine::GameObject& object);

private:
    class Event {
    public:
        Subscription add(Callback cb);
        void remove(Subscription s);
        void raise() const;

    private:
        std::vector<std::pair<Subscription, Callback>> m_callbacks;
        Subscription m_next = 1;
    };

    engine::Vector3 pointerWorld() const;
    /// Whether another finger is dragging another object now.
    bool anotherIsDragged() const;

    // The screen depth of the pointer conversion; nothing writes it, so it stays 0.
    engine::Vector3 screenPoint{};
    engine::Vector3 offset{};
    bool m_dragging = false;  ///< the press was taken; cleared at release
    Event m_down, m_move, m_up;
};

}  // namespace game
