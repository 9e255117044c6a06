// Digest, cipher and text encoding for stored data: MD5, two-key Triple DES (ECB, PKCS#7) and Base64.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

using Bytes = std::vector<std::uint8_t>;
using Md5Digest = std::array<std::uint8_t, 16>;

// Views of text as bytes and back; no transcoding, the game's text is UTF-8 already.
std::span<const std::uint8_t> AsBytes(std::string_view text);
std::string ToString(std::span<const std::uint8_t> bytes);

Md5Digest Md5(std::span<const std::uint8_t> data);
Md5Digest Md5(std::string_view text);
// 32 lowercase hexadecimal digits, two per byte.
std::string Md5Hex(std::string_view text);
std::string ToHex(std::span<const std::uint8_t> bytes);

// Two-key Triple DES: key bytes 0-7 are the first and third DES key, 8-15 the second; ECB mode, PKCS#7 padding,
// so the ciphertext is the plaintext rounded up to the next multiple of 8 bytes (8 more for an exact multiple).
// nullopt, with the reason in `error` if given, for a key that is not 16 bytes or a failure of the library.
std::optional<Bytes> TripleDesEcbEncrypt(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> key,
                                         std::string* error = nullptr);
// nullopt on a wrong key length, a ciphertext that is not whole blocks, or bad padding. A wrong key is caught by
// the padding check only about 255 times in 256: callers must still validate what comes out.
std::optional<Bytes> TripleDesEcbDecrypt(std::span<const std::uint8_t> ciphertext, std::span<const std::uint8_t> key,
                                         std::string* error = nullptr);

// Standard alphabet (RFC 4648), "=" padding, no line breaks.
std::string Base64Encode(std::span<const std::uint8_t> data);
std::string Base64Encode(std::string_view text);
// Spaces, tabs and line breaks are ignored; anything else outside the alphabet, a length that is not a multiple
// of four after that, or misplaced "=" gives nullopt.
std::optional<Bytes> Base64Decode(std::string_view text, std::string* error = nullptr);

}  // namespace platform::crypto
