#pragma once
// Converts a clip's samples to another rate once, so the mixer only ever sums
// clips at its own rate. libsoxr at its high-quality setting (20-bit, a
// linear-phase filter that passes 91% of the lower rate's band): clicks and
// bells keep their brightness and fold nothing back, and the first converted
// sample stands where the first original one did.
#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

// Nothing to do when the clip is at `rate` already or has no rate. Afterwards
// the clip lasts ceil(samples * rate / old rate) samples, as many as it took
// mix frames before; `length` keeps the original duration. Raises
// std::runtime_error with libsoxr's reason if the conversion fails.
void ResampleClip(AudioClip& clip, int rate);

}  // namespace slidekit::platform
