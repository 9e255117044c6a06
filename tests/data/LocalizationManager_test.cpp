// Tests of the language table, lookups, the missing-id path, enciphered tables and the localized text widget.
#include "data/LocalizationManager.h"

#include <gtest/gtest.h>

#include <set>

#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/Extension.h"
#include "data/LocalizationText.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Text.h"

namespace {

using datatest::AnyLineContains;

class LocalizationTest : public testing::Test {
protected:
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

// ---- The shipped table.

TEST_F(LocalizationTest, ShippedTableHasEveryRowInBothLanguages) {
    const auto text = platform::Resources::LoadText(LocalizationManager::kTablePath);
    ASSERT_TRUE(text.has_value());
    const auto parsed = platform::json::Parse(*text);
    ASSERT_TRUE(parsed && parsed->is_array());
    std::set<int> ids;
    for (const auto& row : *parsed) {
        LanguageData data;
        ASSERT_TRUE(FromJson(row, data));
        EXPECT_TRUE(ids.insert(data.templateId).second) << "duplicate id " << data.templateId;
        EXPECT_FALSE(data.Chinese.empty()) << data.templateId;
        EXPECT_FALSE(data.English.empty()) << data.templateId;
    }
    for (int id : {900003, 900004, 900005, 900007, 930001, 930002}) EXPECT_TRUE(ids.contains(id)) << id;
}

TEST_F(LocalizationTest, EveryUpgradeRowHasItsName) {
    // The upgrade panel names row type t with id 920100 + t.
    LocalizationManager::CutLanguageType(LanguageType::English);
    LogCapture log;
    std::set<std::string> names;
    for (const auto& [type, name] : kUpgradeTypeNames)
        names.insert(LocalizationManager::GetLanguageData(920100 + static_cast<int>(type)));
    EXPECT_TRUE(datatest::Errors(log).empty());
    EXPECT_EQ(names, (std::set<std::string>{"Carrying capacity", "Collecting speed", "Moving speed", "Waiters",
                                            "Waiter capacity", "Waiter speed", "Cashiers"}));
}

struct LookupCase {
    int id;
    const char* chinese;
    const char* english;
};

class LocalizationLookup : public LocalizationTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(LocalizationLookup, AnswersInTheCurrentLanguage) {
    const auto& c = GetParam();
    EXPECT_EQ(LocalizationManager::languageType(), LanguageType::Chinese);  // until set
    EXPECT_EQ(LocalizationManager::GetLanguageData(c.id), c.chinese);
    LocalizationManager::CutLanguageType(LanguageType::English);
    EXPECT_EQ(LocalizationManager::GetLanguageData(c.id), c.english);
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    EXPECT_EQ(LocalizationManager::GetLanguageData(c.id), c.chinese);
}

INSTANTIATE_TEST_SUITE_P(ShippedIds, LocalizationLookup,
                         testing::Values(LookupCase{900004, "取消", "Cancel"}, LookupCase{900005, "继续", "Continue"},
                                         LookupCase{900007, "提示", "Tips"}, LookupCase{920004, "MAX", "MAX"},
                                         LookupCase{910001, "金币", "Gold"}));

TEST_F(LocalizationTest, TableIsLoadedOnTheFirstLookup) {
    EXPECT_EQ(LocalizationManager::languageDataDic(), nullptr);
    LocalizationManager::GetLanguageData(900007);
    ASSERT_NE(LocalizationManager::languageDataDic(), nullptr);
    EXPECT_TRUE(LocalizationManager::languageDataDic()->contains(930001));
}

TEST_F(LocalizationTest, MissingIdLogsReloadsAndSaysNonId) {
    ASSERT_TRUE(LocalizationManager::LoadLanguageDataFromText(
        R"([{"templateId":1,"desc":"","Chinese":"一","English":"one"}])"));
    EXPECT_EQ(LocalizationManager::GetLanguageData(1), "一");
    LogCapture log;
    EXPECT_EQ(LocalizationManager::GetLanguageData(424242), "NON ID");
    EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{"languageDataDic 中没有此 id 424242"}));
    // The reload replaced the table with the shipped one.
    EXPECT_FALSE(LocalizationManager::languageDataDic()->contains(1));
    EXPECT_TRUE(LocalizationManager::languageDataDic()->contains(900007));
}

