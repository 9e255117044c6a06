// The cipher of stored texts: two-key Triple DES (ECB, PKCS#7) keyed by the MD5 of a pass text, as Base64.
#pragma once

#include <string>
#include <string_view>

class Extension {
public:
    // Base64 of the enciphered UTF-8 bytes. Empty, with an error log, if the cipher fails (an empty `str`
    // still gives a non-empty text, so empty always means failure).
    static std::string EncryptString(std::string_view str, std::string_view key);
    // The plaintext; on any failure (not Base64, bad padding, wrong key) logs
    // "DecryptString failed. return empty string." followed by the reason and returns "".
    static std::string DecryptString(std::string_view str, std::string_view key);
    // 32 lowercase hexadecimal digits.
    static std::string ToMD5(std::string_view str);
};
