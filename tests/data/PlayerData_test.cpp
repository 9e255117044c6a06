// Tests of the player record's stored JSON form.
#include "data/PlayerData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kPlayerDataFreshRecord =
    R"({"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,"isVibrate":true,"defaultLanguage":0,"currencyDic":{"Gold":0,"Diamond":0}})";

TEST(PlayerData, FreshRecordIsExactlyTheStoredForm) { EXPECT_EQ(ToJsonText(PlayerData{}), kPlayerDataFreshRecord); }

TEST(PlayerData, WritesChangedFieldsInFieldOrder) {
    PlayerData data;
    data.gameState = GameState::Play;
    data.isSound = false;
    data.defaultLanguage = LanguageType::English;
    data.currencyDic[CurrencyType::Gold] = 1250;
    data.currencyDic[CurrencyType::Diamond] = -3;
    EXPECT_EQ(ToJsonText(data),
              R"({"gameState":3,"isSound_BGM":true,"isSound_Effect":true,"isSound":false,"isVibrate":true,)"
              R"("defaultLanguage":1,"currencyDic":{"Gold":1250,"Diamond":-3}})");
}

// The saved text is written straight out; it must stay what the JSON printer makes of ToJson, whatever the record.
TEST(PlayerData, TheWrittenTextIsThePrintedJsonOfTheRecord) {
    std::vector<PlayerData> records(4);
    records[1].gameState = GameState::Play;
    records[1].isSound_BGM = false;
    records[1].isVibrate = false;
    records[1].currencyDic[CurrencyType::Gold] = 2147483647;
    records[2].isSound_Effect = false;
    records[2].defaultLanguage = LanguageType::English;
    records[2].currencyDic.erase(CurrencyType::Diamond);
    records[3].currencyDic.clear();
    records[3].currencyDic[static_cast<CurrencyType>(7)] = -5;  // no name: the number stands for it
    for (const PlayerData& data : records) {
        const std::string printed = platform::json::Dump(ToJson(data));
        EXPECT_EQ(ToJsonText(data), printed);
        std::string appended = "x";
        AppendJsonText(appended, data);
        EXPECT_EQ(appended, "x" + printed);
    }
}

TEST(PlayerData, ReadsBackWhatItWrites) {
    PlayerData data;
    data.isSound_BGM = false;
    data.isVibrate = false;
    data.currencyDic[CurrencyType::Gold] = 77;
    const auto back = PlayerDataFromJsonText(ToJsonText(data));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(ToJsonText(*back), ToJsonText(data));
}

struct PartialCase {
    const char* name;
    const char* text;
    int gold;
    int diamond;
    bool isSound;
};

class PlayerDataPartial : public testing::TestWithParam<PartialCase> {};

// What the text lacks keeps its initial value; currencies are merged into Gold 0, Diamond 0.
TEST_P(PlayerDataPartial, MissingMembersKeepInitialValues) {
    const auto& c = GetParam();
    const auto data = PlayerDataFromJsonText(c.text);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->currencyDic.at(CurrencyType::Gold), c.gold);
    EXPECT_EQ(data->currencyDic.at(CurrencyType::Diamond), c.diamond);
    EXPECT_EQ(data->isSound, c.isSound);
    EXPECT_TRUE(data->isVibrate);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlayerDataPartial,
    testing::Values(PartialCase{"Empty", "{}", 0, 0, true},
                    PartialCase{"NoDiamond", R"({"currencyDic":{"Gold":500}})", 500, 0, true},
                    PartialCase{"OnlyDiamond", R"({"isSound":false,"currencyDic":{"Diamond":9}})", 0, 9, false},
                    PartialCase{"WrongTypesIgnored", R"({"isSound":"no","currencyDic":{"Gold":"lots"}})", 0, 0, true},
                    PartialCase{"UnknownMembersIgnored", R"({"extra":1,"currencyDic":{"Gold":5,"Ruby":4}})", 5, 0,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerData, RejectsTextsThatAreNotAnObject) {
    for (const char* text : {"", "[]", "42", "{\"gameState\":", "not json"}) {
        std::string error;
        EXPECT_FALSE(PlayerDataFromJsonText(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(PlayerData, UnsoundCurrenciesAreMendedAndEachMendIsDescribed) {
    std::vector<std::string> problems;
    const auto data = PlayerDataFromJsonText(R"({"currencyDic":{"Gold":"12.9","1":7,"Diamond":-1}})", nullptr,
                                             &problems);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->currencyDic.at(CurrencyType::Gold), 12);
    EXPECT_EQ(data->currencyDic.at(CurrencyType::Diamond), 0);
    EXPECT_EQ(data->currencyDic.size(), 2u) << "the number key adds nothing";
    ASSERT_EQ(problems.size(), 3u);
    // In the stored order.
    EXPECT_NE(problems[0].find("loaded as 12"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("\"1\""), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("Diamond is -1"), std::string::npos) << problems[2];
}

TEST(PlayerData, SoundCurrenciesDescribeNothing) {
    std::vector<std::string> problems;
    ASSERT_TRUE(PlayerDataFromJsonText(R"({"currencyDic":{"Gold":0,"Diamond":2147483647,"Free":3}})", nullptr,
                                       &problems));
    EXPECT_TRUE(problems.empty());
}

TEST(PlayerData, CurrencyNames) {
    EXPECT_STREQ(EnumName(CurrencyType::Gold), "Gold");
    EXPECT_STREQ(EnumName(CurrencyType::Diamond), "Diamond");
    EXPECT_STREQ(EnumName(CurrencyType::Free), "Free");
    EXPECT_STREQ(EnumName(static_cast<CurrencyType>(9)), "");
}

}  // namespace
