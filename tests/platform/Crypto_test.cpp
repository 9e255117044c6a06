// Tests of MD5, two-key Triple DES and Base64 against published vectors and the stored-save check value.
#include "platform/core/Crypto.h"

#include <gtest/gtest.h>

#include <numeric>

namespace crypto = platform::crypto;
using crypto::Bytes;

namespace {

Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

}  // namespace

// ---- MD5

struct Md5Case {
    const char* text;
    const char* hex;
};

class Md5Test : public testing::TestWithParam<Md5Case> {};

TEST_P(Md5Test, MatchesKnownDigests) {
    const Md5Case& c = GetParam();
    EXPECT_EQ(crypto::Md5Hex(c.text), c.hex);
    const crypto::Md5Digest digest = crypto::Md5(c.text);
    EXPECT_EQ(Bytes(digest.begin(), digest.end()), FromHex(c.hex));
}

INSTANTIATE_TEST_SUITE_P(Table, Md5Test,
                         testing::Values(Md5Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                         Md5Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
                                         Md5Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                                         Md5Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                                         Md5Case{"QuillMop", "8905e8c67de6bc07c6884e863036e348"}));

TEST(Md5Test, HexHasTwoLowercaseDigitsPerByte) {
    EXPECT_EQ(crypto::ToHex(Bytes{0x00, 0x0a, 0xff, 0x10}), "000aff10");
}

// ---- Triple DES

class TripleDesTest : public testing::Test {
protected:
    const crypto::Md5Digest key_ = crypto::Md5("QuillMop");
};

TEST_F(TripleDesTest, MatchesTheStoredSaveCheckValue) {
    const auto cipher = crypto::TripleDesEcbEncrypt(crypto::AsBytes(R"({"gameState":0})"), key_);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(crypto::Base64Encode(*cipher), "PHWGxdvlXbg7+5uIYzUJpg==");

    const auto plain = crypto::TripleDesEcbDecrypt(*crypto::Base64Decode("PHWGxdvlXbg7+5uIYzUJpg=="), key_);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(crypto::ToString(*plain), R"({"gameState":0})");
}

TEST_F(TripleDesTest, TwoKeyFormWithEqualHalvesIsSingleDes) {
    // E(K1) D(K2) E(K1) with K1 == K2 is plain DES: the classic vector for key 0123456789abcdef.
    const Bytes key = FromHex("0123456789abcdef0123456789abcdef");
    const auto cipher = crypto::TripleDesEcbEncrypt(crypto::AsBytes("Now is t"), key);
    ASSERT_TRUE(cipher.has_value());
    ASSERT_EQ(cipher->size(), 16u);  // a full block of padding follows
    EXPECT_EQ(crypto::ToHex(std::span(*cipher).first(8)), "3fa40e8a984d4815");
}

TEST_F(TripleDesTest, UsesBothHalvesOfTheKey) {
    Bytes other(key_.begin(), key_.end());
    other[12] ^= 0x80;  // the second DES key (parity bits are ignored, so flip a key bit)
    const auto a = crypto::TripleDesEcbEncrypt(crypto::AsBytes("same text"), key_);
    const auto b = crypto::TripleDesEcbEncrypt(crypto::AsBytes("same text"), other);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
}

struct PaddingCase {
    std::size_t plainSize;
    std::size_t cipherSize;
};

class TripleDesPaddingTest : public testing::TestWithParam<PaddingCase> {};

TEST_P(TripleDesPaddingTest, PadsToWholeBlocksAndRoundTrips) {
    const PaddingCase& c = GetParam();
    Bytes plain(c.plainSize);
    std::iota(plain.begin(), plain.end(), std::uint8_t{1});
    const crypto::Md5Digest key = crypto::Md5("padding");
    const auto cipher = crypto::TripleDesEcbEncrypt(plain, key);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(cipher->size(), c.cipherSize);
    const auto back = crypto::TripleDesEcbDecrypt(*cipher, key);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, plain);
}

INSTANTIATE_TEST_SUITE_P(Table, TripleDesPaddingTest,
                         testing::Values(PaddingCase{0, 8}, PaddingCase{1, 8}, PaddingCase{7, 8}, PaddingCase{8, 16},
                                         PaddingCase{9, 16}, PaddingCase{16, 24}, PaddingCase{1000, 1008}));

