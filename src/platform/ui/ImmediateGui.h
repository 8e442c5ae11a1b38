#pragma once
// The immediate-mode GUI: behaviours derived from GuiBehaviour draw labels
// from OnGUI, which runs once a frame after the after-frame tick. The labels
// of the frame stay in Labels() until the next frame's drawing, for the
// renderer (and tests) to read.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/Component.h"

namespace slidekit::platform {

class EngineHost;

struct GuiStyle {
    int fontSize = 0;  // 0: the default size
};

class ImmediateGui {
public:
    struct Label {
        glm::vec4 rect;  // x, y from the screen's top-left, width, height (pixels)
        std::string text;
        int fontSize;
    };

    static ImmediateGui& Instance();

    // The style labels are drawn with; changes apply to the labels drawn after.
    GuiStyle& LabelStyle() { return labelStyle; }
    void DrawLabel(glm::vec4 rect, std::string text);
    const std::vector<Label>& Labels() const { return labels; }

    // Clears the labels and calls OnGUI of every active and enabled GuiBehaviour.
    void RunFrame();
    void AttachTo(EngineHost& host);
    void Reset();

private:
    friend class GuiBehaviour;
    ImmediateGui() = default;
    std::vector<std::weak_ptr<EngineObject>> drawers;  // in the order they were enabled
    std::vector<Label> labels;
    GuiStyle labelStyle;
};

class GuiBehaviour : public Behaviour {
public:
    GuiBehaviour() = default;
    GuiBehaviour(const GuiBehaviour& other) : Behaviour(other) {}

protected:
    virtual void OnGUI() = 0;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ImmediateGui;
};

}  // namespace slidekit::platform
