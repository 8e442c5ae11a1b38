// The PNG reader against pictures whose every sample is known: each colour type
// at each bit depth it allows, plain and interlaced, with and without a
// transparency chunk, and with colour-management chunks that must change nothing.
// Then, where libpng's own test pictures (PngSuite) were fetched, each of them
// against ImageMagick's decoding of the same file less its colour-management chunks.
#include "platform/render/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace slidekit::platform {
namespace {

namespace fs = std::filesystem;

constexpr int WIDTH = 13;  // odd sizes leave every interlace pass partly filled
constexpr int HEIGHT = 11;

struct Picture {
    int colourType;
    int bitDepth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk
    bool colourChunks = false;  // gAMA 1.0 and cHRM, which a colour-managed reader would act on
};

// Samples stored per pixel, which Make uses for the row size and for each sample's place in the
// row.
int Channels(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;  // a palette index
    }
}

// Sample values spread over the whole range of the depth, different per pixel
// and channel; for 16 bits the low byte differs from the high one.
unsigned Sample(int x, int y, int channel, int bitDepth) {
    // Depends on nothing but its arguments, so KeySample and Make get the same value for the same
    // place. The unsigned product may wrap, which is well defined. The shift drops the low eight
    // bits, and the modulo keeps the result from 0 to max.
    const unsigned max = (1u << bitDepth) - 1;
    const unsigned spread = static_cast<unsigned>(x * 7919 + y * 104729 + channel * 1299709) * 2654435761u;
    return (spread >> 8) % (max + 1);
}

const png_color_16 TRANSPARENT_KEY_8{0, 0x40, 0x80, 0xC0, 0x40};

// The sample that the transparency chunk names (x=1, y=0 carries it), so both
// a match and near misses are in the picture.
unsigned KeySample(int channel, int bitDepth) { return Sample(1, 0, channel, bitDepth); }

struct Fixture {
    std::string bytes;
    std::vector<std::uint8_t> expected;  // RGBA
};

// libpng calls this many times with pieces of the file, so each is appended. The pointer is the
// string that Make handed to png_set_write_fn.
void WriteToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// libpng requires that an error handler does not return, and no jump target is set up here, so a
// failure of the writer ends the whole test program.
void FailWriting(png_structp, png_const_charp message) {
    std::fprintf(stderr, "the test's PNG writer failed: %s\n", message);
    std::abort();
}

