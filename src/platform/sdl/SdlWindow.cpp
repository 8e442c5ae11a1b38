#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/LogConsole.h"
#include "platform/render/ErrorPanel.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/ui/EventSystem.h"

namespace slidekit::platform {

namespace {

// The input timeline's key names for the keys a text field or a game reads.
const char* KeyName(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_DELETE: return "Delete";
    case SDLK_RETURN: return "Return";
    case SDLK_KP_ENTER: return "KeypadEnter";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_TAB: return "Tab";
    case SDLK_SPACE: return "Space";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PageUp";
    case SDLK_PAGEDOWN: return "PageDown";
    // Null tells Pump that the key has no name here, and it then tries letters and digits.
    default: return nullptr;
    }
}

// Set once the window's X display is gone: the window destroyed by another
// client (a window manager, `xdotool windowclose`) or the X server itself.
// Xlib's own handlers would end the process there, before the game's tear-down.
std::atomic<bool> displayLost{false};

void NoteDisplayLost(const char* how) {
    if (!displayLost.exchange(true)) Log::Warning(std::string("the window's display went away (") + how + "): closing");
}

#if defined(SDL_VIDEO_DRIVER_X11)
int OnXError(Display*, XErrorEvent* error) {
    // The window is gone under the renderer; whatever else failed ends the window too.
    NoteDisplayLost(error->error_code == BadWindow || error->error_code == BadDrawable ? "the window was destroyed"
                                                                                      : "an X protocol error");
    return 0;
}
void OnXIOErrorExit(Display*, void*) { NoteDisplayLost("the X server closed the connection"); }
using SetIOErrorExit = void (*)(Display*, XIOErrorExitHandler, void*);
SetIOErrorExit setIOErrorExit = nullptr;  // Xlib's, where it has one
// Called for every connection SDL holds, before that connection's exit handler:
// each is given ours, which returns instead of ending the process.
int OnXIOError(Display* display) {
    if (setIOErrorExit) setIOErrorExit(display, OnXIOErrorExit, nullptr);
    return 0;
}

using SetError = XErrorHandler (*)(XErrorHandler);
using SetIOError = XIOErrorHandler (*)(XIOErrorHandler);
SetError setError = nullptr;
SetIOError setIOError = nullptr;

// Xlib's handlers replaced by ones that close the window instead of ending the
// process. Xlib is the one SDL has loaded already, looked up at run time.
void WatchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    setError = reinterpret_cast<SetError>(dlsym(xlib, "XSetErrorHandler"));
    setIOError = reinterpret_cast<SetIOError>(dlsym(xlib, "XSetIOErrorHandler"));
    // Older Xlibs have no exit handler: there a lost server still ends the process.
    setIOErrorExit = reinterpret_cast<SetIOErrorExit>(dlsym(xlib, "XSetIOErrorExitHandler"));
    if (setIOErrorExit) setIOErrorExit(info.info.x11.display, OnXIOErrorExit, nullptr);
    // SDL keeps Xlib loaded for as long as the window lives.
    dlclose(xlib);
}

// The handlers are the process's: the libraries beneath SDL swap in their own
// for a while and give back the one they found, which need not be ours. Set
// again at every look at the window's events.
void KeepHandlers() {
    if (setError) setError(OnXError);
    if (setIOError) setIOError(OnXIOError);
}
#else
void WatchDisplay(SDL_Window*) {}
void KeepHandlers() {}
#endif

}  // namespace

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlPainter> painter;
    int screenWidth = 0, screenHeight = 0;
    float scale = 1.0f;
    bool videoStarted = false;

    ~Impl() {
        // What SDL holds of a lost display is left for the process's end: SDL's
        // own shut-down puts Xlib's handlers back and then meets the errors of
        // the window that is gone (or of the dead server), which end the process.
        if (displayLost) {
            (void)painter.release();
            return;
        }
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        // SDL_Quit, not only the video subsystem: it also lets go of the display
        // connection and the desktop bus SDL opened for the window.
        if (videoStarted) SDL_Quit();
    }

    // Window pixels to screen pixels from the bottom-left.
    glm::vec2 ToScreen(int x, int y) const {
        // At scale 2 and a screen height of 600, window pixel (100, 200) becomes (50, 500). The
        // scale must not be zero.
        return {static_cast<float>(x) / scale, static_cast<float>(screenHeight) - static_cast<float>(y) / scale};
    }
};

