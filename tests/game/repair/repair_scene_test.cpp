/*
 * Plays the repair scene without a screen, from the opening dialog through the seven parts, the
 * water and the two circles to the rating prompt, and back to the menu. Time passes in simulated
 * frames, sixty to the second, so the waits between taps are part of what is tested: a tween, a
 * delay or a turn has to be stepped through before its result is read. Some tests reach a stage by
 * playing up to it, others call a handler of 2nd_Scene directly to see its effect alone. Results
 * are read from live components and from the game's dump.
 */
#include <cmath>
#include <fstream>
#include <iterator>

#include "effects/arrow_effects.h"
#include "game/scenes.h"
#include "game/scond_scene.h"
#include "platform/engine/world.h"
#include "platform/services/services.h"
#include "platform/services/store.h"
#include "platform/tween/tween.h"
#include "repair_fixture.h"

using Lines = std::vector<std::string>;

TEST_F(RepairTest, StartReportsDisablesHidesSlidesTheDialogInAndShowsAnInterstitialLast) {
    g.stepFrames(1);
    const auto d = g.dump();
    // The size is asserted first because the next check indexes the list.
    ASSERT_EQ(d["analytics"].size(), 1u);
    EXPECT_EQ(d["analytics"][0],
              (nlohmann::json{{"event", "progression"}, {"status", "complete"}, {"name", "game"}, {"score", 1}}));
    // These three belong to later stages and stay off until the scene enables them, while the
    // dialog's button is the one that can be pressed now.
    for (const char* b : {"part26", "part17", "part1"}) EXPECT_FALSE(button(b).enabled) << b;
    EXPECT_TRUE(button("DialogButton").enabled);
    EXPECT_EQ(g.object("2nd_Scene").component<game::ScondScene>().timerCounter, 30);
    // The markers and the arrow are hidden by an alpha of 0 and not by deactivation, so their
    // components can still be found and their bounds read.
    for (const char* m : {"part13R", "part21R", "part23R", "part24R", "part2R", "part10R", "part5R", "part6R", "Arrow"})
        EXPECT_EQ(g.object(m).component<toolkit::Sprite>().color, (engine::Color{1, 1, 1, 0})) << m;
    EXPECT_EQ(g.object("timerCounter").component<toolkit::TextMesh>().text, "");
    EXPECT_FALSE(g.object("RatingMenu").activeSelf());

    // Opened straight into the repair scene, the interstitial is still loading: the Vistra
    // default placement stands in, and that show is the routine's last step.
    const auto& ads = d["ads"];
    // The checks below count back from the end, so earlier entries do not matter. The size is
    // unsigned, and with fewer than three entries the subtraction would wrap to a huge index.
    ASSERT_GE(ads.size(), 3u);
    EXPECT_EQ(ads[ads.size() - 3], "Nimbal.interstitial.isLoaded() -> false");
    EXPECT_EQ(ads[ads.size() - 2], "Vistra.isReady(defaultVideo) -> true");
    EXPECT_EQ(ads[ads.size() - 1], "Vistra.show(defaultVideo)");

    g.stepSeconds(1);
    expectNear(g.object("Dialog").localPosition(), {0.08576012f, -0.1618443f, 0}, "dialog in");
    EXPECT_TRUE(g.errors().empty());
}

