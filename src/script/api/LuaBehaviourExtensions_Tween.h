#pragma once
// Tweens of a behaviour's indexed objects, called by scripts as behaviour
// methods (behaviour:DOLocalMove(id, ...)). An id that is not indexed gets the
// behaviour's error line and starts nothing; DOSizeDelta passes over an object
// without a rectangle transform. Start values are read at the call; earlier
// tweens of the object keep running. Each returns the tween it started (null
// when it started none), so a script can kill or pause it. A completion gets the
// behaviour's bound table at the moment it runs (nil when none is bound); a Lua
// error in it is logged and the other tweens go on. Snapping left out is none.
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
    using Handle = std::shared_ptr<platform::Tween>;
    using Snapping = std::optional<bool>;

    // For the object and then each of its direct children: kills their tweens
    // without completing them and restarts their template tween animations.
    static void DORestart(LuaBehaviour& behaviour, std::int32_t id);
    static Handle DOLocalMove(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                            Snapping snapping, OnComplete onComplete);
    static Handle DOMove(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                       Snapping snapping, OnComplete onComplete);
    static Handle DOScale(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                        OnComplete onComplete);
    static Handle DOLocalRotate(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                              platform::RotateMode rotateMode, OnComplete onComplete);
    static Handle DORotate(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float duration,
                         platform::RotateMode rotateMode, OnComplete onComplete);
    static Handle DOSizeDelta(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float duration, Snapping snapping,
                            OnComplete onComplete);
    // The alpha of the object's canvas group, else of its image, raw image or
    // text; nothing (null) on an object with neither.
    static Handle DOFade(LuaBehaviour& behaviour, std::int32_t id, float alpha, float duration, OnComplete onComplete);
    // The colour of the object's image, raw image or text; nothing (null) without one.
    static Handle DOColor(LuaBehaviour& behaviour, std::int32_t id, float r, float g, float b, float a, float duration,
                          OnComplete onComplete);
    // Sets the start scale at once, then scales through the stages
    // {factor1, duration1, factor2, duration2, ...}; an odd count is logged as
    // "<name> DOPupup stages.length 必须是二的倍数" and nothing plays (null).
    static Handle DOScaleSequence(LuaBehaviour& behaviour, std::int32_t id, const ScriptTable& stages, float startX,
                                float startY, float startZ, int loops, OnComplete onComplete);
    // Sets the start position at once, then for each stage {x, y, z, duration,
    // delay, ...} waits `delay` and moves; a count that is not a multiple of 5 is
    // logged as "<name> DOPupup stages.length 必须是5的倍数". Returns the sequence,
    // or null when nothing plays.
    static Handle DOLocalMoveSequence(LuaBehaviour& behaviour, std::int32_t id,
                                                                const ScriptTable& stages, float startX, float startY,
                                                                float startZ, int loops, OnComplete onComplete);

    // A completion that calls `onComplete` with the behaviour's bound table;
    // none when `onComplete` is none. Lua errors are logged, never thrown.
    static platform::Tween::Callback Completion(LuaBehaviour& behaviour, OnComplete onComplete);
};

}  // namespace slidekit::script
