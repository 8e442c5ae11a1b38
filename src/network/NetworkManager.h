#pragma once
#include "core/modules/ModuleBase.h"

namespace slidekit::network {

// Lifecycle only for now: the connector tick arrives with the network manager.
class NetworkManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::network
