#include "script/EncryptionUtility.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace slidekit::script {
namespace {

constexpr const char* KEY = EncryptionUtility::DEFAULT_128_64STRING_KEY;

// Ciphertexts from `openssl enc -aes-256-ecb -K <key bytes in hex> -base64 -A`.
TEST(EncryptionUtility, MatchesTheOpensslCommandLine) {
    struct Case {
        std::string text;
        std::string key;
        std::string cipher;
    } cases[] = {
        {"", KEY, "SGDDQIL024hc+ewKodVXqA=="},
        {"Main", KEY, "8g1eOitI2QQg3L+d+rjZpA=="},
        {"0123456789abcdef", KEY, "bZaS3jBlWf+Dy1nG55RDkEhgw0CC9NuIXPnsCqHVV6g="},
        {"ui.Panel", KEY, "Rp7dMUfs9rcMqgfTnFnprw=="},
        {"game.levels.Level01", KEY, "lzAbTelZSrJRzJO5BWnuUod4Gj6DSeCqOKrjGJOPnUM="},
        {"你好，世界", KEY, "X578XAGNIaS+nJTC+a5lXA=="},
        // a short key is space-padded; a long one is cut at 32 bytes
        {"Main", "short", "S7ZxxY6y6uFmYcL+J1NabQ=="},
        {"Main", "abcdefghijklmnopqrstuvwxyz0123456789", "oJbZbERz4CMeSlWM3tPTVA=="},
        // padding counts characters, then the UTF-8 bytes are cut at 32
        {"Main", "密钥", "vZc7TEaQ+Tt6fMJKX+6fHg=="},
        // a character beyond 16 bits counts as two: 4 bytes and 28 spaces
        {"Main", "😀", "B3ONwRoGu6JGRz//94T1zg=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptionUtility::AESEncrypt(c.text, c.key), c.cipher) << "'" << c.text << "' key " << c.key;
        EXPECT_EQ(EncryptionUtility::AESDecryptToBytes(c.cipher, c.key), c.text) << c.cipher;
    }
}

TEST(EncryptionUtility, CipherLengthIsWholeBlocksWithPaddingAlwaysAdded) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        std::string cipher = EncryptionUtility::AESEncrypt(std::string(n, 'x'), KEY);
        std::size_t bytes = 16 * (n / 16 + 1);
        EXPECT_EQ(cipher.size(), 4 * ((bytes + 2) / 3)) << n;
        EXPECT_EQ(cipher.find('\n'), std::string::npos);
    }
}

TEST(EncryptionUtility, KeysDifferingOnlyByTrailingSpacesAreTheSameKey) {
    std::string padded = std::string(KEY) + "    ";
    EXPECT_EQ(EncryptionUtility::AESEncrypt("Main", KEY), EncryptionUtility::AESEncrypt("Main", padded));
    EXPECT_NE(EncryptionUtility::AESEncrypt("Main", KEY), EncryptionUtility::AESEncrypt("Main", " " + std::string(KEY)));
}

TEST(EncryptionUtility, RoundTripsAnyTextIncludingBinaryBytes) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    for (const std::string& text : {std::string("print('héllo wörld')"), binary, std::string(4096, 'z')}) {
        std::string cipher = EncryptionUtility::AESEncrypt(text, KEY);
        EXPECT_EQ(EncryptionUtility::AESDecrypt(cipher, KEY), text);
    }
}

TEST(EncryptionUtility, BadInputRaisesAnError) {
    std::string good = EncryptionUtility::AESEncrypt("some script text", KEY);
    const std::string bad[] = {
        "not base64!",          // characters outside the alphabet
        "SGDDQIL024hc+ewKodVXqA",  // not whole quads
        "QUJD",                 // valid Base64, 3 bytes: not a whole block
        "",                     // no block at all
        "SGDD=IL024hc+ewKodVXqA==",  // padding inside
        "    " + good,          // white space, which a lenient decoder skips
        good + "\r\n\r\n",
        good.substr(0, good.size() - 3) + "=A=",  // padding before the last character
        good.substr(0, good.size() - 4) + "A===",  // three padding characters
    };
    for (const auto& data : bad) EXPECT_THROW(EncryptionUtility::AESDecryptToBytes(data, KEY), std::runtime_error) << data;
    // A wrong key almost always leaves invalid padding in the last block.
    EXPECT_THROW(EncryptionUtility::AESDecryptToBytes(good, "another key"), std::runtime_error);
}

TEST(EncryptionUtility, ScriptAssetNamesDropSlashesAndBackslashesOnly) {
    struct Case {
        std::string module;
        std::string asset;
    } cases[] = {
        {"Main", "8g1eOitI2QQg3L+d+rjZpA=="},                     // "+" and "=" stay
        {"0123456789abcdef", "bZaS3jBlWf+Dy1nG55RDkEhgw0CC9NuIXPnsCqHVV6g="},
        {"game.Board", "hfjRR6Tcx9X3kfL+Sp7xg=="},      // cipher hfjRR6Tcx9X3kf/L+Sp7xg==
        {"game.Progress", "4V6TLkit5kjh3XAb15mCg=="},   // cipher 4/V6TLkit5kjh3XAb15mCg==
        {"Board", "4anG4f14qlQNRIQeTIurQ=="},           // cipher 4anG4f14qlQNRIQeTI/urQ==
    };
    for (const auto& c : cases) EXPECT_EQ(EncryptionUtility::ScriptAssetName(c.module, KEY), c.asset);
    // Some module name gives a "/" in its ciphertext; its asset name has none.
    for (int i = 0; i < 64; ++i) {
        std::string module = "m" + std::to_string(i);
        std::string cipher = EncryptionUtility::AESEncrypt(module, KEY);
        std::string name = EncryptionUtility::ScriptAssetName(module, KEY);
        EXPECT_EQ(name.find('/'), std::string::npos);
        std::erase(cipher, '/');
        EXPECT_EQ(name, cipher);
    }
}

}  // namespace
}  // namespace slidekit::script
