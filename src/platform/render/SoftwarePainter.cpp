#include "platform/render/SoftwarePainter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/render/HalvedTexels.h"
#include "platform/store/StoreAssets.h"

// The row loops are built twice on x86-64, for AVX2 and for the baseline, and
// the loader picks one; sanitizer builds keep one plain copy.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SLIDEKIT_SANITIZED 1
#endif
#endif
#if defined(__x86_64__) && !defined(SLIDEKIT_SANITIZED) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define SLIDEKIT_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define SLIDEKIT_ROW_LOOP
#endif

namespace slidekit::platform {

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are handled as little-endian RGBA words");

constexpr int SUBPIXEL_BITS = 8;  // vertex positions in 1/256 pixel
constexpr std::int64_t ONE = 1 << SUBPIXEL_BITS;
constexpr std::int64_t HALF = ONE / 2;
constexpr float FARTHEST = 1 << 20;  // pixels; keeps edge products inside 64 bits
constexpr int TEXEL_BITS = 16;       // texel coordinates along a span, in 1/65536 texel
constexpr int BAND_ROWS = 32;        // rows blended together: 1080 of them take 138 KiB

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// x / 255 rounded, for x up to 255 * 255.
constexpr std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Premultiplied "over", byte by byte: dst = src + dst * inv / 255, where inv is
// 255 minus the source pixel's alpha in each of its bytes.
SLIDEKIT_ROW_LOOP void BlendRow(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src,
                                const std::uint8_t* __restrict inv, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const std::uint16_t t = static_cast<std::uint16_t>(dst[i] * inv[i] + 128);
        dst[i] = static_cast<std::uint8_t>(src[i] + ((t + (t >> 8)) >> 8));
    }
}

// row = row * k / 255, byte by byte (k repeats the tint for every pixel).
SLIDEKIT_ROW_LOOP void TintRow(std::uint8_t* __restrict row, const std::uint8_t* __restrict k, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const std::uint16_t t = static_cast<std::uint16_t>(row[i] * k[i] + 128);
        row[i] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
    }
}

// Each pixel's 255 - alpha, in all four of its bytes.
SLIDEKIT_ROW_LOOP void InverseAlphaRow(std::uint32_t* __restrict inv, const std::uint32_t* __restrict row, int pixels) {
    for (int i = 0; i < pixels; ++i) inv[i] = (255u - (row[i] >> 24)) * 0x01010101u;
}

// The texels under a span of n pixels, each at the column given.
SLIDEKIT_ROW_LOOP void GatherColumns(std::uint32_t* __restrict out, const std::uint32_t* __restrict row,
                                     const int* __restrict columns, int n) {
    for (int i = 0; i < n; ++i) out[i] = row[columns[i]];
}

// The texels along a span whose texel coordinates (in 1/65536 texel) start at
// u, v and step by du, dv a pixel, held to the texture's edges. The caller
// keeps every coordinate of the span inside 32 bits.
SLIDEKIT_ROW_LOOP void GatherAffine(std::uint32_t* __restrict out, const std::uint32_t* __restrict words, int width,
                                    int height, int u, int v, int du, int dv, int n) {
    for (int i = 0; i < n; ++i) {
        const int tu = std::clamp((u + du * i) >> TEXEL_BITS, 0, width - 1);
        const int tv = std::clamp((v + dv * i) >> TEXEL_BITS, 0, height - 1);
        out[i] = words[tv * width + tu];
    }
}

