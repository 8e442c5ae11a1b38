#pragma once
// A window that shows a run's frames and turns its events into the same input
// the input timeline gives: the mouse is pointer 0 (the left button touches),
// typed text and keys go to the event system. The painter draws at the
// screen's size; the window shows it scaled by `scale`. The window can be
// resized: its new size divided by `scale` is the new screen size, which the
// caller gives the game (the picture is never stretched out of proportion).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/IPainter.h"
#include "platform/ui/EventSystem.h"

namespace slidekit::platform {

class SdlWindow {
public:
    // Throws std::runtime_error naming the reason when no window can open
    // (no display, no video driver).
    SdlWindow(const std::string& title, int screenWidth, int screenHeight, float scale);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    IPainter& Painter();
    // The screen size the window shows now (its size divided by the scale).
    glm::ivec2 ScreenSize() const;

    struct Happened {
        bool closed = false;          // the window's close button (or the system's quit)
        std::optional<bool> focused;  // the last focus change, if any
        std::vector<EventSystem::Input> inputs;  // what was queued, in order
        std::optional<glm::ivec2> resized;       // the last new screen size, if any
    };
    // Fills the window with a plain dark panel showing `text` (wrapped, cut at
    // the bottom), as when the game cannot run.
    void ShowPanel(const std::string& text);

    // Handles the window's waiting events, queuing pointer, text and key input;
    // an input `take` refuses (something over the game took it) is not queued.
    Happened Pump(EventSystem& events, const std::function<bool(const EventSystem::Input&)>& take = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace slidekit::platform
