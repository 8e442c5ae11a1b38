// Object-tree templates: any text is a tree or a TemplateError, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/scene/TemplateReader.h"
#include "script/LuaBehaviour.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    slidekit::script::LuaBehaviour::RegisterKind();  // the component kind games use most
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        slidekit::platform::ReadTemplate(text, "fuzz.prefab");
    } catch (const slidekit::platform::TemplateError&) {
    }
    return 0;
}
