/*
 * Builds an overlay from a JSON template embedded in the code and fills its text with the newest
 * console messages. Open instantiates the template, whose LogViewer component finds the Text
 * through the "Lines" path. Refresh then rebuilds the whole string from the console on enabling
 * and on each frame, so no position in the log is remembered between calls.
 */
#include "services/LogViewer.h"

#include "platform/LogConsole.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateReader.h"
#include "platform/ui/Graphic.h"

namespace slidekit::services {

namespace {
// A dark overlay canvas above everything, the lines in white from the bottom up.
constexpr const char* TEMPLATE = R"({
  "name": "LogViewer",
  "rectTransform": {"overlayRoot": true},
  "components": [
    {"kind": "Canvas", "sortingOrder": 30000, "overrideSorting": true},
    {"kind": "Image", "color": [0, 0, 0, 0.8]},
    {"kind": "LogViewer", "lines": "Lines"}
  ],
  "children": [
    {"name": "Lines", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]},
     "components": [{"kind": "Text", "fontSize": 28, "alignment": "LowerLeft", "color": [1, 1, 1, 1], "raycastTarget": false}]}
  ]
})";
}  // namespace

// The name must match the "kind" given in TEMPLATE, or the template's component would not resolve
// to this class.
void LogViewer::RegisterKind() { platform::ComponentRegistry::Register<LogViewer>("LogViewer"); }

std::shared_ptr<platform::SceneObject> LogViewer::Template() {
    return platform::ReadTemplate(TEMPLATE, "LogViewer");
}

// The returned pointer owns nothing: the local shared reference ends here, and the copy lives on
// only through whatever else holds it.
platform::SceneObject* LogViewer::Open() {
    auto copy = platform::SceneObject::Instantiate(*Template());
    return copy.get();
}

void LogViewer::ReadFields(platform::ComponentFields& f) {
    lines.SetPath(f.String("lines", lines.Path()));
    maxLines = f.Int("maxLines", maxLines);
}

void LogViewer::WriteFields(platform::ComponentFieldWriter& f) const {
    f.String("lines", lines.Path());
    f.Int("maxLines", maxLines);
}

void LogViewer::Refresh() {
    auto* shown = lines.Component<platform::Text>(GetSceneObject());
    if (!shown) return;
    auto recent = platform::LogConsole::Instance().Recent();
    // A negative maxLines is clamped before the cast; -1 would otherwise become a huge unsigned
    // number and keep every line.
    const std::size_t keep = static_cast<std::size_t>(std::max(maxLines, 0));
    // With 100 messages and maxLines 40, first is 60 and messages 60 to 99 are shown. The
    // comparison keeps the unsigned subtraction from wrapping when there are fewer messages than
    // that.
    const std::size_t first = recent.size() > keep ? recent.size() - keep : 0;
    std::string text;
    for (std::size_t i = first; i < recent.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += recent[i].message;
    }
    shown->text = std::move(text);
}

}  // namespace slidekit::services
