#pragma once
// The window, the fonts texts are drawn with, and the machine's sound output
// come from the window backend: SDL2 with SDL_ttf and their display, sound
// and font libraries, built as a module of the program's own
// (WINDOW_BACKEND_MODULE, beside the program or in ../lib/slidekit from it)
// that is loaded the first time one of these is asked for. A run that needs
// none of them (a headless run without screenshots, `solve`, `--help`) never
// maps those libraries. Each throws std::runtime_error naming the module file
// when it is missing or cannot be loaded. Main thread only.
#include <memory>
#include <string>

namespace slidekit::platform {

class AudioMixer;
class IAudioDevice;
class IFontFaces;
class IWindow;

std::unique_ptr<IWindow> OpenWindow(const std::string& title, int screenWidth, int screenHeight, float scale);
// The default sound output; throws when there is none (as well as when the
// backend cannot be loaded).
std::unique_ptr<IAudioDevice> OpenSoundDevice(AudioMixer& mixer);
// The faces of the default font, its fallbacks and the emoji font.
std::unique_ptr<IFontFaces> OpenFontFaces();

// What the module's entry point (WINDOW_BACKEND_ENTRY, a C function taking
// nothing) returns: its makers, valid while the process runs.
struct WindowBackend {
    std::unique_ptr<IWindow> (*openWindow)(const std::string& title, int screenWidth, int screenHeight, float scale);
    std::unique_ptr<IAudioDevice> (*openSoundDevice)(AudioMixer& mixer);
    std::unique_ptr<IFontFaces> (*openFontFaces)();
};

inline constexpr const char* WINDOW_BACKEND_MODULE = "slidekit-sdl.so";
inline constexpr const char* WINDOW_BACKEND_ENTRY = "slidekit_window_backend";

}  // namespace slidekit::platform
