/*
 * Runs a shell command through popen, reading standard output from the pipe and standard error
 * from a file in a temporary folder, which lives until both are read.
 */
#include "support/RunProgram.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace slidekit::testing {

std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quote closes the string, follows
        // escaped and reopens it: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out.push_back(c);
    }
    return out + "'";
}

ProgramResult RunProgram(const std::string& command) {
    TempDir dir;
    auto errPath = dir / "stderr";
    std::string full = command + " 2>" + ShellQuote(errPath.string());
    ProgramResult result;
    std::FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
    int status = pclose(pipe);
    // Death by a signal becomes 128 plus its number, so SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    std::ifstream err(errPath);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    return result;
}

}  // namespace slidekit::testing
