#pragma once
// A behaviour's own object falls away: it jumps up and aside while turning
// (0.3 s), then drops to world y -5 accelerating (0.5 s). The nine random
// numbers are drawn from the engine's generator when Play is called, in this
// order: r1 in [1, 1.5] (up), r2 in [-1, 1] (x), r3 in [-1.5, -1] (z), then the
// angles a, b, c in [90, 180] and d, e, f in [0, 10]. The completion is called
// with functionOwner when one is given, else with no arguments.
#include <memory>
#include <optional>

#include "platform/tween/Tween.h"
#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class RandomFall {
public:
    // The sequence playing, or null when the behaviour has no object.
    static std::shared_ptr<platform::Tween> Play(LuaBehaviour& behaviour, std::optional<ScriptFunction> OnComplate,
                                                 std::optional<ScriptTable> functionOwner);
};

}  // namespace slidekit::script
