#include "platform/render/PngFile.h"

#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/DataFolders.h"
#include "platform/render/PngLibrary.h"

namespace slidekit::platform {

namespace {

// deflate never packs more than 1032 bytes into one (a 258-byte match in two bits).
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;

constexpr std::size_t ERROR_SIZE = 160;

// What libpng's callbacks reach; kept out of the frame that calls setjmp, so
// nothing there is left half-made when an error jumps back.
struct DecodeState {
    std::string_view bytes;
    std::size_t offset = 0;
    char error[ERROR_SIZE] = {};
    RgbaImage image;
    std::vector<png_bytep> rows;
};

DecodeState& StateOf(png_structp png) { return *static_cast<DecodeState*>(Png().get_io_ptr(png)); }

// libpng's error pointer is the state's `error` buffer, reading or writing.
void OnError(png_structp png, png_const_charp message) {
    std::snprintf(static_cast<char*>(Png().get_error_ptr(png)), ERROR_SIZE, "%s", message);
    Png().longjmp(png, 1);
}

// Warnings (an odd colour profile, a damaged ancillary chunk) change nothing we show.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep into, png_size_t count) {
    auto& state = StateOf(png);
    if (state.bytes.size() - state.offset < count) Png().error(png, "the file ends early");
    std::memcpy(into, state.bytes.data() + state.offset, count);
    state.offset += count;
}

// The bytes of all IDAT chunks, from the chunk list alone.
std::uint64_t ImageDataBytes(std::string_view bytes) {
    auto u32 = [&](std::size_t at) {
        auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
        return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    };
    std::uint64_t total = 0;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        std::uint64_t length = u32(at);
        if (bytes.compare(at + 4, 4, "IDAT") == 0) total += std::min<std::uint64_t>(length, bytes.size() - at - 8);
        if (bytes.compare(at + 4, 4, "IEND") == 0) break;
        at += 12 + static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes.size()));
    }
    return total;
}

// Every step that may end in png_error; no local here has a destructor.
bool DecodeInto(png_structp png, png_infop info, DecodeState& state) {
    if (setjmp(*Png().set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
    Png().read_info(png, info);
    const png_uint_32 width = Png().get_image_width(png, info);
    const png_uint_32 height = Png().get_image_height(png, info);
    const int colourType = Png().get_color_type(png, info);
    const int bitDepth = Png().get_bit_depth(png, info);
    const std::uint64_t sampleBits = static_cast<std::uint64_t>(bitDepth) * Png().get_channels(png, info);
    // A picture whose compressed data cannot hold its pixels is damaged: say so
    // before allocating for a size its header may merely claim.
    if (static_cast<std::uint64_t>(width) * height * sampleBits / 8 >
        (ImageDataBytes(state.bytes) + 1) * MAX_DEFLATE_RATIO)
        Png().error(png, "the picture's data is too short for its size");

    if (colourType == PNG_COLOR_TYPE_PALETTE) Png().set_palette_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8) Png().set_expand_gray_1_2_4_to_8(png);
    const bool transparencyChunk = Png().get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparencyChunk) Png().set_tRNS_to_alpha(png);
    // Scaled (v * 255 / 65535, rounded), not converted as linear light.
    if (bitDepth == 16) Png().set_scale_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) Png().set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparencyChunk) Png().set_filler(png, 0xff, PNG_FILLER_AFTER);
    Png().set_interlace_handling(png);
    Png().read_update_info(png, info);
    if (Png().get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
        Png().error(png, "the picture does not convert to 8-bit RGBA");

    state.image.width = static_cast<int>(width);
    state.image.height = static_cast<int>(height);
    state.image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    state.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) state.rows[y] = state.image.pixels.data() + static_cast<std::size_t>(y) * width * 4;
    Png().read_image(png, state.rows.data());
    // What follows the pixels (text, time, a missing IEND) is not read: browsers show such files too.
    return true;
}

void CheckSize(const RgbaImage& image, const std::string& prefix) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        throw std::runtime_error(prefix + "the picture's size does not match its pixels");
}

// What libpng's writing callbacks reach, kept out of the frame that calls setjmp.
struct EncodeState {
    const RgbaImage* image = nullptr;
    std::vector<std::uint8_t> bytes;
    char error[ERROR_SIZE] = {};
    std::vector<png_bytep> rows;
};

