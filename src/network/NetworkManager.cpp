#include "network/NetworkManager.h"
