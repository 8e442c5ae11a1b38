#pragma once
// Text to Base64 ciphertext and back: AES-256-ECB with PKCS#7 padding under a key
// text taken as characters (space-padded to 32, UTF-8, first 32 bytes). The
// byte-level form fixes every stored script asset. Stateless; any thread.
#include <string>
#include <string_view>

namespace slidekit::script {

class EncryptionUtility {
public:
    static constexpr const char* DEFAULT_128_64STRING_KEY = "ZHVuZWxpZ2h0c3BhcnJvdw==";

    // Base64 (no line breaks) of the encryption of Data's bytes.
    static std::string AESEncrypt(std::string_view Data, std::string_view Key);
    // The plaintext bytes; throws std::runtime_error on bad Base64, a length that
    // is not whole blocks, or bad padding (the usual sign of a wrong key).
    static std::string AESDecryptToBytes(std::string_view Data, std::string_view Key);
    // As AESDecryptToBytes, read as UTF-8 text (our strings are UTF-8 already).
    static std::string AESDecrypt(std::string_view Data, std::string_view Key);

    // The asset name of a script module: its AESEncrypt with every "/" and "\" removed.
    static std::string ScriptAssetName(std::string_view moduleName, std::string_view Key);
};

}  // namespace slidekit::script
