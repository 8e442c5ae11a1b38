#pragma once
// A window that shows a run's frames and turns its events into the same input
// the input timeline gives: the mouse is pointer 0 (the left button touches),
// typed text and keys go to the event system. The painter draws at the
// screen's size; the window shows it scaled. The window can be resized: its
// new size divided by the scale is the new screen size, which the caller gives
// the game (the picture is never stretched out of proportion).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/EventSystem.h"

namespace slidekit::platform {

class IPainter;

class IWindow {
public:
    virtual ~IWindow() = default;

    virtual IPainter& Painter() = 0;
    // The screen size the window shows now (its size divided by the scale).
    virtual glm::ivec2 ScreenSize() const = 0;

    struct Happened {
        bool closed = false;          // the window's close button (or the system's quit)
        std::optional<bool> focused;  // the last focus change, if any
        std::vector<EventSystem::Input> inputs;  // what was queued, in order
        std::optional<glm::ivec2> resized;       // the last new screen size, if any
    };
    // Fills the window with a plain dark panel showing `text` (wrapped, cut at
    // the bottom), as when the game cannot run.
    virtual void ShowPanel(const std::string& text) = 0;

    // Handles the window's waiting events, queuing pointer, text and key input;
    // an input `take` refuses (something over the game took it) is not queued.
    virtual Happened Pump(EventSystem& events, const std::function<bool(const EventSystem::Input&)>& take) = 0;
    Happened Pump(EventSystem& events) { return Pump(events, nullptr); }
};

}  // namespace slidekit::platform
