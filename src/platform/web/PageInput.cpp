/*
 * Carries browser events to the event system in two steps. The page's handlers call the exported C
 * functions at the bottom, which add to the queue of the PageInput in `current`; Pump later moves
 * that queue into the EventSystem in order of arrival. Events that arrive while no PageInput
 * exists are dropped.
 */
#include "platform/web/PageInput.h"

#include <string>

#include <emscripten/emscripten.h>

#include "platform/scene/Transform.h"

namespace slidekit::platform::web {

namespace {

PageInput* current = nullptr;  // the one listening

// The page's listeners: positions in canvas pixels from the top-left; each
// touch keeps the pointer it got while it lasts (the lowest one free).
EM_JS(void, Listen, (), {
    var canvas = document.getElementById('canvas');
    function at(clientX, clientY) {
        // The box is the canvas's size as shown, which can differ from its drawn size: on a canvas
        // 800 pixels wide shown 400 wide, a click 100 from the left edge gives x 200.
        var box = canvas.getBoundingClientRect();
        return [(clientX - box.left) * canvas.width / box.width, (clientY - box.top) * canvas.height / box.height];
    }
    function send(kind, pointer, clientX, clientY) {
        var p = at(clientX, clientY);
        Module._slidekit_web_pointer(kind, pointer, p[0], p[1]);
    }
    var mouseDown = false;
    canvas.addEventListener('mousedown', function(e) {
        if (e.button != 0) return;
        mouseDown = true;
        send(0, 0, e.clientX, e.clientY);
    });
    window.addEventListener('mousemove', function(e) { send(1, 0, e.clientX, e.clientY); });
    window.addEventListener('mouseup', function(e) {
        // Listening on the window catches a release outside the canvas; the flag ignores releases
        // whose press began elsewhere on the page.
        if (e.button != 0 || !mouseDown) return;
        mouseDown = false;
        send(2, 0, e.clientX, e.clientY);
    });
    var touches = {};
    function pointerOf(id) {
        if (id in touches) return touches[id];
        var used = Object.values(touches), next = 0;
        while (used.indexOf(next) >= 0) ++next;
        return touches[id] = next;
    }
    function touched(kind) {
        return function(e) {
            // Keeps the browser from following a touch with emulated mouse events, which would
            // arrive as a second press of pointer 0. It works only because the listeners are
            // registered as not passive.
            e.preventDefault();
            for (var i = 0; i < e.changedTouches.length; ++i) {
                var t = e.changedTouches[i];
                send(kind, pointerOf(t.identifier), t.clientX, t.clientY);
                // Freed after sending, since pointerOf still needs the entry. With pointers 0 and
                // 1 down, lifting the first lets the next touch take 0 again.
                if (kind == 2) delete touches[t.identifier];
            }
        };
    }
    canvas.addEventListener('touchstart', touched(0), {passive: false});
    canvas.addEventListener('touchmove', touched(1), {passive: false});
    canvas.addEventListener('touchend', touched(2), {passive: false});
    canvas.addEventListener('touchcancel', touched(2), {passive: false});
    var names = {Backspace: 'Backspace', Delete: 'Delete', Enter: 'Return', Escape: 'Escape', Tab: 'Tab',
                 ' ': 'Space', ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down',
                 Home: 'Home', End: 'End', PageUp: 'PageUp', PageDown: 'PageDown'};
    window.addEventListener('keydown', function(e) {
        // Leaves shortcuts such as copy or reload to the browser.
        if (e.ctrlKey || e.metaKey || e.altKey) return;
        var name = names[e.key];
        if (e.key == 'Enter' && e.location == 3) name = 'KeypadEnter';
        if (!name && /^[a-zA-Z0-9]$/.test(e.key)) name = e.key.toUpperCase();
        if (name) Module.ccall('slidekit_web_key', null, ['number', 'string'], [1, name]);
        // Spreading counts code points, so an emoji made of two UTF-16 units passes as text while
        // names like "Shift" don't. One press can send both kinds: "a" gives key "A", then text
        // "a".
        if ([...e.key].length == 1) Module.ccall('slidekit_web_key', null, ['number', 'string'], [0, e.key]);
        if (name || [...e.key].length == 1) e.preventDefault();
    });
    document.addEventListener('visibilitychange', function() { Module._slidekit_web_visible(document.hidden ? 0 : 1); });
});

}  // namespace

PageInput::PageInput() {
    current = this;
    Listen();
}

PageInput::~PageInput() {
    // The page's handlers stay attached, so clearing this is what stops them reaching a destroyed
    // object. The test leaves a newer instance in place.
    if (current == this) current = nullptr;
}

PageInput::Happened PageInput::Pump(EventSystem& events) {
    for (auto& input : waiting) events.Queue(std::move(input));
    waiting.clear();
    // Only the last change survives between pumps: hidden then shown reports true alone.
    Happened happened{visibility};
    visibility.reset();
    return happened;
}

}  // namespace slidekit::platform::web

using slidekit::platform::EventSystem;

extern "C" {

// kind: 0 down, 1 move, 2 up; x and y in canvas pixels from the top-left.
EMSCRIPTEN_KEEPALIVE void slidekit_web_pointer(int kind, int pointer, double x, double y) {
    if (!slidekit::platform::web::current) return;
    // Turns y from top-down to bottom-up: at height 600, a y of 100 becomes 500.
    const auto height = static_cast<float>(slidekit::platform::Screen().height);
    const EventSystem::InputKind kinds[] = {EventSystem::InputKind::Down, EventSystem::InputKind::Move,
                                            EventSystem::InputKind::Up};
    if (kind < 0 || kind > 2) return;
    slidekit::platform::web::current->Add(
        {kinds[kind], pointer, {static_cast<float>(x), height - static_cast<float>(y)}, {}});
}

// named: 1 a key by its name, 0 typed text.
EMSCRIPTEN_KEEPALIVE void slidekit_web_key(int named, const char* text) {
    if (!slidekit::platform::web::current || !text) return;
    slidekit::platform::web::current->Add(
        {named ? EventSystem::InputKind::Key : EventSystem::InputKind::Text, 0, {}, std::string(text)});
}

EMSCRIPTEN_KEEPALIVE void slidekit_web_visible(int visible) {
    if (slidekit::platform::web::current) slidekit::platform::web::current->SetVisible(visible != 0);
}
}
