#pragma once
// A shared library opened at run time, for what only some runs need (a window,
// a web request): opened with every symbol bound at once, so a missing symbol
// is an error naming the file when it opens, never a crash later. It stays
// open until the process ends, since objects it made may live that long.
#include <string>

namespace slidekit::platform {

class SharedLibrary {
public:
    // Throws std::runtime_error naming `path` and the loader's reason.
    static SharedLibrary Open(const std::string& path);

    // The address of `name`; throws std::runtime_error naming the library and
    // the symbol when it has none.
    void* Symbol(const char* name) const;
    // Sets `function` to the symbol `name`, as Symbol does.
    template <typename Function>
    void Bind(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(Symbol(name));
    }
    const std::string& Path() const { return path; }

private:
    SharedLibrary(void* handle, std::string path) : handle(handle), path(std::move(path)) {}
    [[maybe_unused]] void* handle;  // the browser build looks symbols up in a table instead
    std::string path;
};

// The folder of the running program (from /proc/self/exe), where its own
// modules are built and installed; empty when the system cannot say.
std::string ProgramFolder();

}  // namespace slidekit::platform
