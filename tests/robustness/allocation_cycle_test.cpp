// Live heap blocks across menu -> cleaning -> menu cycles driven by real taps: after a warm-up
// cycle every further cycle leaves the count where it was, for our heap (global operator new
// is replaced in this test binary) and for SDL's (SDL_GetNumAllocations, with the offscreen
// SDL front end drawing every frame).

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/front_end_factory.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/services/ad_local_networks.h"
#include "platform/services/services.h"
#include "support/headless_game.h"

namespace {
std::atomic<long long> g_liveBlocks{0};
}

// GCC pairs the inlined malloc of these replacements with the sized delete and warns; the
// pairs are matched (all are ours).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) {
        ++g_liveBlocks;
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The library's temporary buffers (std::stable_sort) come from the nothrow form; a sanitizer
// runtime has its own, which must not meet our delete.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    void* p = std::malloc(n ? n : 1);
    if (p) ++g_liveBlocks;
    return p;
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept {
    if (!p) return;
    --g_liveBlocks;
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

// Into the cleaning scene with the menu's play button once its intro has brought it in, and
// back with the scene's back button. The front end's sprite cache drops sizes unused for a
// while in a sweep once a second, so a cycle lasts whole seconds (660 frames): each count
// then falls at the same point of the sweep and of the menu's animations.
constexpr const char* kCycle =
    "wait 9\n"
    "tap button1\n"
    "frames 2\n"
    "wait 1\n"
    "tap backButton\n"
    "frames 54\n";

struct Counts {
    long long ours;
    int sdl;
};

/// The shipped game from its menu, cycled by `kCycle`, counted after each cycle.
class Cycles {
public:
    explicit Cycles(bool withFrontEnd) {
        app::Session& s = m_game.session();
        if (withFrontEnd) {
            // A small offscreen picture keeps the software drawing quick; every sprite is
            // still rasterised and every sound synthesised.
            m_frontEnd = app::makeFrontEnd({320, 180, false, true, HeadlessGame::shippedAssets()}, s.assets());
            if (m_frontEnd) s.setFrontEnd(m_frontEnd.get());
        }
        m_ads = dynamic_cast<services::LocalAdNetworks*>(services::current().ads);
    }
    ~Cycles() { m_game.session().setFrontEnd(nullptr); }

    bool hasFrontEnd() const { return m_frontEnd != nullptr; }
    HeadlessGame& game() { return m_game; }

    /// Runs one cycle and counts; fails the test if it did not come back to the menu.
    Counts next() {
        app::Session& s = m_game.session();
        app::ScriptPlayer player(app::parseScript(kCycle, "cycle"));
        while (player.beforeFrame(s)) {
            s.step();
            s.present();
        }
        EXPECT_EQ(m_game.world().sceneIndex(), 0) << "a cycle did not come back to the menu";
        EXPECT_TRUE(m_game.errors().empty()) << m_game.errors().front();
        // The log and the ad calls are records for the state dump, bounded but growing until
        // full; they are emptied at each count so that the count is the game's own.
        engine::Log::instance().clear();
        if (m_ads) m_ads->clearCalls();
        return Counts{g_liveBlocks.load(), SDL_GetNumAllocations()};
    }

private:
    HeadlessGame m_game{0};
    std::unique_ptr<engine::FrontEnd> m_frontEnd;
    services::LocalAdNetworks* m_ads = nullptr;
};

}  // namespace

TEST(AllocationCycleTest, HeadlessTheGameLeavesExactlyNoLiveBlockPerCycleAfterWarmUp) {
    Cycles c(false);
    c.next();
    const Counts warm = c.next();  // the second cycle still sizes a few containers
    for (int i = 3; i <= 8; ++i) {
        const Counts now = c.next();
        std::printf("headless, cycle %d: %+lld live blocks (%lld after warm-up)\n", i, now.ours - warm.ours, warm.ours);
        EXPECT_EQ(now.ours, warm.ours) << "cycle " << i;
    }
}

TEST(AllocationCycleTest, WithTheSdlFrontEndNeitherHeapGrowsAcrossCycles) {
    Cycles c(true);
    if (!c.hasFrontEnd()) GTEST_SKIP() << "no SDL front end could be opened";
    // The sprite cache fills over the first cycles: sizes a scale animation meets, the
    // shapes of the bursts, the font at each size.
    for (int i = 0; i < 4; ++i) c.next();
    const Counts warm = c.next();
    long long lowest = warm.ours, highest = warm.ours;
    int sdlHighest = warm.sdl;
    for (int i = 6; i <= 17; ++i) {
        const Counts now = c.next();
        std::printf("SDL front end, cycle %d: %+lld live blocks ours, %+d SDL (%lld and %d after warm-up)\n", i,
                    now.ours - warm.ours, now.sdl - warm.sdl, warm.ours, warm.sdl);
        lowest = std::min(lowest, now.ours);
        highest = std::max(highest, now.ours);
        sdlHighest = std::max(sdlHighest, now.sdl);
    }
    // Our count at a cycle's end varies by a few blocks with what the front end has in flight
    // (particle bursts of random lifetimes), never with a trend: a block lost per cycle would
    // spread it by 12. SDL's renderer keeps a pool of draw commands as large as the busiest
    // frame so far, which may rise by a few entries when a frame draws more than any before;
    // a texture lost per cycle (several SDL allocations each) would pass 32 within 12 cycles.
    EXPECT_LE(highest - lowest, 8);
    EXPECT_LE(sdlHighest - warm.sdl, 32);
}
