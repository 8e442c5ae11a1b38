// The frame format and the reassembly of a received stream.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "network/Packer.h"
#include "support/LogCapture.h"

namespace slidekit::network {
namespace {

using platform::LogLevel;
using testing::Frame;
using testing::Header;
using Bytes = std::vector<std::uint8_t>;

// Checks the frame format in both directions: Pack turns a message into bytes and recycles it,
// Unpack collects stream bytes and returns a message once a frame is complete. Expected bytes are
// spelled out by hand or built with the Frame and Header helpers, so Pack and Unpack are tested
// apart from each other. Feed drains a packer after each simulated read, and most tests compare
// its list with what was put in the stream. A refused header leaves the packer broken until
// Close(), which also drops a partial frame.
MessageRef MakeMessage(std::int32_t id, Bytes body, std::int32_t length) {
    auto message = std::make_shared<Message>();
    message->SetId(id);
    message->SetBytes(std::move(body));
    message->SetLength(length);
    return message;
}
MessageRef MakeMessage(std::int32_t id, Bytes body) {
    // The size is read before the move, because a moved-from vector need not keep it.
    auto length = static_cast<std::int32_t>(body.size());
    return MakeMessage(id, std::move(body), length);
}

struct Unpacked {
    std::int32_t id;
    Bytes body;
    bool operator==(const Unpacked&) const = default;
};

// Every message the bytes complete, in order.
std::vector<Unpacked> Feed(Packer& packer, std::span<const std::uint8_t> bytes) {
    std::vector<Unpacked> out;
    // The bytes go in with the first call; the later calls pass an empty span to fetch further
    // messages already buffered, as passing the bytes again would append them twice. Null means
    // that no whole frame is left or that the stream is broken.
    for (MessageRef m = packer.Unpack(bytes); m; m = packer.Unpack({})) {
        EXPECT_EQ(static_cast<std::size_t>(m->Length()), m->Bytes().size());
        out.push_back({m->Id(), m->Bytes()});
    }
    return out;
}

class PackerTest : public ::testing::Test {
protected:
    // The packer keeps a pointer to the pool, which is declared ahead of it and so is destroyed
    // after it.
    PackerTest() { packer.SetMessagePool(&pool); }
    slidekit::testing::LogCapture log;
    MessagePool pool;
    Packer packer;
};

// A header is four length bytes, two id bytes and two zeros. A 3-byte body with id 0x0102 starts
// 03 00 00 00 01 02 00 00, and id 0x12345 is cut to 0x2345.
TEST_F(PackerTest, FramesCarryALittleEndianLengthAndABigEndianId) {
    struct Case {
        std::int32_t id;
        Bytes body;
        Bytes frame;
    };
    const Case cases[] = {
        {0x0102, {0x0A, 0x0B, 0x0C}, {0x03, 0, 0, 0, 0x01, 0x02, 0, 0, 0x0A, 0x0B, 0x0C}},
        {0, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0xFFFF, {7}, {1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 7}},
        // Only the low 16 bits of the id are on the wire.
        {0x12345, {}, {0, 0, 0, 0, 0x23, 0x45, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(packer.Pack(MakeMessage(c.id, c.body)), c.frame) << c.id;

    // 0x010203 is 66051 bytes, a length whose three low bytes all differ, so a swapped byte order
    // would show.
    Bytes big(0x010203, 0x5A);
    Bytes frame = packer.Pack(MakeMessage(9, big));
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 8), (Bytes{0x03, 0x02, 0x01, 0, 0, 9, 0, 0}));
    EXPECT_EQ(frame.size(), 8u + big.size());
}

TEST_F(PackerTest, PackingRecyclesTheMessageWithAZeroedBody) {
    MessageRef message = MakeMessage(5, {1, 2, 3});
    const ByteArray* body = &message->Bytes();
    packer.Pack(message);
    // The array keeps its old size while Length drops to 0. Whoever pops this message must set
    // both again, since Pack refuses a length that disagrees with the body.
    EXPECT_EQ(message->Bytes(), (Bytes{0, 0, 0}));
    EXPECT_EQ(&message->Bytes(), body);
    EXPECT_EQ(message->Id(), 0);
    EXPECT_EQ(message->Length(), 0);
    ASSERT_EQ(pool.Count(), 1);
    EXPECT_EQ(pool.Pop(), message);
}

TEST_F(PackerTest, AMessageWhoseLengthDisagreesWithItsBodyIsRefused) {
    struct Case {
        std::int32_t length;
        std::size_t bodySize;
        const char* error;
    };
    const Case cases[] = {
        {5, 3, "Pack: message 4 has Length 5 but a body of 3 bytes"},
        {0, 2, "Pack: message 4 has Length 0 but a body of 2 bytes"},
        {-1, 0, "Pack: message 4 has Length -1 but a body of 0 bytes"},
        // The receiver refuses a frame above the maximum, so one is never sent.
        {Packer::DEFAULT_MAX_LENGTH + 1, Packer::DEFAULT_MAX_LENGTH + 1,
         "Pack: message 4 has a body of 2097153 bytes, above the maximum of 2097152"},
    };
    for (const auto& c : cases) {
        MessageRef message = MakeMessage(4, Bytes(c.bodySize, 1), c.length);
        try {
            packer.Pack(message);
            ADD_FAILURE() << c.error << ": packed";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // The checks come before any change, so a refused message keeps its body and does not
        // enter the pool.
        EXPECT_EQ(message->Bytes().size(), c.bodySize) << "left with the caller untouched";
        EXPECT_EQ(pool.Count(), 0);
    }
    EXPECT_THROW(packer.Pack(nullptr), std::invalid_argument);
}

TEST_F(PackerTest, AStreamCutAtEveryPointYieldsEachMessageOnceInOrder) {
    const std::vector<Unpacked> sent = {{1, {}}, {0x0203, {9, 8, 7}}, {0xFFFF, Bytes(300, 0x11)}, {4, {0}}};
    Bytes stream;
    for (const auto& m : sent) {
        Bytes f = Frame(m.id, m.body);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Every single cut, then one byte at a time, then all in one read.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        // A new packer for each cut keeps one split from affecting the next. The stream is 8 + 11
        // + 308 + 9 = 336 bytes, and cuts 0 and 336 deliver it in one piece.
        Packer fresh;
        auto got = Feed(fresh, std::span(stream).first(cut));
        auto rest = Feed(fresh, std::span(stream).subspan(cut));
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, sent) << "cut at " << cut;
        EXPECT_EQ(fresh.Buffered(), 0u);
    }
    Packer bytewise;
    std::vector<Unpacked> got;
    for (std::uint8_t byte : stream) {
        // The span covers the loop variable, so the packer has to hold its own copy of each byte
        // between calls.
        auto more = Feed(bytewise, std::span(&byte, 1));
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(got, sent);
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(PackerTest, RandomSplitsOfRandomFramesLoseNothing) {
    std::mt19937 random(19);
    std::vector<Unpacked> sent;
    Bytes stream;
    for (int k = 0; k < 300; ++k) {
        Bytes body(std::uniform_int_distribution<std::size_t>(0, 3000)(random));
        for (auto& b : body) b = static_cast<std::uint8_t>(random());
        sent.push_back({static_cast<std::int32_t>(random() & 0xFFFF), body});
        Bytes f = Frame(sent.back().id, body);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    std::vector<Unpacked> got;
    for (std::size_t at = 0; at < stream.size();) {
        // Reads of 1 to 9000 bytes against frames of 8 to 3008 give both partial frames and
        // several in one read; the minimum of 1 keeps the loop moving.
        std::size_t n = std::min(stream.size() - at, std::uniform_int_distribution<std::size_t>(1, 9000)(random));
        auto more = Feed(packer, std::span(stream).subspan(at, n));
        got.insert(got.end(), more.begin(), more.end());
        at += n;
    }
    EXPECT_EQ(got, sent);
}

TEST_F(PackerTest, AHostileLengthBreaksTheStreamWithOneErrorLine) {
    struct Case {
        std::int32_t length;
        std::int32_t maxLength;
        const char* error;
    };
    const Case cases[] = {
        {-1, Packer::DEFAULT_MAX_LENGTH, "UnpackMessage Error:frame of message 3 has a negative length (-1)"},
        {INT_MIN, Packer::DEFAULT_MAX_LENGTH,
         "UnpackMessage Error:frame of message 3 has a negative length (-2147483648)"},
        {Packer::DEFAULT_MAX_LENGTH + 1, Packer::DEFAULT_MAX_LENGTH,
         "UnpackMessage Error:frame of message 3 announces 2097153 bytes, above the maximum of 2097152"},
        {INT_MAX, Packer::DEFAULT_MAX_LENGTH,
         "UnpackMessage Error:frame of message 3 announces 2147483647 bytes, above the maximum of 2097152"},
        {11, 10, "UnpackMessage Error:frame of message 3 announces 11 bytes, above the maximum of 10"},
    };
    for (const auto& c : cases) {
        log->Clear();
        Packer fresh;
        fresh.SetMaxLength(c.maxLength);
        Bytes stream = Frame(1, {1, 2});
        // A bare header without a body is enough: the length is judged before any body byte
        // arrives.
        Bytes bad = Header(3, c.length);
        stream.insert(stream.end(), bad.begin(), bad.end());
        EXPECT_EQ(Feed(fresh, stream), (std::vector<Unpacked>{{1, {1, 2}}})) << c.error;
        EXPECT_TRUE(fresh.Broken());
        Bytes good = Frame(2, {5});
        EXPECT_TRUE(Feed(fresh, good).empty()) << "nothing after a broken frame";
        // Compared after the second Feed, so a broken packer that logged again for later bytes
        // would fail here.
        EXPECT_EQ(log->Messages(LogLevel::Error), std::vector<std::string>{c.error});
        fresh.Close();
        EXPECT_FALSE(fresh.Broken());
        // The same frame was fed once while broken, yet it comes out once: bytes given to a broken
        // packer are dropped.
        EXPECT_EQ(Feed(fresh, good), (std::vector<Unpacked>{{2, {5}}}));
    }
}

TEST_F(PackerTest, ABodyOfExactlyTheMaximumIsAccepted) {
    packer.SetMaxLength(16);
    Bytes frame = Frame(7, Bytes(16, 3));
    EXPECT_EQ(Feed(packer, frame), (std::vector<Unpacked>{{7, Bytes(16, 3)}}));
    EXPECT_FALSE(packer.Broken());
}

TEST_F(PackerTest, UnpackedMessagesComeFromThePool) {
    MessageRef idle = std::make_shared<Message>();
    pool.Push(idle);
    Bytes frame = Frame(0x0102, {4, 5});
    MessageRef message = packer.Unpack(frame);
    EXPECT_EQ(message, idle);
    EXPECT_EQ(message->Id(), 0x0102);
    EXPECT_EQ(message->Length(), 2);
    EXPECT_EQ(message->Bytes(), (Bytes{4, 5}));
}

TEST_F(PackerTest, CloseForgetsAPartialFrame) {
    Bytes frame = Frame(1, {1, 2, 3});
    // Five bytes hold the length and half the id. Without Close() the next frame's first bytes, 03
    // 00 00, would complete that header, giving a message with id 3 and body 0, 0, 1.
    EXPECT_TRUE(Feed(packer, std::span(frame).first(5)).empty());
    packer.Close();
    EXPECT_EQ(packer.Buffered(), 0u);
    EXPECT_EQ(Feed(packer, frame), (std::vector<Unpacked>{{1, {1, 2, 3}}}));
}

}  // namespace
}  // namespace slidekit::network
