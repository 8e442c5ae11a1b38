#include "resources/SceneObjectPoolManager.h"
