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

// How often `part` occurs in a program's output, overlapping ones counted.
inline size_t Occurrences(const std::string& output, const std::string& part) {
    size_t count = 0;
    for (size_t at = output.find(part); at != std::string::npos; at = output.find(part, at + 1)) ++count;
    return count;
}

}  // namespace slidekit::testing
