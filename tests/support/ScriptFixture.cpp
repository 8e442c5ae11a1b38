/*
 * Runs Lua chunks in the one environment built by the constructor and turns their results or
 * errors into plain text for assertions.
 */
#include "support/ScriptFixture.h"

#include <variant>

namespace slidekit::testing {

ScriptFixture::ScriptFixture(std::initializer_list<script::GlueFunction> glue, std::string name)
    : chunkName(std::move(name)) {
    // The environment is made with the glue listed by then, so adding comes first.
    for (auto function : glue) script::AddScriptGlue(function);
    env = std::make_unique<script::ScriptEnv>();
}

script::ScriptValues ScriptFixture::Run(const std::string& chunk) { return env->DoString(chunk, chunkName); }

std::string ScriptFixture::RunText(const std::string& chunk) {
    auto values = Run(chunk);
    // A first result not held as a string throws std::bad_variant_access; numbers are not
    // converted.
    return values.empty() ? "" : std::get<std::string>(values[0]);
}

std::string ScriptFixture::ErrorOf(const std::string& chunk) {
    try {
        Run(chunk);
    } catch (const script::ScriptError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace slidekit::testing