// Scales to 0..255 and rounds to the nearest value. At 2 bits, 1 becomes (255 + 1) / 3 = 85. At 16
// bits, 200 becomes (51000 + 32767) / 65535 = 1, where taking just the high byte would give 0.
std::uint8_t To8(unsigned v, int bitDepth) {
    const unsigned max = (1u << bitDepth) - 1;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

// Writes the picture with libpng's plain writer and works out its RGBA from the
// samples alone.
Fixture Make(const Picture& p) {
    const int channels = Channels(p.colourType);
    const bool palette = p.colourType == PNG_COLOR_TYPE_PALETTE;
    // One entry for each index the depth can express, such as 4 at 2 bits. The limit of 8 keeps
    // the unused table small for 16-bit pictures.
    const int paletteSize = 1 << std::min(p.bitDepth, 8);
    std::vector<png_color> colours(static_cast<size_t>(paletteSize));
    std::vector<png_byte> paletteAlpha(static_cast<size_t>(paletteSize));
    for (int i = 0; i < paletteSize; ++i) {
        colours[i] = {static_cast<png_byte>(Sample(i, 1, 0, 8)), static_cast<png_byte>(Sample(i, 1, 1, 8)),
                      static_cast<png_byte>(Sample(i, 1, 2, 8))};
        paletteAlpha[i] = static_cast<png_byte>(Sample(i, 2, 3, 8));
    }

    Fixture f;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &FailWriting, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &f.bytes, &WriteToString, nullptr);
    png_set_IHDR(png, info, WIDTH, HEIGHT, p.bitDepth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, colours.data(), paletteSize);
    png_color_16 key{};
    if (p.transparency) {
        if (palette) {
            // With a palette, tRNS holds one alpha per entry; for grey and RGB it names a single
            // colour that becomes transparent.
            png_set_tRNS(png, info, paletteAlpha.data(), paletteSize, nullptr);
        } else {
            // Grey and red both come from channel 0, as libpng writes just the fields that fit the
            // colour type.
            key.gray = static_cast<png_uint_16>(KeySample(0, p.bitDepth));
            key.red = static_cast<png_uint_16>(KeySample(0, p.bitDepth));
            key.green = static_cast<png_uint_16>(KeySample(1, p.bitDepth));
            key.blue = static_cast<png_uint_16>(KeySample(2, p.bitDepth));
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    if (p.colourChunks) {
        // A gamma of 1.0 declares the samples to be linear light, so a reader that obeyed it would
        // change the middle tones visibly.
        png_set_gAMA(png, info, 1.0);
        png_set_cHRM(png, info, 0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06);
    }
    // This writes the chunks that precede the pixels, so the palette, transparency and colour
    // chunks must be set by now.
    png_write_info(png, info);

    // Rows are padded to whole bytes: 13 one-bit pixels take (13 + 7) / 8 = 2 bytes, 13 RGB pixels
    // at 16 bits take 78. The rows start as zeros because the packing below ORs samples into them.
    const size_t rowBytes = (static_cast<size_t>(WIDTH) * channels * p.bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(HEIGHT, std::vector<png_byte>(rowBytes));
    f.expected.resize(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            unsigned s[4];
            for (int c = 0; c < channels; ++c) {
                s[c] = palette ? Sample(x, y, c, p.bitDepth) % static_cast<unsigned>(paletteSize)
                               : Sample(x, y, c, p.bitDepth);
                // Colour types with alpha are left out, since PNG allows no tRNS there. Row 0
                // needs no change, as its pixel at x = 1 already is the key.
                if (p.transparency && !palette && !(p.colourType & PNG_COLOR_MASK_ALPHA) && x == 1 && y > 0 &&
                    y % 2 == 0)
                    s[c] = KeySample(c, p.bitDepth);  // more pixels of the key colour
                if (p.transparency && !palette && !(p.colourType & PNG_COLOR_MASK_ALPHA) && x == 2 && y > 0 &&
                    y % 2 == 0)
                    s[c] = KeySample(c, p.bitDepth) ^ 1;  // a near miss: at 16 bits, only the low byte differs
                // Position of the sample in its row, counted in bits.
                const size_t bit = (static_cast<size_t>(x) * channels + c) * p.bitDepth;
                if (p.bitDepth == 16) {
                    // PNG stores 16-bit samples with the high byte first.
                    rows[y][bit / 8] = static_cast<png_byte>(s[c] >> 8);
                    rows[y][bit / 8 + 1] = static_cast<png_byte>(s[c]);
                } else {
                    // Samples fill a byte from its high end. At 2 bits, x = 5 starts at bit 10, so
                    // it goes into byte 1, shifted left by 8 - 2 - 2 = 4. At 8 bits the shift is
                    // 0.
                    rows[y][bit / 8] |= static_cast<png_byte>(s[c] << (8 - p.bitDepth - bit % 8));
                }
            }
            std::uint8_t* out = &f.expected[(static_cast<size_t>(y) * WIDTH + x) * 4];
            if (palette) {
                // A palette picture takes its colour from the table, and its alpha too if there is
                // a tRNS chunk. The index itself is not scaled.
                out[0] = colours[s[0]].red, out[1] = colours[s[0]].green, out[2] = colours[s[0]].blue;
                out[3] = p.transparency ? paletteAlpha[s[0]] : 255;
                continue;
            }
            const bool colour = p.colourType & PNG_COLOR_MASK_COLOR;
            const int colourChannels = colour ? 3 : 1;
            for (int c = 0; c < 3; ++c) out[c] = To8(s[colour ? c : 0], p.bitDepth);
            // Alpha follows the colour samples, so it is s[1] for grey and s[3] for RGB.
            out[3] = p.colourType & PNG_COLOR_MASK_ALPHA ? To8(s[colourChannels], p.bitDepth) : 255;
            if (p.transparency) {
                bool isKey = true;
                // Compared at full depth, before the reduction to 8 bits. Otherwise a 16-bit near
                // miss that differs in the lowest bit could become transparent too.
                for (int c = 0; c < colourChannels; ++c) isKey = isKey && s[c] == KeySample(c, p.bitDepth);
                if (isKey) out[3] = 0;
            }
        }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // png_write_image takes the full rows and makes the interlace passes itself, so both kinds of
    // picture are packed alike above.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return f;
}

std::string Describe(const Picture& p) {
    // Indexed by PNG's colour type number. The numbers 1 and 5 are not assigned, so "?" fills
    // their places.
    static const char* kinds[] = {"grey", "?", "RGB", "palette", "grey+alpha", "?", "RGBA"};
    std::string s = std::string(kinds[p.colourType]) + " " + std::to_string(p.bitDepth) + "-bit";
    if (p.interlaced) s += " interlaced";
    if (p.transparency) s += " with tRNS";
    if (p.colourChunks) s += " with gAMA 1.0 and cHRM";
    return s;
}

// Every mismatch as "x,y channel: got G, want W", the first few only.
std::string Differences(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want, int width,
                        int tolerance) {
    std::string out;
    int shown = 0, count = 0;
    // Index i belongs to pixel i / 4 and channel i % 4. With a width of 13, i = 58 is pixel 14,
    // printed as 1,1 channel 2. Just the length that both pictures have is compared.
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (std::abs(got[i] - want[i]) > tolerance) {
            ++count;
            // After six entries the text stops growing while `count` goes on, so the message still
            // gives the full number.
            if (shown++ < 6)
                out += std::to_string(i / 4 % static_cast<size_t>(width)) + "," +
                       std::to_string(i / 4 / static_cast<size_t>(width)) + " channel " + std::to_string(i % 4) +
                       ": got " + std::to_string(got[i]) + ", want " + std::to_string(want[i]) + "; ";
        }
    // An empty result means that no sample differs by more than the tolerance, which is what the
    // tests compare with.
    return count ? std::to_string(count) + " samples differ: " + out : "";
}

// Builds the combinations of depth, interlacing and tRNS that PNG permits for each colour type, 52
// in all: 20 grey, 8 RGB, 16 palette, 4 grey with alpha and 4 RGBA.
std::vector<Picture> AllKinds() {
    const struct {
        int colourType;
        std::vector<int> depths;
        bool transparencyAllowed;
    } kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},  {PNG_COLOR_TYPE_RGB, {8, 16}, true},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},   {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
    };
    std::vector<Picture> all;
    for (auto& kind : kinds)
        for (int depth : kind.depths)
            for (bool interlaced : {false, true})
                for (bool transparency : {false, true}) {
                    if (transparency && !kind.transparencyAllowed) continue;
                    // The fifth field keeps its default, so none of these pictures has
                    // colour-management chunks.
                    all.push_back({kind.colourType, depth, interlaced, transparency});
                }
    return all;
}

TEST(PngFile, EveryColourTypeAndDepthDecodesToItsSamples) {
    // The 16-bit ones, interlaced or not, were once converted as linear light or scrambled.
    for (const Picture& p : AllKinds()) {
        SCOPED_TRACE(Describe(p));
        Fixture f = Make(p);
        RgbaImage image = DecodePng(f.bytes);
        ASSERT_EQ(image.width, WIDTH);
        ASSERT_EQ(image.height, HEIGHT);
        // The tolerance is 0: the decoder must round to 8 bits exactly as To8 does.
        EXPECT_EQ(Differences(image.pixels, f.expected, WIDTH, 0), "");
    }
}

TEST(PngFile, ColourManagementChunksChangeNoPixel) {
    // Samples are sRGB whatever gAMA, cHRM or sRGB say, at 8 bits as at 16.
    for (int colourType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA})
        for (int depth : {8, 16})
            for (bool interlaced : {false, true}) {
                Picture p{colourType, depth, interlaced, false, true};
                SCOPED_TRACE(Describe(p));
                Fixture f = Make(p);
                EXPECT_EQ(Differences(DecodePng(f.bytes).pixels, f.expected, WIDTH, 0), "");
            }
}

