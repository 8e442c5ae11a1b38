#pragma once
// Builds UI in the active scene and drives it with an input timeline, the way
// slidekit run --input does: parsed from text, replayed frame by frame through
// the engine host into the event system.
#include <memory>
#include <string>
#include <vector>

#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputTimeline.h"
#include "support/FreshProcess.h"

namespace slidekit::testing {

class UiScene {
public:
    UiScene() { Reset(); }
    ~UiScene() { Reset(); }
    UiScene(const UiScene&) = delete;
    UiScene& operator=(const UiScene&) = delete;

    // Everything process-wide back to a new process's: scenes, input, screen.
    static void Reset() { FreshProcess fresh; }

    // A root overlay canvas covering the screen.
    platform::SceneObject& Canvas(std::string name = "Canvas", int sortingOrder = 0) {
        auto root = platform::SceneObject::Create(std::move(name), true);
        root->AddComponent<platform::Canvas>()->sortingOrder = sortingOrder;
        roots.push_back(root);
        return *root;
    }

    // A rectangle of `size` whose centre is at `centre` (screen pixels, for a
    // parent that covers the screen), with an Image unless `image` is false.
    static platform::SceneObject& Rect(platform::SceneObject& parent, std::string name, glm::vec2 centre,
                                       glm::vec2 size, bool image = true) {
        auto object = platform::SceneObject::CreateDetached(std::move(name), true);
        auto* rect = object->GetRectTransform();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(centre);
        object->SetParent(&parent, false);
        if (image) object->AddComponent<platform::Image>();
        return *object;
    }

    // Replays a timeline whose frame 1 is the next frame, runs frames until it
    // is done, then `extraFrames` more.
    void Drive(const std::string& timeline, int extraFrames = 0) {
        auto entries = platform::ParseInputTimeline(timeline, "test");
        std::uint64_t start = host.Clock().frameCount, last = start;
        for (auto& entry : entries) last = entry.frame += start;
        replays.push_back(std::make_unique<platform::InputReplay>(std::move(entries)));
        replays.back()->AttachTo(host);
        while (host.Clock().frameCount < last) host.RunFrame();
        for (int i = 0; i < extraFrames; ++i) host.RunFrame();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) host.RunFrame();
    }

    std::vector<std::unique_ptr<platform::InputReplay>> replays;  // outlive the host that calls them
    platform::EngineHost host;
    std::vector<std::shared_ptr<platform::SceneObject>> roots;
};

}  // namespace slidekit::testing
