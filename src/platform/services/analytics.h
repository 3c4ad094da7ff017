#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace services {

/// Status of a progression event.
enum class ProgressionStatus { Start, Complete };

/// "start" or "complete", as the log, the event file and the state dump spell it.
std::string_view statusName(ProgressionStatus status);

/// The game analytics service: initialised once per run, then told about progression.
class Analytics {
public:
    virtual ~Analytics() = default;
    /// Starts the service; the menu calls it once per run of the app.
    virtual void initialize() = 0;
    /// Reports that the progression `name` started or completed, optionally with a score.
    virtual void progression(ProgressionStatus status, std::string_view name,
                             std::optional<int> score = std::nullopt) = 0;
};

}  // namespace services
