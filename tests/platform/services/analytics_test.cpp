#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/services/analytics_local.h"

using services::ProgressionStatus;

TEST(LocalAnalyticsTest, EventsGoToTheLogTheListAndOneJsonLineEach) {
    const auto file = std::filesystem::temp_directory_path() / "tidytruck-analytics-test.jsonl";
    std::filesystem::remove(file);
    engine::Log::instance().clear();
    engine::Log::instance().setEcho(false);
    {
        services::LocalAnalytics a(file.string());
        a.initialize();
        a.progression(ProgressionStatus::Start, "game");
        a.progression(ProgressionStatus::Complete, "game", 1);
        ASSERT_EQ(a.events().size(), 3u);
        EXPECT_EQ(a.events()[2].score, 1);
    }
    std::vector<std::string> logged;
    for (const auto& e : engine::Log::instance().entries()) logged.push_back(e.text);
    EXPECT_EQ(logged, (std::vector<std::string>{"ANALYTICS: initialised", "ANALYTICS: [game] start",
                                                "ANALYTICS: [game] complete, score 1"}));
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "initialize");
    EXPECT_EQ(lines[1]["status"], "start");
    EXPECT_FALSE(lines[1].contains("score"));
    EXPECT_EQ(lines[2]["name"], "game");
    EXPECT_EQ(lines[2]["score"], 1);
    EXPECT_TRUE(lines[2]["time"].is_number_integer());
    std::filesystem::remove(file);
}

TEST(LocalAnalyticsTest, AFileThatCannotBeWrittenWarnsOnceAndKeepsTheEvents) {
    engine::Log::instance().clear();
    engine::Log::instance().setEcho(false);
    services::LocalAnalytics a("/nonexistent-dir/for/sure/analytics.jsonl");
    a.progression(ProgressionStatus::Start, "game");
    a.progression(ProgressionStatus::Start, "game");
    int warnings = 0;
    for (const auto& e : engine::Log::instance().entries()) warnings += e.level == engine::LogLevel::Warning;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(a.events().size(), 2u);
}

// The events file grew by 33 KB per simulated hour without end. Once full it moves aside
// (replacing the one before), so the two files together stay under twice the limit.
TEST(LocalAnalyticsTest, TheEventsFileIsRotatedWhenFullAndStaysBounded) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("tt-analytics-rotate-" + std::to_string(::getpid()) + ".jsonl");
    const fs::path old = file.string() + ".1";
    fs::remove(file);
    fs::remove(old);
    engine::Log::instance().clear();
    engine::Log::instance().setEcho(false);
    const std::string nearlyFull(services::LocalAnalytics::kMaxFileBytes - 10, '\n');
    std::ofstream(file, std::ios::binary) << nearlyFull;
    services::LocalAnalytics a(file.string());
    a.progression(ProgressionStatus::Start, "game");
    EXPECT_EQ(fs::file_size(old), nearlyFull.size()) << "the full file is kept whole as .1";
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(nlohmann::json::parse(line)["status"], "start");
    // Hours of play: the pair never holds more than twice the limit, and nothing fails.
    for (int i = 0; i < 20000; ++i) a.progression(ProgressionStatus::Complete, "game", 1);
    EXPECT_LE(fs::file_size(file), services::LocalAnalytics::kMaxFileBytes);
    EXPECT_LE(fs::file_size(old), services::LocalAnalytics::kMaxFileBytes);
    EXPECT_GT(fs::file_size(file) + fs::file_size(old), services::LocalAnalytics::kMaxFileBytes);
    EXPECT_EQ(a.failedWrites(), 0);
    for (const auto& e : engine::Log::instance().entries()) EXPECT_NE(e.level, engine::LogLevel::Warning) << e.text;

    // What is not a regular file at the old file's name is not replaced: the event is not
    // written and that is counted (the run reports it), the file stays at its limit.
    fs::remove(old);
    ASSERT_EQ(::mkfifo(old.c_str(), 0644), 0);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << nearlyFull;
    a.progression(ProgressionStatus::Start, "game");
    EXPECT_TRUE(fs::is_fifo(old));
    EXPECT_EQ(fs::file_size(file), nearlyFull.size());
    EXPECT_EQ(a.failedWrites(), 1);
    fs::remove(file);
    fs::remove(old);
}
