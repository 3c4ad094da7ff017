#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/log.h"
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
/// The file is bounded: once an event would take it past kMaxFileBytes it is renamed to
/// `<file>.1` (replacing the one before) and a new file is begun, so the two together never
/// hold more than twice the limit (30 hours of play or more each).
///
/// A file that cannot be written (or is not a regular file) is reported once as a warning;
/// the events stay in memory and `failedWrites` counts the events not written.
class LocalAnalytics final : public Analytics {
public:
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    /// `eventsFile` empty: no file.
    explicit LocalAnalytics(std::string eventsFile = "");

    void initialize() override;
    void progression(ProgressionStatus status, std::string_view name, std::optional<int> score = std::nullopt) override;

    const std::vector<AnalyticsEvent>& events() const { return m_events; }
    const std::string& eventsFile() const { return m_file; }
    /// How many events could not be written to the file.
    int failedWrites() const { return m_failedWrites; }
    /// The warning of the first event not written.
    const engine::WriteFailure& firstFailure() const { return m_firstFailure; }

private:
    void append(const AnalyticsEvent& e);
    /// Appends `text` to the file, rotating it when full; "" or why it failed.
    std::string write(const std::string& text);

    std::string m_file;
    std::vector<AnalyticsEvent> m_events;
    int m_failedWrites = 0;
    bool m_failing = false;  // one warning per run of failed writes
    engine::WriteFailure m_firstFailure;
};

/// `dir/analytics.jsonl`, or empty when `dir` is empty.
std::string analyticsFileIn(const std::string& dir);

}  // namespace services
