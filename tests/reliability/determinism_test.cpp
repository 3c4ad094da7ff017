// The same script and seed must play the same game: the world's digest agrees at every frame
// across runs, and the playthrough's digests match the sequence kept in the repository.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

// Plays a shipped script headless and reduces the world after every step to a digest, so that two
// runs can be compared frame by frame. One test compares runs in memory. Another folds the digests
// into checkpoints and compares their text with a recorded file. On a mismatch, the field tables
// recorded beside it serve to name the object and field that differ. The digest checkpoints and
// the field tables are paired by index, so both must pick the same frames: this multiple, plus the
// last frame.
constexpr std::size_t kCheckpointEvery = 60;

// digests[i] belongs to frame i + 1. The tables stay empty unless play() is asked for them.
struct PlayedRun {
    std::vector<std::uint64_t> digests;  // one per frame
    std::vector<FieldTable> tables;      // the field table at each checkpoint
    std::string dump;                    // the state dump at the end
};

// Plays a shipped script from the menu, headless, with the store in memory; with `tables`, keeps
// the field table of each checkpoint frame too.
PlayedRun play(const std::string& script, std::uint64_t seed, bool tables = false) {
    // The log is a single instance shared by every run in the process, so each run silences and
    // clears it before its session starts.
    engine::Log::instance().setEcho(false);
    engine::Log::instance().clear();
    app::SessionOptions o;
    o.assetRoot = HeadlessGame::shippedAssets();
    o.prefsFile = ":memory:";
    o.seed = seed;
    app::Session session(o);
    session.start(game::scenes::kMenu);
    // The process id keeps test processes running at the same time out of each other's folder.
    // Runs within one process reuse the name one after another, each removing the folder at its
    // end.
    const fs::path out = fs::temp_directory_path() / ("tt-determinism-" + std::to_string(::getpid()));
    fs::create_directories(out);
    app::ScriptPlayer player(app::parseScript(readFile(fs::path(TT_SOURCE_DIR) / "assets/scripts" / script), script),
                             out.string());
    PlayedRun r;
    FieldTable last;
    // When the player returns false the loop ends without a step, so that call adds no digest.
    while (player.beforeFrame(session)) {
        session.step();
        r.digests.push_back(worldDigest(session.world()));
        if (!tables) continue;
        last = worldFieldTable(session.world());
        // Moving out of last is fine here because the next pass assigns it again before it is
        // read.
        if (r.digests.size() % kCheckpointEvery == 0) r.tables.push_back(std::move(last));
    }
    // Keeps the final frame when it falls between checkpoints: 150 frames give tables for 60, 120
    // and 150. With 120 frames the remainder is 0 and nothing is added, as the last table was
    // already moved into the list.
    if (tables && r.digests.size() % kCheckpointEvery != 0) r.tables.push_back(std::move(last));
    r.dump = session.dump();
    fs::remove_all(out);
    return r;
}

/// Each frame's digest folded into the one before, so one line vouches for every frame up to it.
std::vector<std::pair<std::size_t, std::uint64_t>> checkpoints(const std::vector<std::uint64_t>& digests) {
    constexpr std::size_t kEvery = kCheckpointEvery;
    std::vector<std::pair<std::size_t, std::uint64_t>> out;
    // The chain is never reset between checkpoints, so a change at frame 61 leaves the value for
    // frame 60 alone and carries into the one for 120 and those after it.
    Digest chain;
    for (std::size_t i = 0; i < digests.size(); ++i) {
        chain.add(digests[i]);
        // A last frame that is also a multiple of 60 satisfies both conditions but is added once,
        // which matches the tables play() keeps.
        if ((i + 1) % kEvery == 0 || i + 1 == digests.size()) out.emplace_back(i + 1, chain.value());
    }
    return out;
}

