#include <gtest/gtest.h>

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
