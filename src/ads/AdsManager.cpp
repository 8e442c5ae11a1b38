#include "ads/AdsManager.h"
