// The object, transform and widget-content functions, as behaviour methods taking
// the id first or from their family tables taking the behaviour first:
//   behaviour:SetText(View.ID.Title, "Level 3")
//   local x, y, z = behaviour:GetLocalPosition(View.ID.Card)
//   local card = behaviour:CreateChildSync(View.ID.Board, "UI/Card")
//   LuaBehaviourExtensions_Image.SetImageColorWithHex(behaviour, View.ID.Icon, "FF8000FF")
#include "script/LuaFamily.h"
#include "script/api/LuaBehaviourExtensions_Canvas.h"
#include "script/api/LuaBehaviourExtensions_Image.h"
#include "script/api/LuaBehaviourExtensions_SceneObject.h"
#include "script/api/LuaBehaviourExtensions_Transform.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

using SO = LuaBehaviourExtensions_SceneObject;
// Near twins differ in ways that matter when one replaces the other. DestroyChildren waits for the
// end of the frame, so the old children are still there beside new ones until then, while
// DestroyChildrenObject acts at once and takes no id. CreateChildSync sets scale 1 but
// CreateChildAsync keeps the template's: a template at scale 0.5 arrives at 1 from the first and
// at 0.5 from the second. IsActive can be true for an object that is hidden by an inactive parent.
const FamilyFunction sceneObjectFunctions[] = {
    Fn<&SO::SetActive>("SetActive", "id, active", "Sets the object's own active flag."),
    Fn<&SO::IsActive>("IsActive", "id", "The object's own active flag (not its parents')."),
    Fn<&SO::DestroyChildren>("DestroyChildren", "id", "Destroys every direct child at the end of the frame."),
    Fn<&SO::DestroyChildrenObject>("DestroyChildrenObject", "",
                                   "Destroys every direct child of the behaviour's own object at once."),
    Fn<&SO::CreateSceneObjectSync>("CreateSceneObjectSync", "id, assetName",
                                   "A copy of the template, not placed under the object, at scale 1; its behaviour."),
    Fn<&SO::CreateChildSync>("CreateChildSync", "id, childAssetName",
                             "A copy of the template as a child of the object, at scale 1; its behaviour."),
    Fn<&SO::CreateChildAsync>("CreateChildAsync", "id, childAssetName, OnCreated",
                              "Loads a copy as a child (template's scale), then OnCreated(luaScript, behaviour)."),
    Fn<&SO::CreateChildrenSync>("CreateChildrenSync", "id, childAssetName, number",
                                "number copies as children at scale 1; a sequence of their behaviours."),
    Fn<&SO::CreateChildrenAsync>("CreateChildrenAsync", "id, childAssetName, number, OnCreated, OnCreatedAll",
                                 "Copies one after another: OnCreated per copy, then OnCreatedAll(luaScript, all)."),
};

using T = LuaBehaviourExtensions_Transform;
// Names without Local mean world space, except SetScale and GetScale, which are local. Quaternions
// go in and come out as x, y, z, w with w last, so no rotation is 0, 0, 0, 1 and the results of
// GetRotation can be passed straight to SetRotation. The Euler setters take three numbers in
// degrees and have no matching getter. The getters return separate numbers, not a table.
const FamilyFunction transformFunctions[] = {
    Fn<&T::SetAsLastSibling>("SetAsLastSibling", "id", "Moves the object to the end of its parent's children."),
    Fn<&T::SetAsFirstSibling>("SetAsFirstSibling", "id", "Moves it to the front."),
    Fn<&T::SetSiblingIndex>("SetSiblingIndex", "id, index", "Moves it to that place (clamped)."),
    Fn<&T::SetPosition>("SetPosition", "id, x, y, z", "The world position."),
    Fn<&T::SetScale>("SetScale", "id, x, y, z", "The local scale."),
    Fn<&T::SetRotation>("SetRotation", "id, x, y, z, w", "The world rotation as a quaternion."),
    Fn<&T::SetRotationEuler>("SetRotationEuler", "id, x, y, z", "The world rotation from Euler angles (degrees)."),
    Fn<&T::SetLocalPosition>("SetLocalPosition", "id, x, y, z", "The local position."),
    Fn<&T::SetLocalRotation>("SetLocalRotation", "id, x, y, z, w", "The local rotation as a quaternion."),
    Fn<&T::SetLocalRotationEuler>("SetLocalRotationEuler", "id, x, y, z",
                                  "The local rotation from Euler angles (degrees)."),
    Fn<&T::GetPosition>("GetPosition", "id", "The world position: x, y, z."),
    Fn<&T::GetScale>("GetScale", "id", "The local scale: x, y, z."),
    Fn<&T::GetRotation>("GetRotation", "id", "The world rotation quaternion: x, y, z, w."),
    Fn<&T::GetLocalPosition>("GetLocalPosition", "id", "The local position: x, y, z."),
    Fn<&T::GetLocalRotation>("GetLocalRotation", "id", "The local rotation quaternion: x, y, z, w."),
};

