#pragma once
// An on-screen frame counter: while Visible, a label at the screen's top-left
// corner reads "<color=white>FPS : N</color> " in size 24, where N is the
// number of frames of the last whole second of real time. The first reading,
// a second after its start, counts every frame since the game started.
#include "platform/ui/ImmediateGui.h"

namespace slidekit::ui {

class FPSMonitor : public platform::ComponentOf<FPSMonitor, platform::GuiBehaviour> {
public:
    static void RegisterKind();

    FPSMonitor() = default;
    FPSMonitor(const FPSMonitor& other) : ComponentOf(other), Visible(other.Visible) {}

    bool Visible = false;
    float FPS = 0.0f;  // the last reading

    // The label's text for a reading.
    static std::string LabelText(float fps);

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void OnStart() override;
    void OnGUI() override;

private:
    bool started = false;  // the label waits for the start, which sets the first reading's time
    float _nextTime = 0.0f;
    float _frameCount = 0.0f;  // the frame counter at the last reading
};

}  // namespace slidekit::ui
