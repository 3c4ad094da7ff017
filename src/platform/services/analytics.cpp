/*
 * Spells a progression status as text; anything but Start reads as "complete".
 */
#include "platform/services/analytics.h"

namespace services {

std::string_view statusName(ProgressionStatus status) {
    return status == ProgressionStatus::Start ? "start" : "complete";
}

}  // namespace services
