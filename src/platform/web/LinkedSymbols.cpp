// What the native program opens at run time (libsndfile, libsoxr, libpng, the window
// backend module) is linked into the page; SharedLibrary finds it here by name.
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <soxr.h>
#include <stdexcept>
#include <string>

#include "platform/IWindow.h"
#include "platform/WindowBackend.h"
#include "platform/render/PngLibrary.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/web/WebAudioDevice.h"

namespace slidekit::platform {

namespace {

// The page's backend: no window (the canvas is the page's own), Web Audio, and
// the same text faces as natively.
const WindowBackend PAGE_BACKEND{
    [](const std::string&, int, int, float) -> std::unique_ptr<IWindow> {
        throw std::runtime_error("a page opens no window: it draws into its canvas");
    },
    [](AudioMixer& mixer) -> std::unique_ptr<IAudioDevice> { return std::make_unique<web::WebAudioDevice>(mixer); },
    []() -> std::unique_ptr<IFontFaces> { return std::make_unique<TtfFonts>(); },
};

const WindowBackend* PageBackend() { return &PAGE_BACKEND; }

struct Linked {
    const char* name;
    void* address;
};

const Linked LINKED[] = {
    {"sf_open", reinterpret_cast<void*>(&sf_open)},
    {"sf_open_virtual", reinterpret_cast<void*>(&sf_open_virtual)},
    {"sf_readf_float", reinterpret_cast<void*>(&sf_readf_float)},
    {"sf_writef_float", reinterpret_cast<void*>(&sf_writef_float)},
    {"sf_command", reinterpret_cast<void*>(&sf_command)},
    {"sf_close", reinterpret_cast<void*>(&sf_close)},
    {"sf_error", reinterpret_cast<void*>(&sf_error)},
    {"sf_strerror", reinterpret_cast<void*>(&sf_strerror)},
    {"sf_error_number", reinterpret_cast<void*>(&sf_error_number)},
    {"soxr_quality_spec", reinterpret_cast<void*>(&soxr_quality_spec)},
    {"soxr_io_spec", reinterpret_cast<void*>(&soxr_io_spec)},
    {"soxr_oneshot", reinterpret_cast<void*>(&soxr_oneshot)},
#define SLIDEKIT_PNG_LINK(name) {"png_" #name, reinterpret_cast<void*>(&png_##name)},
    SLIDEKIT_PNG_FUNCTIONS(SLIDEKIT_PNG_LINK)
#undef SLIDEKIT_PNG_LINK
    {WINDOW_BACKEND_ENTRY, reinterpret_cast<void*>(&PageBackend)},
};

}  // namespace

void* LinkedSymbol(const char* name) {
    for (const auto& linked : LINKED)
        if (std::strcmp(linked.name, name) == 0) return linked.address;
    return nullptr;
}

}  // namespace slidekit::platform
