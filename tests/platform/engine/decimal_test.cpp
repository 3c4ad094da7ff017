// Decimal parsing and the dump's shortest floats: the desktop's charconv path and the
// browser build's strtod/snprintf path must agree on every case.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/decimal.h"

namespace {

// For a rejected text the value is never compared, so the 0 in those rows is only a filler.
struct ParseCase {
    const char* text;
    bool ok;
    double value;
};

TEST(Decimal, BothParsersAcceptAndRejectTheSameTexts) {
    // On its own, strtod would skip the space in " 1", take "+1" and the hexadecimal "0x10", and
    // read just the front of "1 ", "1e" or "1,5". These rows hold the fallback to plain decimals
    // that use up the whole text.
    const ParseCase cases[] = {
        {"0", true, 0},         {"1.5", true, 1.5}, {"-2", true, -2},  {"1e3", true, 1000},
        {"2.5E-1", true, 0.25}, {".5", true, 0.5},  {"+1", false, 0},  {" 1", false, 0},
        {"1 ", false, 0},       {"0x10", false, 0}, {"1e", false, 0},  {"", false, 0},
        {"1.2.3", false, 0},    {"abc", false, 0},  {"1,5", false, 0}, {"--1", false, 0},
    };
    for (const ParseCase& c : cases) {
        // No accepted row has the value -7, so a parser that returns true without storing a result
        // fails as well.
        double charconv = -7, fallback = -7;
        EXPECT_EQ(engine::parseDouble(c.text, charconv), c.ok) << c.text;
        EXPECT_EQ(engine::detail::parseDoubleByStrtod(c.text, fallback), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(charconv, c.value) << c.text;
            EXPECT_DOUBLE_EQ(fallback, c.value) << c.text;
        } else {
            EXPECT_EQ(charconv, -7) << c.text << " changed the value it rejected";
            EXPECT_EQ(fallback, -7) << c.text << " changed the value it rejected";
        }
    }
    // Both read "inf" and "nan" (their callers reject numbers that are not finite).
    double v = 0;
    EXPECT_TRUE(engine::detail::parseDoubleByStrtod("inf", v) && std::isinf(v));
    EXPECT_TRUE(engine::parseDouble("inf", v) && std::isinf(v));
}

TEST(Decimal, ShortestFloatsAreTheSameOnBothPaths) {
    const float cases[] = {0.3f,
                           -30.99f,
                           1.0f / 3.0f,
                           0.0f,
                           1e-7f,
                           123456.79f,
                           16.0f / 9.0f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min()};
    for (float f : cases) {
        const double a = engine::shortestDouble(f), b = engine::detail::shortestDoubleBySnprintf(f);
        // The comparison is exact because both paths must settle on the same digits, not merely on
        // close ones.
        EXPECT_EQ(a, b) << f;
        EXPECT_EQ(static_cast<float>(a), f) << "does not read back as the same float";
    }
    // Widening 0.3f directly gives about 0.3000000119, which also reads back as the same float.
    // Only this line demands the double nearest to the short decimal 0.3.
    EXPECT_EQ(engine::shortestDouble(0.3f), 0.3);
}

}  // namespace
