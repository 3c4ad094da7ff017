/*
 * Runs a scene of three stages: rubbing dirt spots away with the object "dust", seating ten caps
 * in a slot, and a right panel that ends by countdown. A mask button slides a stage's panel in;
 * finishing the work or running out of time slides it out and offers the next button. Constant
 * tables hold what differs between spots, caps and countdowns, and the numbered handlers are thin
 * entries into the shared code that reads them. Tweens report back by message name, so the
 * completion strings that matter must match entries in kMessages.
 */
#include "game/first_script.h"

#include <string>

#include "ads/exhibit_ads.h"
#include "effects/arrow_effects.h"
#include "game/named_objects.h"
#include "game/scenes.h"
#include "interaction/drag.h"
#include "platform/engine/components.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"

namespace game {

namespace {

// Panels are slid to x = 0 when their stage opens and to this x when it ends.
constexpr float kPanelOutX = -30.99f;
constexpr float kDustY = -2.211686f;
constexpr float kDustInX = 4.064997f;
constexpr float kDustOutX = 8.89f;
// Sorting order of the mask whose button is on offer. Pressing a stage button puts all three masks
// back to kMaskLowered.
constexpr int kMaskOffered = 20;
constexpr int kMaskLowered = 0;

constexpr const char* kMasks[] = {"leftMask", "centerMask", "rightMask"};

}  // namespace

// --- tables of the numbered families ---------------------------------------------------

/// One dirt spot, a row of the drop table: the sprite whose alpha is its state (and the
/// target the tool must be inside), the sprite faded with it, its particles, and how long the
/// panel waits before leaving when this spot's rub ends the stage.
struct SpotInfo {
    const char* spot;
    const char* companion;  // nullptr: none
    const char* particles;
    float exitDelay;
};
// Function1 to Function11 pick their spot by row, so moving a row changes which spot a message
// rubs. The last number matters just for the spot whose rub finishes the stage: if that is thing88
// the panel waits 2 seconds, if it is thing44 the panel leaves at once.
constexpr SpotInfo kSpots[] = {
    {"thing66", "thing6", "particle1", 1},  {"thing55", "thing5", "particle2", 1},
    {"thing44", "thing4", "particle3", 0},  {"thing33", "thing3", "particle4", 0},
    {"thing22", "thing2", "particle5", 0},  {"thing1100", "thing1", "particle6", 0},
    {"thing77", "thing7", "particle7", 0},  {"thing88", "thing8", "particle8", 2},
    {"thing99", "thing9", "particle9", 2},  {"thing101", "thing10", "particle10", 2},
    {"thing111", nullptr, "particle11", 2},
};
// The order in which the all-clear test looks at the spots; companions are not tested.
constexpr const char* kAllClearOrder[] = {"thing66", "thing55", "thing33", "thing22",  "thing44", "thing1100",
                                          "thing77", "thing88", "thing99", "thing101", "thing111"};

/// One cap, a row of the drop table: the object, its burst (nullptr: none) and the completion
/// its settling move sends. Every cap is seated in the slot "Rect1" at the same local position.
struct CapInfo {
    const char* cap;
    const char* burst;
    const char* completion;
};
// The completion name ties a row to its partner in kCapDone: cthing9 sends "CenterFunction2",
// which runs kCapDone[1], the row that hides cthing9. CFunction1 to CFunction10 also index this
// table, so the two tables and the handlers have to be reordered together.
constexpr CapInfo kCaps[] = {
    {"cthing10", "particle11", "CenterFunction1"}, {"cthing9", "particle22", "CenterFunction2"},
    {"cthing8", "particle33", "CenterFunction3"},  {"cthing7", "particle44", "CenterFunction4"},
    {"cthing16", "particle55", "CenterFunction5"}, {"cthing15", nullptr, "CenterFunction6"},
    {"cthing14", "particle77", "CenterFunction7"}, {"cthing13", "particle88", "CenterFunction8"},
    {"cthing12", "particle99", "CenterFunction9"}, {"cthing11", "particle1010", "CenterFunction10"},
};
constexpr const char* kCapSlot = "Rect1";
// Local to the slot's space. It is the starting point for the lift and settle moves in seatCap,
// not the place where the cap ends up.
constexpr engine::Vector3 kCapSeat{2.520993f, -1.326827f, 0};

// End first, so the unused tail of a step list reads as End.
enum class CapStep { End, Hide, LogTest, EntrySound, SharedBurst, Count };

/// One cap completion: its steps in order, the objects it hides, and how the stage ends
/// when its count is the tenth.
struct CapDoneInfo {
    // Room for the longest list, five steps and its End.
    CapStep steps[6];
    // The last row of kCapDone fills all three places and so has no terminator. finishCap visits
    // every place and skips the null ones instead of stopping at the first.
    const char* hidden[3];  // nullptr-terminated
    float stageEndDelay;
    bool stageEndSound;
};
using S = CapStep;
// The order of steps shows on screen and in sound. Where Count comes before SharedBurst, the tenth
// cap starts the stage's closing effects before its own burst. Any cap can be the tenth, so each
// row carries its own ending: if cthing12 settles last the panel waits 1 second, if cthing7 does
// the extra closing sound is left out.
constexpr CapDoneInfo kCapDone[] = {
    {{S::Hide, S::Count, S::End}, {"cthing10"}, 0, true},
    {{S::Hide, S::LogTest, S::EntrySound, S::SharedBurst, S::Count, S::End}, {"cthing9", "thing9"}, 0, true},
    {{S::EntrySound, S::Count, S::SharedBurst, S::Hide, S::End}, {"cthing8", "thing8"}, 0, true},
    {{S::EntrySound, S::Count, S::SharedBurst, S::Hide, S::End}, {"cthing7", "thing7"}, 0, false},
    {{S::EntrySound, S::Count, S::SharedBurst, S::Hide, S::End}, {"cthing16", "thing16"}, 0, true},
    {{S::EntrySound, S::Count, S::SharedBurst, S::Hide, S::End}, {"cthing15", "thing15"}, 0, true},
    {{S::EntrySound, S::Count, S::SharedBurst, S::Hide, S::End}, {"cthing14", "thing14"}, 0, true},
    {{S::EntrySound, S::Count, S::SharedBurst, S::Hide, S::End}, {"cthing13", "thing13"}, 0, true},
    {{S::EntrySound, S::Count, S::SharedBurst, S::Hide, S::End}, {"cthing12", "thing12"}, 1, true},
    {{S::EntrySound, S::Count, S::Hide, S::End}, {"cthing11", "thing11", "thing10"}, 1, true},
};
// Equal to the number of rows in kCaps, so the stage ends when each cap has settled once. Adding
// or dropping a cap means changing this too.
constexpr int kCapsPerStage = 10;

/// One countdown: its counter, its display, its own name (to cancel), whether it logs the
/// count and whether it re-aims the arrow on each tick.
enum class Stage { Left, Center, Right };
struct CountdownInfo {
    // A pointer to member, so that one constant table can serve any instance; countdownTick binds
    // it to the running object.
    std::int32_t First_Script::*counter;
    const char* text;
    const char* method;
    bool logs;
    bool reaimsArrow;
    Stage stage;
};
// TimerFunction, TimerFunction1 and TimerFunction2 use rows 0, 1 and 2. The method string is what
// countdownTick hands to cancelInvoke, so it has to be the name under which the ticks are
// repeated.
constexpr CountdownInfo kCountdowns[] = {
    {&First_Script::timerCounter, "timerCounter", "TimerFunction", true, false, Stage::Left},
    {&First_Script::timerCounter1, "timerCounter1", "TimerFunction1", false, false, Stage::Center},
    {&First_Script::timerCounter2, "timerCounter2", "TimerFunction2", false, true, Stage::Right},
};

// Hint-arrow places.
constexpr engine::Vector2 kArrowLeftButton{-3.160357f, 0.4071887f};
constexpr engine::Vector2 kArrowCenterButton{0.34f, 0.4071887f};
constexpr engine::Vector2 kArrowRightButton{4.05f, 0.41f};
constexpr engine::Vector2 kArrowRightPanel{1.942571f, -0.06011873f};
constexpr engine::Vector2 kArrowRightCountdown{1.2502f, 3.206225f};

// Binds message names to handlers. The compiler checks the member pointers but not the strings, so
// a handler renamed in one place must also be renamed in the tables and slide calls that send its
// name.
const engine::MessageTable<First_Script> First_Script::kMessages{
    {"LeftButton", &First_Script::LeftButton},
    {"CenterButton", &First_Script::CenterButton},
    {"RightButton", &First_Script::RightButton},
    {"Left_PartGo", &First_Script::Left_PartGo},
    {"Center_PartGo", &First_Script::Center_PartGo},
    {"Arrowshow", &First_Script::Arrowshow},
    {"Right_PartGo", &First_Script::Right_PartGo},
    {"TimerFunction", &First_Script::TimerFunction},
    {"TimerFunction1", &First_Script::TimerFunction1},
    {"TimerFunction2", &First_Script::TimerFunction2},
    {"NextScene", &First_Script::NextScene},
    {"BackScene", &First_Script::BackScene},
    {"Function1", &First_Script::Function1},
    {"Function2", &First_Script::Function2},
    {"Function3", &First_Script::Function3},
    {"Function4", &First_Script::Function4},
    {"Function5", &First_Script::Function5},
    {"Function6", &First_Script::Function6},
    {"Function7", &First_Script::Function7},
    {"Function8", &First_Script::Function8},
    {"Function9", &First_Script::Function9},
    {"Function10", &First_Script::Function10},
    {"Function11", &First_Script::Function11},
    {"CFunction1", &First_Script::CFunction1},
    {"CFunction2", &First_Script::CFunction2},
    {"CFunction3", &First_Script::CFunction3},
    {"CFunction4", &First_Script::CFunction4},
    {"CFunction5", &First_Script::CFunction5},
    {"CFunction6", &First_Script::CFunction6},
    {"CFunction7", &First_Script::CFunction7},
    {"CFunction8", &First_Script::CFunction8},
    {"CFunction9", &First_Script::CFunction9},
    {"CFunction10", &First_Script::CFunction10},
    {"CenterFunction1", &First_Script::CenterFunction1},
    {"CenterFunction2", &First_Script::CenterFunction2},
    {"CenterFunction3", &First_Script::CenterFunction3},
    {"CenterFunction4", &First_Script::CenterFunction4},
    {"CenterFunction5", &First_Script::CenterFunction5},
    {"CenterFunction6", &First_Script::CenterFunction6},
    {"CenterFunction7", &First_Script::CenterFunction7},
    {"CenterFunction8", &First_Script::CenterFunction8},
    {"CenterFunction9", &First_Script::CenterFunction9},
    {"CenterFunction10", &First_Script::CenterFunction10},
};

void First_Script::registerType(engine::ComponentRegistry& registry) {
    registry.add<First_Script>()
        .field("timerCounter", &First_Script::timerCounter)
        .field("timerCounter1", &First_Script::timerCounter1)
        .field("timerCounter2", &First_Script::timerCounter2)
        .field("LeftObject", &First_Script::LeftObject)
        .field("rightObject", &First_Script::rightObject)
        .field("CenterObject", &First_Script::CenterObject);
}

// --- small helpers ----------------------------------------------------------------------

namespace {

// Lowers the alpha of a sprite by `step` and writes it back as white; no clamping, so the
// step that crosses zero leaves a small negative alpha.
void fade(engine::Renderer& r, float step) { r.color = {1, 1, 1, r.color.a - step}; }

}  // namespace

void First_Script::setStageButton(std::string_view mask, bool enabled) {
    findObject(mask).component<toolkit::Button>().enabled = enabled;
}

void First_Script::setMaskOrder(std::string_view mask, int order) {
    findObject(mask).component<engine::Renderer>().sortingOrder = order;
}

void First_Script::lowerMasks() {
    for (const char* mask : kMasks) setMaskOrder(mask, kMaskLowered);
}

// Makes the arrow transparent but leaves the object in the scene, since later stages call
// downArrow again.
void First_Script::hideArrow() { findObject("Arrow").component<toolkit::Sprite>().color = {1, 1, 1, 0}; }

// --- flow -------------------------------------------------------------------------------

void First_Script::Start() {
    // The alpha that one rub takes from a spot and from its companion.
    ColorVariable = 0.03f;
    thingCounter = 0;
    // These three assignments replace whatever the scene data gave the counters through
    // registerType, so the countdown lengths are decided here.
    timerCounter = 50;
    timerCounter1 = 30;
    timerCounter2 = 10;
    setStageButton("leftMask", true);
    setStageButton("centerMask", false);
    setStageButton("rightMask", false);
    setMaskOrder("leftMask", kMaskOffered);
    downArrow(kArrowLeftButton.x, kArrowLeftButton.y);
}

void First_Script::slide(engine::GameObject& object, float x, float y, float delay, const char* ease,
                         const char* oncomplete) {
    // Each slide takes one second after its delay. The completion message goes to this component's
    // object, not to the one that moves, because the handlers live here.
    tween::moveTo(object, {{"x", x},
                           {"y", y},
                           {"time", 1},
                           {"delay", delay},
                           {"easetype", ease},
                           {"oncomplete", oncomplete},
                           {"oncompletetarget", gameObject()}});
}

void First_Script::downArrow(float pX, float pY) { placeHintArrow(*this, pX, pY); }

void First_Script::LeftButton() {
    // Disabled before anything moves, so the button cannot start the same slides twice while the
    // panel is on its way.
    setStageButton("leftMask", false);
    slide(findObject("Left1_Part"), 0, 0, 0, "linear", "AddDragnot");
    // The panel arrives after 1 second; the tool sets off at 2 and lands at 3, so it comes in over
    // a panel that already stands still.
    slide(findObject("dust"), kDustInX, kDustY, 2, "easeOutBounce", "AddDragnot");
    hideArrow();
    lowerMasks();
}

void First_Script::CenterButton() {
    ExhibitAds::Instance().ShowVistraAdvertisement();
    setStageButton("centerMask", false);
    slide(findObject("Center1_Part"), 0, 0, 0, "linear", "AddDragnot");
    hideArrow();
    lowerMasks();
}

void First_Script::RightButton() {
    setStageButton("rightMask", false);
    // Unlike the other two panels, this one reports its arrival: Arrowshow then places the arrow
    // on a panel that has stopped moving.
    slide(findObject("Right_Part"), 0, 0, 0, "linear", "Arrowshow");
    hideArrow();
    lowerMasks();
}

// Sent by the slide in finishWash, so the centre button is offered once the left panel has fully
// left. endLeftByCountdown sets the same buttons directly.
void First_Script::Left_PartGo() {
    setStageButton("leftMask", false);
    setStageButton("centerMask", true);
    setMaskOrder("centerMask", kMaskOffered);
    downArrow(kArrowCenterButton.x, kArrowCenterButton.y);
}

// The counterpart of Left_PartGo for the caps: it runs when the slide started by the tenth cap
// ends.
void First_Script::Center_PartGo() {
    downArrow(kArrowRightButton.x, kArrowRightButton.y);
    setStageButton("rightMask", true);
    setStageButton("centerMask", false);
    setMaskOrder("rightMask", kMaskOffered);
}

void First_Script::Arrowshow() { downArrow(kArrowRightPanel.x, kArrowRightPanel.y); }

void First_Script::Right_PartGo() {}

void First_Script::NextScene() { world().loadScene(scenes::kRepair); }

void First_Script::BackScene() { world().loadScene(scenes::kMenu); }

// --- countdowns -------------------------------------------------------------------------

void First_Script::TimerFunction() { countdownTick(kCountdowns[0]); }
void First_Script::TimerFunction1() { countdownTick(kCountdowns[1]); }
void First_Script::TimerFunction2() { countdownTick(kCountdowns[2]); }

void First_Script::countdownTick(const CountdownInfo& c) {
    // A reference, so the decrement below changes the member itself and lasts until the next tick.
    std::int32_t& counter = this->*c.counter;
    if (c.logs) engine::log::info("tc: " + std::to_string(counter));
    counter -= 1;
    // With a start of 10, the first tick shows 9 and the ninth shows 1. The tenth brings the
    // counter to 0 and ends the stage.
    if (counter >= 1) {
        if (c.reaimsArrow) downArrow(kArrowRightCountdown.x, kArrowRightCountdown.y);
        findObject(c.text).component<toolkit::TextMesh>().text = std::to_string(counter);
        return;
    }
    // Run out: the display keeps its last count.
    cancelInvoke(c.method);
    // The repeat has to be cancelled by now: the counter stays below 1, so a further tick would
    // come down here and end the stage again.
    switch (c.stage) {
        case Stage::Left: endLeftByCountdown(); break;
        case Stage::Center: endCenterByCountdown(); break;
        case Stage::Right: endRightByCountdown(); break;
    }
}

// The slides that end a stage by countdown send "AddDragnot": the buttons are set here
// instead of by the completion handlers, and no arrow is placed.
void First_Script::endLeftByCountdown() {
    setStageButton("leftMask", false);
    setStageButton("centerMask", true);
    setMaskOrder("centerMask", kMaskOffered);
    // The panel waits 1 second while the tool leaves at once, so the tool is away before the panel
    // moves.
    slide(findObject("Left1_Part"), kPanelOutX, 0, 1, "linear", "AddDragnot");
    slide(findObject("dust"), kDustOutX, kDustY, 0, "easeOutBounce", "AddDragnot");
}

void First_Script::endCenterByCountdown() {
    hideArrow();
    setStageButton("rightMask", true);
    setStageButton("centerMask", false);
    setMaskOrder("rightMask", kMaskOffered);
    slide(findObject("Center1_Part"), kPanelOutX, 0, 0, "linear", "AddDragnot");
}

void First_Script::endRightByCountdown() {
    // The right stage hands back to the left mask, which closes the round of three.
    setStageButton("leftMask", true);
    setMaskOrder("leftMask", kMaskOffered);
    hideArrow();
    slide(findObject("Right_Part"), kPanelOutX, 0, 0, "linear", "AddDragnot");
}

// --- the drop table --------------------------------------------------------------------

void First_Script::dropAt(Drag& dragged, const engine::Vector3& q) {
    const std::string& name = dragged.gameObject().name();
    if (name == "dust") {
        auto& rubbing = findObject("rubbingSound").component<engine::AudioSource>();
        // Rubbing calls this again and again; starting the sound only when it is silent lets it
        // play through instead of stuttering.
        if (!rubbing.isPlaying()) rubbing.play();
        for (const SpotInfo& s : kSpots) {
            // The loop does not stop at the first match, so a tool over two overlapping spots rubs
            // both in one call.
            if (dragged.isInside(q, s.spot)) {
                rubSpot(s);
            } else {
                tween::stop(findObject(s.spot));
                if (s.companion) tween::stop(findObject(s.companion));
            }
        }
    }
    for (const CapInfo& c : kCaps) {
        // Cap names are unique in the table, so at most one row matches. For "dust" no row does,
        // and the loop has no effect.
        if (name != c.cap || !dragged.isInside(q, kCapSlot)) continue;
        // Seating comes before seatCap because the moves started there are local and begin from
        // the seat.
        dragged.seat(kCapSeat);
        playSound(*this, "fixSound");
        seatCap(c);
    }
}

// --- dirt spots -------------------------------------------------------------------------

void First_Script::Function1() { rubSpot(kSpots[0]); }
void First_Script::Function2() { rubSpot(kSpots[1]); }
void First_Script::Function3() { rubSpot(kSpots[2]); }
void First_Script::Function4() { rubSpot(kSpots[3]); }
void First_Script::Function5() { rubSpot(kSpots[4]); }
void First_Script::Function6() { rubSpot(kSpots[5]); }
void First_Script::Function7() { rubSpot(kSpots[6]); }
void First_Script::Function8() { rubSpot(kSpots[7]); }
void First_Script::Function9() { rubSpot(kSpots[8]); }
void First_Script::Function10() { rubSpot(kSpots[9]); }
void First_Script::Function11() { rubSpot(kSpots[10]); }

void First_Script::rubSpot(const SpotInfo& s) {
    // Comes before the alpha test, so rubbing a clean spot still gives particles.
    playParticles(*this, s.particles, 50);
    auto& spot = findObject(s.spot).component<engine::Renderer>();
    if (spot.color.a > 0) {
        // The variable refers to the renderer itself, so the test after the fade sees the new
        // alpha. From alpha 1 at 0.03 a rub, 33 rubs leave about 0.01 and the 34th takes it below
        // zero, which counts as clean.
        fade(spot, ColorVariable);
        // The companion follows its spot whatever its own alpha; it is never tested.
        if (s.companion) fade(findObject(s.companion).component<engine::Renderer>(), ColorVariable);
        // The rub that cleans the last spot ends the stage: a child who lifts the sponge as the
        // last mud goes must not be left with a clean truck and nothing happening.
        if (spot.color.a <= 0) finishWash(s);
        return;
    }
    // Reached when the spot was already clean before this rub. Asking finishWash again does no
    // harm: it returns while another spot is still visible or once the tool has lost its Drag.
    engine::log::info("new thing");
    finishWash(s);
}

void First_Script::finishWash(const SpotInfo& s) {
    for (const char* name : kAllClearOrder)
        if (findObject(name).component<engine::Renderer>().color.a > 0) return;
    // Once: the tool's Drag goes at the first completion (its removal counts from then on),
    // so a second clean spot under the tool in the same drag event finds the stage done.
    engine::GameObject& dust = findObject("dust");
    // The missing Drag doubles as the mark that the stage is done, so no separate flag is kept.
    // Anything else that removes it from the tool would keep the stage from finishing here.
    if (!dust.findComponent<Drag>()) return;
    Drag::removeFrom(dust);
    // The delay belongs to the spot whose rub got here. Left_PartGo is sent when the slide ends,
    // so the next button appears after delay plus 1 second.
    slide(findObject("Left1_Part"), kPanelOutX, 0, s.exitDelay, "linear", "Left_PartGo");
    slide(dust, kDustOutX, kDustY, 0, "easeOutBounce", "AddDragnot");
    playParticles(*this, "actionCompleteParticle1", 500);
    playSound(*this, "taskCompleteSound");
}

// --- caps -------------------------------------------------------------------------------

void First_Script::CFunction1() { seatCap(kCaps[0]); }
void First_Script::CFunction2() { seatCap(kCaps[1]); }
void First_Script::CFunction3() { seatCap(kCaps[2]); }
void First_Script::CFunction4() { seatCap(kCaps[3]); }
void First_Script::CFunction5() { seatCap(kCaps[4]); }
void First_Script::CFunction6() { seatCap(kCaps[5]); }
void First_Script::CFunction7() { seatCap(kCaps[6]); }
void First_Script::CFunction8() { seatCap(kCaps[7]); }
void First_Script::CFunction9() { seatCap(kCaps[8]); }
void First_Script::CFunction10() { seatCap(kCaps[9]); }

void First_Script::seatCap(const CapInfo& c) {
    if (c.burst) playParticles(*this, c.burst, 300);
    // All three tweens are started now, and the delays alone keep the moves in order: lift from
    // 0.2 to 0.4 s, rest until 1.0 s, settle until 1.2 s. Changing one time or delay means
    // checking that the two moves still do not overlap.
    engine::GameObject& cap = findObject(c.cap);
    // Lift, then settle; only the settling move reports back.
    tween::moveTo(cap, {{"x", 3.173835f},
                        {"y", 0.1881014f},
                        {"time", 0.2f},
                        {"delay", 0.2f},
                        {"islocal", true},
                        {"easetype", "linear"},
                        {"oncomplete", "CenterFunction1not"},
                        {"oncompletetarget", gameObject()}});
    // The completion from this move leads to finishCap, so a cap is counted about 1.2 seconds
    // after it is dropped, not at the drop.
    tween::moveTo(cap, {{"x", 3.508626f},
                        {"y", -1.243129f},
                        {"time", 0.2f},
                        {"delay", 1},
                        {"islocal", true},
                        {"easetype", "linear"},
                        {"oncomplete", c.completion},
                        {"oncompletetarget", gameObject()}});
    // -360 whole turns at 300 degrees per second: the cap keeps turning for the scene's life.
    tween::rotateBy(cap, {{"z", -360}, {"loopType", "loop"}, {"speed", 300}, {"easeType", "linear"}});
}

// Handler numbers count from one and rows from zero, as with the other numbered handlers.
void First_Script::CenterFunction1() { finishCap(kCapDone[0]); }
void First_Script::CenterFunction2() { finishCap(kCapDone[1]); }
void First_Script::CenterFunction3() { finishCap(kCapDone[2]); }
void First_Script::CenterFunction4() { finishCap(kCapDone[3]); }
void First_Script::CenterFunction5() { finishCap(kCapDone[4]); }
void First_Script::CenterFunction6() { finishCap(kCapDone[5]); }
void First_Script::CenterFunction7() { finishCap(kCapDone[6]); }
void First_Script::CenterFunction8() { finishCap(kCapDone[7]); }
void First_Script::CenterFunction9() { finishCap(kCapDone[8]); }
void First_Script::CenterFunction10() { finishCap(kCapDone[9]); }

void First_Script::finishCap(const CapDoneInfo& c) {
    for (CapStep step : c.steps) {
        switch (step) {
            case CapStep::Hide:
                // Scaled to nothing instead of being removed, so the names can still be found by
                // later calls and the endless turn keeps its object.
                for (const char* name : c.hidden)
                    if (name) findObject(name).setLocalScale({0, 0, 0});
                break;
            case CapStep::LogTest: engine::log::info("test"); break;
            case CapStep::EntrySound: playSound(*this, "taskCompleteSound"); break;
            case CapStep::SharedBurst: playParticles(*this, "particles", 100); break;
            case CapStep::Count:
                thingCounter += 1;
                // Tested for equality, so the ending runs once, at the tenth count; an eleventh
                // would pass by. The counter goes back to zero in Start alone, not when the stage
                // ends.
                if (thingCounter == kCapsPerStage) {
                    // The row is that of the cap that settled last, and it decides the wait.
                    // Center_PartGo follows when the panel is out.
                    slide(findObject("Center1_Part"), kPanelOutX, 0, c.stageEndDelay, "linear", "Center_PartGo");
                    playParticles(*this, "actionCompleteParticle1", 500);
                    if (c.stageEndSound) playSound(*this, "taskCompleteSound");
                }
                break;
            // Leaves the method, not just the switch, so the unused tail of the list is not
            // walked.
            case CapStep::End: return;
        }
    }
}

}  // namespace game
