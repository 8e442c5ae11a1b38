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

Ctx CipherFor(std::string_view key, bool encrypt) {
    KeyBytes keyBytes;
    DeriveKey(key, keyBytes);
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("AES: cannot create a cipher context");
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, keyBytes.bytes.data(), nullptr, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("AES: cannot set up the cipher");
    return ctx;
}

std::string Encrypt(std::string_view input, std::string_view key) {
    Ctx ctx = CipherFor(key, true);
    std::string out(input.size() + 16, '\0');
    int written = 0;
    int final = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), dst + written, &final) != 1)
        throw std::runtime_error("AES: encryption failed");
    out.resize(static_cast<std::size_t>(written + final));
    return out;
}

// Decrypts whole blocks where they lie (OpenSSL allows the same buffer in and out)
// and drops the padding: no second buffer for a large script.
void DecryptInPlace(std::string& data, std::string_view key) {
    Ctx ctx = CipherFor(key, false);
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    int written = 0;
    int final = 0;
    if (EVP_CipherUpdate(ctx.get(), bytes, &written, bytes, static_cast<int>(data.size())) != 1)
        throw std::runtime_error("AES: cipher update failed");
    // The last block, held back by the cipher until now, fits in the tail it came from.
    if (EVP_CipherFinal_ex(ctx.get(), bytes + written, &final) != 1)
        throw std::runtime_error("AES: bad padding in the last block (wrong key or damaged data)");
    data.resize(static_cast<std::size_t>(written + final));
}

std::string ToBase64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict: whole quads, padding only at the end, nothing outside the alphabet. The
// decoder refuses other characters inside the text itself, but takes "=" anywhere
// and trims white space at both ends, so those are checked here.
std::string FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) throw std::runtime_error("Base64: length is not a multiple of 4");
    if (text.empty()) return {};
    std::size_t pad = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
    std::string_view body = text.substr(0, text.size() - pad);
    if (body.empty() || !InAlphabet(body.front()) || !InAlphabet(body.back()) ||
        body.find('=') != std::string_view::npos)
        throw std::runtime_error("Base64: invalid character");
    std::string out(text.size() / 4 * 3, '\0');
    int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0 || static_cast<std::size_t>(decoded) != out.size())
        throw std::runtime_error("Base64: invalid character");
    out.resize(out.size() - pad);  // the decoder counts the padding as zero bytes
    return out;
}

}  // namespace

std::string EncryptionUtility::AESEncrypt(std::string_view Data, std::string_view Key) {
    return ToBase64(Encrypt(Data, Key));
}

std::string EncryptionUtility::AESDecryptToBytes(std::string_view Data, std::string_view Key) {
    std::string bytes = FromBase64(Data);
    if (bytes.empty() || bytes.size() % 16 != 0)
        throw std::runtime_error("AES: ciphertext length is not a whole number of blocks");
    DecryptInPlace(bytes, Key);
    return bytes;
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
