/*
 * Keeps a list of enabled drawers and, once a frame, lets each active one add labels to a shared
 * list. GuiBehaviour enters and leaves that list through OnEnable and OnDisable. RunFrame empties
 * the labels before drawing, so they last until its next call.
 */
#include "platform/ui/ImmediateGui.h"

#include <algorithm>

#include "platform/EngineHost.h"
#include "platform/LogConsole.h"

namespace slidekit::platform {

ImmediateGui& ImmediateGui::Instance() {
    // Allocated and never deleted, so a behaviour disabled during static destruction still finds
    // the list.
    static ImmediateGui& gui = *new ImmediateGui;
    return gui;
}

void ImmediateGui::DrawLabel(glm::vec4 rect, std::string text) {
    labels.push_back({rect, std::move(text), labelStyle.fontSize});
}

void ImmediateGui::RunFrame() {
    labels.clear();
    if (drawers.empty()) return;
    std::erase_if(drawers, [](auto& w) { return w.expired(); });
    // OnGUI may enable or disable behaviours, which changes drawers, so the loop walks a copy.
    auto now = drawers;
    for (auto& w : now) {
        auto object = w.lock();
        auto* drawer = dynamic_cast<GuiBehaviour*>(object.get());
        // The copy may still hold a drawer that was disabled earlier in this pass.
        if (!drawer || !drawer->IsActiveAndEnabled()) continue;
        try {
            drawer->OnGUI();
        } catch (const std::exception& e) {
            Log::ErrorFormat("OnGUI failed: {0}", {std::string(e.what())});
        }
    }
}

void ImmediateGui::AttachTo(EngineHost& host) {
    // After the behaviours' after-frame tick (order 0): drawing comes last.
    host.AddPhaseHandler(FramePhase::AfterFrameTick, 100, "Immediate GUI", [this] { RunFrame(); });
}

void ImmediateGui::Reset() {
    drawers.clear();
    labels.clear();
    labelStyle = {};
}

void GuiBehaviour::OnEnable() { ImmediateGui::Instance().drawers.push_back(weak_from_this()); }

void GuiBehaviour::OnDisable() {
    std::erase_if(ImmediateGui::Instance().drawers,
                  [this](auto& w) { return w.expired() || w.lock().get() == this; });
}

}  // namespace slidekit::platform
