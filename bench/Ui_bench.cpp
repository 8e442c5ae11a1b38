// Pointer input against a full screen: 2,000 UI objects (panels of images,
// some nested, some rotated), hit by random points.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace {

using namespace slidekit::platform;

constexpr int OBJECTS = 2000;

// 2,000 objects: 100 panels (image each) of 19 children, a fifth of those with
// an image of their own under a plain group object, at random places.
std::shared_ptr<SceneObject> BuildScreen(std::mt19937& random) {
    SceneManager::Instance().Reset();
    EventSystem::Instance().Reset();
    auto canvas = SceneObject::Create("Canvas", true);
    canvas->AddComponent<Canvas>();
    std::uniform_real_distribution<float> x(0, 1080), y(0, 1920), size(20, 300), angle(-30, 30);
    int made = 1;
    auto place = [&](SceneObject& parent, const char* name, bool image) {
        auto object = SceneObject::CreateDetached(name, true);
        auto* rect = object->GetRectTransform();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetSizeDelta({size(random), size(random)});
        rect->SetAnchoredPosition({x(random) - 540, y(random) - 960});
        if (made % 7 == 0) rect->SetLocalEulerAngles({0, 0, angle(random)});
        object->SetParent(&parent, false);
        if (image) object->AddComponent<Image>()->raycastTarget = made % 5 != 0;
        ++made;
        return object.get();
    };
    while (made < OBJECTS) {
        auto* panel = place(*canvas, "Panel", true);
        for (int i = 0; i < 19 && made < OBJECTS; ++i) {
            if (i % 5 == 4 && made + 1 < OBJECTS) place(*place(*panel, "Group", false), "Icon", true);
            else place(*panel, "Item", true);
        }
    }
    return canvas;
}

// One pointer event as the frame loop handles it: the walk of the screen
// (once for the frame's input) and the hit test, then its events.
void BM_PointerEventOnAFullScreen(benchmark::State& state) {
    std::mt19937 random(7);
    auto screen = BuildScreen(random);
    std::uniform_real_distribution<float> x(0, 1080), y(0, 1920);
    for (auto _ : state) {
        EventSystem::Instance().PointerMove({x(random), y(random)});
        EventSystem::Instance().Process();
    }
    state.counters["objects"] = OBJECTS;
}
BENCHMARK(BM_PointerEventOnAFullScreen)->Unit(benchmark::kMicrosecond);

// The hit test alone against the walked screen: further events of the same frame.
void BM_HitTestOfOnePoint(benchmark::State& state) {
    std::mt19937 random(11);
    auto screen = BuildScreen(random);
    std::uniform_real_distribution<float> x(0, 1080), y(0, 1920);
    std::vector<glm::vec2> points(1024);
    for (auto& p : points) p = {x(random), y(random)};
    size_t next = 0;
    // A timeline of many moves in one frame: one walk, then only hit tests.
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 256; ++i) EventSystem::Instance().PointerMove(points[next++ % points.size()]);
        state.ResumeTiming();
        EventSystem::Instance().Process();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_HitTestOfOnePoint)->Unit(benchmark::kMicrosecond);

// A frame with no input queued.
void BM_FrameWithoutInput(benchmark::State& state) {
    std::mt19937 random(13);
    auto screen = BuildScreen(random);
    for (auto _ : state) EventSystem::Instance().Process();
}
BENCHMARK(BM_FrameWithoutInput);

}  // namespace
