/*
 * Holds the one Services record the process shares, created on first use with null pointers.
 */
#include "platform/services/services.h"

namespace services {

Services& current() {
    static Services s;
    return s;
}

}  // namespace services