TEST(PngFile, DamagedFilesAreRefusedWithTheReason) {
    // The damaged cases start from this valid file, so each fails for its own defect. The
    // signature takes bytes 0 to 7, the IHDR length 8 to 11, its type 12 to 15, its data 16 to 28
    // and its CRC 29 to 32.
    const std::string good = Make({PNG_COLOR_TYPE_RGB, 8}).bytes;
    std::string badCrc = good;
    badCrc[29] ^= 0x01;  // the IHDR chunk's CRC
    // A 65535 x 65535 picture claimed by a header over a few bytes of data.
    std::string huge = good;
    // Width and height are stored high byte first at 16 and 20, so 00 00 FF FF reads as 65535.
    huge[16] = huge[17] = huge[20] = huge[21] = 0, huge[18] = huge[19] = huge[22] = huge[23] = '\xff';
    // The CRC covers the four type bytes and the 13 data bytes, 17 from offset 12. It must be
    // worked out again, or the file would be refused for its CRC before its size mattered.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a PNG file"},
        {"not a PNG", "GIF89a and more bytes", "not a PNG file"},
        {"signature only", good.substr(0, 8), "ends early"},
        {"cut in the pixels", good.substr(0, good.size() - 20), "ends early"},
        {"bad header CRC", badCrc, "CRC"},
        {"a huge size over tiny data", huge, "too short for its size"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            DecodePng(c.bytes);
            // Reached only if DecodePng returned, which is a failure for each of these inputs.
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

// Pictures of the shapes the writer's row filter and run-length packing treat
// differently, each read back sample for sample.
RgbaImage Painted(int width, int height, std::uint32_t seed, bool noise) {
    RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
    // Seeded by the caller, so a given case has the same pixels on each run.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (noise) {
                for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(random());
                continue;
            }
            // A dark screen with a panel, a button and a row of text-like specks.
            const bool panel = x > width / 5 && x < width * 4 / 5 && y > height / 4 && y < height / 2;
            const bool button = x > width / 3 && x < width * 2 / 3 && y > height * 3 / 4 && y < height * 7 / 8;
            // For that screen this is row 80 with every fifth pixel set. The specks have alpha
            // 128, so the picture is not opaque throughout.
            const bool speck = y == height / 8 && (x * 7 + y) % 5 == 0;
            const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(panel ? 52 : button ? 65 : speck ? 250 : 28),
                                          static_cast<std::uint8_t>(panel ? 60 : button ? 176 : speck ? 220 : 32),
                                          static_cast<std::uint8_t>(panel ? 88 : button ? 86 : speck ? 80 : 51),
                                          static_cast<std::uint8_t>(speck ? 128 : 255)};
            std::copy(rgba, rgba + 4, p);
        }
    return image;
}

