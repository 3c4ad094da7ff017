/*
 * Checks how script text is parsed and how its commands act on a running game. The first three
 * tests use parseScript alone, which either returns a list of Command records or throws a
 * LoadError. The other three start a headless game on the runner fixture, calling gesture methods
 * directly or handing script text to play. A malformed script throws, while a command that fails
 * during play is logged in errors() and the rest still runs. Frame totals are checked too, at 60
 * frames to the second.
 */
#include <gtest/gtest.h>

#include "app/script.h"
#include "platform/engine/components.h"
#include "platform/engine/errors.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "support/headless_game.h"

using app::Command;

TEST(Script, ParsesEveryCommandAndSkipsCommentsAndBlankLines) {
    const auto cmds = app::parseScript(R"(# a comment
wait 1.5
frames 3

press 1 -2.5   # trailing comment
move 3 4
release
tap button
drag dust 1 2 0.5
dragto cthing7 Rect1 1
call 1st_Scene SelectStars 4
back
dump out.json
screenshot a.png
finger 2 press 1 1
finger 0 drag dust 1 2 0.5
finger 9 release
resize 720 1280
)",
                                       "t.txt");
    // This must be an ASSERT, since the checks below index up to 15 and a shorter list would be
    // read past its end.
    ASSERT_EQ(cmds.size(), 16u);
    EXPECT_EQ(cmds[0].kind, Command::Kind::Wait);
    EXPECT_DOUBLE_EQ(cmds[0].seconds, 1.5);
    EXPECT_EQ(cmds[2].line, 5);
    EXPECT_FLOAT_EQ(cmds[2].y, -2.5f);
    EXPECT_EQ(cmds[7].target, "Rect1");
    EXPECT_EQ(cmds[8].arg, 4);
    EXPECT_EQ(cmds[11].file, "a.png");
    // Without "finger" a pointer command is finger 0's.
    EXPECT_EQ(cmds[2].finger, 0);
    // The finger prefix makes no command of its own; it only sets the finger field of the command
    // it precedes.
    EXPECT_EQ(cmds[12].kind, Command::Kind::Press);
    EXPECT_EQ(cmds[12].finger, 2);
    EXPECT_FLOAT_EQ(cmds[12].y, 1);
    EXPECT_EQ(cmds[13].kind, Command::Kind::Drag);
    EXPECT_EQ(cmds[13].name, "dust");
    // Nine is the highest finger number accepted; the table in the next test has 10 and -1
    // refused.
    EXPECT_EQ(cmds[14].finger, 9);
    EXPECT_EQ(cmds[15].kind, Command::Kind::Resize);
    EXPECT_EQ(cmds[15].width, 720);
    EXPECT_EQ(cmds[15].height, 1280);
}

TEST(Script, ABadLineNamesItsLineAndReason) {
    // Each pair is a bad line and a part of its expected message. The first member is a
    // std::string so that the NUL case can give its length, 21, where a plain literal would end
    // after "a.png". Arguments are checked from left to right: "720x1280" is one word, so it fails
    // as a width before the missing height is noticed.
    const std::pair<std::string, const char*> cases[] = {
        {"jump 1 2", "t.txt:2: unknown command \"jump\""},
        {"wait", "t.txt:2: \"wait\" needs seconds"},
        {"wait soon", "seconds must be a number, got \"soon\""},
        {"wait -1", "seconds must lie in"},
        {"press 1", "\"press\" needs Y"},
        {"press 1 nan", "Y must be a number"},
        {"tap", "\"tap\" needs an object name"},
        {"frames 2.5", "must be an integer"},
        {"release now", "unexpected \"now\" after \"release\""},
        {"call a b c", "the argument must be an integer"},
        {std::string("screenshot a.png\0.txt", 21), "t.txt:2: a NUL byte in the line"},
        {"gate", "\"gate\" needs pass, fail or close"},
        {"gate maybe", "\"gate\" takes pass, fail or close, got \"maybe\""},
        {"finger", "\"finger\" needs a finger number"},
        {"finger 10 press 1 1", "a finger number out of range"},
        {"finger -1 release", "a finger number out of range"},
        {"finger 1", "\"finger\" needs a command after its number"},
        {"finger 1 wait 2", "\"finger\" goes before press, move, release, tap, drag or dragto, not \"wait\""},
        {"finger 1 finger 2 release", "not \"finger\""},
        {"finger 1 press 1", "\"press\" needs Y"},
        {"resize 720", "\"resize\" needs a height"},
        {"resize 720 12", "a height out of range"},
        {"resize 720x1280", "a width must be an integer"},
    };
    for (const auto& [line, message] : cases) {
        try {
            app::parseScript("wait 1\n" + line, "t.txt");
            // A non-fatal failure, so one wrongly accepted line doesn't hide the results of the
            // cases after it.
            ADD_FAILURE() << line << ": accepted";
        } catch (const engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << line << " -> " << e.what();
        }
    }
}

