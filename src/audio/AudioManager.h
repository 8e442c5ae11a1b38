#pragma once
#include "core/modules/ModuleBase.h"

namespace slidekit::audio {

// Lifecycle only for now: audio channels arrive with the audio manager.
class AudioManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::audio
