// The settings file of the simulated SDKs (--sdk-sim, and --ads-sim for its ads
// part): settings, or a std::runtime_error naming the file and the key.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/ads/SimulatedMobileAds.h"
#include "platform/services/SimulatedSdks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        slidekit::platform::services::SdkSimulation::FromJson(text, "sdk.json");
    } catch (const std::runtime_error&) {
    }
    try {
        slidekit::platform::ads::SimulatedSettings::FromJson(text, "ads.json");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
