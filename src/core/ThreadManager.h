#pragma once
#include "core/ModuleBase.h"

namespace slidekit::core {

// Lifecycle only for now: worker actions and the main-thread queue arrive with the dispatcher.
class ThreadManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::core
