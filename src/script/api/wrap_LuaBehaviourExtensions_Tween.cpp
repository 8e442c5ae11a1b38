// Tweens for scripts, as behaviour methods:
//   behaviour:DOLocalMove(View.ID.Card, 0, 120, 0, 0.3, false, function(view) ... end)
//   behaviour:DOScaleSequence(View.ID.Panel, {1.2, 0.1, 1.0, 0.1}, 0, 0, 0, 1, nil)
//   local seq = behaviour:DOLocalMoveSequence(View.ID.Hint, {0, 100, 0, 0.5, 1}, 0, 0, 0, -1, nil)
//   seq:Kill()
// A sequence (class Tween) answers Kill([complete]), Complete, Pause, Play, Restart,
// IsActive, IsPlaying, and reads duration, elapsed, loops, completedLoops.
#include <memory>

#include "platform/tween/Tween.h"
#include "script/LuaBehaviour.h"
#include "script/LuaBind.h"
#include "script/api/LuaBehaviourExtensions_Tween.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

using Extensions = LuaBehaviourExtensions_Tween;

// The behaviour methods below reach argument 1 through this check, since a script can still hold a
// behaviour that has been destroyed. The throw comes before the extension is entered, so no tween
// starts.
LuaBehaviour& Behaviour(const Args& args) {
    auto& self = args.Self<LuaBehaviour>();
    if (self.IsDestroyed()) throw ArgumentError(args.FunctionName() + ": the LuaBehaviour has been destroyed");
    return self;
}

// Snapping may be left out (nil): no snapping.
bool Snapping(const Args& args, int index) { return args.IsNil(index) ? false : args.Boolean(index, "snapping"); }

// The range is checked before the cast because static_cast would turn a number such as 4 or -1
// into a RotateMode without complaint. Unlike snapping, the mode has no default for nil here.
platform::RotateMode Mode(const Args& args, int index) {
    int mode = args.Int32(index, "rotateMode");
    if (mode < 0 || mode > 3)
        throw ArgumentError(args.FunctionName() + ": argument " + std::to_string(index) +
                            " (rotateMode) must be 0, 1, 2 or 3, got " + std::to_string(mode));
    return static_cast<platform::RotateMode>(mode);
}

// Takes the id alone: there is no completion to pass, and the script gets no result.
int DORestart(lua_State* L) {
    Args args(L);
    Extensions::DORestart(Behaviour(args), args.Int32(2, "id"));
    return 0;
}

// DOLocalMove and DOMove: (id, x, y, z, duration, snapping, onComplete).
template <void (*F)(LuaBehaviour&, std::int32_t, float, float, float, float, bool, Extensions::OnComplete)>
int Move(lua_State* L) {
    // Argument 1 is the behaviour itself, so the id is argument 2 and the completion argument 8. F
    // is a template parameter, which makes each instance a plain C function that fits the method
    // table.
    Args args(L);
    // Every argument is converted before F is entered, so a conversion that throws leaves no tween
    // half set up. C++ does not fix the order of these conversions, so with two bad arguments
    // either one may be reported.
    F(Behaviour(args), args.Int32(2, "id"), args.Float(3, "x"), args.Float(4, "y"), args.Float(5, "z"),
      args.Float(6, "duration"), Snapping(args, 7), args.OptionalFunction(8, "onComplete"));
    return 0;
}

// A scale has no snapping argument, so the completion follows the duration directly, as argument 7
// and not 8 as in Move.
int DOScale(lua_State* L) {
    Args args(L);
    Extensions::DOScale(Behaviour(args), args.Int32(2, "id"), args.Float(3, "x"), args.Float(4, "y"),
                        args.Float(5, "z"), args.Float(6, "duration"), args.OptionalFunction(7, "onComplete"));
    return 0;
}

// DOLocalRotate and DORotate: (id, x, y, z, duration, rotateMode, onComplete).
template <void (*F)(LuaBehaviour&, std::int32_t, float, float, float, float, platform::RotateMode,
                    Extensions::OnComplete)>
int Rotate(lua_State* L) {
    // The layout is that of Move, except that argument 7 is the rotate mode in place of snapping.
    Args args(L);
    F(Behaviour(args), args.Int32(2, "id"), args.Float(3, "x"), args.Float(4, "y"), args.Float(5, "z"),
      args.Float(6, "duration"), Mode(args, 7), args.OptionalFunction(8, "onComplete"));
    return 0;
}

// A size has two coordinates, which moves the rest up by one: duration is argument 5, snapping 6
// and the completion 7.
int DOSizeDelta(lua_State* L) {
    Args args(L);
    Extensions::DOSizeDelta(Behaviour(args), args.Int32(2, "id"), args.Float(3, "x"), args.Float(4, "y"),
                            args.Float(5, "duration"), Snapping(args, 6), args.OptionalFunction(7, "onComplete"));
    return 0;
}

