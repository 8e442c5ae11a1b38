// The virtualised list: a frame of scrolling at 100, 10,000 and 100,000 items
// of random heights (the cost must not grow with the count), and ScrollTo the
// last of 100,000 items when no rectangle is known yet.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "ui/InfiniteScroll.h"

namespace {

using namespace slidekit::platform;
using slidekit::ui::InfiniteScroll;
using slidekit::ui::ItemLayoutType;

// A 1080 x 1600 vertical list on an overlay canvas; items 60 to 240 high.
struct ListScreen {
    std::shared_ptr<SceneObject> canvas;
    InfiniteScroll* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<float> heights;
    std::vector<std::shared_ptr<SceneObject>> views;
    std::int32_t count = 0;

    ListScreen(std::int32_t items, std::mt19937& random) : count(items) {
        SceneManager::Instance().Reset();
        EventSystem::Instance().Reset();
        canvas = SceneObject::Create("Canvas", true);
        canvas->AddComponent<Canvas>();
        auto view = SceneObject::CreateDetached("Levels", true);
        view->GetRectTransform()->SetSizeDelta({1080, 1600});
        view->SetParent(canvas.get(), false);
        scroll = view->AddComponent<InfiniteScroll>();
        scroll->m_layoutType = ItemLayoutType::Vertical;
        auto c = SceneObject::CreateDetached("Content", true);
        content = c->GetRectTransform();
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetSizeDelta({0, 0});
        c->SetParent(view.get(), false);
        scroll->content.Set(view.get(), c.get());
        std::uniform_real_distribution<float> height(60, 240);
        heights.resize(static_cast<std::size_t>(items));
        for (auto& h : heights) h = height(random);
        scroll->AdjustItemCount = [this] { return count; };
        scroll->AdjustItemSize = [this](std::int32_t i) -> std::optional<glm::vec2> {
            return glm::vec2(1080, heights[static_cast<std::size_t>(i)]);
        };
        scroll->CreateItem = [this](std::int32_t) {
            auto item = SceneObject::CreateDetached("Item", true);
            views.push_back(item);
            return item->GetRectTransform();
        };
        scroll->OnItemUpdate = [](std::int32_t, RectTransform&) {};
        scroll->UpdateData(true);
    }
};

// One frame of a coasting scroll: the view moves by a random speed (up to
// 6,000 pixels a second either way), recycling and showing views at its ends.
void BM_ScrollFrame(benchmark::State& state) {
    std::mt19937 random(17);
    EngineHost host;
    auto items = static_cast<std::int32_t>(state.range(0));
    ListScreen list(items, random);
    list.scroll->ScrollTo(items / 2);
    std::uniform_real_distribution<float> speed(-6000, 6000);
    for (auto _ : state) {
        list.scroll->SetVelocity({0, speed(random)});
        host.RunFrame();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["views"] = static_cast<double>(list.views.size());
    state.counters["rect_bytes"] = static_cast<double>(list.scroll->RectMemory());
}
BENCHMARK(BM_ScrollFrame)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same frames with nothing to scroll: what the frame costs without the list's work.
void BM_IdleFrame(benchmark::State& state) {
    std::mt19937 random(17);
    EngineHost host;
    ListScreen list(static_cast<std::int32_t>(state.range(0)), random);
    list.scroll->ScrollTo(list.count / 2);
    host.RunFrame();
    for (auto _ : state) host.RunFrame();
}
BENCHMARK(BM_IdleFrame)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ScrollTo the last item right after the count changed: every rectangle is
// computed (one size call per item), then the view is refreshed there.
void BM_ScrollToLastWithEveryRectUnknown(benchmark::State& state) {
    std::mt19937 random(23);
    EngineHost host;
    auto items = static_cast<std::int32_t>(state.range(0));
    ListScreen list(items, random);
    for (auto _ : state) {
        state.PauseTiming();
        // At the top, a new count forgets every rectangle; the refresh there
        // computes only the few it shows.
        list.scroll->ScrollTo(0);
        list.count = list.count == items ? items - 1 : items;
        list.scroll->UpdateData(true);
        state.ResumeTiming();
        list.scroll->ScrollTo(list.count - 1);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["rect_bytes"] = static_cast<double>(list.scroll->RectMemory());
}
BENCHMARK(BM_ScrollToLastWithEveryRectUnknown)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
