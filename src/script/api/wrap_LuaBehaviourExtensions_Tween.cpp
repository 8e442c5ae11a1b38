// Tweens for scripts, as behaviour methods or from the family table:
//   local t = behaviour:DOLocalMove(View.ID.Card, 0, 120, 0, 0.3, false, function(view) ... end)
//   t:Kill()
//   behaviour:DOScaleSequence(View.ID.Panel, {1.2, 0.1, 1.0, 0.1}, 0, 0, 0, 1, nil)
//   LuaBehaviourExtensions_Tween.DOScale(behaviour, View.ID.Star, 2, 2, 1, 0.5)
// Every DO function returns its Tween (nil when it started none), which answers
// Kill([complete]), Complete, Pause, Play, Restart, IsActive, IsPlaying, and
// reads duration, elapsed, loops, completedLoops.
#include "platform/tween/Tween.h"
#include "script/LuaFamily.h"
#include "script/api/LuaBehaviourExtensions_Tween.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

// Tells the family machinery about RotateMode, which the rotateMode argument of DOLocalRotate and
// DORotate stands for. C++ wants a specialisation declared before the first use that would
// instantiate the template, so it stays above tweenFunctions.
template <>
struct family::EnumValues<platform::RotateMode> {
    // Has to follow the enum when a mode is added or removed.
    static constexpr int count = 4;
};

namespace {

using Extensions = LuaBehaviourExtensions_Tween;
using platform::Tween;

// Each entry gives the C++ function as a template argument, then its Lua name, its parameter names
// and its help text. The behaviour is left out of the parameter names, since it comes before the
// id in both ways of calling. The stage lists are flat: {1.2, 0.1, 1.0, 0.1} for DOScaleSequence
// is two stages, factor 1.2 over 0.1 s and then 1.0 over 0.1 s, while DOLocalMoveSequence uses
// five numbers a stage, so ten numbers make two moves.
const FamilyFunction tweenFunctions[] = {
    Fn<&Extensions::DORestart>("DORestart", "id",
                               "On the object and each direct child: stops its tweens without completing them and "
                               "restarts its template tween animations."),
    Fn<&Extensions::DOLocalMove>("DOLocalMove", "id, x, y, z, duration, snapping, onComplete",
                                 "Tweens the local position."),
    Fn<&Extensions::DOMove>("DOMove", "id, x, y, z, duration, snapping, onComplete", "Tweens the world position."),
    Fn<&Extensions::DOScale>("DOScale", "id, x, y, z, duration, onComplete", "Tweens the local scale."),
    Fn<&Extensions::DOLocalRotate>("DOLocalRotate", "id, x, y, z, duration, rotateMode, onComplete",
                                   "Tweens the local rotation to Euler angles in degrees."),
    Fn<&Extensions::DORotate>("DORotate", "id, x, y, z, duration, rotateMode, onComplete",
                              "Tweens the world rotation to Euler angles in degrees."),
    Fn<&Extensions::DOSizeDelta>("DOSizeDelta", "id, x, y, duration, snapping, onComplete",
                                 "Tweens a rectangle's size delta; nothing on an object without one."),
    Fn<&Extensions::DOFade>("DOFade", "id, alpha, duration, onComplete",
                            "Tweens the alpha of the object's canvas group, else of its image or text."),
    Fn<&Extensions::DOColor>("DOColor", "id, r, g, b, a, duration, onComplete",
                             "Tweens the colour of the object's image or text."),
    Fn<&Extensions::DOScaleSequence>("DOScaleSequence", "id, stages, startX, startY, startZ, loops, onComplete",
                                     "Sets the scale, then scales through {factor, duration, ...}."),
    Fn<&Extensions::DOLocalMoveSequence>(
        "DOLocalMoveSequence", "id, stages, startX, startY, startZ, loops, onComplete",
        "Sets the local position, then per stage {x, y, z, duration, delay, ...} waits delay and moves."),
};

// The free functions from here to IsPlaying take the tween first, which is the object before the
// colon in Lua. A missing argument counts as false, so t:Kill() stops the tween where it is and
// t:Kill(true) takes it to its end first.
void Kill(Tween& tween, std::optional<bool> complete) { tween.Kill(complete.value_or(false)); }
void Complete(Tween& tween) { tween.Complete(); }
void Pause(Tween& tween) { tween.Pause(); }
void Play(Tween& tween) { tween.Play(); }
void Restart(Tween& tween) { tween.Restart(); }
bool IsActive(Tween& tween) { return tween.IsActive(); }
bool IsPlaying(Tween& tween) { return tween.IsPlaying(); }

// These are called with a colon, as t:Pause(), while duration, elapsed, loops and completedLoops
// are read as plain fields and so have their own table.
const FamilyFunction handleMethods[] = {
    Fn<&Kill>("Kill", "complete", "Stops the tween for good; with complete, jumps to its end and completes it first."),
    Fn<&Complete>("Complete", "", "Jumps to the end and runs the completion."),
    Fn<&Pause>("Pause", "", "Pauses."),
    Fn<&Play>("Play", "", "Plays or resumes."),
    Fn<&Restart>("Restart", "", "Back to the beginning, playing."),
    Fn<&IsActive>("IsActive", "", "Neither killed nor done."),
    Fn<&IsPlaying>("IsPlaying", "", "Playing now."),
};

// The getters read the tween at each access, so a script sees the current value. The 1 they return
// is the number of results left on the Lua stack.
int duration(lua_State* L) {
    lua_pushnumber(L, Args(L).Self<Tween>().Duration());
    return 1;
}

int elapsed(lua_State* L) {
    lua_pushnumber(L, Args(L).Self<Tween>().Elapsed());
    return 1;
}

// Loop counts go out as integers, unlike the two times, which are numbers in seconds.
int loops(lua_State* L) {
    lua_pushinteger(L, Args(L).Self<Tween>().Loops());
    return 1;
}

int completedLoops(lua_State* L) {
    lua_pushinteger(L, Args(L).Self<Tween>().CompletedLoops());
    return 1;
}

// The null pair ends the list, as in any luaL_Reg array; a new property goes before it.
const luaL_Reg tweenProperties[] = {
    {"duration", duration}, {"elapsed", elapsed}, {"loops", loops}, {"completedLoops", completedLoops},
    {nullptr, nullptr},
};

// Describes the same four names as tweenProperties, so a property added there needs its line here
// too, before the null entry.
const FunctionDoc tweenDocs[] = {
    {"duration", "", "number", "One loop's length, seconds."},
    {"elapsed", "", "number", "Seconds into the current loop."},
    {"loops", "", "integer", "How many loops it plays (-1 for ever)."},
    {"completedLoops", "", "integer", "How many it has played."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenTweens(lua_State* L) {
    // The class comes first, because handleMethods are then added to it and the DO functions
    // return its objects.
    RegisterClass<Tween>(L, ClassDef{"Tween", nullptr, tweenProperties, nullptr, nullptr, tweenDocs});
    RegisterMethods<Tween>(L, handleMethods);
    RegisterFamily(L, "LuaBehaviourExtensions_Tween", tweenFunctions);
}

}  // namespace slidekit::script
