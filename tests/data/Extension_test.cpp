// Tests of the record cipher: round trips, the digest, failure reporting, and agreement with the openssl tool.
#include "data/Extension.h"

#include <gtest/gtest.h>

#include "data/DataTestSupport.h"
#include "platform/core/Crypto.h"

namespace {

using datatest::AnyLineContains;
using datatest::kFreshRecord;


struct RoundTripCase {
    const char* name;
    std::string plain;
    std::string key;
};

class ExtensionRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ExtensionRoundTrip, DecryptsWhatItEncrypts) {
    const auto& c = GetParam();
    const std::string cipher = Extension::EncryptString(c.plain, c.key);
    ASSERT_FALSE(cipher.empty());
    EXPECT_NE(cipher, c.plain);
    // Whole 8-byte blocks, padding included, in Base64 without line breaks.
    const auto bytes = platform::crypto::Base64Decode(cipher);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), (c.plain.size() / 8 + 1) * 8);
    EXPECT_EQ(cipher.find('\n'), std::string::npos);
    EXPECT_EQ(Extension::DecryptString(cipher, c.key), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Texts, ExtensionRoundTrip,
                         testing::Values(RoundTripCase{"Empty", "", "QuillMop"},
                                         RoundTripCase{"ExactBlock", "12345678", "QuillMop"},
                                         RoundTripCase{"Record", kFreshRecord, "QuillMop"},
                                         RoundTripCase{"Chinese", "有已保存数据", "密码"},
                                         RoundTripCase{"EmptyKey", "text", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Extension, ToMD5GivesLowercaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(Extension::ToMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Extension::ToMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Extension::ToMD5("QuillMop").size(), 32u);
}

TEST(Extension, EncryptionIsDeterministicAndKeyed) {
    EXPECT_EQ(Extension::EncryptString("same", "k1"), Extension::EncryptString("same", "k1"));
    EXPECT_NE(Extension::EncryptString("same", "k1"), Extension::EncryptString("same", "k2"));
}

struct DecryptFailureCase {
    const char* name;
    std::string text;
};

class ExtensionDecryptFailure : public testing::TestWithParam<DecryptFailureCase> {};

TEST_P(ExtensionDecryptFailure, LogsAndReturnsEmpty) {
    datatest::QuietLog quiet;
    LogCapture log;
    EXPECT_EQ(Extension::DecryptString(GetParam().text, "QuillMop"), "");
    ASSERT_EQ(datatest::Errors(log).size(), 1u);
    // The reason follows the fixed text directly.
    const std::string line = datatest::Errors(log).front();
    const std::string prefix = "DecryptString failed. return empty string.";
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    EXPECT_GT(line.size(), prefix.size());
    EXPECT_NE(line[prefix.size()], ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExtensionDecryptFailure,
    testing::Values(DecryptFailureCase{"NotBase64", "this is not base64!"},
                    DecryptFailureCase{"NotWholeBlocks", platform::crypto::Base64Encode("12345")},
                    DecryptFailureCase{"WrongKey", Extension::EncryptString("a secret that is long enough", "other")}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored form is plain two-key Triple DES ECB: the openssl tool reads and writes the same texts.
class ExtensionOpenssl : public testing::Test {
protected:
    void SetUp() override {
        if (!datatest::HaveOpenssl()) GTEST_SKIP() << "openssl command line tool not installed";
        dir_ = std::make_unique<datatest::TempDataDir>();
    }
    std::string Openssl(const std::string& mode, const std::string& input, const std::string& key) {
        const std::string in = dir_->File("in.txt");
        EXPECT_TRUE(platform::fs::AtomicWrite(in, input));
        const std::string command = "openssl enc " + mode + " -des-ede-ecb -K " + Extension::ToMD5(key) +
                                    " -nosalt -base64 -A -in '" + in + "' 2>/dev/null";
        const auto out = datatest::RunCommand(command);
        EXPECT_TRUE(out.has_value()) << command;
        return out.value_or("");
    }
    std::unique_ptr<datatest::TempDataDir> dir_;
};

TEST_F(ExtensionOpenssl, DecipheresOurText) {
    const std::string cipher = Extension::EncryptString(kFreshRecord, "QuillMop");
    EXPECT_EQ(Openssl("-d", cipher, "QuillMop"), kFreshRecord);
}

TEST_F(ExtensionOpenssl, ItsTextDeciphersHere) {
    const std::string cipher = Openssl("-e", kFreshRecord, "QuillMop");
    EXPECT_EQ(cipher, Extension::EncryptString(kFreshRecord, "QuillMop"));
    EXPECT_EQ(Extension::DecryptString(cipher, "QuillMop"), kFreshRecord);
}

}  // namespace