TEST_F(TripleDesTest, RefusesKeysThatAreNotSixteenBytes) {
    for (const std::size_t size : {0u, 8u, 15u, 17u, 24u}) {
        const Bytes key(size, 0x11);
        std::string error;
        EXPECT_FALSE(crypto::TripleDesEcbEncrypt(crypto::AsBytes("x"), key, &error).has_value()) << size;
        EXPECT_FALSE(error.empty());
        error.clear();
        EXPECT_FALSE(crypto::TripleDesEcbDecrypt(Bytes(8, 0), key, &error).has_value()) << size;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(TripleDesTest, RefusesCiphertextThatIsNotWholeBlocks) {
    const auto cipher = *crypto::TripleDesEcbEncrypt(crypto::AsBytes("some saved text"), key_);
    for (const std::size_t size : {std::size_t{0}, std::size_t{7}, cipher.size() - 1}) {
        std::string error;
        EXPECT_FALSE(crypto::TripleDesEcbDecrypt(std::span(cipher).first(size), key_, &error).has_value()) << size;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(TripleDesTest, DamagedLastBlockFailsThePaddingCheck) {
    auto cipher = *crypto::TripleDesEcbEncrypt(crypto::AsBytes("some saved text"), key_);
    cipher.back() ^= 0x01;
    std::string error;
    EXPECT_FALSE(crypto::TripleDesEcbDecrypt(cipher, key_, &error).has_value());
    EXPECT_NE(error.find("bad decrypt"), std::string::npos) << error;
}

TEST_F(TripleDesTest, WrongKeyNeverGivesThePlaintextBack) {
    const std::string text = R"({"gameState":0,"isSound":true})";
    const auto cipher = *crypto::TripleDesEcbEncrypt(crypto::AsBytes(text), key_);
    for (const char* pass : {"quillmop", "QuillMop ", "", "another pass"}) {
        const auto plain = crypto::TripleDesEcbDecrypt(cipher, crypto::Md5(pass));
        if (plain) {
            EXPECT_NE(crypto::ToString(*plain), text) << pass;
        }
    }
}

// ---- Base64

struct Base64Case {
    const char* plain;
    const char* encoded;
};

class Base64Test : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, MatchesTheStandardVectorsBothWays) {
    const Base64Case& c = GetParam();
    EXPECT_EQ(crypto::Base64Encode(std::string_view(c.plain)), c.encoded);
    const auto decoded = crypto::Base64Decode(c.encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(crypto::ToString(*decoded), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Table, Base64Test,
                         testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                         Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                         Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"}));

TEST(Base64CodecTest, EveryByteValueRoundTripsWithoutLineBreaks) {
    Bytes all(256 * 3);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 7);
    const std::string text = crypto::Base64Encode(all);
    EXPECT_EQ(text.size(), all.size() / 3 * 4);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(text.find('+'), std::string::npos);  // the standard alphabet, not the URL one
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(crypto::Base64Decode(text), all);
}

TEST(Base64CodecTest, LargeInputRoundTrips) {
    Bytes big(3 * 1024 * 1024 + 5);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    const std::string text = crypto::Base64Encode(big);
    EXPECT_EQ(text.size(), (big.size() + 2) / 3 * 4);
    EXPECT_EQ(crypto::Base64Decode(text), big);
}

TEST(Base64CodecTest, IgnoresWhitespace) {
    EXPECT_EQ(crypto::Base64Decode(" Zm9v\r\nYmFy\n"), Bytes({'f', 'o', 'o', 'b', 'a', 'r'}));
    EXPECT_EQ(crypto::Base64Decode("Zg==\n"), Bytes({'f'}));
}

class Base64InvalidTest : public testing::TestWithParam<const char*> {};

TEST_P(Base64InvalidTest, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(crypto::Base64Decode(GetParam(), &error).has_value()) << GetParam();
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Base64InvalidTest,
                         testing::Values("Zg", "Zg=", "Zm9", "Z===", "====", "=Zg=", "Zg==Zg==", "Zm9v!A==",
                                         "Zm9-", "Zm9_", "Zm\x80v", "Zm9vYmFy="));
