#include "script/EncryptionUtility.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace slidekit::script {

namespace {

constexpr std::size_t KEY_BYTES = 32;
constexpr std::size_t KEY_UNITS = 32;  // the key text is padded to this many characters

// The 32 key bytes; wiped when it goes, on every path.
struct KeyBytes {
    std::array<unsigned char, KEY_BYTES> bytes{};
    ~KeyBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Characters are counted in 16-bit units, as the key text's own length is.
std::size_t Utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

void DeriveKey(std::string_view key, KeyBytes& out) {
    std::size_t units = Utf16Units(key);
    std::size_t padding = units < KEY_UNITS ? KEY_UNITS - units : 0;
    std::size_t n = 0;
    for (; n < KEY_BYTES && n < key.size(); ++n) out.bytes[n] = static_cast<unsigned char>(key[n]);
    for (std::size_t p = 0; n < KEY_BYTES && p < padding; ++p, ++n) out.bytes[n] = ' ';
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

std::string Crypt(std::string_view input, std::string_view key, bool encrypt) {
    KeyBytes keyBytes;
    DeriveKey(key, keyBytes);
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("AES: cannot create a cipher context");
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, keyBytes.bytes.data(), nullptr, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("AES: cannot set up the cipher");
    std::string out(input.size() + 16, '\0');
    int written = 0;
    int final = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        throw std::runtime_error("AES: cipher update failed");
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &final) != 1)
        throw std::runtime_error(encrypt ? "AES: encryption failed"
                                         : "AES: bad padding in the last block (wrong key or damaged data)");
    out.resize(static_cast<std::size_t>(written + final));
    return out;
}

constexpr const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::string& bytes) {
    std::string out;
    out.reserve(4 * ((bytes.size() + 2) / 3));
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += ALPHABET[v & 63];
    }
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += rest == 2 ? ALPHABET[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict: whole quads, padding only at the end, nothing outside the alphabet.
std::string FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) throw std::runtime_error("Base64: length is not a multiple of 4");
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            int s = k >= 4 - pad ? 0 : Sextet(text[i + k]);
            if (s < 0) throw std::runtime_error("Base64: invalid character");
            v = (v << 6) | static_cast<unsigned>(s);
        }
        out += static_cast<char>((v >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

}  // namespace

std::string EncryptionUtility::AESEncrypt(std::string_view Data, std::string_view Key) {
    return ToBase64(Crypt(Data, Key, true));
}

std::string EncryptionUtility::AESDecryptToBytes(std::string_view Data, std::string_view Key) {
    std::string cipher = FromBase64(Data);
    if (cipher.empty() || cipher.size() % 16 != 0)
        throw std::runtime_error("AES: ciphertext length is not a whole number of blocks");
    return Crypt(cipher, Key, false);
}

std::string EncryptionUtility::AESDecrypt(std::string_view Data, std::string_view Key) {
    return AESDecryptToBytes(Data, Key);
}

std::string EncryptionUtility::ScriptAssetName(std::string_view moduleName, std::string_view Key) {
    std::string name = AESEncrypt(moduleName, Key);
    std::erase_if(name, [](char c) { return c == '/' || c == '\\'; });
    return name;
}

}  // namespace slidekit::script
