#pragma once
// Reads object-tree templates (".prefab" files, JSON) into detached trees.
// The format is described in docs/templates.md.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace slidekit::platform {

// The extension of template files in the resource store.
inline constexpr std::string_view TEMPLATE_EXTENSION = ".prefab";

// Objects may nest this deep below a template's root; deeper is a TemplateError
// (outside data must not run the reader out of stack).
inline constexpr int MAX_TEMPLATE_DEPTH = 100;

// A malformed template; the message names the file and the place in it.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `fileName` is the name used in error messages.
std::shared_ptr<SceneObject> ReadTemplate(std::string_view json, const std::string& fileName);
std::shared_ptr<SceneObject> ReadTemplateFile(const std::string& path);
// A scene file: {"objects": [template objects]}; the trees come back detached.
std::vector<std::shared_ptr<SceneObject>> ReadSceneFile(const std::string& path);
// The same from the text of a scene file (a scene inside an asset bundle).
std::vector<std::shared_ptr<SceneObject>> ReadScene(std::string_view text, const std::string& fileName);

}  // namespace slidekit::platform
