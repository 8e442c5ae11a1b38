#pragma once
// The log viewer: an overlay over the game that lists the latest log lines
// (the log console keeps them) and follows new ones every frame.
#include <cstdint>
#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/ObjectPath.h"

namespace slidekit::services {

class LogViewer : public platform::ComponentOf<LogViewer, platform::Behaviour> {
public:
    static void RegisterKind();
    // The viewer's own template, not in any scene.
    static std::shared_ptr<platform::SceneObject> Template();
    // A copy of the template in the active scene.
    static platform::SceneObject* Open();

    platform::ObjectPath lines;  // the Text listing the lines
    int maxLines = 40;

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void OnEnable() override { Refresh(); }
    void OnFrame() override { Refresh(); }

private:
    void Refresh();
};

}  // namespace slidekit::services
