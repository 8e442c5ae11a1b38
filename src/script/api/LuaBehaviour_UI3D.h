#pragma once
// The 3D-view functions scripts call on a behaviour (behaviour:SetUI3DCamera(id, "ShopCamera")).
// An id that is not indexed gets the behaviour's error line; an object without
// a UI3D is passed over.
#include <cstdint>
#include <optional>
#include <string>

#include "script/LuaBehaviour.h"

namespace slidekit::script {

class LuaBehaviour_UI3D {
public:
    // The camera of the active object named cameraName (in any loaded scene)
    // becomes the view's camera from its next render; nil, no such object or
    // one without a camera changes nothing.
    static void SetUI3DCamera(LuaBehaviour& behaviour, std::int32_t id, const std::optional<std::string>& cameraName);
    // The camera draws into the view's texture, which the view shows.
    static void RenderUI3D(LuaBehaviour& behaviour, std::int32_t id);
};

}  // namespace slidekit::script
