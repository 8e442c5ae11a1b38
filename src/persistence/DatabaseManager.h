#pragma once
#include "core/ModuleBase.h"

namespace slidekit::persistence {

// Lifecycle only for now: the two databases arrive with the database manager.
class DatabaseManager : public core::ModuleBase {
public:
    std::int32_t Priority() const override { return -100; }
};

}  // namespace slidekit::persistence