// Members match their names in any case, as the upgrade tables' do; a text of the wrong type under any spelling is
// still refused.
TEST_F(LocalizationTest, RowMembersMatchTheirNamesInAnyCase) {
    ASSERT_TRUE(LocalizationManager::LoadLanguageDataFromText(
        R"([{"TEMPLATEID":1,"Desc":"","chinese":"一","ENGLISH":"one"},)"
        R"( {"templateid":2,"cHiNeSe":"二","english":"two"},)"
        R"( {"templateId":3,"chinese":3,"English":"three"}])"));
    const auto* table = LocalizationManager::languageDataDic();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->contains(1));
    EXPECT_EQ(table->at(1).Chinese, "一");
    EXPECT_EQ(table->at(1).English, "one");
    ASSERT_TRUE(table->contains(2));
    EXPECT_EQ(table->at(2).Chinese, "二");
    EXPECT_EQ(table->at(2).English, "two");
    EXPECT_FALSE(table->contains(3));

    LanguageData lenient;
    ASSERT_TRUE(FromJson(platform::Json::parse(R"({"TemplateId":5,"ENGLISH":"five"})"), lenient));
    EXPECT_EQ(lenient.templateId, 5);
    EXPECT_EQ(lenient.English, "five");
}

TEST_F(LocalizationTest, UnreadableTableLeavesItEmpty) {
    LogCapture log;
    EXPECT_FALSE(LocalizationManager::LoadLanguageDataFromText(R"({"templateId":1})"));
    ASSERT_NE(LocalizationManager::languageDataDic(), nullptr);
    EXPECT_TRUE(LocalizationManager::languageDataDic()->empty());
    EXPECT_FALSE(datatest::Errors(log).empty());
}

TEST_F(LocalizationTest, LanguageChangedIsRaisedEvenWithoutAChange) {
    int calls = 0;
    const auto id = LocalizationManager::AddLanguageChangedListener([&] { ++calls; });
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    EXPECT_EQ(calls, 2);
    LocalizationManager::RemoveLanguageChangedListener(id);
    LocalizationManager::CutLanguageType(LanguageType::English);
    EXPECT_EQ(calls, 2);
}

TEST_F(LocalizationTest, ListenerRemovedDuringTheEventIsNotCalled) {
    std::vector<int> calls;
    LocalizationManager::ListenerId second = 0;
    LocalizationManager::AddLanguageChangedListener([&] {
        calls.push_back(1);
        LocalizationManager::RemoveLanguageChangedListener(second);
    });
    second = LocalizationManager::AddLanguageChangedListener([&] { calls.push_back(2); });
    LocalizationManager::CutLanguageType(LanguageType::English);
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_EQ(LocalizationManager::languageChangedListenerCount(), 1u);
}

TEST(LocalizationReset, WorldTeardownForgetsLanguageTableAndListeners) {
    {
        test::TestWorld world;
        LocalizationManager::CutLanguageType(LanguageType::English);
        LocalizationManager::AddLanguageChangedListener([] {});
        LocalizationManager::GetLanguageData(900007);
    }
    EXPECT_EQ(LocalizationManager::languageType(), LanguageType::Chinese);
    EXPECT_EQ(LocalizationManager::languageDataDic(), nullptr);
    EXPECT_EQ(LocalizationManager::languageChangedListenerCount(), 0u);
}

// ---- An enciphered table, shipped with a configuration that says isEncrypt.

class EncipheredTable : public LocalizationTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::fs::CreateDirectories(dir_.File("Res/Data")));
        const std::string json = R"([{"templateId":7,"desc":"","Chinese":"七","English":"seven"}])";
        ASSERT_TRUE(platform::fs::AtomicWrite(dir_.File("Res/Data/Language.txt"),
                                              Extension::EncryptString(json, "QuillMop")));
        platform::Resources::SetRoot(dir_.path());
    }
    void TearDown() override { platform::Resources::SetRoot(""); }
    void WriteConfig(const std::string& json) {
        ASSERT_TRUE(platform::fs::AtomicWrite(dir_.File("GameConfiguration.json"), json));
    }
    datatest::TempDataDir dir_;
};

TEST_F(EncipheredTable, IsDecipheredWithTheConfiguredKey) {
    WriteConfig(R"({"isEncrypt":true,"key":"QuillMop"})");
    LogCapture log;
    LocalizationManager::CutLanguageType(LanguageType::English);
    EXPECT_EQ(LocalizationManager::GetLanguageData(7), "seven");
    EXPECT_TRUE(datatest::Errors(log).empty());
}

