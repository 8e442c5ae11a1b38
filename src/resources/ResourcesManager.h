#pragma once
#include "core/ModuleBase.h"

namespace slidekit::resources {

// Lifecycle only for now: loading by logical name arrives with the resources manager.
class ResourcesManager : public core::ModuleBase {
public:
    std::int32_t Priority() const override { return -100; }
};

}  // namespace slidekit::resources
