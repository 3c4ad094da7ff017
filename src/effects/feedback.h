#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace game {

/// Answers every touch of a scene, without taking any: it watches the presses the engine
/// has already routed and adds a sound and a little motion on top.
///
/// - A press that an enabled button took plays `pressSound` (the button itself squashes
///   by its own `pressScale`).
/// - A press that nothing took, inside the renderer bounds of one of the named
///   decorations, gives that decoration its reaction: the `bounce` ones squash and
///   stretch with `boingSound`, the `honk` ones sound `honkSound` (an object in both lists
///   does both). The topmost decoration under the press reacts; a game object on top of it
///   always has the press first, because then something took it.
///
/// No decoration reacts while a modal layer is up; the buttons on the layer pop as any other. A bounce starts from the
/// scale the object had and ends on it exactly; a new press on a bouncing object starts it again from that scale.
class TouchFeedback final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TouchFeedback";
    std::string pressSound = "pressSound";  ///< objects with an AudioSource
    std::string boingSound = "boingSound";
    std::string honkSound = "honkSound";
    std::vector<std::string> bounce;  ///< decorations that squash and stretch
    std::vector<std::string> honk;    ///< decorations that honk

    /// Seconds a bounce lasts.
    static constexpr float kBounceSeconds = 0.4f;

    void Update() override;
    std::string_view typeName() const override { return kTypeName; }

private:
    struct Bouncing {
        std::string name;
        engine::Vector3 rest;
        std::int64_t start;
    };
    void react(const engine::Vector2& at);
    void play(const std::string& soundObject);
    void stepBounces();
    std::vector<Bouncing> m_bouncing;
};

}  // namespace game
