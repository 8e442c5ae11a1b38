#pragma once
// The window on SDL2: its renderer draws the frames (SdlPainter), its events
// become the run's input.
#include <memory>
#include <string>

#include "platform/IWindow.h"

namespace slidekit::platform {

class SdlWindow : public IWindow {
public:
    // Throws std::runtime_error naming the reason when no window can open
    // (no display, no video driver).
    SdlWindow(const std::string& title, int screenWidth, int screenHeight, float scale);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    IPainter& Painter() override;
    glm::ivec2 ScreenSize() const override;
    void ShowPanel(const std::string& text) override;
    using IWindow::Pump;
    Happened Pump(EventSystem& events, const std::function<bool(const EventSystem::Input&)>& take) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace slidekit::platform