// a + (b - a) * w / 256 in each byte, for w in 0..256.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
    const std::uint32_t ag = ((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// Two texels of one row and the weight of the second, for one pixel of a span.
struct TexelPair {
    int first, second;
    std::uint32_t weight;  // 0..255
};

// One texture row read at the pairs of a span: texels first[i] and second[i], weight[i] of the second.
SLIDEKIT_ROW_LOOP void GatherPairs(std::uint32_t* __restrict out, const std::uint32_t* __restrict row,
                                   const int* __restrict first, const int* __restrict second,
                                   const std::uint32_t* __restrict weight, int n) {
    for (int i = 0; i < n; ++i) out[i] = Lerp(row[first[i]], row[second[i]], weight[i]);
}

// Between two rows of a span, weight w of the second (0..255).
SLIDEKIT_ROW_LOOP void LerpRows(std::uint32_t* __restrict out, const std::uint32_t* __restrict a,
                                const std::uint32_t* __restrict b, std::uint32_t w, int n) {
    for (int i = 0; i < n; ++i) out[i] = Lerp(a[i], b[i], w);
}

// The texels of a sample at s (in 1/65536 texel, texel centres at whole
// numbers) held inside [lo, hi).
TexelPair PairAt(std::int64_t s, int lo, int hi) {
    // To the nearest 1/256 texel, so a picture at its own size, a hair off in
    // floating point, still reads single texels.
    const std::int64_t steps = (s + 128) >> 8;
    const std::int64_t whole = steps >> 8;
    const auto weight = static_cast<std::uint32_t>(steps & 255);
    auto inside = [&](std::int64_t t) { return static_cast<int>(std::clamp<std::int64_t>(t, lo, hi - 1)); };
    return {inside(whole), inside(whole + 1), weight};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

std::int64_t Fixed(float v) { return std::llround(static_cast<double>(std::clamp(v, -FARTHEST, FARTHEST)) * ONE); }

// The first pixel whose centre lies at or right of (below) fixed coordinate `edge`.
int FirstCentreFrom(std::int64_t edge) { return static_cast<int>(CeilDiv(edge - HALF, ONE)); }

// Premultiplied RGBA words, rows from the top.
struct Texels {
    const std::uint32_t* words = nullptr;
    int width = 0, height = 0;
    // Only texels inside this window can be lit; spans are trimmed to it.
    int litX0 = 0, litY0 = 0, litX1 = 0, litY1 = 0;
    // Reads are held inside this window (a sprite's rectangle in an atlas).
    int areaX0 = 0, areaY0 = 0, areaX1 = 0, areaY1 = 0;
    bool bilinear = false;
};

// Filtered texels along a span whose sample points (in 1/65536 texel, texel
// centres at whole numbers) start at u, v and step by du, dv a pixel.
void GatherAffineFiltered(std::uint32_t* out, const Texels& tex, std::int64_t u, std::int64_t v, std::int64_t du,
                          std::int64_t dv, int n) {
    for (int i = 0; i < n; ++i) {
        const TexelPair x = PairAt(u + du * i, tex.areaX0, tex.areaX1), y = PairAt(v + dv * i, tex.areaY0, tex.areaY1);
        const std::uint32_t* r0 = tex.words + static_cast<size_t>(y.first) * tex.width;
        const std::uint32_t* r1 = tex.words + static_cast<size_t>(y.second) * tex.width;
        out[i] = Lerp(Lerp(r0[x.first], r0[x.second], x.weight), Lerp(r1[x.first], r1[x.second], x.weight), y.weight);
    }
}

// The same with every coordinate of the span inside 32 bits, in a form the
// compiler can vectorise: the window is [ax0, ax1] x [ay0, ay1], inclusive.
SLIDEKIT_ROW_LOOP void GatherAffineFilteredNear(std::uint32_t* __restrict out, const std::uint32_t* __restrict words,
                                                int width, int ax0, int ax1, int ay0, int ay1, int u, int v, int du,
                                                int dv, int n) {
    for (int i = 0; i < n; ++i) {
        const int su = (u + du * i + 128) >> 8, sv = (v + dv * i + 128) >> 8;
        const int x = su >> 8, y = sv >> 8;
        const auto wx = static_cast<std::uint32_t>(su & 255), wy = static_cast<std::uint32_t>(sv & 255);
        const int xa = std::clamp(x, ax0, ax1), xb = std::clamp(x + 1, ax0, ax1);
        const int ya = std::clamp(y, ay0, ay1) * width, yb = std::clamp(y + 1, ay0, ay1) * width;
        out[i] = Lerp(Lerp(words[ya + xa], words[ya + xb], wx), Lerp(words[yb + xa], words[yb + xb], wx), wy);
    }
}

// What a draw blends: a plain premultiplied colour, or texels times a tint.
struct Paint {
    bool textured = false;  // false: plain colour
    Texels texels;
    std::uint8_t tint[4] = {255, 255, 255, 255};
    std::uint32_t plain = 0;  // premultiplied colour of a plain draw
    bool tinted = false;      // tint is not all 255
};

// A texel coordinate in 1/65536 texel, kept where the arithmetic along a span cannot overflow.
std::int64_t FixedTexel(double texels) {
    constexpr double LIMIT = 1e12;
    if (std::isnan(texels)) return 0;
    return static_cast<std::int64_t>(std::floor(std::clamp(texels * (1 << TEXEL_BITS), -LIMIT, LIMIT)));
}

}  // namespace

struct SoftwarePainter::Impl {
    std::unique_ptr<IFontFaces> fonts;
    int width = 0, height = 0;
    std::vector<std::uint8_t> frame;  // RGBA rows from the top
    std::uint32_t background = 0;
    bool clearPending = false;  // the frame is still to be cleared to the background
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    std::uint64_t frameCount = 0;

    // Premultiplied texels at one size.
    struct Level {
        std::vector<std::uint32_t> words;
        int width = 0, height = 0;
    };
    struct TextureEntry {
        std::weak_ptr<const EngineObject> owner;  // the asset; gone or another one: convert again
        std::vector<std::uint32_t> words;
        int width = 0, height = 0;
        std::uint64_t convertedFrame = 0;
        // Halved copies (2x2 texels averaged), made when a draw first shrinks
        // the texture below half its size: mips[0] is half the size.
        std::vector<Level> mips;
    };
    std::unordered_map<const Texture*, TextureEntry> textures;

    struct TextEntry {
        std::vector<std::uint32_t> words;  // white, premultiplied by the coverage
        int width = 0, height = 0;
        PaintClip lit;
        std::vector<std::uint32_t> colourWords;  // colour glyphs, premultiplied; empty: none
        PaintClip colourLit;
        std::uint64_t usedFrame = 0;
    };
    std::unordered_map<std::string, TextEntry> laidOut;

    // Rows of one span: texels, their inverse alphas, and plain colour or tint repeated.
    std::vector<std::uint32_t> spanWords, spanInverse, plainWords, plainInverse, tintWords;
    std::vector<int> columns;  // texel column of each pixel of a quad's span
    // The same for filtered quads: each pixel's two texel columns and the second's weight.
    std::vector<int> pairFirst, pairSecond;
    std::vector<std::uint32_t> pairWeight;
    std::vector<std::uint32_t> filteredRows[2];  // two texture rows read at a quad's pairs
    int filteredRow[2] = {-1, -1};
    std::vector<PaintVertex> textTriangles;

    // The converted texels of `texture`, or null when it has no pixels to show.
    TextureEntry* TexelsFor(const Texture& texture) {
        if (texture.width <= 0 || texture.height <= 0 ||
            texture.pixels.size() < static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4)
            return nullptr;
        auto& e = textures[&texture];
        auto owner = texture.weak_from_this().lock();
        const bool same = owner && !e.owner.owner_before(owner) && !owner.owner_before(e.owner);
        const bool changes = dynamic_cast<const RenderTexture*>(&texture) != nullptr;
        if (same && e.width == texture.width && e.height == texture.height && !(changes && e.convertedFrame != frameCount))
            return &e;
        if (!jobs.empty()) Flush();  // they may show the texels about to be replaced
        const size_t n = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height);
        e.words.resize(n);
        const std::uint8_t* p = texture.pixels.data();
        for (size_t i = 0; i < n; ++i, p += 4) {
            const std::uint32_t a = p[3];
            e.words[i] = Div255(p[0] * a) | (Div255(p[1] * a) << 8) | (Div255(p[2] * a) << 16) | (a << 24);
        }
        e.width = texture.width;
        e.height = texture.height;
        e.owner = owner;
        e.convertedFrame = frameCount;
        e.mips.clear();
        return &e;
    }

    // The texels of `entry` halved `level` times (0: as they are), made on first use.
    static Texels LevelOf(TextureEntry& entry, int level) {
        while (static_cast<int>(entry.mips.size()) < level) {
            const bool first = entry.mips.empty();
            const std::vector<std::uint32_t>& from = first ? entry.words : entry.mips.back().words;
            const int fw = first ? entry.width : entry.mips.back().width;
            const int fh = first ? entry.height : entry.mips.back().height;
            entry.mips.push_back({HalveTexels(from.data(), fw, fh), (fw + 1) / 2, (fh + 1) / 2});
        }
        if (level == 0) return {entry.words.data(), entry.width, entry.height};
        const Level& l = entry.mips[static_cast<size_t>(level - 1)];
        return {l.words.data(), l.width, l.height};
    }

    TextEntry& LayOut(const PaintText& t) {
        std::string key = TextMaskKey(t);
        if (auto it = laidOut.find(key); it != laidOut.end()) {
            it->second.usedFrame = frameCount;
            return it->second;
        }
        TextMask mask = RenderTextMask(*fonts, t);
        TextEntry e;
        e.words.resize(mask.alpha.size());
        if (mask.rgb.empty()) {  // white glyphs
            for (size_t i = 0; i < mask.alpha.size(); ++i) e.words[i] = mask.alpha[i] * 0x01010101u;
        } else {  // runs in their own colours
            for (size_t i = 0; i < mask.alpha.size(); ++i) {
                const std::uint32_t a = mask.alpha[i];
                const std::uint8_t* c = &mask.rgb[i * 3];
                e.words[i] = Div255(c[0] * a) | (Div255(c[1] * a) << 8) | (Div255(c[2] * a) << 16) | (a << 24);
            }
        }
        if (!mask.colour.empty()) {
            e.colourWords.resize(mask.alpha.size());
            for (size_t i = 0; i < mask.alpha.size(); ++i) {
                const std::uint8_t* c = &mask.colour[i * 4];
                const std::uint32_t a = c[3];
                e.colourWords[i] = Div255(c[0] * a) | (Div255(c[1] * a) << 8) | (Div255(c[2] * a) << 16) | (a << 24);
            }
            e.colourLit = mask.colourLit;
        }
        e.width = mask.width;
        e.height = mask.height;
        e.lit = mask.lit;
        e.usedFrame = frameCount;
        return laidOut.insert_or_assign(std::move(key), std::move(e)).first->second;
    }

    // Readies the rows a draw's spans blend, for spans up to `pixels` long.
    void Prepare(const Paint& paint, int pixels) {
        const size_t n = static_cast<size_t>(std::max(pixels, 0));
        if (spanWords.size() < n) {
            spanWords.resize(n);
            spanInverse.resize(n);
        }
        if (!paint.textured) {
            plainWords.assign(n, paint.plain);
            plainInverse.assign(n, (255u - (paint.plain >> 24)) * 0x01010101u);
        } else if (paint.tinted) {
            std::uint32_t k;
            std::memcpy(&k, paint.tint, 4);
            tintWords.assign(n, k);
        }
    }

    // Tints the `n` texels gathered in spanWords and finds their inverse alphas.
    void TintSpan(const Paint& paint, int n) {
        if (paint.tinted)
            TintRow(reinterpret_cast<std::uint8_t*>(spanWords.data()),
                    reinterpret_cast<const std::uint8_t*>(tintWords.data()), n * 4);
        InverseAlphaRow(spanInverse.data(), spanWords.data(), n);
    }
    void BlendTexels(std::uint8_t* dst, int n) {
        BlendRow(dst, reinterpret_cast<const std::uint8_t*>(spanWords.data()),
                 reinterpret_cast<const std::uint8_t*>(spanInverse.data()), n * 4);
    }
    void BlendPlain(std::uint8_t* dst, int n) {
        BlendRow(dst, reinterpret_cast<const std::uint8_t*>(plainWords.data()),
                 reinterpret_cast<const std::uint8_t*>(plainInverse.data()), n * 4);
    }

    std::uint8_t* PixelAt(int x, int y) { return frame.data() + (static_cast<size_t>(y) * width + x) * 4; }

    // A draw waiting for the frame's bands: a quad's or a triangle's pixels,
    // already cut to the clip.
    struct Job {
        Paint paint;
        int px0 = 0, px1 = 0, py0 = 0, py1 = 0;
        // Quad: each column's texel in `columns` (filtered: its pair in `pair...`)
        // from `firstColumn`, the row's from v0 + (y + 0.5 - y0) * dv.
        bool quad = true;
        size_t firstColumn = 0;
        double v0 = 0, dv = 0, y0 = 0;
        // Triangle: edges in fixed point (vertex, direction, threshold) and u, v planes in texels.
        std::int64_t X[3] = {}, Y[3] = {}, dx[3] = {}, dy[3] = {}, threshold[3] = {};
        double uPlane[3] = {}, vPlane[3] = {};
    };
    std::vector<Job> jobs;

    TextureEntry* drawing = nullptr;  // the texture of the draw being added, for its halved copies

    // What a filtered draw reads where one pixel spans `rho` texels: below half
    // size, a halved copy, so a shrunk picture does not shimmer.
    Texels ForScale(const Texels& base, double rho) const {
        const int level = base.bilinear && drawing ? HalvingsFor(rho, drawing->width, drawing->height) : 0;
        if (level == 0) return base;
        Texels t = LevelOf(*drawing, level);
        t.bilinear = true;
        t.litX1 = t.width;
        t.litY1 = t.height;
        const int step = 1 << level;
        t.areaX0 = std::min(base.areaX0 / step, t.width - 1);
        t.areaY0 = std::min(base.areaY0 / step, t.height - 1);
        t.areaX1 = std::clamp((base.areaX1 + step - 1) / step, t.areaX0 + 1, t.width);
        t.areaY1 = std::clamp((base.areaY1 + step - 1) / step, t.areaY0 + 1, t.height);
        return t;
    }

    // Pixels whose centres lie inside the rectangle, each showing the texel
    // under its centre; cut once at the clip and at the lit texels.
    void AddQuad(const AxisQuad& q, const Paint& paint) {
        Job job;
        job.paint = paint;
        int px0 = std::max(FirstPixelCentreFrom(q.x0), clipX0), px1 = std::min(FirstPixelCentreFrom(q.x1), clipX1);
        int py0 = std::max(FirstPixelCentreFrom(q.y0), clipY0), py1 = std::min(FirstPixelCentreFrom(q.y1), clipY1);
        if (px0 >= px1 || py0 >= py1) return;
        if (paint.textured) {
            const double du = (static_cast<double>(q.u1) - q.u0) / (static_cast<double>(q.x1) - q.x0);
            job.v0 = q.v0;
            job.y0 = q.y0;
            job.dv = (static_cast<double>(q.v1) - q.v0) / (static_cast<double>(q.y1) - q.y0);
            if (paint.texels.bilinear) {
                // Texels per pixel; a picture at its own size keeps one texel a pixel, unfiltered.
                const double sx = std::abs(du) * paint.texels.width, sy = std::abs(job.dv) * paint.texels.height;
                if (std::abs(sx - 1) < 1e-4 && std::abs(sy - 1) < 1e-4) job.paint.texels.bilinear = false;
                else job.paint.texels = ForScale(paint.texels, std::max(sx, sy));
            }
            const Texels& tex = job.paint.texels;
            auto column = [&](int px) {
                return std::clamp(PointTexel(px, q.x0, q.x1, q.u0, q.u1, tex.width), tex.areaX0, tex.areaX1 - 1);
            };
            auto litColumn = [&](int px) { int c = column(px); return c >= tex.litX0 && c < tex.litX1; };
            auto litRow = [&](int py) { int r = RowOf(job, py); return r >= tex.litY0 && r < tex.litY1; };
            // Ends showing only unlit texels are cut off.
            while (px0 < px1 && !litColumn(px0)) ++px0;
            while (px1 > px0 && !litColumn(px1 - 1)) --px1;
            while (py0 < py1 && !litRow(py0)) ++py0;
            while (py1 > py0 && !litRow(py1 - 1)) --py1;
            if (px0 >= px1 || py0 >= py1) return;
            job.firstColumn = tex.bilinear ? pairFirst.size() : columns.size();
            for (int px = px0; px < px1; ++px) {
                if (tex.bilinear) {
                    const TexelPair pair =
                        PairAt(FixedTexel((q.u0 + (px + 0.5 - q.x0) * du) * tex.width - 0.5), tex.areaX0, tex.areaX1);
                    pairFirst.push_back(pair.first);
                    pairSecond.push_back(pair.second);
                    pairWeight.push_back(pair.weight);
                } else {
                    columns.push_back(column(px));
                }
            }
        }
        job.px0 = px0;
        job.px1 = px1;
        job.py0 = py0;
        job.py1 = py1;
        jobs.push_back(job);
    }

    static int RowOf(const Job& job, int py) {
        const Texels& tex = job.paint.texels;
        return std::clamp(TexelIndex(job.v0 + (py + 0.5 - job.y0) * job.dv, tex.height), tex.areaY0, tex.areaY1 - 1);
    }
    static TexelPair RowPairOf(const Job& job, int py) {
        const Texels& tex = job.paint.texels;
        return PairAt(FixedTexel((job.v0 + (py + 0.5 - job.y0) * job.dv) * tex.height - 0.5), tex.areaY0, tex.areaY1);
    }

    // Texture row r read at the quad's pairs, from one of two kept rows; `keep`
    // is the other row the caller needs.
    const std::uint32_t* FilteredRow(const Job& job, int r, int keep, int n) {
        for (int k = 0; k < 2; ++k)
            if (filteredRow[k] == r) return filteredRows[k].data();
        const int k = filteredRow[0] == keep ? 1 : 0;
        if (filteredRows[k].size() < static_cast<size_t>(n)) filteredRows[k].resize(static_cast<size_t>(n));
        const Texels& tex = job.paint.texels;
        GatherPairs(filteredRows[k].data(), tex.words + static_cast<size_t>(r) * tex.width, pairFirst.data() + job.firstColumn,
                    pairSecond.data() + job.firstColumn, pairWeight.data() + job.firstColumn, n);
        filteredRow[k] = r;
        return filteredRows[k].data();
    }

    void FilteredQuadRows(const Job& job, int ya, int yb) {
        const int n = job.px1 - job.px0;
        filteredRow[0] = filteredRow[1] = -1;
        for (int py = ya; py < yb; ++py) {
            const TexelPair rows = RowPairOf(job, py);
            const std::uint32_t* a = FilteredRow(job, rows.first, rows.second, n);
            if (rows.weight == 0 || rows.first == rows.second) {
                std::memcpy(spanWords.data(), a, static_cast<size_t>(n) * 4);
            } else {
                const std::uint32_t* b = FilteredRow(job, rows.second, rows.first, n);
                LerpRows(spanWords.data(), a, b, rows.weight, n);
            }
            TintSpan(job.paint, n);
            BlendTexels(PixelAt(job.px0, py), n);
        }
    }

    void QuadRows(const Job& job, int ya, int yb) {
        const int n = job.px1 - job.px0;
        if (!job.paint.textured) {
            for (int py = ya; py < yb; ++py) BlendPlain(PixelAt(job.px0, py), n);
            return;
        }
        if (job.paint.texels.bilinear) {
            FilteredQuadRows(job, ya, yb);
            return;
        }
        const Texels& tex = job.paint.texels;
        int gathered = -1;  // the texture row spanWords holds, tinted, with its inverse alphas
        for (int py = ya; py < yb; ++py) {
            const int r = RowOf(job, py);
            if (r != gathered) {
                GatherColumns(spanWords.data(), tex.words + static_cast<size_t>(r) * tex.width,
                              columns.data() + job.firstColumn, n);
                TintSpan(job.paint, n);
                gathered = r;
            }
            BlendTexels(PixelAt(job.px0, py), n);
        }
    }

    // Pixels whose centres lie inside the triangle; a centre on an edge counts
    // for a top or left edge only. Texture coordinates are interpolated affinely.
    void AddTriangle(const PaintVertex* in, const Paint& paint) {
        const PaintVertex* v[3] = {in, in + 1, in + 2};
        for (const auto* p : v)
            if (!IsFinite(*p)) return;
        Job job;
        job.paint = paint;
        job.quad = false;
        auto& X = job.X;
        auto& Y = job.Y;
        for (int i = 0; i < 3; ++i) {
            X[i] = Fixed(v[i]->position.x);
            Y[i] = Fixed(v[i]->position.y);
        }
        std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
        if (area == 0) return;
        if (area < 0) {
            std::swap(v[1], v[2]);
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
        }
        job.px0 = std::max(FirstCentreFrom(std::min({X[0], X[1], X[2]})), clipX0);
        job.px1 = std::min(FirstCentreFrom(std::max({X[0], X[1], X[2]}) + 1), clipX1);
        job.py0 = std::max(FirstCentreFrom(std::min({Y[0], Y[1], Y[2]})), clipY0);
        job.py1 = std::min(FirstCentreFrom(std::max({Y[0], Y[1], Y[2]}) + 1), clipY1);
        if (job.px0 >= job.px1 || job.py0 >= job.py1) return;
        // Edge i runs from vertex i to the next; inside, (d x (p - start)) >= threshold.
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            job.dx[i] = X[j] - X[i];
            job.dy[i] = Y[j] - Y[i];
            job.threshold[i] = (job.dy[i] < 0 || (job.dy[i] == 0 && job.dx[i] > 0)) ? 0 : 1;
        }
        if (paint.textured) {
            const double x0 = v[0]->position.x, y0 = v[0]->position.y;
            const double ex1 = v[1]->position.x - x0, ey1 = v[1]->position.y - y0;
            const double ex2 = v[2]->position.x - x0, ey2 = v[2]->position.y - y0;
            const double det = ex1 * ey2 - ex2 * ey1;
            if (det == 0) return;
            auto plane = [&](double a0, double a1, double a2, double scale, double out[3]) {
                const double d1 = (a1 - a0) * scale, d2 = (a2 - a0) * scale;
                out[0] = (d1 * ey2 - d2 * ey1) / det;  // per pixel in x
                out[1] = (d2 * ex1 - d1 * ex2) / det;  // per pixel in y
                out[2] = a0 * scale - out[0] * x0 - out[1] * y0;
            };
            if (paint.texels.bilinear) {
                const glm::vec2 positions[3] = {v[0]->position, v[1]->position, v[2]->position};
                const glm::vec2 uvs[3] = {v[0]->uv, v[1]->uv, v[2]->uv};
                job.paint.texels =
                    ForScale(paint.texels, TexelsPerPixel(positions, uvs, paint.texels.width, paint.texels.height));
            }
            plane(v[0]->uv.x, v[1]->uv.x, v[2]->uv.x, job.paint.texels.width, job.uPlane);
            plane(v[0]->uv.y, v[1]->uv.y, v[2]->uv.y, job.paint.texels.height, job.vPlane);
        }
        jobs.push_back(job);
    }

    void TriangleRows(const Job& job, int ya, int yb) {
        const Texels& tex = job.paint.texels;
        for (int py = ya; py < yb; ++py) {
            const std::int64_t ys = py * ONE + HALF;
            int lo = job.px0, hi = job.px1;  // [lo, hi)
            for (int i = 0; i < 3 && lo < hi; ++i) {
                // dx*(ys - Yi) - dy*(xs - Xi) >= t  <=>  -dy*xs >= t - dx*(ys - Yi) - dy*Xi
                const std::int64_t a = -job.dy[i];
                const std::int64_t rest = job.threshold[i] - job.dx[i] * (ys - job.Y[i]) - job.dy[i] * job.X[i];
                if (a > 0) lo = static_cast<int>(std::max<std::int64_t>(lo, CeilDiv(CeilDiv(rest, a) - HALF, ONE)));
                else if (a < 0) hi = static_cast<int>(std::min<std::int64_t>(hi, FloorDiv(FloorDiv(rest, a) - HALF, ONE) + 1));
                else if (rest > 0) hi = lo;
            }
            if (lo >= hi) continue;
            const int n = hi - lo;
            if (!job.paint.textured) {
                BlendPlain(PixelAt(lo, py), n);
                continue;
            }
            const double cx = lo + 0.5, cy = py + 0.5;
            const std::int64_t u0 = FixedTexel(job.uPlane[0] * cx + job.uPlane[1] * cy + job.uPlane[2]);
            const std::int64_t v0 = FixedTexel(job.vPlane[0] * cx + job.vPlane[1] * cy + job.vPlane[2]);
            const std::int64_t du = FixedTexel(job.uPlane[0] + 0.5 / (1 << TEXEL_BITS));
            const std::int64_t dv = FixedTexel(job.vPlane[0] + 0.5 / (1 << TEXEL_BITS));
            constexpr std::int64_t WORD = std::int64_t(1) << 30;
            auto fits = [&](std::int64_t a) { return a > -WORD && a < WORD; };
            if (tex.bilinear) {
                constexpr std::int64_t HALF_TEXEL = std::int64_t(1) << (TEXEL_BITS - 1);
                const std::int64_t su = u0 - HALF_TEXEL, sv = v0 - HALF_TEXEL;
                if (fits(su) && fits(sv) && fits(su + du * n) && fits(sv + dv * n) && fits(du) && fits(dv))
                    GatherAffineFilteredNear(spanWords.data(), tex.words, tex.width, tex.areaX0, tex.areaX1 - 1,
                                             tex.areaY0, tex.areaY1 - 1, static_cast<int>(su), static_cast<int>(sv),
                                             static_cast<int>(du), static_cast<int>(dv), n);
                else  // sample points far outside the texture
                    GatherAffineFiltered(spanWords.data(), tex, su, sv, du, dv, n);
                TintSpan(job.paint, n);
                BlendTexels(PixelAt(lo, py), n);
                continue;
            }
            if (fits(u0) && fits(v0) && fits(u0 + du * n) && fits(v0 + dv * n) && fits(du) && fits(dv)) {
                GatherAffine(spanWords.data(), tex.words, tex.width, tex.height, static_cast<int>(u0),
                             static_cast<int>(v0), static_cast<int>(du), static_cast<int>(dv), n);
            } else {  // texel coordinates far outside the texture
                const std::int64_t maxU = tex.width - 1, maxV = tex.height - 1;
                for (int i = 0; i < n; ++i) {
                    const std::int64_t tu = std::clamp<std::int64_t>((u0 + du * i) >> TEXEL_BITS, 0, maxU);
                    const std::int64_t tv = std::clamp<std::int64_t>((v0 + dv * i) >> TEXEL_BITS, 0, maxV);
                    spanWords[static_cast<size_t>(i)] = tex.words[tv * tex.width + tu];
                }
            }
            TintSpan(job.paint, n);
            BlendTexels(PixelAt(lo, py), n);
        }
    }

    // Runs the waiting draws in their order, one band of rows at a time, so
    // the rows being blended stay in the core's cache.
    void Flush() {
        if (jobs.empty() && !clearPending) return;
        for (int band = 0; band < height; band += BAND_ROWS) {
            const int bandEnd = std::min(height, band + BAND_ROWS);
            if (clearPending) {
                auto* row = reinterpret_cast<std::uint32_t*>(PixelAt(0, band));
                std::fill(row, row + static_cast<size_t>(bandEnd - band) * width, background);
            }
            for (const Job& job : jobs) {
                const int ya = std::max(job.py0, band), yb = std::min(job.py1, bandEnd);
                if (ya >= yb) continue;
                Prepare(job.paint, job.px1 - job.px0);
                if (job.quad) QuadRows(job, ya, yb);
                else TriangleRows(job, ya, yb);
            }
        }
        jobs.clear();
        columns.clear();
        pairFirst.clear();
        pairSecond.clear();
        pairWeight.clear();
        clearPending = false;
    }

    void Draw(const Texels* texels, std::span<const PaintVertex> vertices, glm::vec4 color) {
        const std::uint8_t c[4] = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
        if (c[3] == 0) return;
        Paint paint;
        if (texels) {
            paint.textured = true;
            paint.texels = *texels;
            for (int i = 0; i < 3; ++i) paint.tint[i] = static_cast<std::uint8_t>(Div255(c[i] * c[3]));
            paint.tint[3] = c[3];
            paint.tinted = std::any_of(paint.tint, paint.tint + 4, [](std::uint8_t k) { return k != 255; });
        } else {
            paint.plain = Div255(c[0] * c[3]) | (Div255(c[1] * c[3]) << 8) | (Div255(c[2] * c[3]) << 16) |
                          (std::uint32_t(c[3]) << 24);
        }
        AxisQuad quad;
        if (FindAxisQuad(vertices, quad)) {
            AddQuad(quad, paint);
            return;
        }
        for (size_t i = 0; i + 3 <= vertices.size(); i += 3) AddTriangle(&vertices[i], paint);
    }
};