SdlWindow::SdlWindow(const std::string& title, int screenWidth, int screenHeight, float scale)
    : impl(std::make_unique<Impl>()) {
    impl->screenWidth = screenWidth;
    impl->screenHeight = screenHeight;
    impl->scale = scale;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    impl->videoStarted = true;
    // SDL falls back to a window nobody sees when there is no display; a
    // player asked for one only by naming that driver.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(chosen && *chosen))
        throw std::runtime_error("cannot open a window: no display (set DISPLAY, or SDL_VIDEODRIVER=offscreen for a window nobody sees)");
    const int w = std::max(1, static_cast<int>(std::lround(screenWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(screenHeight * scale)));
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!impl->window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    // Accelerated where there is one; SDL falls back to its software renderer.
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!impl->renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    impl->painter = std::make_unique<SdlPainter>(impl->renderer);
    displayLost = false;
    WatchDisplay(impl->window);
    KeepHandlers();
    SDL_StartTextInput();
}

SdlWindow::~SdlWindow() = default;

IPainter& SdlWindow::Painter() { return *impl->painter; }

glm::ivec2 SdlWindow::ScreenSize() const { return {impl->screenWidth, impl->screenHeight}; }

void SdlWindow::ShowPanel(const std::string& text) {
    const int w = impl->screenWidth, h = impl->screenHeight;
    auto& painter = *impl->painter;
    painter.Begin(w, h, {0.0f, 0.0f, 0.0f, 1.0f});
    PaintErrorPanel(painter, text, 0, 0, w, h);
    painter.End();
}

SdlWindow::Happened SdlWindow::Pump(EventSystem& events, const std::function<bool(const EventSystem::Input&)>& take) {
    using Kind = EventSystem::InputKind;
    Happened happened;
    auto queue = [&](EventSystem::Input input) {
        if (take && !take(input)) return;
        happened.inputs.push_back(input);
        events.Queue(std::move(input));
    };
    SDL_Event e;
    KeepHandlers();
    // A window whose display went away ends as one whose close button was pressed.
    happened.closed = displayLost;
    while (!displayLost && SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: happened.closed = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) happened.closed = true;
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) happened.focused = false;
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) happened.focused = true;
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                const int w = std::max(1, static_cast<int>(std::lround(e.window.data1 / impl->scale)));
                const int h = std::max(1, static_cast<int>(std::lround(e.window.data2 / impl->scale)));
                if (w != impl->screenWidth || h != impl->screenHeight) {
                    impl->screenWidth = w;
                    impl->screenHeight = h;
                    happened.resized = glm::ivec2(w, h);
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) queue({Kind::Down, 0, impl->ToScreen(e.button.x, e.button.y), {}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) queue({Kind::Up, 0, impl->ToScreen(e.button.x, e.button.y), {}});
            break;
        case SDL_MOUSEMOTION: queue({Kind::Move, 0, impl->ToScreen(e.motion.x, e.motion.y), {}}); break;
        case SDL_TEXTINPUT: queue({Kind::Text, 0, {}, e.text.text}); break;
        case SDL_KEYDOWN:
            if (const char* name = KeyName(e.key.keysym.sym)) queue({Kind::Key, 0, {}, name});
            else if (e.key.keysym.sym < 128 && std::isalnum(static_cast<int>(e.key.keysym.sym)))
                queue({Kind::Key, 0, {}, std::string(1, static_cast<char>(std::toupper(static_cast<int>(e.key.keysym.sym))))});
            break;
        default: break;
        }
    }
    return happened;
}

}  // namespace slidekit::platform
