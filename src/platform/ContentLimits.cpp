/*
 * Holds the process's single set of limits, built on first use.
 */
#include "platform/ContentLimits.h"

namespace slidekit::platform {

ContentLimits& ContentLimits::Current() {
    static ContentLimits limits;
    return limits;
}

}  // namespace slidekit::platform
