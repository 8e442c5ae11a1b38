#pragma once
// The page's input, as the window's is: the mouse (its main button) and the
// first touch are pointer 0, further touches the next pointers; typed text and
// the named keys go to the event system, which gives them to the focused field.
// Positions are taken in the canvas's drawn pixels, whatever size the page
// shows it at, from the bottom-left as the screen counts them. Also tells when
// the page is hidden or shown again (the game pauses and resumes).
#include <optional>
#include <vector>

#include "platform/ui/EventSystem.h"

namespace slidekit::platform::web {

class PageInput {
public:
    PageInput();  // listens on the canvas and the page from now on
    ~PageInput();
    PageInput(const PageInput&) = delete;
    PageInput& operator=(const PageInput&) = delete;

    struct Happened {
        std::optional<bool> visible;  // the last change, if any
    };
    // Queues what arrived since the last call into `events`.
    Happened Pump(EventSystem& events);

    // Called by the page's event handlers.
    void Add(EventSystem::Input input) { waiting.push_back(std::move(input)); }
    void SetVisible(bool visible) { visibility = visible; }

private:
    std::vector<EventSystem::Input> waiting;
    std::optional<bool> visibility;
};

}  // namespace slidekit::platform::web