// No exception may cross libpng's C frames: running out of memory is libpng's error.
void AppendBytes(png_structp png, png_bytep data, png_size_t count) {
    auto& bytes = static_cast<EncodeState*>(Png().get_io_ptr(png))->bytes;
    bool stored = true;
    try {
        bytes.insert(bytes.end(), data, data + count);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) Png().error(png, "out of memory");  // outside the handler: it jumps
}

void FlushNothing(png_structp) {}

// Screens are mostly flat colour and rows that repeat the row above: the "up"
// filter turns both into runs of zero bytes, which zlib's run-length strategy
// at level 1 packs about as well as its default search and many times faster.
// libpng's default (trying every filter on every row, then a full search) made
// a 1080x1920 screenshot cost far more than drawing it.
bool EncodeInto(png_structp png, png_infop info, EncodeState& state) {
    if (setjmp(*Png().set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
    const RgbaImage& image = *state.image;
    Png().set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    Png().set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    Png().set_compression_level(png, 1);
    Png().set_compression_strategy(png, Z_RLE);
    Png().set_compression_buffer_size(png, 1 << 18);  // fewer, larger IDAT chunks
    state.bytes.reserve(image.pixels.size() / 16);
    Png().write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    state.rows.resize(static_cast<std::size_t>(image.height));
    // libpng reads the rows and changes nothing in them.
    for (std::size_t y = 0; y < state.rows.size(); ++y)
        state.rows[y] = const_cast<png_bytep>(image.pixels.data() + y * stride);
    Png().write_image(png, state.rows.data());
    Png().write_end(png, info);
    return true;
}

}  // namespace

RgbaImage DecodePng(std::string_view bytes) {
    if (bytes.size() < 8 || Png().sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        throw std::runtime_error("not a PNG file");
    DecodeState state;
    state.bytes = bytes;
    state.offset = 8;
    png_structp png = Png().create_read_struct(PNG_LIBPNG_VER_STRING, state.error, &OnError, &OnWarning);
    if (!png) throw std::runtime_error("out of memory");
    png_infop info = Png().create_info_struct(png);
    struct Release {
        png_structp& png;
        png_infop& info;
        ~Release() { Png().destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } release{png, info};
    if (!info) throw std::runtime_error("out of memory");
    Png().set_read_fn(png, &state, &ReadBytes);
    Png().set_sig_bytes(png, 8);
    if (!DecodeInto(png, info, state)) throw std::runtime_error(state.error);
    return std::move(state.image);
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    CheckSize(image, "");
    EncodeState state;
    state.image = &image;
    png_structp png = Png().create_write_struct(PNG_LIBPNG_VER_STRING, state.error, &OnError, &OnWarning);
    if (!png) throw std::runtime_error("out of memory");
    png_infop info = Png().create_info_struct(png);
    struct Release {
        png_structp& png;
        png_infop& info;
        ~Release() { Png().destroy_write_struct(&png, info ? &info : nullptr); }
    } release{png, info};
    if (!info) throw std::runtime_error("out of memory");
    Png().set_write_fn(png, &state, &AppendBytes, &FlushNothing);
    if (!EncodeInto(png, info, state)) throw std::runtime_error(state.error);
    return std::move(state.bytes);
}

void WritePng(const std::string& path, const RgbaImage& image) {
    CheckSize(image, "PNG '" + path + "': ");
    // libpng's own file writer removes the path when it fails, whatever was there:
    // the picture is made in memory and replaces a regular file only once written whole.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error("PNG '" + path + "': cannot be written: it exists and is not a regular file");
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodePng(image);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("PNG '" + path + "': cannot be written: " + e.what());
    }
    try {
        // A picture the run can draw again: not worth waiting for the disk.
        ReplaceFileAtomically(path, std::span<const std::uint8_t>(bytes), FileFlush::None);
    } catch (const std::exception& e) {
        throw std::runtime_error("PNG '" + path + "': cannot be written: " + e.what());
    }
}

RgbaImage ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("PNG '" + path + "': cannot be read: cannot open the file");
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return DecodePng(bytes);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("PNG '" + path + "': cannot be decoded: " + e.what());
    }
}

}  // namespace slidekit::platform
