#pragma once
#include <vector>

#include "core/modules/InstanceFactory.h"

namespace slidekit::runtime {

// The class registry of the whole system, in its fixed order.
std::vector<core::TypeInfo> SystemTypes();

// Makes InstanceFactory serve SystemTypes(); call before the launcher is created.
void InstallSystemRegistry();

}  // namespace slidekit::runtime
