// Script ciphertext: Base64 + AES-256-ECB + PKCS#7 under the first line as the key. Any
// text decrypts or throws std::runtime_error; what decrypts encrypts back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "script/EncryptionUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using slidekit::script::EncryptionUtility;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view key = EncryptionUtility::DEFAULT_128_64STRING_KEY;
    if (auto newline = input.find('\n'); newline != std::string_view::npos) {
        key = input.substr(0, newline);
        input.remove_prefix(newline + 1);
    }
    try {
        std::string plain = EncryptionUtility::AESDecryptToBytes(input, key);
        if (EncryptionUtility::AESDecryptToBytes(EncryptionUtility::AESEncrypt(plain, key), key) != plain) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
