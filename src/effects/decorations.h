#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/component.h"

// Small components that keep buttons and decorations moving. Each acts only on its own
// object and starts by itself when the component starts; scenes decide who carries which.

namespace game {

/// Tilts its object by +5 degrees at once, then swings it between -5 and +5 degrees for ever.
class ButtonEffect final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ButtonEffect";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
};

/// Tilts its object by +5 degrees at once, then spins it at 20 degrees per second towards
/// -15000 degrees: about twelve minutes of turning, then it stops and nothing restarts it.
class Rotation final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Rotation";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
};

/// Pulses the x and y of the local scale to exactly 1.1 (whatever was authored) and back,
/// with an elastic overshoot, for ever.
class ScaleBtnEffect final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ScaleBtnEffect";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
};

/// Pulses the local scale linearly to (1.06, 1.06, 0) and back, 0.5 s per leg, for ever.
/// The zero z is invisible on a flat sprite.
class PlayButtonTween final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PlayButtonTween";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
};

/// Flickers the object's sprite: hidden, then shown in pure white, each phase lasting an
/// independent random 0..1 s, until the object is deactivated or destroyed. The authored
/// tint never comes back.
class BlinkEffect final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BlinkEffect";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }

private:
    engine::Routine blinkEffect();
    float time = 0;  ///< length of the current wait, seconds
};

/// The eye routine: the eyes given by `eyes` (asked for anew at each step) keep their scale
/// for 0.4 s, are scaled to zero for 1.4 s, back to one, and so on until the routine's owner
/// goes. The menu's controller runs it on "eyes"; `TruckEyes` on its own object.
engine::Routine blinkEyes(std::function<engine::GameObject&()> eyes);

/// Keeps its own object blinking with the menu's eye routine: the hero truck's eyelids in
/// the play scenes, so that it is the same blinking truck everywhere.
class TruckEyes final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TruckEyes";
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
};

/// Carries no motion: scenes put it on panels that other code slides.
class SlideEffect final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "SlideEffect";
    void Start() override {}
    std::string_view typeName() const override { return kTypeName; }
};

}  // namespace game
