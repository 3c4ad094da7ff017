// The same script and seed must play the same game: the world's digest agrees at every frame
// across runs, and the playthrough's digests match the sequence kept in the repository.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/script.h"
#include "app/session.h"
#include "game/scenes.h"
#include "platform/engine/log.h"
#include "reliability/world_digest.h"
#include "support/files.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

struct PlayedRun {
    std::vector<std::uint64_t> digests;  // one per frame
    std::string dump;                    // the state dump at the end
};

// Plays a shipped script from the menu, headless, with the store in memory.
PlayedRun play(const std::string& script, std::uint64_t seed) {
    engine::Log::instance().setEcho(false);
    engine::Log::instance().clear();
    app::SessionOptions o;
    o.assetRoot = HeadlessGame::shippedAssets();
    o.prefsFile = ":memory:";
    o.seed = seed;
    app::Session session(o);
    session.start(game::scenes::kMenu);
    const fs::path out = fs::temp_directory_path() / ("tt-determinism-" + std::to_string(::getpid()));
    fs::create_directories(out);
    app::ScriptPlayer player(app::parseScript(readFile(fs::path(TT_SOURCE_DIR) / "assets/scripts" / script), script),
                             out.string());
    PlayedRun r;
    while (player.beforeFrame(session)) {
        session.step();
        r.digests.push_back(worldDigest(session.world()));
    }
    r.dump = session.dump();
    fs::remove_all(out);
    return r;
}

/// Each frame's digest folded into the one before, so one line vouches for every frame up to it.
std::vector<std::pair<std::size_t, std::uint64_t>> checkpoints(const std::vector<std::uint64_t>& digests) {
    constexpr std::size_t kEvery = 60;
    std::vector<std::pair<std::size_t, std::uint64_t>> out;
    Digest chain;
    for (std::size_t i = 0; i < digests.size(); ++i) {
        chain.add(digests[i]);
        if ((i + 1) % kEvery == 0 || i + 1 == digests.size()) out.emplace_back(i + 1, chain.value());
    }
    return out;
}

std::string format(const std::vector<std::pair<std::size_t, std::uint64_t>>& points) {
    std::string s =
        "# The playthrough's world digests: frame, then every frame's digest chained up to it.\n"
        "# Regenerate after a deliberate change of the game: TT_UPDATE_GOLDEN=1 reliability_tests "
        "--gtest_filter='Replay.*'\n";
    char line[64];
    for (const auto& [frame, h] : points) {
        std::snprintf(line, sizeof line, "%zu %016llx\n", frame, static_cast<unsigned long long>(h));
        s += line;
    }
    return s;
}

}  // namespace

TEST(Determinism, TwoRunsOfTheSameScriptAndSeedAgreeAtEveryFrame) {
    const PlayedRun a = play("playthrough.txt", 12345);
    const PlayedRun b = play("playthrough.txt", 12345);
    ASSERT_GT(a.digests.size(), 600u);
    ASSERT_EQ(a.digests.size(), b.digests.size());
    for (std::size_t i = 0; i < a.digests.size(); ++i)
        ASSERT_EQ(a.digests[i], b.digests[i]) << "the runs part at frame " << i + 1;
    EXPECT_EQ(a.dump, b.dump);
    // The digest sees what the seed changes (blinks, particles), not only the frame count.
    EXPECT_NE(play("playthrough.txt", 54321).digests, a.digests);
    std::cout << "[ frames   ] " << a.digests.size() << " frames agree\n";
}

TEST(Replay, ThePlaythroughMatchesTheRecordedDigests) {
    const fs::path golden = fs::path(TT_SOURCE_DIR) / "tests/fixtures/reliability/playthrough.digests";
    const std::string now = format(checkpoints(play("playthrough.txt", 0).digests));
    if (const char* u = std::getenv("TT_UPDATE_GOLDEN"); u && *u == '1') {
        fs::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << now;
        GTEST_SKIP() << "wrote " << golden;
    }
    ASSERT_TRUE(fs::exists(golden)) << "no recorded digests; run with TT_UPDATE_GOLDEN=1 to record them";
    const std::string was = readFile(golden);
    if (now == was) return;
    std::istringstream a(was), b(now);
    std::string la, lb;
    while (std::getline(a, la) && std::getline(b, lb))
        if (la != lb) break;
    FAIL() << "the playthrough no longer plays as recorded; first difference: recorded \"" << la << "\", now \"" << lb
           << "\". If the game was changed on purpose, regenerate with TT_UPDATE_GOLDEN=1.";
}