TEST_F(EncipheredTable, WrongKeyLeavesTheTableEmpty) {
    WriteConfig(R"({"isEncrypt":true,"key":"SomethingElse"})");
    LogCapture log;
    EXPECT_EQ(LocalizationManager::GetLanguageData(7), "NON ID");
    EXPECT_TRUE(AnyLineContains(log, "DecryptString failed. return empty string.", platform::LogLevel::Error));
    EXPECT_TRUE(AnyLineContains(log, "languageDataDic 中没有此 id 7", platform::LogLevel::Error));
}

TEST_F(EncipheredTable, WithoutTheSwitchTheCipherIsNotARowTable) {
    WriteConfig(R"({"isEncrypt":false})");
    LogCapture log;
    EXPECT_EQ(LocalizationManager::GetLanguageData(7), "NON ID");
    EXPECT_FALSE(AnyLineContains(log, "DecryptString failed"));
}

// ---- The localized text widget.

class LocalizationTextTest : public LocalizationTest {
protected:
    void SetUp() override {
        LocalizationManager::CutLanguageType(LanguageType::English);
        object_ = &world_.world().CreateGameObject("Label");
        label_ = &object_->AddComponent<platform::Text>();
        localized_ = &object_->AddComponent<LocalizationText>();
    }
    platform::GameObject* object_ = nullptr;
    platform::Text* label_ = nullptr;
    LocalizationText* localized_ = nullptr;
};

TEST_F(LocalizationTextTest, FindsTheTextOfItsObject) { EXPECT_EQ(localized_->text, label_); }

TEST_F(LocalizationTextTest, ShowsOneTextAndFollowsTheLanguage) {
    localized_->SetId(900004);
    EXPECT_EQ(label_->text, "Cancel");
    EXPECT_EQ(localized_->format, "{0}");
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    EXPECT_EQ(label_->text, "取消");
}

TEST_F(LocalizationTextTest, FormatsSeveralTexts) {
    localized_->SetId({910001, 920001}, "{0}: {1}");
    EXPECT_EQ(label_->text, "Gold: Upgrade");
    localized_->SetId(std::vector<int>{920002, 920003});
    EXPECT_EQ(label_->text, "Player");  // the default format shows the first only
}

TEST_F(LocalizationTextTest, IdZeroLeavesTheWidgetAlone) {
    localized_->SetId(900007);
    localized_->SetId(0);
    EXPECT_EQ(label_->text, "Tips");
    EXPECT_EQ(localized_->id, std::vector<int>{900007});
}

TEST_F(LocalizationTextTest, NoIdsMeansNoText) {
    label_->text = "stale";
    localized_->SetId(std::vector<int>{});
    EXPECT_EQ(label_->text, "");
}

TEST_F(LocalizationTextTest, InactiveWidgetsRefreshWhenActiveAgain) {
    localized_->SetId(900005);
    object_->SetActive(false);
    EXPECT_EQ(LocalizationManager::languageChangedListenerCount(), 0u);
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    EXPECT_EQ(label_->text, "Continue");
    object_->SetActive(true);
    EXPECT_EQ(label_->text, "继续");
    EXPECT_EQ(LocalizationManager::languageChangedListenerCount(), 1u);
}

TEST_F(LocalizationTextTest, DestroyedWidgetUnsubscribes) {
    platform::GameObject::Destroy(*object_);
    world_.Step();
    EXPECT_EQ(LocalizationManager::languageChangedListenerCount(), 0u);
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
}

TEST_F(LocalizationTest, SceneSetsIdsFormatAndTheWidget) {
    LocalizationManager::CutLanguageType(LanguageType::English);
    world_.world().registry().Register<platform::Text>("Text");
    world_.world().registry().Register<LocalizationText>("LocalizationText");
    const auto scene = nlohmann::ordered_json::parse(R"({"objects":[
        {"name":"Label","components":[{"type":"Text","text":"placeholder"}]},
        {"name":"Title","components":[{"type":"LocalizationText","text":"Label","id":[900007,930001],
                                       "format":"{0} - {1}"}]}]})");
    const auto result = platform::SceneLoader(world_.world()).LoadScene(scene, "test scene");
    ASSERT_TRUE(result) << result.error;
    const auto* label = world_.world().Find("Label")->GetComponent<platform::Text>();
    EXPECT_EQ(label->text, "Tips - This is a test tip.");
    LocalizationManager::CutLanguageType(LanguageType::Chinese);
    EXPECT_EQ(label->text, "提示 - 这是一条测试提示。");
}

}  // namespace
