#pragma once
// A Lua environment for tests of script-visible classes: the glue they need is
// installed, then one environment made with it.
#include <initializer_list>
#include <memory>
#include <string>

#include "script/GlueList.h"
#include "script/ScriptEnv.h"

namespace slidekit::testing {

class ScriptFixture {
public:
    // Adds `glue` to the glue list (a fresh process has none) and makes the
    // environment; `chunkName` names the chunks Run runs, as error messages show it.
    explicit ScriptFixture(std::initializer_list<script::GlueFunction> glue, std::string chunkName = "test");

    script::ScriptEnv& Env() { return *env; }
    script::ScriptValues Run(const std::string& chunk);
    // The first result of the chunk as text; empty when it returns nothing.
    std::string RunText(const std::string& chunk);
    // The message of the error the chunk raises, or "(no error)".
    std::string ErrorOf(const std::string& chunk);
    // Drops the environment, for a test whose script objects must go before what they use.
    void Close() { env.reset(); }

private:
    std::string chunkName;
    std::unique_ptr<script::ScriptEnv> env;
};

}  // namespace slidekit::testing
