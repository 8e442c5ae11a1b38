/*
 * Takes a reading by subtracting the frame counter kept from the last reading from the clock's
 * current one, once a second has passed, and redraws the latest value on each visible GUI pass.
 * The start must come first, since it sets when the first reading is due.
 */
#include "ui/FPSMonitor.h"

#include "platform/GameClock.h"
#include "platform/LogConsole.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"

namespace slidekit::ui {

namespace {
constexpr int LABEL_FONT_SIZE = 24;
// Wide enough for the text at that size; the label is drawn from the top-left corner.
constexpr glm::vec4 LABEL_RECT{0.0f, 0.0f, 320.0f, 40.0f};
}  // namespace

void FPSMonitor::RegisterKind() { platform::ComponentRegistry::Register<FPSMonitor>("FPSMonitor"); }

std::string FPSMonitor::LabelText(float fps) {
    return platform::FormatText("<color=white>FPS : {0}</color> ", {fps});
}

void FPSMonitor::OnStart() {
    _nextTime = static_cast<float>(platform::Clock().realtimeSinceStartup) + 1.0f;
    started = true;
}

void FPSMonitor::OnGUI() {
    if (!Visible || !started) return;
    const auto& clock = platform::Clock();
    auto now = static_cast<float>(clock.realtimeSinceStartup);
    if (now > _nextTime) {
        auto frames = static_cast<float>(clock.frameCount);
        FPS = frames - _frameCount;
        _frameCount = frames;
        // Counted from now and not from the missed due time, so a late pass is not followed by a
        // hurried one: a reading at 5.3 makes the next due after 6.3.
        _nextTime = now + 1.0f;
    }
    auto& gui = platform::ImmediateGui::Instance();
    gui.LabelStyle().fontSize = LABEL_FONT_SIZE;
    gui.DrawLabel(LABEL_RECT, LabelText(FPS));
}

void FPSMonitor::ReadFields(platform::ComponentFields& fields) { Visible = fields.Bool("Visible", Visible); }

void FPSMonitor::WriteFields(platform::ComponentFieldWriter& fields) const { fields.Bool("Visible", Visible); }

}  // namespace slidekit::ui
