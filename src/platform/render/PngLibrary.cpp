/*
 * Fills one table of libpng entry points on first use and shares it afterwards.
 */
#include "platform/render/PngLibrary.h"

#include "platform/SharedLibrary.h"

namespace slidekit::platform {

const PngFunctions& Png() {
    static const PngFunctions functions = [] {
        const SharedLibrary library = SharedLibrary::Open("libpng16.so.16");
        PngFunctions f;
// For read_info this looks up png_read_info and fills f.read_info.
#define SLIDEKIT_PNG_BIND(name) library.Bind("png_" #name, f.name);
        SLIDEKIT_PNG_FUNCTIONS(SLIDEKIT_PNG_BIND)
#undef SLIDEKIT_PNG_BIND
        return f;
    }();
    return functions;
}

}  // namespace slidekit::platform
