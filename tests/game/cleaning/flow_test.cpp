// The cleaning scene's stages: start, stage buttons, the panels' completion messages and
// the scene changes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cleaning_support.h"
#include "effects/arrow_effects.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"

using namespace cleaning_test;

namespace {

void expectArrowAt(HeadlessGame& g, float x, float y) {
    const engine::Vector3 p = g.object("Arrow").position();
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, 0);
}

struct Offer {
    bool left, center, right;
};
void expectOffered(HeadlessGame& g, Offer o) {
    EXPECT_EQ(buttonEnabled(g, "leftMask"), o.left);
    EXPECT_EQ(buttonEnabled(g, "centerMask"), o.center);
    EXPECT_EQ(buttonEnabled(g, "rightMask"), o.right);
}

}  // namespace

TEST(FlowTest, StartOffersTheLeftStageWithTheArrowOnItsButton) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    game::First_Script& c = controller(g);
    EXPECT_EQ(c.timerCounter, 50);
    EXPECT_EQ(c.timerCounter1, 30);
    EXPECT_EQ(c.timerCounter2, 10);
    EXPECT_FLOAT_EQ(c.colorVariable(), 0.03f);
    EXPECT_EQ(c.caps(), 0);
    expectOffered(g, {true, false, false});
    EXPECT_EQ(order(g, "leftMask"), 20);
    EXPECT_EQ(order(g, "centerMask"), 0);
    // Placed and already bobbing: its effect started in the same frame.
    const engine::Vector3 p = g.object("Arrow").position();
    EXPECT_FLOAT_EQ(p.x, -3.160357f);
    EXPECT_LT(p.y, 0.4071887f);
    EXPECT_GT(p.y, 0.4071887f - 0.2f);
    EXPECT_FLOAT_EQ(p.z, 0);
    EXPECT_EQ(alpha(g, "Arrow"), 1.0f);
    // Each hint-arrow place points at its stage button.
    for (const char* mask : {"leftMask", "centerMask", "rightMask"}) {
        const engine::Bounds b = renderer(g, mask).bounds();
        const float arrowX[] = {-3.160357f, 0.34f, 4.05f};
        const float x = arrowX[mask[0] == 'l' ? 0 : mask[0] == 'c' ? 1 : 2];
        EXPECT_GT(x, b.min.x) << mask;
        EXPECT_LT(x, b.max.x) << mask;
        EXPECT_LT(b.max.y, 0.4071887f - 0.2f) << mask;  // below the arrow's lowest point
    }
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(FlowTest, LeftButtonBringsThePanelInAndTheToolThreeSecondsLater) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    g.call("1st_Scene", "LeftButton");
    expectOffered(g, {false, false, false});
    for (const char* mask : {"leftMask", "centerMask", "rightMask"}) EXPECT_EQ(order(g, mask), 0) << mask;
    EXPECT_EQ(alpha(g, "Arrow"), 0.0f);
    EXPECT_EQ(tween::count(g.object("Arrow")), 1u);  // it keeps bobbing while hidden
    const float dustX = g.object("dust").position().x;
    g.stepFrames(60);
    EXPECT_FLOAT_EQ(g.object("Left1_Part").position().x, 0);
    g.stepFrames(60);
    EXPECT_FLOAT_EQ(g.object("dust").position().x, dustX);  // still waiting out its 2 s
    g.stepFrames(60);
    EXPECT_FLOAT_EQ(g.object("dust").position().x, 4.064997f);
    EXPECT_FLOAT_EQ(g.object("dust").position().y, -2.211686f);
}

TEST(FlowTest, ADisabledStageButtonDoesNothingWhenPressed) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    g.tap("centerMask");
    g.stepFrames(2);
    EXPECT_EQ(tween::count(g.object("Center1_Part")), 0u);
    g.tap("leftMask");
    g.stepFrames(20);
    g.tap("leftMask");  // disabled by its own handler: no second slide, no second tool drop
    EXPECT_EQ(tween::count(g.object("Left1_Part")), 1u);
    EXPECT_EQ(tween::count(g.object("dust")), 1u);
}

