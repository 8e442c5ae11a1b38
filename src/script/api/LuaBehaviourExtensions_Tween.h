#pragma once
// Tweens of a behaviour's indexed objects, called by scripts as behaviour
// methods (behaviour:DOLocalMove(id, ...)). An id that is not indexed gets the
// behaviour's error line and starts nothing; DOSizeDelta passes over an object
// without a rectangle transform. Start values are read at the call; earlier
// tweens of the object keep running. A completion gets the behaviour's bound
// table at the moment it runs (nil when none is bound); a Lua error in it is
// logged and the other tweens go on.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/tween/Tween.h"
#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_Tween {
public:
    using OnComplete = std::optional<ScriptFunction>;

    // For the object and then each of its direct children: kills their tweens
    // without completing them and restarts their template tween animations.
    static void DORestart(LuaBehaviour& behaviour, std::int32_t id);
    static void DOLocalMove(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                            bool snapping, OnComplete onComplete);
    static void DOMove(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                       bool snapping, OnComplete onComplete);
    static void DOScale(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                        OnComplete onComplete);
    static void DOLocalRotate(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                              platform::RotateMode rotateMode, OnComplete onComplete);
    static void DORotate(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                         platform::RotateMode rotateMode, OnComplete onComplete);
    static void DOSizeDelta(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float duration, bool snapping,
                            OnComplete onComplete);
    // Sets the start scale at once, then scales through the stages
    // {factor1, duration1, factor2, duration2, ...}; an odd count is logged as
    // "<name> DOPupup stages.length 必须是二的倍数" and nothing plays.
    static void DOScaleSequence(LuaBehaviour& behaviour, std::int32_t id, const ScriptTable& stages, float startX,
                                float startY, float startZ, int loops, OnComplete onComplete);
    // Sets the start position at once, then for each stage {x, y, z, duration,
    // delay, ...} waits `delay` and moves; a count that is not a multiple of 5 is
    // logged as "<name> DOPupup stages.length 必须是5的倍数". Returns the sequence,
    // or null when nothing plays.
    static std::shared_ptr<platform::Tween> DOLocalMoveSequence(LuaBehaviour& behaviour, std::int32_t id,
                                                                const ScriptTable& stages, float startX, float startY,
                                                                float startZ, int loops, OnComplete onComplete);

    // A completion that calls `onComplete` with the behaviour's bound table;
    // none when `onComplete` is none. Lua errors are logged, never thrown.
    static platform::Tween::Callback Completion(LuaBehaviour& behaviour, OnComplete onComplete);
    // Calls a script function from a completion; a Lua error is logged, never thrown.
    static void CallLogged(const ScriptFunction& function, const ScriptValues& args);
};

}  // namespace slidekit::script
