#pragma once
#include "core/ModuleBase.h"

namespace slidekit::resources {

// Lifecycle only for now: object-copy pools arrive with the scene-object pools.
class SceneObjectPoolManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::resources
