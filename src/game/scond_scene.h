#pragma once

#include <cstdint>
#include <string_view>

#include "interaction/drop_table.h"
#include "platform/engine/component.h"
#include "platform/engine/object_ref.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

struct PartInfo;

/// The repair scene's controller, on "2nd_Scene": the opening dialog, seven spare parts
/// fitted in turn, the water button and two turning circles, after which the rating dialog
/// opens until the player has rated. Its drop table: a part inside its slot marker is seated
/// there and its handler (Function1..Function7) runs.
/// The controller keeps no stage variable: the stage lives in the buttons' enabled flags,
/// the objects' places and the tweens in flight.
class ScondScene final : public engine::Component, public DropTable {
public:
    static constexpr std::string_view kTypeName = "ScondScene";
    static const engine::MessageTable<ScondScene> kMessages;
    /// Registers the type with its authored fields, beside its messages (kMessages).
    static void registerType(engine::ComponentRegistry& registry);

    /// The rating dialog's root; inactive at start, Circle4 activates it.
    engine::ObjectRef ratingMenu;
    /// The countdown value shown by "timerCounter"; Start sets it to 30.
    std::int32_t timerCounter = 0;

    /// Analytics, disabled buttons, hidden markers, the dialog in, then an interstitial.
    void Start() override;

    /// The drop table's rows, in order: the part of the dragged object's name, if it is inside
    /// its slot marker.
    void dropAt(Drag& dragged, const engine::Vector3& position) override;

    /// Re-aims the hint arrow at world (pX, pY): `placeHintArrow` (effects/arrow_effects.h).
    void downArrow(float pX, float pY);
    // One per fitted spare part, in order; Function7 ends the replacement stage. Also
    // messages: scripts and tests call them by name; no scene binds them.
    void Function1();
    void Function2();
    void Function3();
    void Function4();
    void Function5();
    void Function6();
    void Function7();
    // Empty handlers kept for their names: messages reach them; nothing sends them today.
    void Function8() {}
    void Function9() {}

    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }

private:
    void DialogTest();
    // The countdown tick, meant to be repeated by name; only messages reach it today.
    void TimerFunction();
    void WaterStart();
    void BackScene();
    void Circle1();
    void Circle2();
    void Circle3();
    void Circle4();

    void partFitted(const PartInfo& part);
};

}  // namespace game
