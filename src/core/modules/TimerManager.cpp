#include "core/modules/TimerManager.h"

#include <chrono>
#include <cmath>

#include "platform/GameClock.h"

namespace slidekit::core {

std::int64_t TimerManager::GetTimeStamp(bool bflag) {
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const double units = bflag ? duration<double>(sinceEpoch).count()
                               : duration<double, std::milli>(sinceEpoch).count();
    return std::llrint(units);  // the default rounding mode sends ties to even
}

void TimerManager::OnInit() {
    // Seconds, so the one-per-tick increment keeps the counter a time stamp.
    currentTime = GetTimeStamp(true);
    ModuleBase::OnInit();
}

void TimerManager::OnLateUpdate() {
    passTime += platform::Clock().fixedDeltaTime;
    if (passTime >= 1.0f) {
        currentTime += 1;
        tickerList.Run(currentTime);
        passTime = 0.0f;  // the excess is dropped, not carried
    }
}

}  // namespace slidekit::core
