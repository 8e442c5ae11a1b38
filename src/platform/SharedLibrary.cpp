#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace slidekit::platform {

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

std::string ProgramFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().string();
}

}  // namespace slidekit::platform
