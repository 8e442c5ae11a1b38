/*
 * Stores a set of byte tables as one file and loads them back only if the file proves intact. Read
 * and Write both build the leading bytes with Header and hash them together with the tables, so a
 * change of layout must be made on both sides. Read fills the caller's buffers directly and checks
 * the digest last, while Write assembles the whole image in memory before replacing the file.
 */
#include "solvers/TilePatternCache.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/DataFolders.h"

namespace slidekit::solvers {

namespace {

// Bumped whenever the entries' meaning or the layout changes.
constexpr std::array<std::uint8_t, 8> MAGIC = {'S', 'K', 'T', 'I', 'L', 'E', 'S', 2};
constexpr std::size_t DIGEST_BYTES = 32;

// Successive Add calls hash as if their bytes were joined, so Read can hash table by table what
// Write hashes in one piece. Finish ends the computation, so each digest needs its own object.
class Sha256 {
public:
    Sha256() : context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("tile pattern cache: the SHA-256 digest is not available");
    }
    void Add(const void* bytes, std::size_t size) { EVP_DigestUpdate(context.get(), bytes, size); }
    std::array<std::uint8_t, DIGEST_BYTES> Finish() {
        std::array<std::uint8_t, DIGEST_BYTES> digest{};
        unsigned int size = 0;
        EVP_DigestFinal_ex(context.get(), digest.data(), &size);
        return digest;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context;
};

// The file's start: the mark, the key's length (4 bytes, little-endian) and the key.
std::vector<std::uint8_t> Header(std::span<const std::uint8_t> key) {
    std::vector<std::uint8_t> header(MAGIC.begin(), MAGIC.end());
    // Shifting puts the lowest byte first on any machine: a key of 18 bytes gives 18, 0, 0, 0.
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<std::uint8_t>(key.size() >> (8 * i)));
    header.insert(header.end(), key.begin(), key.end());
    return header;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool TilePatternCache::Read(const std::string& path, std::span<const std::uint8_t> key,
                            std::span<const std::span<std::uint8_t>> tables) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    const std::vector<std::uint8_t> expected = Header(key);
    std::vector<std::uint8_t> header(expected.size());
    // A different mark, key length or key ends the read here, before any table is overwritten.
    if (std::fread(header.data(), 1, header.size(), file.get()) != header.size() || header != expected) return false;
    Sha256 digest;
    digest.Add(header.data(), header.size());
    for (std::span<std::uint8_t> table : tables) {
        // The file records no table sizes; the caller's spans decide where each table ends.
        if (std::fread(table.data(), 1, table.size(), file.get()) != table.size()) return false;
        digest.Add(table.data(), table.size());
    }
    std::array<std::uint8_t, DIGEST_BYTES + 1> stored{};
    // One byte more than the digest: a longer file is not this cache either.
    if (std::fread(stored.data(), 1, stored.size(), file.get()) != DIGEST_BYTES) return false;
    const auto actual = digest.Finish();
    return std::memcmp(actual.data(), stored.data(), DIGEST_BYTES) == 0;
}

void TilePatternCache::Write(const std::string& path, std::span<const std::uint8_t> key,
                             std::span<const std::span<const std::uint8_t>> tables) {
    std::vector<std::uint8_t> bytes = Header(key);
    std::size_t size = bytes.size() + DIGEST_BYTES;
    for (auto table : tables) size += table.size();
    bytes.reserve(size);
    for (auto table : tables) bytes.insert(bytes.end(), table.begin(), table.end());
    Sha256 digest;
    // The sum is taken before it is appended, since it covers only the bytes ahead of it.
    digest.Add(bytes.data(), bytes.size());
    const auto sum = digest.Finish();
    bytes.insert(bytes.end(), sum.begin(), sum.end());
    platform::ReplaceFileAtomically(path, std::span<const std::uint8_t>(bytes));
}

}  // namespace slidekit::solvers
