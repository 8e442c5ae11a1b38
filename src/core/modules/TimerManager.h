#pragma once
#include <cstdint>

#include "core/Callback.h"
#include "core/modules/ModuleBase.h"

namespace slidekit::core {

using Ticker = Callback<void(std::int64_t)>;

// Calls its tickers once per accumulated second of fixed time steps, passing a
// counter that starts at the wall-clock time in seconds and grows by one per tick.
class TimerManager : public ModuleBase {
public:
    void AddTicker(Ticker ticker) { tickerList.Add(std::move(ticker)); }
    void RemoveTicker(const Ticker& ticker) { tickerList.Remove(ticker); }

    // The counter; 0 before init.
    std::int64_t GetTimeStamp() const { return currentTime; }
    // Wall-clock time since 1970-01-01 UTC, in whole seconds (bflag) or
    // milliseconds, rounded to the nearest unit (ties to even).
    static std::int64_t GetTimeStamp(bool bflag);

    void OnInit() override;
    void OnLateUpdate() override;

private:
    std::int64_t currentTime = 0;
    float passTime = 0.0f;  // 32-bit on purpose: 50 steps of 0.02 stay just below 1
    CallbackList<void(std::int64_t)> tickerList;
};

}  // namespace slidekit::core