TEST_F(RepairTest, DialogButtonWorksOnceAndTheFirstPartArrivesAfterTwoSeconds) {
    // Lets the dialog finish sliding in before its button is tapped, and gives part5 its resting
    // position to compare with.
    g.stepSeconds(1.5);
    const engine::Vector3 waiting = g.object("part5").localPosition();
    g.tap("DialogButton");
    EXPECT_FALSE(button("DialogButton").enabled);
    g.tap("DialogButton");  // disabled: no second pair of tweens
    // One tween on each object shows that the first tap started both movements and that the second
    // added nothing.
    EXPECT_EQ(tween::count(g.object("Dialog")), 1u);
    EXPECT_EQ(tween::count(g.object("part5")), 1u);

    // Two seconds are 120 frames, and this steps 116. The few left over allow for frames that the
    // taps have used, so the delay is still running.
    g.stepSeconds(2 - 4.0 / 60);  // the first tap's message came a frame after its press
    expectNear(g.object("part5").localPosition(), waiting, "part5 still waiting");
    // Covers the rest of the delay and the whole slide. The part is in place about three seconds
    // after the tap, which is why other tests wait 3 s before they drag.
    g.stepSeconds(1.1);
    expectNear(g.object("part5").localPosition(), kPickUp, "part5 at the pick-up place");
    g.stepSeconds(1);
    EXPECT_LT(g.object("Dialog").position().x, -14.9f);
}

