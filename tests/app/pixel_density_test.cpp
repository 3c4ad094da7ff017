#include "app/pixel_density.h"

#include <gtest/gtest.h>

using app::PixelDensity;

namespace {

constexpr double kDisplay = 1000.0 / 60;

/// Presents `frames` frames `intervalMs` apart from `clock` on; returns the density after.
double run(PixelDensity& d, double& clock, int frames, double intervalMs) {
    for (int i = 0; i < frames; ++i) {
        d.presented(clock);
        clock += intervalMs;
    }
    return d.value();
}

/// Presents frames `intervalMs` apart until the density changes (at most `frames`).
double runUntilChange(PixelDensity& d, double& clock, int frames, double intervalMs) {
    for (int i = 0; i < frames; ++i) {
        const bool changed = d.presented(clock);
        clock += intervalMs;
        if (changed) break;
    }
    return d.value();
}

}  // namespace

TEST(PixelDensity, StartsAtTheDeviceDensityCappedAndNeverGoesBelowOne) {
    const struct {
        double device, cap, start, lowest;
    } cases[] = {
        {2.6, 2, 2, 1},        {3, 2, 2, 1},     {1.5, 2, 1.5, 1}, {1, 2, 1, 1},
        {0.75, 2, 0.75, 0.75}, {2.6, 8, 2.6, 1}, {0, 2, 1, 1},  // a browser that reports nothing: one pixel a CSS pixel
    };
    for (const auto& c : cases) {
        PixelDensity d(c.device, c.cap);
        EXPECT_DOUBLE_EQ(d.value(), c.start) << c.device << " capped at " << c.cap;
        double clock = 0;
        // Every frame three display intervals late, for a long while.
        run(d, clock, 3000, 3 * kDisplay);
        EXPECT_DOUBLE_EQ(d.value(), c.lowest) << c.device << " capped at " << c.cap;
    }
}

TEST(PixelDensity, LowersWhileFramesAreLateAndRaisesWhenThereIsRoomButNotBackToWhatFailed) {
    PixelDensity d(2.6, 2);
    double clock = 0;
    // On time at the cap: it stays there.
    EXPECT_DOUBLE_EQ(run(d, clock, 600, kDisplay), 2);
    // Twice the interval: down about by the square root of the lateness, and at least a step.
    const double late = runUntilChange(d, clock, 2 * PixelDensity::kWindow, 2 * kDisplay);
    EXPECT_LT(late, 2);
    EXPECT_GE(late, 1.3);
    // Frames on time again: the density climbs, but stays below the one that was late...
    const double back = run(d, clock, 1200, kDisplay);
    EXPECT_GT(back, late);
    EXPECT_LT(back, 2);
    // ...until that one has been out of reach for a while; then it is tried again.
    clock += PixelDensity::kCeilingMs;
    EXPECT_DOUBLE_EQ(run(d, clock, 1200, kDisplay), 2);
}

TEST(PixelDensity, SlowFramesJustAfterAChangeOrAPauseDoNotCount) {
    PixelDensity d(3, 2);
    double clock = 0;
    run(d, clock, 300, kDisplay);
    // A rasterisation after a change or the first frames after a pause are slow: fewer than
    // the settling frames of them move nothing.
    d.interrupted();
    clock += 60000;  // the page was hidden for a minute
    EXPECT_DOUBLE_EQ(run(d, clock, PixelDensity::kSettleFrames, 5 * kDisplay), 2);
    EXPECT_DOUBLE_EQ(run(d, clock, 300, kDisplay), 2);
    // A display faster than the game's step (120 Hz) is no reason to lower, nor is a
    // frame now and then that misses (a garbage collection: one in fifteen, three steps late).
    PixelDensity fast(2, 2);
    clock = 0;
    EXPECT_DOUBLE_EQ(run(fast, clock, 900, kDisplay / 2), 2);
    for (int i = 0; i < 60; ++i) run(fast, clock, 1, i % 15 == 0 ? 3 * kDisplay : kDisplay / 2);
    EXPECT_DOUBLE_EQ(fast.value(), 2);
}

TEST(PixelDensity, JudgesTheRateOfFramesNotTheirTypicalInterval) {
    // A display shows frames whole intervals apart: a page that misses every fourth one has a
    // median interval of one display interval but runs at 0.75 of the rate. It is lowered...
    const struct {
        int every;  // one interval in `every` is two display intervals
        bool lowered;
    } cases[] = {{4, true}, {6, true}, {20, false}, {40, false}};
    for (const auto& c : cases) {
        PixelDensity d(2.6, 2);
        double clock = 0;
        for (int i = 0; i < 1200; ++i) run(d, clock, 1, i % c.every == 0 ? 2 * kDisplay : kDisplay);
        // ...while one missed frame in twenty (0.95 of the rate) keeps the picture sharp.
        EXPECT_EQ(d.value() < 2, c.lowered) << "one in " << c.every << " missed: " << d.value();
    }
}
