// The network frame unpacker: bytes arriving in reads of any sizes give the same
// messages as the whole stream at once, each the exact body at its place in the
// stream, and a hostile length breaks the stream instead of allocating.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "network/Message.h"
#include "network/Packer.h"

namespace {
using slidekit::network::MessageRef;
using slidekit::network::Packer;

struct Delivered {
    std::int32_t id;
    std::vector<std::uint8_t> body;
    bool operator==(const Delivered&) const = default;
};

std::vector<Delivered> Drain(Packer& packer, std::span<const std::uint8_t> read) {
    std::vector<Delivered> out;
    for (MessageRef m = packer.Unpack(read); m; m = packer.Unpack({}))
        out.push_back({m->Id(), std::vector<std::uint8_t>(m->Bytes().begin(), m->Bytes().end())});
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte chooses the read sizes; the rest is the stream.
    std::uint32_t seed = data[0] | 1u;
    std::span<const std::uint8_t> stream(data + 1, size - 1);
    constexpr std::int32_t MAX_LENGTH = 4096;  // small, so hostile lengths are common

    Packer whole;
    whole.SetMaxLength(MAX_LENGTH);
    std::vector<Delivered> expected = Drain(whole, stream);

    Packer pieces;
    pieces.SetMaxLength(MAX_LENGTH);
    std::vector<Delivered> got;
    for (std::size_t at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + (seed >> 16) % 64);
        auto part = Drain(pieces, stream.subspan(at, n));
        got.insert(got.end(), part.begin(), part.end());
        at += n;
    }
    if (got != expected || pieces.Broken() != whole.Broken()) std::abort();

    // Each body is the stream's bytes after its header, frames one after another.
    std::size_t offset = 0;
    for (const auto& m : expected) {
        const std::uint8_t* header = stream.data() + offset;
        std::size_t length = header[0] | header[1] << 8 | header[2] << 16 | std::size_t(header[3]) << 24;
        if (m.id != header[4] * 256 + header[5] || length != m.body.size() ||
            !std::equal(m.body.begin(), m.body.end(), header + Packer::HEADER_SIZE))
            std::abort();
        offset += Packer::HEADER_SIZE + length;
    }
    if (!whole.Broken() && whole.Buffered() != stream.size() - offset) std::abort();
    return 0;
}
