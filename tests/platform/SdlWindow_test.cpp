// The window's events as input: the mouse is pointer 0 in screen pixels from
// the bottom-left whatever the window's scale, text and keys are queued, and
// the close button and focus changes are reported. Runs on SDL's offscreen
// video driver, which needs no display.
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/ui/EventSystem.h"
#include "support/UiScene.h"

namespace slidekit::platform {
namespace {

// Picks the video driver before a test makes its window, as SDL reads the variable when video
// starts. Tests put events into SDL's own queue and let Pump take them out, the way real input
// arrives.
class Window : public ::testing::Test {
protected:
    // The video driver's own libraries (loaded and unloaded by SDL) keep a few
    // allocations for good; they are not ours to find.
    Window() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
        // Allocations of this thread are left out of the leak check until the matching enable in
        // the destructor. ui is a member and is built before this body runs, so its construction
        // is still checked.
        __lsan_disable();
#endif
    }
    ~Window() override {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        unsetenv("SDL_VIDEODRIVER");
    }
    // SDL copies the event into its queue and returns 1 when it was added, 0 when a filter dropped
    // it. A failed ASSERT leaves this helper, not the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event WindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }
    testing::UiScene ui;
};

TEST_F(Window, TheMouseIsPointerZeroInScreenPixelsFromTheBottomLeft) {
    // A 40x30 screen at scale 2 is a window of 80x60 pixels. The press at (20,10) from the top
    // left becomes x = 20/2 = 10 and y = 30 - 10/2 = 25.
    SdlWindow window("test", 40, 30, 2.0f);
    auto& events = EventSystem::Instance();
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 10));
    // Had this press counted, the pointer would read (35,5) below.
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 70, 50));  // not a touch
    EXPECT_FALSE(window.Pump(events).closed);
    events.Process();
    const PointerEventData* pointer = events.Pointer(0);
    ASSERT_NE(pointer, nullptr);
    EXPECT_FLOAT_EQ(pointer->position.x, 10.0f);
    EXPECT_FLOAT_EQ(pointer->position.y, 25.0f);

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 60;
    move.motion.y = 40;
    Push(move);
    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 40));
    window.Pump(events);
    events.Process();
    EXPECT_FLOAT_EQ(events.Pointer(0)->position.x, 30.0f);
    EXPECT_FLOAT_EQ(events.Pointer(0)->position.y, 10.0f);
}

TEST_F(Window, CloseAndFocusChangesAreReported) {
    SdlWindow window("test", 20, 20, 1.0f);
    auto& events = EventSystem::Instance();
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    auto happened = window.Pump(events);
    EXPECT_FALSE(happened.closed);
    ASSERT_TRUE(happened.focused.has_value());
    EXPECT_FALSE(*happened.focused);
    // An empty optional means no change, which differs from false, meaning focus was lost.
    EXPECT_FALSE(window.Pump(events).focused.has_value()) << "a change is reported once";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_TRUE(window.Pump(events).closed);
}

TEST_F(Window, AResizedWindowIsANewScreenSizeAndThePointerFollowsIt) {
    SdlWindow window("test", 40, 30, 2.0f);
    auto& events = EventSystem::Instance();
    const SDL_Event resize = WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 200, 60);
    Push(resize);
    // Queued after the resize, so it must be mapped with the new size: 180/2 = 90 lies beyond the
    // old width of 40.
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 180, 10));
    auto happened = window.Pump(events);
    ASSERT_TRUE(happened.resized.has_value());
    EXPECT_EQ(*happened.resized, glm::ivec2(100, 30)) << "window pixels divided by the scale";
    EXPECT_EQ(window.ScreenSize(), glm::ivec2(100, 30));
    events.Process();
    ASSERT_NE(events.Pointer(0), nullptr);
    EXPECT_FLOAT_EQ(events.Pointer(0)->position.x, 90.0f);
    EXPECT_FLOAT_EQ(events.Pointer(0)->position.y, 25.0f);
    Push(resize);  // the same size again is no change
    EXPECT_FALSE(window.Pump(events).resized.has_value());
}

TEST_F(Window, WithoutADisplayTheWindowRefusesToOpenUnlessAskedForOffscreen) {
    // Undoes the fixture's choice of driver, so that the window has to look for a real display.
    unsetenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    if ((display && *display) || (wayland && *wayland)) GTEST_SKIP() << "a display is set: nothing to refuse";
    try {
        SdlWindow window("test", 20, 20, 1.0f);
        FAIL() << "a window opened without a display";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open a window"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace slidekit::platform
