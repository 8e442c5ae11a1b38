#pragma once
// Canvases, canvas groups, animations and videos of a behaviour's indexed
// objects. Clips and controllers are named by their logical names and loaded
// through the behaviour's resource collector.
#include <cstdint>
#include <string>

#include "script/LuaBehaviour.h"

namespace slidekit::script {

class LuaBehaviourExtensions_Canvas {
public:
    static void SetCanvasSortingOrder(LuaBehaviour& behaviour, std::int32_t id, std::int32_t sortingOrder);
    // The id is not used: the canvas on the behaviour's own object (if any) is
    // drawn by the scene's main camera from now on.
    static void SetRenderCamera(LuaBehaviour& behaviour, std::int32_t id);
};

class LuaBehaviourExtensions_CanvasGroup {
public:
    static void SetCanvasGroupAlpha(LuaBehaviour& behaviour, std::int32_t id, float alpha);
};

class LuaBehaviourExtensions_Animation {
public:
    // Loads the clip, makes it the animation's clip and plays it.
    static void PlayAnimation(LuaBehaviour& behaviour, std::int32_t id, const std::string& animaName);
    // Loads the controller and gives it to the animator.
    static void SetAnimator(LuaBehaviour& behaviour, std::int32_t id, const std::string& assetName);
};

class LuaBehaviourExtensions_VideoPlayer {
public:
    // Loads the clip into the video player and makes a new 128 x 128 render
    // texture (depth 1) its target, shown by a raw image on the same object. The
    // render texture made by an earlier call is given up, so repeated calls do
    // not pile them up.
    static void SetVideoPlayerVideoClip(LuaBehaviour& behaviour, std::int32_t id, const std::string& videoClipName);
};

}  // namespace slidekit::script
