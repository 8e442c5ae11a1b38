#pragma once
// The engine's own UI component kinds, which every template can use.
#include <functional>

#include "platform/scene/ComponentRegistry.h"

namespace slidekit::platform {

void AddUiKinds(const std::function<void(ComponentRegistry::Kind)>& add);

}  // namespace slidekit::platform
