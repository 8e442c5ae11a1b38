#pragma once
#include "core/ModuleBase.h"

namespace slidekit::core {

// Lifecycle only for now: frame callbacks arrive with the frame-callback services.
class LoopManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::core
