/*
 * Fills a table of libsndfile function pointers on the first call and returns the same table from
 * then on. The retry after a failed opening comes from the static local, which stays uninitialised
 * when its initialiser throws.
 */
#include "platform/audio/SndFile.h"

#include "platform/SharedLibrary.h"

namespace slidekit::platform {

const SndFileFunctions& SndFile() {
    static const SndFileFunctions functions = [] {
        const SharedLibrary library = SharedLibrary::Open("libsndfile.so.1");
        SndFileFunctions f;
        library.Bind("sf_open", f.open);
        library.Bind("sf_open_virtual", f.open_virtual);
        library.Bind("sf_readf_float", f.readf_float);
        library.Bind("sf_writef_float", f.writef_float);
        library.Bind("sf_command", f.command);
        library.Bind("sf_close", f.close);
        library.Bind("sf_error", f.error);
        library.Bind("sf_strerror", f.strerror);
        library.Bind("sf_error_number", f.error_number);
        return f;
    }();
    return functions;
}

}  // namespace slidekit::platform
