#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace game {

/// Celebrates the end of a job once, when it sees it done: every object of `watch` has
/// turned to `angle` degrees about z (the repair scene's two circles, half a turn each).
/// Then the `smile` object is shown (the truck grins), `honkSound` plays, every
/// `confetti` burst goes off, and `fanfareSound` follows after `fanfareDelay` seconds.
///
/// It only watches and adds its own objects: the scene's flow at that moment (the rating
/// check and its dialog, the water tap) runs exactly as it would without it.
class Celebration final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Celebration";
    std::vector<std::string> watch;
    float angle = 180;
    std::string smile;
    std::string honkSound;
    std::string fanfareSound;
    std::vector<std::string> confetti;
    float fanfareDelay = 0.35f;

    void Update() override;
    std::string_view typeName() const override { return kTypeName; }

    bool celebrated() const { return m_celebrated; }

private:
    bool done() const;
    engine::Routine celebrate();
    bool m_celebrated = false;
};

}  // namespace game
