#include "resources/ResourcesManager.h"
