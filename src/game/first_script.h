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

struct SpotInfo;
struct CapInfo;
struct CapDoneInfo;
struct CountdownInfo;

/// The cleaning scene's controller, on "1st_Scene". Three stages, one per panel: the left
/// panel's dirt spots rubbed off with the tool "dust", the center panel's ten caps seated in
/// the slot "Rect1", and the right panel. One stage button at a time is enabled; the panels
/// slide in and out by tweens whose completion messages link the stages; the hint arrow
/// "Arrow" points at what to press next.
///
/// There is no stage variable: the enabled button, the raised mask, the panels' places and
/// the arrow are the state. Every object is looked up by name when it is used.
///
/// Its drop table: the tool "dust" rubs every spot it is inside (and stops the tweens of the
/// others), and a cap inside "Rect1" is seated there.
class First_Script final : public engine::Component, public DropTable {
public:
    static constexpr std::string_view kTypeName = "First_Script";
    static const engine::MessageTable<First_Script> kMessages;
    /// Registers the type with its authored fields, beside its messages (kMessages).
    static void registerType(engine::ComponentRegistry& registry);

    // Countdown counters; Start overwrites whatever the scene authored.
    std::int32_t timerCounter = 0;
    std::int32_t timerCounter1 = 0;
    std::int32_t timerCounter2 = 0;
    // Authored for the scene's benefit; nothing reads them.
    engine::ObjectRef LeftObject;
    engine::ObjectRef rightObject;
    engine::ObjectRef CenterObject;

    /// Resets the counters, offers the left stage and points the arrow at its button.
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }

    /// The drop table's rows, in order: with "dust", the rubbing sound and every spot; then
    /// every cap of the dragged object's name inside "Rect1".
    void dropAt(Drag& dragged, const engine::Vector3& position) override;

    /// Re-aims the hint arrow at world (pX, pY): `placeHintArrow` (effects/arrow_effects.h).
    void downArrow(float pX, float pY);

    // Dirt-spot handlers: what the drop table does in every drag event in which "dust" is
    // inside the spot, dirty or clean: fade the spot and its companion by one step, or, once
    // every spot is clean, end the left stage. Kept as messages: scripts and tests call them
    // by name; no scene binds them.
    void Function1();
    void Function2();
    void Function3();
    void Function4();
    void Function5();
    void Function6();
    void Function7();
    void Function8();
    void Function9();
    void Function10();
    void Function11();

    // Cap handlers: what the drop table does once a cap is seated in "Rect1": a burst, then
    // the cap spins, lifts and settles; the second move's end sends CenterFunctionN. Kept as
    // messages, like the spot handlers.
    void CFunction1();
    void CFunction2();
    void CFunction3();
    void CFunction4();
    void CFunction5();
    void CFunction6();
    void CFunction7();
    void CFunction8();
    void CFunction9();
    void CFunction10();

    /// The fade step and the caps finished so far, for the state dump and tests.
    float colorVariable() const { return ColorVariable; }
    std::int32_t caps() const { return thingCounter; }

private:
    // Stage buttons, bound by name in the scene.
    void LeftButton();
    void CenterButton();
    void RightButton();
    // Completion messages of the panel slides.
    void Left_PartGo();
    void Center_PartGo();
    void Arrowshow();
    void Right_PartGo();
    // Countdown ticks, meant to be repeated by name; each cancels itself when it runs out.
    // Nothing starts them today: only messages (a script's or a test's call) reach them.
    void TimerFunction();
    void TimerFunction1();
    void TimerFunction2();
    void NextScene();
    void BackScene();
    // Cap completions: hide the cap (and its partners), count it, end the stage at ten.
    void CenterFunction1();
    void CenterFunction2();
    void CenterFunction3();
    void CenterFunction4();
    void CenterFunction5();
    void CenterFunction6();
    void CenterFunction7();
    void CenterFunction8();
    void CenterFunction9();
    void CenterFunction10();

    void rubSpot(const SpotInfo& spot);
    /// Ends the wash stage when every spot is clean and the tool still has its Drag.
    void finishWash(const SpotInfo& spot);
    void seatCap(const CapInfo& cap);
    void finishCap(const CapDoneInfo& cap);
    void countdownTick(const CountdownInfo& countdown);
    void endLeftByCountdown();
    void endCenterByCountdown();
    void endRightByCountdown();
    void setStageButton(std::string_view mask, bool enabled);
    void setMaskOrder(std::string_view mask, int order);
    void lowerMasks();
    void hideArrow();
    /// A one-second move of `object` to world (x, y) that sends `oncomplete` to this object.
    void slide(engine::GameObject& object, float x, float y, float delay, const char* ease, const char* oncomplete);

    float ColorVariable = 0;
    std::int32_t thingCounter = 0;
};

}  // namespace game
