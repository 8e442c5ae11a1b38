#include "platform/WindowBackend.h"

#include <filesystem>
#include <stdexcept>

#include "platform/IWindow.h"
#include "platform/SharedLibrary.h"
#include "platform/audio/IAudioDevice.h"
#include "platform/render/TextLayout.h"

namespace slidekit::platform {

namespace {

// The module beside the program (the build tree), else where an installed
// program keeps it; an error names the first place.
std::string ModulePath() {
    const std::filesystem::path folder = ProgramFolder();
    const auto beside = folder / WINDOW_BACKEND_MODULE;
    const auto installed = folder.parent_path() / "lib" / "slidekit" / WINDOW_BACKEND_MODULE;
    if (!std::filesystem::exists(beside) && std::filesystem::exists(installed)) return installed.string();
    return beside.string();
}

const WindowBackend& Backend() {
    // A failed load is tried again on the next call: the error reaches each caller.
    static const WindowBackend* backend = nullptr;
    if (!backend) {
        try {
            auto library = SharedLibrary::Open(ModulePath());
            backend = reinterpret_cast<const WindowBackend* (*)()>(library.Symbol(WINDOW_BACKEND_ENTRY))();
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string("the window backend: ") + e.what());
        }
    }
    return *backend;
}

}  // namespace

std::unique_ptr<IWindow> OpenWindow(const std::string& title, int screenWidth, int screenHeight, float scale) {
    return Backend().openWindow(title, screenWidth, screenHeight, scale);
}

std::unique_ptr<IAudioDevice> OpenSoundDevice(AudioMixer& mixer) { return Backend().openSoundDevice(mixer); }

std::unique_ptr<IFontFaces> OpenFontFaces() { return Backend().openFontFaces(); }

}  // namespace slidekit::platform