SoftwarePainter::SoftwarePainter(std::unique_ptr<IFontFaces> fonts) : impl(std::make_unique<Impl>()) {
    impl->fonts = std::move(fonts);
}

SoftwarePainter::~SoftwarePainter() = default;

void SoftwarePainter::Begin(int width, int height, glm::vec4 background) {
    ++impl->frameCount;
    impl->jobs.clear();  // of a frame never finished
    impl->columns.clear();
    impl->pairFirst.clear();
    impl->pairSecond.clear();
    impl->pairWeight.clear();
    impl->width = std::max(width, 0);
    impl->height = std::max(height, 0);
    const std::uint8_t c[4] = {Channel(background.r), Channel(background.g), Channel(background.b),
                               Channel(background.a)};
    std::memcpy(&impl->background, c, 4);
    impl->clearPending = true;
    impl->frame.resize(static_cast<size_t>(impl->width) * static_cast<size_t>(impl->height) * 4);
    SetClip(std::nullopt);
    // Texts not drawn for a while go.
    for (auto it = impl->laidOut.begin(); it != impl->laidOut.end();) {
        if (impl->frameCount - it->second.usedFrame > static_cast<std::uint64_t>(TEXT_CACHE_FRAMES))
            it = impl->laidOut.erase(it);
        else
            ++it;
    }
}

