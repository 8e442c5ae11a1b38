#include "audio/AudioManager.h"
