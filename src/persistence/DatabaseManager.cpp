#include "persistence/DatabaseManager.h"