void SoftwarePainter::SetClip(const std::optional<PaintClip>& clip) {
    impl->clipX0 = impl->clipY0 = 0;
    impl->clipX1 = impl->width;
    impl->clipY1 = impl->height;
    if (!clip) return;
    impl->clipX0 = std::clamp(clip->x, 0, impl->width);
    impl->clipY0 = std::clamp(clip->y, 0, impl->height);
    impl->clipX1 = std::clamp(clip->x + std::max(clip->width, 0), impl->clipX0, impl->width);
    impl->clipY1 = std::clamp(clip->y + std::max(clip->height, 0), impl->clipY0, impl->height);
}

void SoftwarePainter::DrawTriangles(const Texture* texture, std::span<const PaintVertex> vertices, glm::vec4 color,
                                    const PaintSampling& sampling) {
    if (!texture) {
        impl->Draw(nullptr, vertices, color);
        return;
    }
    Impl::TextureEntry* entry = impl->TexelsFor(*texture);
    if (!entry) return;  // a texture with no pixels shows nothing
    Texels texels{entry->words.data(), entry->width, entry->height, 0, 0, entry->width, entry->height};
    const glm::ivec4 area = AreaTexels(sampling.area, entry->width, entry->height);
    texels.areaX0 = area.x, texels.areaY0 = area.y, texels.areaX1 = area.z, texels.areaY1 = area.w;
    texels.bilinear = sampling.filter == FilterMode::Bilinear;
    impl->drawing = entry;
    impl->Draw(&texels, vertices, color);
    impl->drawing = nullptr;
}

