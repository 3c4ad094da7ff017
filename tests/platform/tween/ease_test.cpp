/*
 * Checks the easing curves in two ways: against single values worked out beforehand, and through
 * the symmetries that tie the In, Out and InOut curve of a family together. A curve is reached by
 * its name alone, which tween::ease() takes along with a time from 0 to 1. Unknown names act as
 * linear instead of failing, so the family test first asserts that a name is known.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/tween/tween.h"

namespace {

struct Family {
    const char* name;
    bool inOutJoinsInAndOut;  // Back and Elastic use a wider overshoot and period for InOut
};
const Family kFamilies[] = {{"Quad", true}, {"Cubic", true}, {"Quart", true}, {"Quint", true},  {"Sine", true},
                            {"Expo", true}, {"Circ", true},  {"Back", false}, {"Bounce", true}, {"Elastic", false}};

TEST(EaseTest, ClosedFormValues) {
    // For example, easeInOutCubic at 0.75 is 1 - 4 * 0.25^3 = 0.9375. The four times for
    // easeOutBounce, 0.2, 0.5, 0.8 and 0.95, fall on its four separate arcs, so each branch is
    // tried.
    struct Point {
        const char* curve;
        float t;
        float expected;
    };
    // Worked out from the curves' equations (Back's overshoot 1.70158, Elastic's period 0.3).
    const Point points[] = {
        {"linear", 0.3f, 0.3f},
        {"easeInQuad", 0.5f, 0.25f},
        {"easeOutQuad", 0.5f, 0.75f},
        {"easeInOutQuad", 0.25f, 0.125f},
        {"easeInCubic", 0.5f, 0.125f},
        {"easeOutCubic", 0.5f, 0.875f},
        {"easeInOutCubic", 0.75f, 0.9375f},
        {"easeInQuart", 0.5f, 0.0625f},
        {"easeOutQuart", 0.5f, 0.9375f},
        {"easeInOutQuart", 0.25f, 0.03125f},
        {"easeInQuint", 0.5f, 0.03125f},
        {"easeOutQuint", 0.5f, 0.96875f},
        {"easeInOutQuint", 0.75f, 0.984375f},
        {"easeInSine", 0.5f, 0.29289322f},
        {"easeOutSine", 0.5f, 0.70710678f},
        {"easeInOutSine", 0.25f, 0.14644661f},
        {"easeInExpo", 0.5f, 0.03125f},
        {"easeOutExpo", 0.5f, 0.96875f},
        {"easeInOutExpo", 0.25f, 0.015625f},
        {"easeInCirc", 0.5f, 0.13397460f},
        {"easeOutCirc", 0.5f, 0.86602540f},
        {"easeInOutCirc", 0.25f, 0.06698730f},
        {"easeInBack", 0.5f, -0.08769750f},
        {"easeOutBack", 0.5f, 1.08769750f},
        {"easeInOutBack", 0.25f, -0.09968184f},
        {"easeOutBounce", 0.2f, 0.3025f},
        {"easeOutBounce", 0.5f, 0.765625f},
        {"easeOutBounce", 0.8f, 0.94f},
        {"easeOutBounce", 0.95f, 0.98453125f},
        {"easeInBounce", 0.5f, 0.234375f},
        {"easeInOutBounce", 0.25f, 0.1171875f},
        {"easeInElastic", 0.5f, -0.015625f},
        {"easeOutElastic", 0.5f, 1.015625f},
        {"easeInOutElastic", 0.25f, 0.01196944f},
    };
    for (const Point& p : points) EXPECT_NEAR(tween::ease(p.curve, p.t), p.expected, 1e-5f) << p.curve << " at " << p.t;
}

// Every family: exact ends, In mirrors Out, InOut is point-symmetric about its middle, and
// (where the constants agree) InOut is In
// squeezed into the first half and Out into the second. A wrong sign or constant in one
// branch breaks one of these.
TEST(EaseTest, FamiliesMirrorAndJoinAtTheirEnds) {
    for (const auto& [family, joins] : kFamilies) {
        const std::string in = std::string("easeIn") + family, out = std::string("easeOut") + family,
                          inOut = std::string("easeInOut") + family;
        for (const std::string& name : {in, out, inOut}) {
            // Has to come first: a misspelt name would be linear, and a straight line passes the
            // end and mirror checks below.
            ASSERT_TRUE(tween::isKnownEase(name)) << name;
            EXPECT_NEAR(tween::ease(name, 0), 0, 1e-6f) << name;
            EXPECT_NEAR(tween::ease(name, 1), 1, 1e-6f) << name;
        }
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            // With Quad at 0.3, In gives 0.09 and Out at 0.7 gives 0.91, which add up to 1.
            EXPECT_NEAR(tween::ease(in, t), 1 - tween::ease(out, 1 - t), 1e-5f) << family << " at " << t;
            EXPECT_NEAR(tween::ease(inOut, t), 1 - tween::ease(inOut, 1 - t), 1e-5f) << family << " at " << t;
            // Back and Elastic stop here, since their InOut is not made of the plain In and Out.
            if (!joins) continue;
            // With Quad at 0.3 this is half of In at 0.6, 0.18; at 0.7 the other branch gives 0.5
            // + 0.5 * 0.64 = 0.82.
            if (t < 0.5f)
                EXPECT_NEAR(tween::ease(inOut, t), 0.5f * tween::ease(in, 2 * t), 1e-5f) << family << " at " << t;
            else
                EXPECT_NEAR(tween::ease(inOut, t), 0.5f + 0.5f * tween::ease(out, 2 * t - 1), 1e-5f)
                    << family << " at " << t;
        }
    }
}

TEST(EaseTest, NamesAreCaseInsensitiveAndUnknownNamesAreLinear) {
    EXPECT_TRUE(tween::isKnownEase("EASEOUTBOUNCE"));
    EXPECT_TRUE(tween::isKnownEase("Linear"));
    EXPECT_FLOAT_EQ(tween::ease("easeoutbounce", 0.5f), 0.765625f);
    EXPECT_FALSE(tween::isKnownEase("easeOutWobble"));
    // A prefix without a family is not a curve.
    EXPECT_FALSE(tween::isKnownEase("easeOut"));
    // The time comes back unchanged, as linear does.
    EXPECT_FLOAT_EQ(tween::ease("easeOutWobble", 0.4f), 0.4f);
}

}  // namespace