TEST(PngFile, EncodedPicturesDecodeToTheSamePixels) {
    struct Case {
        const char* what;
        RgbaImage image;
    };
    RgbaImage ramp{3, 2, {}};
    // 3 x 2 pixels of four samples make 24 values, from 0 to 253 in steps of 11, so none wraps.
    for (int i = 0; i < 24; ++i) ramp.pixels.push_back(static_cast<std::uint8_t>(i * 11));
    const Case cases[] = {
        {"a ramp of every sample", ramp},
        {"one pixel", RgbaImage{1, 1, {9, 200, 0, 17}}},
        {"one row", Painted(257, 1, 1, true)},
        {"one column", Painted(1, 300, 2, true)},
        {"a flat screen", Painted(360, 640, 3, false)},
        {"noise at odd sizes", Painted(97, 61, 4, true)},
        {"noise over several data chunks", Painted(600, 500, 5, true)},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = EncodePng(c.image);
        // The view does not own the bytes, so `bytes` has to live until the decoding is done.
        const RgbaImage back = DecodePng(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        EXPECT_EQ(back.width, c.image.width) << c.what;
        EXPECT_EQ(back.height, c.image.height) << c.what;
        EXPECT_TRUE(back.pixels == c.image.pixels) << c.what;
    }
}

TEST(PngFile, WrittenPicturesReadBackAndBadSizesAreRefused) {
    const RgbaImage image = Painted(40, 30, 6, false);
    // The process id in the name keeps test programs that run at the same time from using the same
    // file.
    const fs::path path = fs::temp_directory_path() / ("pngfile_test_" + std::to_string(::getpid()) + ".png");
    WritePng(path.string(), image);
    RgbaImage back = ReadPng(path.string());
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(back.height, 30);
    EXPECT_TRUE(back.pixels == image.pixels);

    // A width of zero, 15 bytes where 2 x 2 pixels need 16, and a negative width.
    const RgbaImage bad[] = {{0, 5, {}}, {2, 2, std::vector<std::uint8_t>(15)}, {-1, 1, std::vector<std::uint8_t>(4)}};
    for (const auto& b : bad) {
        try {
            // Written to the path that holds the good picture, so that the check after the loop
            // can tell whether a refusal touched the file.
            WritePng(path.string(), b);
            ADD_FAILURE() << b.width << "x" << b.height << " with " << b.pixels.size() << " bytes was written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "PNG '" + path.string() + "': the picture's size does not match its pixels");
        }
        EXPECT_THROW(EncodePng(b), std::runtime_error);
    }
    EXPECT_TRUE(ReadPng(path.string()).pixels == image.pixels) << "a refused picture leaves the file as it was";
    fs::remove(path);
    // The file is gone by now, so this checks that a missing file throws.
    EXPECT_THROW(ReadPng(path.string()), std::runtime_error);
}

// ImageMagick's convert, if the real one is installed.
std::optional<std::string> ReferenceDecoder() {
    // The fixed path is tried first, then whatever the shell finds under that name.
    for (const char* candidate : {"/usr/bin/convert", "convert"}) {
        std::string command = std::string(candidate) + " -version 2>/dev/null";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
        if (!pipe) continue;
        char line[256] = {};
        // Other programs are called convert too, so the first line of the version text must name
        // ImageMagick. If the command does not exist, nothing is read and the next candidate is
        // tried.
        if (std::fgets(line, sizeof line, pipe.get()) && std::string(line).find("ImageMagick") != std::string::npos)
            return candidate;
    }
    return std::nullopt;
}

// The file without its colour-management chunks, which the reader is to ignore
// and ImageMagick would act on.
std::string WithoutColourChunks(const std::string& bytes) {
    // The first eight bytes are the PNG signature, which belongs to no chunk.
    std::string out = bytes.substr(0, 8);
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so fewer than 12
    // remaining bytes cannot hold one.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        // The length is stored high byte first. Without the cast to unsigned char, a byte from
        // 0x80 up could become negative and spoil the sum.
        const size_t length = static_cast<size_t>(static_cast<unsigned char>(bytes[at])) << 24 |
                              static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
                              static_cast<size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
                              static_cast<size_t>(static_cast<unsigned char>(bytes[at + 3]));
        const std::string type = bytes.substr(at + 4, 4);
        // Each chunk carries its own CRC, so the others stay valid when one is left out and can be
        // copied unchanged, in their order.
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP") out += bytes.substr(at, 12 + length);
        // The length counts the data alone: a gAMA chunk of length 4 takes 16 bytes.
        at += 12 + length;
    }
    return out;
}

