/*
 * Runs the repair scene as a chain of messages, drops and tween completions. DialogTest sends the
 * dialog away and brings in the first part; from then on dropAt seats a part and calls its
 * handler, which uses kParts to bring in the next. The seventh handler enables part1 and part17
 * instead, and the circle handlers each turn an object and carry on when the tween's completion
 * message arrives. Circle4 ends the chain by reading the stored rating.
 */
#include "game/scond_scene.h"

#include <string>

#include "ads/exhibit_ads.h"
#include "effects/arrow_effects.h"
#include "game/named_objects.h"
#include "game/rate_menu.h"
#include "game/scenes.h"
#include "interaction/drag.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/services/analytics.h"
#include "platform/services/services.h"
#include "platform/services/store.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"

namespace game {

// Callers match these strings exactly, and the tweens in Circle1 and Circle2 name "Circle3" and
// "Circle4" as their completions. Renaming a method therefore means changing its entry here and
// each string that refers to it, since the compiler checks only the pointers.
const engine::MessageTable<ScondScene> ScondScene::kMessages{
    {"DialogTest", &ScondScene::DialogTest}, {"TimerFunction", &ScondScene::TimerFunction},
    {"Function1", &ScondScene::Function1},   {"Function2", &ScondScene::Function2},
    {"Function3", &ScondScene::Function3},   {"Function4", &ScondScene::Function4},
    {"Function5", &ScondScene::Function5},   {"Function6", &ScondScene::Function6},
    {"Function7", &ScondScene::Function7},   {"Function8", &ScondScene::Function8},
    {"Function9", &ScondScene::Function9},   {"WaterStart", &ScondScene::WaterStart},
    {"BackScene", &ScondScene::BackScene},   {"Circle1", &ScondScene::Circle1},
    {"Circle2", &ScondScene::Circle2},       {"Circle3", &ScondScene::Circle3},
    {"Circle4", &ScondScene::Circle4},
};

void ScondScene::registerType(engine::ComponentRegistry& registry) {
    registry.add<ScondScene>()
        .field("ratingMenu", &ScondScene::ratingMenu)
        .field("timerCounter", &ScondScene::timerCounter);
}

namespace {

// Local position, relative to each spare part's parent, where the next part is dropped.
constexpr float kPickUpX = 0.9020594f;
constexpr float kPickUpY = -2.001696f;

// Start makes these transparent rather than inactive. The slots among them must stay active,
// because isInside finds its target through findObject, which sees only active objects.
constexpr const char* kHiddenMarkers[] = {"part13R", "part21R", "part23R", "part24R", "part2R",
                                          "part10R", "part5R",  "part6R",  "Arrow"};

}  // namespace

/// One spare part, a row of the drop table: the part, the slot marker it must be dragged
/// inside (the repair scene draws "part2"'s place at "part6R"), the local position it is
/// seated at, its handler, and what that handler bursts and brings in next.
struct PartInfo {
    const char* part;
    const char* slot;
    engine::Vector3 placed;
    // Called after the part has been seated, so a handler can start the next step without moving
    // the dragged object itself.
    void (ScondScene::*fitted)();
    const char* particle;
    const char* next;  // nullptr: the last part
};
// Row order matters twice: Function1 to Function7 read their rows by fixed index, and each `next`
// names the part of the following row. Inserting or moving a row means updating both.
constexpr PartInfo kParts[] = {
    {"part5", "part5R", {-3.996366f, 1.075972f, 0}, &ScondScene::Function1, "particle11", "part13"},
    {"part13", "part13R", {3.756501f, 0.623953f, 0}, &ScondScene::Function2, "particle22", "part21"},
    {"part21", "part21R", {0.01495426f, -0.3016301f, 0}, &ScondScene::Function3, "particle33", "part23"},
    {"part23", "part23R", {-2.048729f, -0.8591042f, 0}, &ScondScene::Function4, "particle44", "part10"},
    {"part10", "part10R", {0.3847329f, 1.408615f, 0}, &ScondScene::Function5, "particle55", "part2"},
    {"part2", "part6R", {-3.042332f, 0.640856f, 0}, &ScondScene::Function6, "particle66", "part24"},
    {"part24", "part24R", {-2.271598f, -2.001308f, 0}, &ScondScene::Function7, "particle77", nullptr},
};

void ScondScene::Start() {
    // Analytics may be absent, in which case the progression event is skipped and the scene starts
    // as usual.
    if (services::Analytics* analytics = services::current().analytics)
        analytics->progression(services::ProgressionStatus::Complete, "game", 1);
    // These stay locked until the repair reaches them: Function7 enables part17 and part1, and
    // Circle1 enables part26.
    button(*this, "part26").enabled = false;
    button(*this, "part17").enabled = false;
    button(*this, "part1").enabled = false;
    // Replaces any value that scene data gave the field.
    timerCounter = 30;
    // White with alpha 0 hides the sprite. A name with no active object makes findObject throw,
    // which would end Start before the dialog moves in.
    for (const char* name : kHiddenMarkers) findObject(name).component<toolkit::Sprite>().color = {1, 1, 1, 0};
    tween::moveTo(findObject("Dialog"), {{"x", 0.08576012f},
                                         {"y", -0.1618443f},
                                         {"time", 1},
                                         {"delay", 0},
                                         {"islocal", true},
                                         {"easetype", "easeOutBounce"},
                                         {"oncomplete", "DialogTestnot"},
                                         {"oncompletetarget", gameObject()}});
    ExhibitAds::Instance().ShowNimbalInterstitialAd();
}

void ScondScene::DialogTest() {
    // Disabled first, so that a second press cannot start both tweens again while the dialog is
    // leaving.
    button(*this, "DialogButton").enabled = false;
    tween::moveTo(findObject("Dialog"), {{"x", -15},
                                         {"y", -0.1618443f},
                                         {"time", 1},
                                         {"delay", 1},
                                         {"islocal", true},
                                         {"easetype", "easeOutBounce"},
                                         {"oncomplete", "DialogTestnot"},
                                         {"oncompletetarget", gameObject()}});
    // Timed to follow the dialog: that move waits 1 second and takes 1, so it ends at 2 seconds,
    // just as this delay runs out. The part then arrives at about 3 seconds.
    tween::moveTo(findObject("part5"), {{"x", kPickUpX},
                                        {"y", kPickUpY},
                                        {"time", 1},
                                        {"delay", 2},
                                        {"islocal", true},
                                        {"easetype", "easeOutBounce"}});
}

// Counts down before showing, so from 30 the first tick displays 29 and the twenty-ninth displays
// 1. The thirtieth reaches 0, cancels the repetition and leaves 1 on the display.
void ScondScene::TimerFunction() {
    --timerCounter;
    if (timerCounter < 1) {
        // The display keeps the last value it showed.
        cancelInvoke("TimerFunction");
        return;
    }
    findObject("timerCounter").component<toolkit::TextMesh>().text = std::to_string(timerCounter);
}

void ScondScene::downArrow(float pX, float pY) { placeHintArrow(*this, pX, pY); }

// Runs on each drag event, so a part snaps into its slot while still held, without waiting for the
// release. The scan goes on after a match, but part names are unique in kParts, so at most one row
// acts.
void ScondScene::dropAt(Drag& dragged, const engine::Vector3& q) {
    const std::string& name = dragged.gameObject().name();
    for (const PartInfo& row : kParts) {
        // The name is compared first, so a slot is looked up only for the row of the dragged part.
        if (name != row.part || !dragged.isInside(q, row.slot)) continue;
        // Seating comes before the handler and also schedules the removal of the Drag. Once
        // removed it gets no release callback, which would otherwise carry the part back to where
        // it was picked up.
        dragged.seat(row.placed);
        playSound(*this, "fixSound");
        (this->*row.fitted)();
    }
}

// `part.next` must not be null, because it is passed straight to findObject as a name. That is why
// Function7, whose row has no next part, does its own work instead of calling this.
void ScondScene::partFitted(const PartInfo& part) {
    playParticles(*this, part.particle, 300);
    // The 2 second delay leaves time for the particles before the next part sets off. If the
    // player grabs it on the way, Drag stops this move and takes its destination as the return
    // point.
    tween::moveTo(findObject(part.next), {{"x", kPickUpX},
                                          {"y", kPickUpY},
                                          {"time", 1},
                                          {"delay", 2},
                                          {"islocal", true},
                                          {"easetype", "easeOutBounce"},
                                          {"oncomplete", "CenterFunction1not"},
                                          {"oncompletetarget", gameObject()}});
}

// Each index must match the row that names the handler. If Function1 read kParts[1], fitting part5
// would play particle22 and bring in part21, skipping part13.
void ScondScene::Function1() { partFitted(kParts[0]); }
void ScondScene::Function2() { partFitted(kParts[1]); }
void ScondScene::Function3() { partFitted(kParts[2]); }
void ScondScene::Function4() { partFitted(kParts[3]); }
void ScondScene::Function5() { partFitted(kParts[4]); }
void ScondScene::Function6() { partFitted(kParts[5]); }

// Ends the part stage: no further part is brought in, and the scene moves from dragging to
// buttons.
void ScondScene::Function7() {
    playParticles(*this, kParts[6].particle, 300);
    playParticles(*this, "actionCompleteParticle", 500);
    playSound(*this, "taskCompleteSound");
    downArrow(-2.979614f, 0.09691274f);
    // Both buttons open together, so the water and the first circle can be used in either order.
    button(*this, "part1").enabled = true;
    button(*this, "part17").enabled = true;
}

void ScondScene::WaterStart() {
    playSound(*this, "waterSound");
    // Allows one use: no other method here enables part1 again except Function7.
    button(*this, "part1").enabled = false;
    // Only hidden: its bob and tweens run on until the next downArrow.
    findObject("Arrow").component<toolkit::Sprite>().color = {1, 1, 1, 0};
    findObject("part1").component<toolkit::Sprite>().setFrame("asets_02");
}

void ScondScene::BackScene() {
    // Requested before the scene change, while this controller's scene is still loaded.
    ExhibitAds::Instance().ShowNimbalInterstitialAd();
    world().loadScene(scenes::kMenu);
}

// Disables its own button before turning, so repeated presses cannot stack rotations. The rest of
// the step waits in Circle3, which the tween calls by name when the turn ends.
void ScondScene::Circle1() {
    button(*this, "part17").enabled = false;
    button(*this, "part26").enabled = true;
    tween::rotateTo(findObject("part17"), {{"z", 180},
                                           {"speed", 1000},
                                           {"easetype", "linear"},
                                           {"oncomplete", "Circle3"},
                                           {"oncompletetarget", gameObject()}});
}

// Moves the hint arrow only once the first circle has stopped, pointing the player to the next
// step.
void ScondScene::Circle3() {
    button(*this, "part26").enabled = true;
    downArrow(0.3934953f, 1.631209f);
}

// Same pattern as Circle1 for the second circle, with Circle4 as the completion.
void ScondScene::Circle2() {
    button(*this, "part26").enabled = false;
    tween::rotateTo(findObject("part26"), {{"z", 180},
                                           {"speed", 1000},
                                           {"easetype", "linear"},
                                           {"oncomplete", "Circle4"},
                                           {"oncompletetarget", gameObject()}});
}

void ScondScene::Circle4() {
    downArrow(2.2f, -1.4f);
    services::KeyValueStore& prefs = *services::current().prefs;
    // A missing key is stored as 0, so the test below reads a definite value. On a first run the
    // key becomes 0 and the dialog opens; after RateMenu::Rate has stored 1, it stays closed.
    if (!prefs.hasKey(RateMenu::kRatedKey)) prefs.setInt(RateMenu::kRatedKey, 0);
    // Reached through the authored reference because the dialog starts inactive and findObject
    // would not find it.
    if (prefs.getInt(RateMenu::kRatedKey) == 0) ratingMenu.get().setActive(true);
}

}  // namespace game
