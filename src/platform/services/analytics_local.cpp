#include "platform/services/analytics_local.h"
#include "platform/engine/bounded.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace services {

LocalAnalytics::LocalAnalytics(std::string eventsFile) : m_file(std::move(eventsFile)) {}

void LocalAnalytics::initialize() {
    AnalyticsEvent e{"initialize", std::nullopt, "", std::nullopt};
    engine::log::info("ANALYTICS: initialised");
    append(e);
}

void LocalAnalytics::progression(ProgressionStatus status, std::string_view name, std::optional<int> score) {
    AnalyticsEvent e{"progression", status, std::string(name), score};
    std::string line = "ANALYTICS: [" + e.name + "] " + std::string(statusName(status));
    if (score) line += ", score " + std::to_string(*score);
    engine::log::info(std::move(line));
    append(e);
}

void LocalAnalytics::append(const AnalyticsEvent& e) {
    engine::appendBounded(m_events, e);
    if (m_file.empty()) return;
    nlohmann::json j;
    j["event"] = e.kind;
    if (e.status) j["status"] = statusName(*e.status);
    if (e.kind == "progression") j["name"] = e.name;
    if (e.score) j["score"] = *e.score;
    j["time"] =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string text = j.dump() + "\n";
    std::FILE* f = std::fopen(m_file.c_str(), "ab");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (!ok && !m_failing) engine::log::warning("ANALYTICS: [" + m_file + "] cannot append the event");
    m_failing = !ok;
}

std::string analyticsFileIn(const std::string& dir) {
    if (dir.empty()) return "";
    return dir.back() == '/' ? dir + "analytics.jsonl" : dir + "/analytics.jsonl";
}

}  // namespace services