std::vector<std::uint8_t> DecodeWith(const std::string& convert, const std::string& bytes) {
    const fs::path file = fs::temp_directory_path() / ("pngsuite_" + std::to_string(::getpid()) + ".png");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // convert opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    // Asks for raw RGBA on standard output, 8 bits a sample, the same layout as RgbaImage's
    // pixels.
    std::string command = convert + " '" + file.string() + "' -depth 8 rgba:-";
    std::vector<std::uint8_t> out;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
        std::uint8_t buffer[4096];
        // If the command could not be started, nothing is read and the result stays empty, which
        // the caller's size check reports.
        while (size_t n = pipe ? std::fread(buffer, 1, sizeof buffer, pipe.get()) : 0)
            out.insert(out.end(), buffer, buffer + n);
    }
    // The pipe was closed at the end of the block above, and pclose waits for the command, so
    // convert has finished with the file.
    fs::remove(file);
    return out;
}

TEST(PngFile, PngSuiteMatchesAReferenceDecoder) {
    const char* env = std::getenv("SLIDEKIT_PNGSUITE");
    // The default is relative to the working directory; the environment variable overrides it.
    const fs::path suite = env ? env : "build/pngsuite";
    if (!fs::is_directory(suite))
        GTEST_SKIP() << "no PngSuite pictures in " << suite << " (bash scripts/fetch-pngsuite.sh puts them there)";
    auto convert = ReferenceDecoder();
    if (!convert) GTEST_SKIP() << "ImageMagick's convert is not installed, so there is no reference decoding";
    int compared = 0;
    for (auto& entry : fs::recursive_directory_iterator(suite)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        RgbaImage image = DecodePng(bytes);
        std::vector<std::uint8_t> reference = DecodeWith(*convert, WithoutColourChunks(bytes));
        // Must hold before the samples are compared, as Differences looks no further than the
        // shorter of the two.
        ASSERT_EQ(reference.size(), image.pixels.size());
        // Up to 2 steps of 255 per sample are accepted here, unlike the exact match asked of the
        // pictures from Make.
        EXPECT_EQ(Differences(image.pixels, reference, image.width, 2), "");
        ++compared;
    }
    // A folder that exists but holds no .png file would otherwise pass without comparing anything.
    EXPECT_GT(compared, 0) << "no pictures in " << suite;
}

}  // namespace
}  // namespace slidekit::platform