// The test compares this whole text, header included, so rewording the header also makes an
// existing recording differ.
std::string format(const std::vector<std::pair<std::size_t, std::uint64_t>>& points) {
    std::string s =
        "# The playthrough's world digests: frame, then every frame's digest chained up to it.\n"
        "# Regenerate after a deliberate change of the game: TT_UPDATE_GOLDEN=1 reliability_tests "
        "--gtest_filter='Replay.*'\n";
    char line[64];
    for (const auto& [frame, h] : points) {
        // The digest is padded to 16 hex digits, the same form formatTables() writes in its "#
        // for" line; readTables() compares the two as strings.
        std::snprintf(line, sizeof line, "%zu %016llx\n", frame, static_cast<unsigned long long>(h));
        s += line;
    }
    return s;
}

std::string formatTables(const std::vector<std::pair<std::size_t, std::uint64_t>>& points,
                         const std::vector<FieldTable>& tables) {
    std::string s =
        "# The playthrough's field table at each checkpoint of playthrough.digests, written with it: frame, then\n"
        "# the world, each object in scene order and the settings, nine fields of two hex digits each (see\n"
        "# tests/reliability/world_digest.h). Read only to name what differs when the digests no longer match.\n";
    char head[64];
    // Ties the tables to one recording through its last chained digest, which depends on every
    // frame before it.
    std::snprintf(head, sizeof head, "# for %016llx\n",
                  static_cast<unsigned long long>(points.empty() ? 0 : points.back().second));
    s += head;
    for (std::size_t i = 0; i < points.size() && i < tables.size(); ++i)
        s += std::to_string(points[i].first) + " " + tables[i].line() + "\n";
    return s;
}

/// The recorded field table of each checkpoint frame, if the file belongs to `digests` (its
/// "# for" line names their last chained digest).
std::map<std::size_t, std::string> readTables(const fs::path& file, const std::string& lastDigest) {
    std::map<std::size_t, std::string> out;
    if (!fs::exists(file)) return out;
    std::istringstream in(readFile(file));
    std::string line;
    bool belongs = false;
    while (std::getline(in, line)) {
        // This must come before the comment skip below, since the line itself starts with '#'. The
        // prefix is six characters long, hence substr(6).
        if (line.starts_with("# for ")) belongs = line.substr(6) == lastDigest;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        // Splits at the first space only, so "60 ..." is stored under 60 with the rest of the line
        // whole.
        if (space != std::string::npos) out[std::stoul(line.substr(0, space))] = line.substr(space + 1);
    }
    // An empty map tells the caller that the tables are missing or belong to other digests.
    if (!belongs) out.clear();
    return out;
}

}  // namespace

TEST(Determinism, TwoRunsOfTheSameScriptAndSeedAgreeAtEveryFrame) {
    const PlayedRun a = play("playthrough.txt", 12345);
    const PlayedRun b = play("playthrough.txt", 12345);
    // Two runs that both stopped early could agree trivially, so a minimum length is required
    // first.
    ASSERT_GT(a.digests.size(), 600u);
    // Stops the test on unequal lengths, since the loop below indexes both runs up to a's size.
    ASSERT_EQ(a.digests.size(), b.digests.size());
    for (std::size_t i = 0; i < a.digests.size(); ++i)
        ASSERT_EQ(a.digests[i], b.digests[i]) << "the runs part at frame " << i + 1;
    EXPECT_EQ(a.dump, b.dump);
    // The digest sees what the seed changes (blinks, particles), not only the frame count.
    EXPECT_NE(play("playthrough.txt", 54321).digests, a.digests);
    std::cout << "[ frames   ] " << a.digests.size() << " frames agree\n";
}

