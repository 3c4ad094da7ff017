#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/services/analytics.h"

namespace services {

/// One reported analytics call.
struct AnalyticsEvent {
    std::string kind;  ///< "initialize" or "progression"
    std::optional<ProgressionStatus> status;
    std::string name;
    std::optional<int> score;
};

/// The shipped analytics service: nothing leaves the machine. Each call is kept in memory
/// (the state dump's "analytics" list), written to the log as "ANALYTICS: ..." and appended
/// as one JSON object per line to an events file, when one is given:
///
///     {"event":"progression","status":"complete","name":"game","score":1,"time":1766500000}
///
/// A file that cannot be written is reported once as a warning; the events stay in memory.
class LocalAnalytics final : public Analytics {
public:
    /// `eventsFile` empty: no file.
    explicit LocalAnalytics(std::string eventsFile = "");

    void initialize() override;
    void progression(ProgressionStatus status, std::string_view name, std::optional<int> score = std::nullopt) override;

    const std::vector<AnalyticsEvent>& events() const { return m_events; }
    const std::string& eventsFile() const { return m_file; }

private:
    void append(const AnalyticsEvent& e);

    std::string m_file;
    std::vector<AnalyticsEvent> m_events;
    bool m_failing = false;
};

/// `dir/analytics.jsonl`, or empty when `dir` is empty.
std::string analyticsFileIn(const std::string& dir);

}  // namespace services