using R = LuaBehaviourExtensions_RectTransform;
// SetSizeDelta names its arguments width and height but writes the size delta, whereas
// GetWidthHeight reads the rectangle's own size, so they are not a plain setter and getter like
// SetPivot and GetPivot.
const FamilyFunction rectTransformFunctions[] = {
    Fn<&R::ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle", "id, screenX, screenY",
                                               "The rectangle's local point under a screen point: x, y."),
    Fn<&R::GetWidthHeight>("GetWidthHeight", "id", "The rectangle's width and height."),
    Fn<&R::SetSizeDelta>("SetSizeDelta", "id, width, height", "The size delta."),
    Fn<&R::SetPivot>("SetPivot", "id, x, y", "The pivot."),
    Fn<&R::GetPivot>("GetPivot", "id", "The pivot: x, y."),
};

using I = LuaBehaviourExtensions_Image;
// The hex form holds two digits per component with alpha last: "FF8000FF" is 255, 128, 0, 255,
// about the same as SetImageColor(id, 1, 0.502, 0, 1). Work that needs the new sprite in place
// belongs in the onComplete of SetSpriteAsync, not on the line after the call.
const FamilyFunction imageFunctions[] = {
    Fn<&I::SetSpriteSync>("SetSpriteSync", "id, spriteName", "The image shows the sprite (none if it does not load)."),
    Fn<&I::SetSpriteAsync>("SetSpriteAsync", "id, spriteName, onComplete",
                           "Loads the sprite, sets it, then onComplete(luaScript)."),
    Fn<&I::SetImageColor>("SetImageColor", "id, r, g, b, a", "The image's colour, components 0..1."),
    Fn<&I::SetImageColorWithHex>("SetImageColorWithHex", "id, hex", "The image's colour from \"RRGGBBAA\"."),
    Fn<&I::SetImageFillAmount>("SetImageFillAmount", "id, value", "The image's fill amount, 0..1."),
};

using RI = LuaBehaviourExtensions_RawImage;
// For raw images, which show a texture; sprites go through imageFunctions.
const FamilyFunction rawImageFunctions[] = {
    Fn<&RI::SetTextureSync>("SetTextureSync", "id, textureName", "The raw image shows the texture."),
    Fn<&RI::SetTextureAsync>("SetTextureAsync", "id, textureName, onComplete",
                             "Loads the texture, sets it, then onComplete(luaScript)."),
};

using X = LuaBehaviourExtensions_Text;
// The size loses its fraction: 17.9 gives 17. The colours use the same ranges and hex order as
// those of images.
const FamilyFunction textFunctions[] = {
    Fn<&X::SetText>("SetText", "id, str", "The text's content."),
    Fn<&X::SetTextFontSize>("SetTextFontSize", "id, size", "The font size, truncated toward zero."),
    Fn<&X::SetTextColor>("SetTextColor", "id, r, g, b, a", "The text's colour, components 0..1."),
    Fn<&X::SetTextColorWithHex>("SetTextColorWithHex", "id, hexColor", "The text's colour from \"RRGGBBAA\"."),
};

using C = LuaBehaviourExtensions_Canvas;
// SetRenderCamera keeps the id in its signature like its neighbours, yet it acts on the
// behaviour's own canvas, so passing another id does not pick another canvas.
const FamilyFunction canvasFunctions[] = {
    Fn<&C::SetCanvasSortingOrder>("SetCanvasSortingOrder", "id, sortingOrder", "The canvas's sorting order."),
    Fn<&C::SetRenderCamera>("SetRenderCamera", "id",
                            "The behaviour's own canvas is drawn by the main camera (the id is not used)."),
};

// Sets at once the alpha that DOFade moves over time on an object with a canvas group.
const FamilyFunction canvasGroupFunctions[] = {
    Fn<&LuaBehaviourExtensions_CanvasGroup::SetCanvasGroupAlpha>("SetCanvasGroupAlpha", "id, alpha",
                                                                 "The canvas group's alpha."),
};

// Two different components: PlayAnimation needs an animation and starts the clip, SetAnimator
// needs an animator and only hands it the controller.
const FamilyFunction animationFunctions[] = {
    Fn<&LuaBehaviourExtensions_Animation::PlayAnimation>("PlayAnimation", "id, animaName",
                                                         "Loads the clip into the animation and plays it."),
    Fn<&LuaBehaviourExtensions_Animation::SetAnimator>("SetAnimator", "id, assetName",
                                                       "Loads the controller and gives it to the animator."),
};

// Each call makes another render texture, and its size stays 128 x 128 whatever the size of the
// clip or the raw image. The object needs both a video player and a raw image for the picture to
// be seen.
const FamilyFunction videoPlayerFunctions[] = {
    Fn<&LuaBehaviourExtensions_VideoPlayer::SetVideoPlayerVideoClip>(
        "SetVideoPlayerVideoClip", "id, videoClipName",
        "Loads the clip and plays it into a new 128 x 128 render texture shown by the object's raw image."),
};

}  // namespace

// Pairs each table above with the name scripts use for it. The functions of all ten families also
// become methods of the same behaviour, so a new function needs a name that no other family has
// taken. A new table does nothing until it gets its line here.
void OpenObjectFunctions(lua_State* L) {
    RegisterFamily(L, "LuaBehaviourExtensions_SceneObject", sceneObjectFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Transform", transformFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_RectTransform", rectTransformFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Image", imageFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_RawImage", rawImageFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Text", textFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Canvas", canvasFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_CanvasGroup", canvasGroupFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Animation", animationFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_VideoPlayer", videoPlayerFunctions);
}

}  // namespace slidekit::script