TEST(Replay, ThePlaythroughMatchesTheRecordedDigests) {
    const fs::path dir = fs::path(TT_SOURCE_DIR) / "tests/fixtures/reliability";
    const fs::path golden = dir / "playthrough.digests", fields = dir / "playthrough.fields";
    const PlayedRun run = play("playthrough.txt", 0, true);
    const auto points = checkpoints(run.digests);
    const std::string now = format(points);
    // Only a value starting with '1' records; unset, empty or "0" goes on to compare.
    if (const char* u = std::getenv("TT_UPDATE_GOLDEN"); u && *u == '1') {
        fs::create_directories(dir);
        std::ofstream(golden, std::ios::binary) << now;
        // Both files come from the same run, so the "# for" line matches the digests written
        // beside it.
        std::ofstream(fields, std::ios::binary) << formatTables(points, run.tables);
        GTEST_SKIP() << "wrote " << golden << " and " << fields;
    }
    ASSERT_TRUE(fs::exists(golden)) << "no recorded digests; run with TT_UPDATE_GOLDEN=1 to record them";
    const std::string was = readFile(golden);
    if (now == was) return;
    std::istringstream a(was), b(now);
    std::string la, lb, lastRecorded;
    // Leaves the first differing pair in la and lb. If the recording runs out first, la ends up
    // empty.
    while (std::getline(a, la) && std::getline(b, lb)) {
        if (la != lb) break;
    }
    std::istringstream all(was);
    for (std::string line; std::getline(all, line);)
        if (!line.empty()) lastRecorded = line;
    // Name the first object and field that differ, from the recorded field table of the first
    // checkpoint that differs or, where the state there happens to agree, of a later one.
    std::string named =
        "unknown: tests/fixtures/reliability/playthrough.fields is missing or was written for other digests";
    const std::size_t space = lastRecorded.find(' ');
    const auto tables = readTables(fields, space == std::string::npos ? "" : lastRecorded.substr(space + 1));
    if (!tables.empty()) {
        // A line such as "120 <digest>" gives 120, and earlier checkpoints are skipped because
        // they agreed. A header line or an exhausted recording gives 0, so every checkpoint is
        // considered.
        const std::size_t firstFrame = la.empty() || la[0] == '#' ? 0 : std::stoul(la.substr(0, la.find(' ')));
        // This stands when no table differs. It can happen because the chain covers every frame: a
        // deviation at frame 70 that is gone by 120 still changes the digest at 120.
        named = "the field tables agree at every checkpoint from frame " + std::to_string(firstFrame);
        for (std::size_t i = 0; i < points.size() && i < run.tables.size(); ++i) {
            if (points[i].first < firstFrame) continue;
            // Looked up by frame rather than index, since a run of another length ends on a frame
            // the recording may lack.
            const auto it = tables.find(points[i].first);
            if (it == tables.end()) continue;
            const std::string diff = firstFieldDifference(it->second, run.tables[i]);
            if (diff.empty()) continue;
            named = "at frame " + std::to_string(points[i].first) + ", " + diff;
            break;
        }
    }
    FAIL() << "the playthrough no longer plays as recorded; first difference: recorded \"" << la << "\", now \"" << lb
           << "\"; first object and field that differ: " << named
           << ". If the game was changed on purpose, regenerate with TT_UPDATE_GOLDEN=1.";
}

TEST(Replay, AFieldTableNamesTheFirstObjectAndFieldThatDiffer) {
    HeadlessGame g(game::scenes::kMenu);
    g.stepFrames(2);
    const std::string recorded = worldFieldTable(g.world()).line();
    // Two tables of an untouched world must agree, or the differences found below would prove
    // nothing.
    EXPECT_EQ(firstFieldDifference(recorded, worldFieldTable(g.world())), "");

    engine::GameObject& o = g.object("bucket");
    const engine::Vector3 was = o.localPosition();
    o.setLocalPosition({was.x + 0.001f, was.y, was.z});
    const std::string moved = firstFieldDifference(recorded, worldFieldTable(g.world()));
    EXPECT_NE(moved.find("\"bucket\""), std::string::npos) << moved;
    EXPECT_NE(moved.find("field local position"), std::string::npos) << moved;
    // Puts the bucket back so that the new object is the only difference left to find.
    o.setLocalPosition(was);

    g.world().createObject("Newcomer");
    const std::string added = firstFieldDifference(recorded, worldFieldTable(g.world()));
    EXPECT_NE(added.find("\"Newcomer\""), std::string::npos) << added;
    EXPECT_NE(added.find("the recording had another object here"), std::string::npos) << added;
}
