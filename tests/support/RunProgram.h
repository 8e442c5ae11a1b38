#pragma once
// Runs a command line through the shell and collects its exit code and output.
#include <string>

namespace slidekit::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// `command` is passed to /bin/sh as it stands; quote arguments yourself.
ProgramResult RunProgram(const std::string& command);

std::string ShellQuote(const std::string& text);

}  // namespace slidekit::testing
