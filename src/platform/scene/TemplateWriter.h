#pragma once
// Writes a scene object tree in the template form that TemplateReader reads
// (docs/templates.md): reading the text back gives the same tree, the same
// component kinds and the same field values.
#include <string>

#include "platform/scene/SceneObject.h"

namespace slidekit::platform {

// Indented JSON text of the tree (its own active flags, not the parents').
std::string WriteTemplate(const SceneObject& root);

}  // namespace slidekit::platform
