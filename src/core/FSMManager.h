#pragma once
#include "core/ModuleBase.h"

namespace slidekit::core {

// Lifecycle only for now: state machines arrive with the state-machine services.
class FSMManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::core
