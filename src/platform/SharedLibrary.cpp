#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace slidekit::platform {

#ifdef __EMSCRIPTEN__
// A page loads no libraries at run time: what the native program opens is
// linked into the runtime, and its symbols are found by name in the page's
// table (platform/web/LinkedSymbols.cpp).
void* LinkedSymbol(const char* name);

SharedLibrary SharedLibrary::Open(const std::string& path) { return SharedLibrary(nullptr, path); }

void* SharedLibrary::Symbol(const char* name) const {
    void* address = LinkedSymbol(name);
    if (!address) throw std::runtime_error("'" + path + "' has no '" + name + "' in the browser build");
    return address;
}
#else
SharedLibrary SharedLibrary::Open(const std::string& path) {
    // RTLD_NOW: an unresolved symbol fails here, with the loader's reason.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        throw std::runtime_error("cannot load '" + path + "': " + (reason ? reason : "unknown reason"));
    }
    return SharedLibrary(handle, path);
}

void* SharedLibrary::Symbol(const char* name) const {
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (!address) throw std::runtime_error("'" + path + "' has no '" + name + "'");
    return address;
}
#endif

std::string ProgramFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().string();
}

}  // namespace slidekit::platform
