// MD5, Triple DES and Base64 through OpenSSL libcrypto, which nothing outside this file includes.
#include "platform/core/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace platform::crypto {
namespace {

constexpr std::size_t kTripleDesKeySize = 16;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// The oldest queued OpenSSL error as text, leaving the thread's error queue empty for the next call.
std::string LibraryError(const char* what) {
    std::string message = what;
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        message += ": ";
        message += buffer;
    }
    ERR_clear_error();
    return message;
}

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

std::optional<Bytes> RunCipher(std::span<const std::uint8_t> input, std::span<const std::uint8_t> key, bool encrypt,
                               std::string* error) {
    if (key.size() != kTripleDesKeySize) {
        SetError(error, "Triple DES key must be 16 bytes, got " + std::to_string(key.size()));
        return std::nullopt;
    }
    if (input.size() > static_cast<std::size_t>(INT_MAX) - 16) {
        SetError(error, "Triple DES input too large");
        return std::nullopt;
    }
    ERR_clear_error();
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_des_ede_ecb(), nullptr, key.data(), nullptr,
                                      encrypt ? 1 : 0) != 1) {
        SetError(error, LibraryError("Triple DES setup failed"));
        return std::nullopt;
    }
    Bytes output(input.size() + 8);  // one block of padding at most
    int written = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
        SetError(error, LibraryError(encrypt ? "Triple DES encryption failed" : "Triple DES decryption failed"));
        return std::nullopt;
    }
    int last = 0;
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &last) != 1) {
        SetError(error, LibraryError(encrypt ? "Triple DES encryption failed" : "Triple DES bad decrypt"));
        return std::nullopt;
    }
    output.resize(static_cast<std::size_t>(written + last));
    return output;
}

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string ToString(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Md5Digest Md5(std::span<const std::uint8_t> data) {
    Md5Digest digest{};
    unsigned int size = 0;
    // MD5 of a memory buffer cannot fail short of the library being unusable; a zero digest then shows it.
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_md5(), nullptr) != 1) {
        ERR_clear_error();
        digest.fill(0);
    }
    return digest;
}

Md5Digest Md5(std::string_view text) { return Md5(AsBytes(text)); }

std::string Md5Hex(std::string_view text) { return ToHex(Md5(text)); }

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

std::optional<Bytes> TripleDesEcbEncrypt(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> key,
                                         std::string* error) {
    return RunCipher(plaintext, key, true, error);
}

std::optional<Bytes> TripleDesEcbDecrypt(std::span<const std::uint8_t> ciphertext, std::span<const std::uint8_t> key,
                                         std::string* error) {
    return RunCipher(ciphertext, key, false, error);
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    // EVP_EncodeBlock handles at most INT_MAX input; stored texts are far smaller, so encode in whole 3-byte runs.
    constexpr std::size_t kChunk = 3 * 1024 * 1024;
    std::string text;
    text.reserve((data.size() + 2) / 3 * 4);
    std::string buffer(kChunk / 3 * 4 + 1, '\0');
    for (std::size_t offset = 0; offset < data.size(); offset += kChunk) {
        const std::size_t count = std::min(kChunk, data.size() - offset);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(buffer.data()), data.data() + offset,
                                            static_cast<int>(count));
        text.append(buffer.data(), static_cast<std::size_t>(written));
    }
    return text;
}

std::string Base64Encode(std::string_view text) { return Base64Encode(AsBytes(text)); }

std::optional<Bytes> Base64Decode(std::string_view text, std::string* error) {
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text)
        if (!IsBase64Space(c)) clean += c;
    if (clean.size() % 4 != 0) {
        SetError(error, "Base64 text length is not a multiple of 4");
        return std::nullopt;
    }
    std::size_t padding = 0;
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
    for (std::size_t i = 0; i + padding < clean.size(); ++i) {
        if (!IsBase64Digit(clean[i])) {
            SetError(error, "Base64 text has an invalid character at position " + std::to_string(i));
            return std::nullopt;
        }
    }
    if (clean.empty()) return Bytes{};
    if (clean.size() > static_cast<std::size_t>(INT_MAX)) {
        SetError(error, "Base64 text too large");
        return std::nullopt;
    }
    Bytes bytes(clean.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                        static_cast<int>(clean.size()));
    if (decoded < 0) {
        SetError(error, LibraryError("Base64 decoding failed"));
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    bytes.resize(static_cast<std::size_t>(decoded) - padding);
    return bytes;
}

}  // namespace platform::crypto
