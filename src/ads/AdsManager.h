#pragma once
#include "core/modules/ModuleBase.h"

namespace slidekit::ads {

// Lifecycle only for now: ad channels arrive with the ads manager.
class AdsManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::ads
