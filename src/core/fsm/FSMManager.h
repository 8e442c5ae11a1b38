#pragma once
#include "core/modules/ModuleBase.h"

namespace slidekit::core {

// The state-machine module: it holds nothing and overrides nothing. Machines
// (FSM.h) are created, stepped and shut down by their owners.
class FSMManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::core
