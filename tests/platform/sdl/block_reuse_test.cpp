// The keeper of freed large blocks hands a block back only for a request it can hold and does
// not waste, keeps within its byte limit by giving up the oldest, and keeps nothing while off.
#include "platform/sdl/block_reuse.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using sdl::BlockKeeper;

void* block(std::size_t size) { return std::malloc(size); }

TEST(BlockKeeperTest, AKeptBlockServesOnlyARequestItHoldsWithoutWastingAQuarter) {
    struct Case {
        std::size_t kept, asked;
        bool served;
    };
    const Case cases[] = {
        {100'000, 100'000, true},  {100'000, 90'000, true}, {100'000, 70'000, false},  // a quarter more is too much
        {100'000, 100'001, false}, {40'000, 40'000, false},                            // too small to keep
        {600'000, 600'000, false},                                                     // too large to keep
    };
    for (const Case& c : cases) {
        BlockKeeper k;
        void* b = block(c.kept);
        const bool kept = k.keep(b, c.kept);
        if (!kept) std::free(b);
        void* got = k.take(c.asked);
        EXPECT_EQ(got != nullptr, c.served) << c.kept << " kept, " << c.asked << " asked";
        if (got) {
            EXPECT_EQ(got, b);
            std::free(got);
        }
        k.releaseAll();
    }
}

TEST(BlockKeeperTest, ItHoldsAtMostItsLimitGivingUpTheOldestAndNothingWhileOff) {
    BlockKeeper k;
    const std::size_t side = 400 * 1024;
    void* first = block(side);
    void* second = block(side);
    void* third = block(side);
    ASSERT_TRUE(k.keep(first, side));
    ASSERT_TRUE(k.keep(second, side));
    ASSERT_TRUE(k.keep(third, side));  // the first goes to make room
    EXPECT_LE(k.keptBytes(), BlockKeeper::kMostKept);
    EXPECT_EQ(k.keptBytes(), 2 * side);
    void* a = k.take(side);
    void* b = k.take(side);
    EXPECT_TRUE((a == second && b == third) || (a == third && b == second));
    EXPECT_EQ(k.take(side), nullptr);
    std::free(a);
    std::free(b);

    k.setOn(false);
    void* c = block(side);
    EXPECT_FALSE(k.keep(c, side));
    std::free(c);
    EXPECT_EQ(k.keptBytes(), 0u);
    EXPECT_EQ(k.reused(), 2u);
}

}  // namespace
