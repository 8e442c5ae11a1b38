// The entry point of the window backend module: the program finds it by name
// when it first needs a window, fonts or a sound device.
#include "platform/WindowBackend.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TtfFonts.h"

namespace slidekit::platform {
namespace {

const WindowBackend SDL_BACKEND{
    [](const std::string& title, int screenWidth, int screenHeight, float scale) -> std::unique_ptr<IWindow> {
        return std::make_unique<SdlWindow>(title, screenWidth, screenHeight, scale);
    },
    [](AudioMixer& mixer) -> std::unique_ptr<IAudioDevice> { return std::make_unique<SdlAudioDevice>(mixer); },
    []() -> std::unique_ptr<IFontFaces> { return std::make_unique<TtfFonts>(); },
};

}  // namespace
}  // namespace slidekit::platform

extern "C" __attribute__((visibility("default"))) const slidekit::platform::WindowBackend* slidekit_window_backend() {
    return &slidekit::platform::SDL_BACKEND;
}
