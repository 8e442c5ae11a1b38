#pragma once
// The slidekit program of this build, run with arguments.
#include <string>

#include "support/RunProgram.h"

namespace slidekit::testing {

inline ProgramResult Slidekit(const std::string& args) { return RunProgram(std::string(SLIDEKIT_EXE) + " " + args); }

}  // namespace slidekit::testing