// Gone to the left, the dialog leaves no edge of itself in view, however wide the screen.
TEST(RepairDialogTest, OnceGoneNothingOfItShowsFromFourByThreeToTwentyOneByNine) {
    for (const auto& [w, h] : {std::pair{2048, 1536}, std::pair{1280, 720}, std::pair{2520, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        HeadlessGame g(game::scenes::kRepair);
        // Set before the first step, so the dialog slides in and out at this size from the start.
        g.world().setScreenSize(w, h);
        g.stepSeconds(1.5);
        g.tap("DialogButton");
        g.stepSeconds(3);
        const engine::Camera& cam = g.world().mainCamera();
        // The left edge of the view is the camera's x less half the visible width, so it moves
        // outwards as the screen gets wider.
        const float viewLeft = cam.gameObject().position().x - cam.halfExtents(g.world().screenSize()).x;
        const engine::GameObject& dialog = g.object("Dialog");
        for (std::size_t i = 0; i < dialog.childCount(); ++i) {
            const auto* r = dialog.child(i).findComponent<engine::Renderer>();
            if (r) {
                // Checks the right edge of each child's picture, not the dialog's position: a wide
                // child could still reach into view when the dialog's own origin is far outside.
                EXPECT_LT(r->bounds().max.x, viewLeft) << dialog.child(i).name();
            }
        }
    }
}

// Walks kPartRows in order. The arrival of a part depends on the fitting of the one before it, so
// the rows cannot be reordered.
TEST_F(RepairTest, SevenPartsAreFittedInOrderEachNextArrivingTwoSecondsLater) {
    g.stepFrames(1);
    g.tap("DialogButton");
    g.stepSeconds(3);
    // Before the repair is done the action buttons do nothing.
    for (const char* b : {"part1", "part17", "part26"}) g.tap(b);
    EXPECT_EQ(g.object("waterSound").component<engine::AudioSource>().plays(), 0);
    EXPECT_EQ(g.object("part17").localEulerAngles().z, 0);

    for (std::size_t i = 0; i < std::size(kPartRows); ++i) {
        const PartRow& r = kPartRows[i];
        expectNear(g.object(r.part).localPosition(), kPickUp, r.part);
        fit(r.part, r.marker);
        // The drag ends at the middle of the marker, but the part must sit at its own placed
        // position, so a successful drop snaps it there. The names do not always pair up: part2
        // goes on part6R.
        expectNear(g.object(r.part).localPosition(), r.placed, r.part);

        const auto& burst = g.object(r.particle).component<engine::ParticleSystem>();
        EXPECT_EQ(burst.plays(), 1) << r.particle;
        EXPECT_EQ(burst.sortingOrder, 300) << r.particle;
        // The last part has no successor. Fitting it ends the stage instead, which is checked
        // after the loop.
        if (i + 1 < std::size(kPartRows)) {
            const char* next = kPartRows[i + 1].part;
            const engine::Vector3 before = g.object(next).localPosition();
            g.stepFrames(117);  // 118 frames after the handler: the 2 s delay is not over
            expectNear(g.object(next).localPosition(), before, next);
            // Six more make 124 frames after the handler, four past the 120 of the delay. The part
            // must have moved left by then, but only a little.
            g.stepFrames(6);
            EXPECT_LT(g.object(next).localPosition().x, before.x - 0.01f) << next << " on its way";
            g.stepSeconds(1);
            expectNear(g.object(next).localPosition(), kPickUp, next);
        }
    }
    // The end of the replacement stage.
    const auto& done = g.object("actionCompleteParticle").component<engine::ParticleSystem>();
    EXPECT_EQ(done.plays(), 1);
    EXPECT_EQ(done.sortingOrder, 500);
    EXPECT_EQ(g.object("taskCompleteSound").component<engine::AudioSource>().plays(), 1);
    // Once for each of the seven parts, while the completion sound above played once for the whole
    // stage.
    EXPECT_EQ(g.object("fixSound").component<engine::AudioSource>().plays(), 7);
    expectArrowAt(-2.979614f, 0.09691274f, "arrow on the first circle");
    EXPECT_EQ(alpha("Arrow"), 1);
    EXPECT_NE(g.object("Arrow").findComponent<game::DownArrowEffect>(), nullptr);
    EXPECT_TRUE(button("part1").enabled);
    EXPECT_TRUE(button("part17").enabled);
    // The second circle stays off until the first has been used.
    EXPECT_FALSE(button("part26").enabled);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

// A child's near miss: the slot markers reach a quarter unit past their parts on every side,
// so a part let go with its middle beside the slot, off by more than half the part, still
// fits; let go past the marker's edge it does not (the inside test stays strict).
TEST_F(RepairTest, APartLetGoJustBesideItsSlotFitsAndOnePastTheMarkerDoesNot) {
    g.stepFrames(1);
    g.tap("DialogButton");
    g.stepSeconds(3);
    for (const PartRow& r : kPartRows) {
        SCOPED_TRACE(r.part);
        const engine::Bounds part = g.object(r.part).component<engine::Renderer>().bounds();
        const engine::Bounds marker = g.object(r.marker).component<engine::Renderer>().bounds();
        const float partHalf = (part.max.x - part.min.x) / 2, markerHalf = (marker.max.x - marker.min.x) / 2;
        // Half sizes are compared, so the quarter unit is the margin on each side. The 1e-4 allows
        // for float rounding.
        EXPECT_GE(markerHalf, partHalf + 0.25f - 1e-4f);
        const engine::Vector3 c = marker.center();
        // The miss comes first, because a fitted part could not be dropped again. With a part half
        // of 0.5 and a marker half of 0.75, the offsets are 0.8, just outside the marker, and 0.6,
        // inside it though more than half a part off centre.
        for (const float off : {markerHalf + 0.05f, partHalf + 0.1f}) {
            // Read afresh for each drop, since the missed one may have left the part somewhere
            // else.
            const engine::Vector3 from = g.object(r.part).position();
            g.press(from.x, from.y);
            g.move(c.x + off, c.y);
            g.release();
            g.stepFrames(1);
        }
        // Only the second drop fitted it: one burst, and the part sits on its place.
        EXPECT_EQ(g.object(r.particle).component<engine::ParticleSystem>().plays(), 1);
        expectNear(g.object(r.part).localPosition(), r.placed, r.part);
        g.stepSeconds(3);
    }
    // part17 is enabled only when the stage ends, so this shows that all seven drops were counted.
    EXPECT_TRUE(button("part17").enabled);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST_F(RepairTest, WaterPlaysOnceSwitchesTheFrameAndOnlyHidesTheArrow) {
    repairAll();
    g.tap("part1");
    auto& water = g.object("waterSound").component<engine::AudioSource>();
    EXPECT_EQ(water.plays(), 1);
    // Switching itself off is what makes the second tap below silent.
    EXPECT_FALSE(button("part1").enabled);
    EXPECT_EQ(g.object("part1").component<toolkit::Sprite>().frame, "asets_02");
    // Hidden by alpha alone: the tween still counted on the arrow shows that its movement was not
    // stopped.
    EXPECT_EQ(alpha("Arrow"), 0);
    EXPECT_EQ(tween::count(g.object("Arrow")), 1u);  // its bob runs on
    g.tap("part1");
    EXPECT_EQ(water.plays(), 1);
}

TEST_F(RepairTest, CirclesTurnHalfARevolutionAndTheSecondCanBePressedDuringTheFirstTurn) {
    repairAll();
    g.tap("part17");
    EXPECT_FALSE(button("part17").enabled);
    // The press itself enables the second circle, without waiting for the first turn to end.
    EXPECT_TRUE(button("part26").enabled);
    // part26 is pressed while part17 is still turning (half a turn takes 0.18 s).
    g.tap("part26");
    EXPECT_FALSE(button("part26").enabled);
    // Less than half a turn proves that the second press came while the first circle was still
    // moving.
    EXPECT_LT(g.object("part17").localEulerAngles().z, 180);
    // Long enough for both turns of 0.18 s and for the handlers that run when they end.
    g.stepSeconds(0.5);
    EXPECT_NEAR(g.object("part17").localEulerAngles().z, 180, 1e-3);
    EXPECT_NEAR(g.object("part26").localEulerAngles().z, 180, 1e-3);
    // Circle3 came first and enabled part26 again; Circle4 moved the arrow last and opened the prompt.
    EXPECT_TRUE(button("part26").enabled);
    expectArrowAt(2.2f, -1.4f, "last arrow place");
    EXPECT_TRUE(g.object("RatingMenu").activeSelf());
    // The rating check writes the key as 0 when it is missing, so it exists although nobody has
    // rated.
    EXPECT_EQ(g.dump()["prefs"]["isRated"], 0);

    // The second press repeats Circle2 and its Circle4, rating check included.
    g.call("RatingMenu", "closeRateMenu");
    EXPECT_FALSE(g.object("RatingMenu").activeSelf());
    g.tap("part26");
    g.stepSeconds(0.5);
    EXPECT_TRUE(g.object("RatingMenu").activeSelf());
    EXPECT_TRUE(g.errors().empty());
}

TEST_F(RepairTest, CircleThreeAloneMovesTheArrowToTheSecondCircle) {
    g.stepFrames(1);
    g.call("2nd_Scene", "Circle3");
    EXPECT_TRUE(button("part26").enabled);
    // Read straight after the call, before the bob begins, so the exact place can be compared
    // without the 0.2 allowance that expectArrowAt makes.
    expectNear(g.object("Arrow").position(), {0.3934953f, 1.631209f, 0}, "arrow on the second circle");
    EXPECT_EQ(alpha("Arrow"), 1);
    // One frame for the start and 30 for the half second put the arrow at the lowest point of its
    // bob: 1.631209 - 0.2 = 1.431209.
    g.stepFrames(31);  // the new effect starts in the next frame, then 0.5 s down
    EXPECT_NEAR(g.object("Arrow").position().y, 1.431209f, 1e-3);
}

TEST_F(RepairTest, RatingCheckOpensThePromptUntilRated) {
    struct Case {
        std::optional<int> stored;
        bool opens;
    };
    // No value stands for a key never stored, which must behave like 0. The 7 shows that the
    // prompt stays shut for a value other than 1 as well.
    for (const Case c : {Case{std::nullopt, true}, Case{0, true}, Case{1, false}, Case{7, false}}) {
        HeadlessGame run(game::scenes::kRepair);
        run.stepFrames(1);
        // Stored after the game is built and before Circle4, since that handler reads the flag. A
        // missing value is left missing.
        if (c.stored) services::current().prefs->setInt("isRated", *c.stored);
        run.call("2nd_Scene", "Circle4");
        EXPECT_EQ(run.object("RatingMenu").activeSelf(), c.opens) << c.stored.value_or(-1);
        // The check creates a missing key as 0 and leaves a stored value as it was, the 7
        // included.
        EXPECT_EQ(run.dump()["prefs"]["isRated"], c.stored.value_or(0));
    }
}

TEST_F(RepairTest, CountdownStepShowsTheValueAndStopsBelowOne) {
    g.stepFrames(1);
    auto& scene = g.object("2nd_Scene").component<game::ScondScene>();
    auto& display = g.object("timerCounter").component<toolkit::TextMesh>();
    // A first run after 100 s never comes in this test. The repeat exists only to be counted and
    // then cancelled, and the steps are called by hand.
    scene.invokeRepeating("TimerFunction", 100, 100);
    scene.timerCounter = 2;
    g.call("2nd_Scene", "TimerFunction");
    EXPECT_EQ(display.text, "1");
    EXPECT_EQ(g.world().invokeCount(), 1u);
    // The counter goes from 1 to 0. Zero is not shown, so the text keeps the "1" of the step
    // before, and the repeat is cancelled.
    g.call("2nd_Scene", "TimerFunction");
    EXPECT_EQ(scene.timerCounter, 0);
    EXPECT_EQ(display.text, "1");
    g.stepFrames(1);
    EXPECT_EQ(g.world().invokeCount(), 0u);
    // A further call still counts down, to -1, and again leaves the text alone.
    g.call("2nd_Scene", "TimerFunction");
    EXPECT_EQ(scene.timerCounter, -1);
    EXPECT_EQ(display.text, "1");

    // From 13 the step gives 12, which shows that a number of two digits is written as it is.
    scene.timerCounter = 13;
    g.call("2nd_Scene", "TimerFunction");
    EXPECT_EQ(display.text, "12");
}

TEST_F(RepairTest, EmptyHandlersChangeNothing) {
    g.stepFrames(1);
    // Only the objects are compared, before and after the calls, with no frame stepped between
    // them that could move anything by itself.
    auto before = g.dump()["objects"];
    g.call("2nd_Scene", "Function8");
    g.call("2nd_Scene", "Function9");
    EXPECT_EQ(g.dump()["objects"], before);
}

TEST_F(RepairTest, BackShowsAnInterstitialThenLoadsTheMenu) {
    // Gives the interstitial time to load. Just after the scene's start it still reported false,
    // and the back button would then not find it ready.
    g.stepSeconds(1);
    // The size before the tap is also the index of the first entry that the tap adds.
    const std::size_t before = g.dump()["ads"].size();
    g.tap("backButton");
    const auto ads = g.dump()["ads"];
    ASSERT_GT(ads.size(), before);
    EXPECT_EQ(ads[before], "Nimbal.interstitial.isLoaded() -> true");
    EXPECT_EQ(ads[before + 1], "Nimbal.interstitial.show()");
    // The scene index is read after one more frame, and the advert entries are already there
    // before it: the show comes first, then the load.
    g.stepFrames(1);
    EXPECT_EQ(g.world().sceneIndex(), 0);
    EXPECT_TRUE(g.errors().empty());
}

TEST_F(RepairTest, TheScriptedPlayReachesTheRatingDialog) {
    std::ifstream in(HeadlessGame::shippedAssets() + "/scripts/repair.txt");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string, and playing that would only lead to
    // confusing failures further down.
    ASSERT_FALSE(script.empty());
    g.play(script);
    const auto d = g.dump();
    EXPECT_EQ(d["prefs"]["isRated"], 1);
    // One link means that the script pressed the rate button and passed the parental gate once,
    // since a gate that is not passed opens nothing.
    EXPECT_EQ(d["links"].size(), 1u);
    EXPECT_FALSE(g.object("RatingMenu").activeSelf());  // closed at the end
    EXPECT_EQ(g.object("part1").component<toolkit::Sprite>().frame, "asets_02");
    EXPECT_EQ(g.object("taskCompleteSound").component<engine::AudioSource>().plays(), 1);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}
