#pragma once
#include "core/ModuleBase.h"

namespace slidekit::core {

// Lifecycle only for now: the second tickers arrive with the frame-callback services.
class TimerManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::core