TEST(Script, AByteOrderMarkIsSkippedAndABadWordIsEchoedCutAndEscaped) {
    // Left in place, the three mark bytes would stick to "wait" and make it an unknown command.
    const auto cmds = app::parseScript("\xEF\xBB\xBFwait 1\nframes 2\n", "t.txt");
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].kind, Command::Kind::Wait);
    // A file saved with Windows line ends and tabs splits as at any other white space.
    const auto crlf = app::parseScript("wait\t1\r\n\r\nframes\v2 \f\r\n", "t.txt");
    ASSERT_EQ(crlf.size(), 2u);
    EXPECT_EQ(crlf[1].frames, 2);
    // The second line holds only a carriage return, so it counts as blank yet still advances the
    // line number to 3.
    EXPECT_EQ(crlf[1].line, 3);
    // Echoed whole, this word was 20 MB of stderr with the escape sequences raw.
    const std::string word = "\x1b[2J" + std::string(1 << 20, 'x');
    // The long word is tried in three places that echo input: as a command name, as a number and
    // as a surplus word.
    for (const std::string& line : {word, "wait " + word, "release " + word}) {
        try {
            app::parseScript(line, "t.txt");
            ADD_FAILURE() << "accepted";
        } catch (const engine::LoadError& e) {
            const std::string m = e.what();
            EXPECT_LT(m.size(), 300u);
            EXPECT_NE(m.find("\"\\x1b[2Jxxx"), std::string::npos) << m;
            // The size given is that of the whole word, not of the shortened echo: 4 bytes of
            // escape sequence plus 1048576 of "x".
            EXPECT_NE(m.find("...\" (1048580 bytes)"), std::string::npos) << m;
            EXPECT_EQ(m.find('\x1b'), std::string::npos) << m;
        }
    }
}

TEST(Script, TapsReachButtonsAndDisabledButtonsDoNothing) {
    HeadlessGame g(HeadlessGame::fixture("runner"), 0);
    g.stepFrames(1);
    g.tap("button");
    g.tap("off");
    g.back();  // the scene's back binding plays the beep too
    const auto d = g.dump();
    // Starting at -1 makes a dump without the beeper fail the check below, rather than pass for
    // zero plays.
    int plays = -1;
    for (const auto& o : d["objects"])
        if (o["name"] == "beeper") plays = o["plays"];
    // One play comes from "button" and one from back; a play from the disabled "off" would make it
    // three.
    EXPECT_EQ(plays, 2);
    EXPECT_TRUE(g.errors().empty());
}

TEST(Script, DragMovesThePointerSoTheObjectsPositionArrives) {
    HeadlessGame g(HeadlessGame::fixture("runner"), 0);
    g.stepFrames(1);
    // No component follows the pointer here, so check the pointer's end point instead.
    g.drag("block", -4, 2, 0.25);
    // The drag leaves the pointer down at its end point, so a script can hold there, and release
    // has to be called separately.
    EXPECT_TRUE(g.world().pointerHeld());
    EXPECT_EQ(g.world().pressedObject(), &g.object("block"));
    const auto s = g.world().pointerScreen();
    // The pointer is kept in screen coordinates, so it is taken back through the camera to compare
    // with the world point given to drag; the tolerance covers rounding on the way.
    const auto w = g.world().mainCamera().screenToWorld({s.x, s.y, 0}, g.world().screenSize());
    EXPECT_NEAR(w.x, -4, 1e-3);
    EXPECT_NEAR(w.y, 2, 1e-3);
    g.release();
    EXPECT_FALSE(g.world().pointerHeld());
    // The first frame, the drag over 0.25 s (a press frame and 15 moves), the release.
    EXPECT_EQ(g.world().frame(), 1 + 16 + 1);
}

TEST(Script, AMissingObjectIsLoggedAndTheScriptGoesOn) {
    HeadlessGame g(HeadlessGame::fixture("runner"), 0);
    g.play("tap ghost\nwait 0.5\ntap button\n");
    ASSERT_EQ(g.errors().size(), 1u);
    EXPECT_EQ(g.errors()[0], "SCRIPT: [line 1] no active object named \"ghost\"");
    // Half a second of waiting is 30 frames and the tap on the button takes 2; the tap on the
    // missing object uses none.
    EXPECT_EQ(g.world().frame(), 30 + 2);
    // Answering a parental gate that is not open is the same kind of slip.
    g.play("gate pass\ntap button\n");
    // Errors pile up across calls to play, so the first one is still at index 0, while line
    // numbers start again at 1 with each script.
    ASSERT_EQ(g.errors().size(), 2u);
    EXPECT_EQ(g.errors()[1], "SCRIPT: [line 1] no parental gate is open");
    EXPECT_EQ(g.world().frame(), 30 + 2 + 2);
}
