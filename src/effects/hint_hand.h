#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace game {

/// A friendly hand that shows a child who has done nothing for `idleSeconds` what to do
/// next, and goes at the first touch. Of the gestures below, the first that fits the scene
/// as it is now is shown, over and over while the idle lasts, and chosen again each time:
///
/// - the `sponge`, while it can be dragged, is on screen and is not moving, carried onto the
///   first of the `spots` that is still showing (alpha above 0) on screen and not moving;
/// - the first of the `tools` that can be dragged, is on screen and is not moving (nor its
///   panel), carried
///   onto the matching entry of `targets` (the centre of its renderer bounds) on screen;
/// - a tap on the enabled button that the `arrow` points at (the one nearest below it),
///   while the arrow shows;
/// - a tap on the first of `buttons` that is enabled, on screen and not moving: the scene's
///   next steps in order, for the states the arrow does not show (it is hidden by a press
///   elsewhere, or by a stage that timed out).
///
/// The hand sits on its own object with a sprite and no collider: it takes no press and
/// writes nothing but its own object. It stays hidden while a finger holds something, from
/// every press on, and while a modal layer is up (a test card is one); a finger resting on
/// nothing does not keep it away.
class HintHand final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "HintHand";
    float idleSeconds = 4;
    std::string sponge;
    std::vector<std::string> spots;
    std::vector<std::string> tools;
    std::vector<std::string> targets;
    std::string arrow = "Arrow";
    std::vector<std::string> buttons;

    /// Where the fingertip is, from the object's centre, in world units at scale 1.
    static constexpr engine::Vector2 kFingertip{-0.21f, 0.59f};

    void Start() override;
    void Update() override;
    /// A new screen size or shape: a gesture that no longer lies wholly on screen goes, and
    /// the next one is chosen for the view as it is now.
    void onScreenResized() override;
    std::string_view typeName() const override { return kTypeName; }

    /// What the hand shows: a drag from `from` to `to`, or a tap at `from` (= `to`).
    struct Gesture {
        bool drag;
        engine::Vector2 from, to;
    };
    bool showing() const { return m_gesture.has_value(); }
    const std::optional<Gesture>& gesture() const { return m_gesture; }

private:
    std::optional<Gesture> pick() const;
    std::optional<Gesture> tapOnArrowedButton() const;
    bool onScreen(const engine::Vector3& p) const;
    void show(const Gesture& g, double t);
    void hide();

    engine::Vector3 m_restScale{1, 1, 1};
    std::int64_t m_idleSince = 0;
    std::int64_t m_cycleStart = 0;
    std::optional<Gesture> m_gesture;
};

}  // namespace game