void SoftwarePainter::DrawText(const PaintText& text, glm::vec4 color) {
    if (text.text.empty() || text.width <= 0 || text.height <= 0 || text.size <= 0) return;
    const Impl::TextEntry& entry = impl->LayOut(text);
    const bool glyphs = entry.lit.width > 0 && entry.lit.height > 0;
    const bool colourGlyphs = entry.colourLit.width > 0 && entry.colourLit.height > 0;
    if (!glyphs && !colourGlyphs) return;
    TextTriangles(text, impl->textTriangles);
    auto draw = [&](const std::vector<std::uint32_t>& words, const PaintClip& lit, glm::vec4 tint) {
        const Texels texels{words.data(), entry.width, entry.height, lit.x, lit.y, lit.x + lit.width, lit.y + lit.height,
                            0, 0, entry.width, entry.height};
        impl->Draw(&texels, impl->textTriangles, tint);
    };
    if (glyphs) draw(entry.words, entry.lit, color);
    // Colour glyphs keep their colours: only the draw's alpha applies.
    if (colourGlyphs) draw(entry.colourWords, entry.colourLit, glm::vec4(1.0f, 1.0f, 1.0f, color.a));
}

void SoftwarePainter::End() { impl->Flush(); }

void SoftwarePainter::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    impl->Flush();
    width = impl->width;
    height = impl->height;
    rgba = impl->frame;
}

}  // namespace slidekit::platform