TEST(FlowTest, CenterAndRightStagesLinkThroughTheirCompletionMessages) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    g.call("1st_Scene", "Left_PartGo");
    expectOffered(g, {false, true, false});
    EXPECT_EQ(order(g, "centerMask"), 20);
    expectArrowAt(g, 0.34f, 0.4071887f);

    g.tap("centerMask");
    expectOffered(g, {false, false, false});
    EXPECT_EQ(alpha(g, "Arrow"), 0.0f);
    g.stepSeconds(1.0);
    EXPECT_FLOAT_EQ(g.object("Center1_Part").position().x, 0);

    g.call("1st_Scene", "Center_PartGo");
    expectOffered(g, {false, false, true});
    EXPECT_EQ(order(g, "rightMask"), 20);
    expectArrowAt(g, 4.05f, 0.41f);

    g.tap("rightMask");
    expectOffered(g, {false, false, false});
    EXPECT_EQ(alpha(g, "Arrow"), 0.0f);
    // The slide took its first step in the frame of the press.
    g.stepFrames(58);
    EXPECT_EQ(alpha(g, "Arrow"), 0.0f);
    g.stepFrames(1);  // the panel has arrived: "Arrowshow" points at the next button
    EXPECT_FLOAT_EQ(g.object("Right_Part").position().x, 0);
    expectArrowAt(g, 1.942571f, -0.06011873f);
    EXPECT_EQ(alpha(g, "Arrow"), 1.0f);
    const engine::Bounds next = renderer(g, "nextButton").bounds();
    EXPECT_GT(1.942571f, next.min.x);
    EXPECT_LT(1.942571f, next.max.x);
    EXPECT_LT(next.max.y, -0.06011873f - 0.2f);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(FlowTest, NextAndBackButtonsChangeScene) {
    struct Case {
        const char* button;
        int scene;
        const char* file;
    };
    for (const Case c : {Case{"backButton", 0, "0-menu.json"}, Case{"nextButton", 2, "2-repair.json"}}) {
        SCOPED_TRACE(c.button);
        HeadlessGame g(kCleaningScene);
        g.stepFrames(1);
        if (c.scene == 2) {
            g.call("1st_Scene", "RightButton");
            g.stepSeconds(1.1);
        }
        g.tap(c.button);
        // While a scene is still being written its file may be missing: then the load of
        // that very file must have been refused, and nothing else may have gone wrong.
        if (g.world().sceneIndex() != c.scene) {
            ASSERT_EQ(g.errors().size(), 1u);
            EXPECT_NE(g.errors()[0].find(c.file), std::string::npos) << g.errors()[0];
        }
    }
}

TEST(FlowTest, TheBackKeyGoesToTheMenu) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    g.back();
    if (g.world().sceneIndex() != 0) {
        ASSERT_EQ(g.errors().size(), 1u);
        EXPECT_NE(g.errors()[0].find("0-menu.json"), std::string::npos) << g.errors()[0];
    }
}

TEST(FlowTest, TheShippedScriptPlaysTheSceneThroughToTheRepairScene) {
    std::ifstream in(HeadlessGame::shippedAssets() + "/scripts/cleaning.txt");
    ASSERT_TRUE(in) << "no cleaning script";
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HeadlessGame g(kCleaningScene);
    bool leftDone = false, capsDone = false;
    // Play it a line at a time to see each stage end on the way.
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("screenshot", 0) == 0) continue;
        g.play(line);
        if (g.world().sceneIndex() != kCleaningScene) break;
        leftDone = leftDone || buttonEnabled(g, "centerMask");
        capsDone = capsDone || controller(g).caps() == 10;
    }
    EXPECT_TRUE(leftDone);
    EXPECT_TRUE(capsDone);
    EXPECT_EQ(g.world().sceneIndex(), 2);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}