// Only the type of the stages is dealt with here; their count is checked in the extension, which
// logs a wrong one. A script therefore gets no Lua error for an odd number of stages.
int DOScaleSequence(lua_State* L) {
    Args args(L);
    Extensions::DOScaleSequence(Behaviour(args), args.Int32(2, "id"), args.Table(3, "stages"), args.Float(4, "startX"),
                                args.Float(5, "startY"), args.Float(6, "startZ"), args.Int32(7, "loops"),
                                args.OptionalFunction(8, "onComplete"));
    return 0;
}

int DOLocalMoveSequence(lua_State* L) {
    Args args(L);
    auto sequence = Extensions::DOLocalMoveSequence(
        Behaviour(args), args.Int32(2, "id"), args.Table(3, "stages"), args.Float(4, "startX"), args.Float(5, "startY"),
        args.Float(6, "startZ"), args.Int32(7, "loops"), args.OptionalFunction(8, "onComplete"));
    // The script receives a shared handle, so it can go on controlling the sequence after this
    // call. The pointer is null when nothing plays and is passed on as it is.
    PushShared(L, std::move(sequence));
    return 1;
}

// Called as seq:Kill(), argument 2 is nil and the tween is killed without completing;
// seq:Kill(true) asks for completion as well.
int Kill(lua_State* L) {
    Args args(L);
    args.Self<platform::Tween>().Kill(args.IsNil(2) ? false : args.Boolean(2, "complete"));
    return 0;
}

int Complete(lua_State* L) {
    Args(L).Self<platform::Tween>().Complete();
    return 0;
}

int Pause(lua_State* L) {
    Args(L).Self<platform::Tween>().Pause();
    return 0;
}

int Play(lua_State* L) {
    Args(L).Self<platform::Tween>().Play();
    return 0;
}

int Restart(lua_State* L) {
    Args(L).Self<platform::Tween>().Restart();
    return 0;
}

int IsActive(lua_State* L) {
    lua_pushboolean(L, Args(L).Self<platform::Tween>().IsActive());
    return 1;
}

int IsPlaying(lua_State* L) {
    lua_pushboolean(L, Args(L).Self<platform::Tween>().IsPlaying());
    return 1;
}

int duration(lua_State* L) {
    lua_pushnumber(L, Args(L).Self<platform::Tween>().Duration());
    return 1;
}

int elapsed(lua_State* L) {
    lua_pushnumber(L, Args(L).Self<platform::Tween>().Elapsed());
    return 1;
}

// Loop counts are pushed as integers, whereas the two times above are pushed as floating-point
// numbers.
int loops(lua_State* L) {
    lua_pushinteger(L, Args(L).Self<platform::Tween>().Loops());
    return 1;
}

int completedLoops(lua_State* L) {
    lua_pushinteger(L, Args(L).Self<platform::Tween>().CompletedLoops());
    return 1;
}

// The strings are the names scripts call, so changing one breaks scripts even though the C++ still
// builds. The null pair ends the array and must stay last.
const luaL_Reg behaviourMethods[] = {
    {"DORestart", DORestart},
    {"DOLocalMove", Move<Extensions::DOLocalMove>},
    {"DOMove", Move<Extensions::DOMove>},
    {"DOScale", DOScale},
    {"DOLocalRotate", Rotate<Extensions::DOLocalRotate>},
    {"DORotate", Rotate<Extensions::DORotate>},
    {"DOSizeDelta", DOSizeDelta},
    {"DOScaleSequence", DOScaleSequence},
    {"DOLocalMoveSequence", DOLocalMoveSequence},
    {nullptr, nullptr},
};

const luaL_Reg tweenMethods[] = {
    {"Kill", Kill},         {"Complete", Complete},   {"Pause", Pause},         {"Play", Play},
    {"Restart", Restart},   {"IsActive", IsActive},   {"IsPlaying", IsPlaying}, {nullptr, nullptr},
};

const luaL_Reg tweenProperties[] = {
    {"duration", duration}, {"elapsed", elapsed}, {"loops", loops}, {"completedLoops", completedLoops},
    {nullptr, nullptr},
};

}  // namespace

// Tween is a class of its own, while the tween functions are added to the LuaBehaviour class that
// is already registered.
void OpenTweens(lua_State* L) {
    RegisterClass<platform::Tween>(L, ClassDef{"Tween", tweenMethods, tweenProperties});
    AddMethods<LuaBehaviour>(L, behaviourMethods);
}

}  // namespace slidekit::script
