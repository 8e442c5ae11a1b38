/*
 * Passes a flush request on to the page's function, or does nothing while none is defined.
 */
#include "platform/web/PageStorage.h"

#include <emscripten/emscripten.h>

namespace slidekit::platform::web {

namespace {
EM_JS(void, FlushFromPage, (), {
    if (Module.slidekitFlush) Module.slidekitFlush();
});
}  // namespace

void FlushSavedData() { FlushFromPage(); }

}  // namespace slidekit::platform::web
