#pragma once

#include <string_view>

#include "platform/engine/component.h"

// Hint-arrow effects: each starts one endless back-and-forth tween on its own object when it
// starts, and does nothing more. The tween belongs to the object, so removing the component
// leaves it running; whoever re-aims an arrow stops the object's tweens first.

namespace game {

/// Bobs the object from its world position at start down by 0.2 and back, 0.5 s per leg.
/// The bob's z is 0 whatever the object's z was. Move the object before adding this: the
/// position is read when the component starts, not when it is added.
class DownArrowEffect final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "DownArrowEffect";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
};

/// Bobs the object from its world position at start right by 0.2 and back, 0.5 s per leg,
/// with z 0.
class LeftArrowEffect final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "LeftArrowEffect";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
};

/// Pulses the x of the local scale towards 0.98 and back at 0.1 per second; y and z stay.
class ArrowEffect final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ArrowEffect";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
};

/// Re-aims the hint arrow "Arrow" of the loaded scene (looked up from `from`): hides it, stops
/// its tweens, replaces its arrow effect with a fresh `DownArrowEffect` and shows it again at
/// world (x, y, 0). Both play scenes' `downArrow` are this.
void placeHintArrow(const engine::Component& from, float x, float y);

}  // namespace game
