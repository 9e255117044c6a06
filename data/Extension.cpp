// The record's cipher on the platform's MD5, Triple DES and Base64.
#include "data/Extension.h"

#include "platform/core/Crypto.h"
#include "platform/core/Log.h"

namespace crypto = platform::crypto;

std::string Extension::EncryptString(std::string_view str, std::string_view key) {
    const crypto::Md5Digest keyBytes = crypto::Md5(key);
    std::string error;
    const auto cipher = crypto::TripleDesEcbEncrypt(crypto::AsBytes(str), keyBytes, &error);
    if (!cipher) {
        platform::Log::Error("EncryptString failed: " + error);
        return {};
    }
    return crypto::Base64Encode(*cipher);
}

std::string Extension::DecryptString(std::string_view str, std::string_view key) {
    const crypto::Md5Digest keyBytes = crypto::Md5(key);
    std::string error;
    const auto cipher = crypto::Base64Decode(str, &error);
    if (!cipher) {
        platform::Log::Error("DecryptString failed. return empty string." + error);
        return {};
    }
    const auto plain = crypto::TripleDesEcbDecrypt(*cipher, keyBytes, &error);
    if (!plain) {
        platform::Log::Error("DecryptString failed. return empty string." + error);
        return {};
    }
    return crypto::ToString(*plain);
}

std::string Extension::ToMD5(std::string_view str) { return crypto::Md5Hex(str); }
