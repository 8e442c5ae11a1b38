#pragma once
// libpng's functions, from the library opened when the first picture is
// decoded or written, so a run that reads and writes none (`--help`, `solve`)
// never maps it. Each has the type its header declares.
#include <png.h>

// Every libpng function the engine calls, without its "png_" prefix.
#define SLIDEKIT_PNG_FUNCTIONS(X)                                                                                  \
    X(create_read_struct) X(create_write_struct) X(create_info_struct) X(destroy_read_struct)                      \
    X(destroy_write_struct) X(set_longjmp_fn) X(longjmp) X(error) X(get_error_ptr) X(get_io_ptr) X(sig_cmp)         \
    X(set_read_fn) X(set_sig_bytes) X(read_info) X(get_image_width) X(get_image_height) X(get_color_type)          \
    X(get_bit_depth) X(get_channels) X(get_valid) X(get_rowbytes) X(set_palette_to_rgb)                            \
    X(set_expand_gray_1_2_4_to_8) X(set_tRNS_to_alpha) X(set_scale_16) X(set_gray_to_rgb) X(set_filler)           \
    X(set_interlace_handling) X(read_update_info) X(read_image) X(set_write_fn) X(set_IHDR) X(set_filter)         \
    X(set_compression_level) X(set_compression_strategy) X(set_compression_buffer_size) X(write_info)             \
    X(write_image) X(write_end)

namespace slidekit::platform {

struct PngFunctions {
#define SLIDEKIT_PNG_FIELD(name) decltype(&png_##name) name = nullptr;
    SLIDEKIT_PNG_FUNCTIONS(SLIDEKIT_PNG_FIELD)
#undef SLIDEKIT_PNG_FIELD
};

// Throws std::runtime_error naming the library file when it cannot be
// opened; the next call tries again.
const PngFunctions& Png();

}  // namespace slidekit::platform
