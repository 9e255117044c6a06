// Resources: path resolution, missing and refused paths, JSON and template loads, the cache, async loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace platform {
namespace {

struct Line {
    LogLevel level;
    std::string text;
};

class LogLines {
public:
    LogLines() {
        id_ = Log::AddListener(
            [this](const std::string& text, const std::string&, LogLevel level) { lines.push_back({level, text}); });
    }
    ~LogLines() { Log::RemoveListener(id_); }
    std::vector<Line> lines;

private:
    Log::ListenerId id_ = 0;
};

std::filesystem::path ResDir() {
    if (const char* env = std::getenv("NIGHTCAP_FIXTURES"); env != nullptr && *env != '\0') {
        return std::filesystem::path(env) / "res";
    }
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "res";
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::SetRoot(ResDir()); }
    void TearDown() override { Resources::SetRoot({}); }
};

TEST_F(ResourcesTest, ResolvesByExtensionOrderThenExactName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Config", "Config.json"},
        {"Data/Table", "Data/Table.txt"},
        {"Data/Blob", "Data/Blob.bytes"},
        {"Sounds/Click", "Sounds/Click.wav"},
        {"Both", "Both.json"},  // .json is tried before .txt
        {"Notes/readme.md", "Notes/readme.md"},
        {"Data/Table.txt", "Data/Table.txt"},
        {"./Config", "./Config.json"},
        {"Data", ""},  // a folder is no resource
        {"data/table", ""},
        {"Nope", ""},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        const std::filesystem::path file = Resources::ResolveFile(path);
        if (*expected == '\0') {
            EXPECT_TRUE(file.empty()) << file;
            EXPECT_FALSE(Resources::Exists(path));
        } else {
            EXPECT_EQ(file, ResDir() / expected);
            EXPECT_TRUE(Resources::Exists(path));
        }
    }
    EXPECT_EQ(Resources::LoadText("Both"), "{\"from\": \"json\"}");
    EXPECT_EQ(Resources::LoadText("Data/Blob"), std::string("\001\002\003"));
}

TEST_F(ResourcesTest, MissingGivesNothingAndOneWarning) {
    struct Case {
        const char* what;
        bool (*load)(std::string_view);
    };
    const Case cases[] = {
        {"text", [](std::string_view p) { return Resources::LoadText(p).has_value(); }},
        {"json", [](std::string_view p) { return Resources::LoadJson(p).has_value(); }},
        {"template", [](std::string_view p) { return Resources::LoadTemplate(p) != nullptr; }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        LogLines log;
        EXPECT_FALSE(tc.load("Data/Missing"));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
        EXPECT_NE(log.lines[0].text.find("Data/Missing"), std::string::npos) << log.lines[0].text;

        log.lines.clear();
        EXPECT_FALSE(tc.load(""));
        EXPECT_TRUE(log.lines.empty()) << "an empty path is no request";
    }
}

TEST_F(ResourcesTest, PathsOutsideTheRootAreRefused) {
    // "../res/Config" names a real file, reached through the parent folder.
    ASSERT_TRUE(std::filesystem::exists(ResDir() / "../res/Config.json"));
    const char* paths[] = {"../res/Config", "Data/../Config", "..", "/etc/hostname", "Data\\Table"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        LogLines log;
        EXPECT_FALSE(Resources::LoadText(path).has_value());
        EXPECT_TRUE(Resources::ResolveFile(path).empty());
        EXPECT_EQ(Resources::LoadTemplate(path), nullptr);
        ASSERT_EQ(log.lines.size(), 3u);
        for (const Line& line : log.lines) EXPECT_EQ(line.level, LogLevel::Error);
    }
}

TEST_F(ResourcesTest, JsonAndTemplatesParseOrFailLoudly) {
    const std::optional<nlohmann::ordered_json> config = Resources::LoadJson("Config");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ((*config)["key"], "sesame");

    struct Case {
        const char* path;
        bool json;
    };
    const Case broken[] = {{"Data/Broken", true}, {"Data/Broken", false}, {"Prefabs/NotATemplate", false}};
    for (const Case& tc : broken) {
        SCOPED_TRACE(tc.path);
        LogLines log;
        const bool loaded = tc.json ? Resources::LoadJson(tc.path).has_value() : Resources::LoadTemplate(tc.path) != nullptr;
        EXPECT_FALSE(loaded);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_NE(log.lines[0].text.find(tc.path), std::string::npos) << log.lines[0].text;
    }
}

TEST_F(ResourcesTest, TemplatesAreCachedUntilCleared) {
    std::shared_ptr<const Template> first = Resources::LoadTemplate("Prefabs/Guest");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Guest");
    EXPECT_EQ(first->source(), (ResDir() / "Prefabs/Guest.json").generic_string());
    EXPECT_EQ(Resources::LoadTemplate("Prefabs/Guest"), first);
    Resources::ClearCache();
    std::shared_ptr<const Template> second = Resources::LoadTemplate("Prefabs/Guest");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->data(), first->data());
}

class Poller : public Component {
public:
    std::shared_ptr<ResourceRequest> watched;
    std::vector<bool> doneAtUpdate;
    void Update() override { doneAtUpdate.push_back(watched && watched->isDone()); }
};

TEST_F(ResourcesTest, AsyncLoadsCompleteAtTheNextFrameBeforeUpdates) {
    World world;
    struct Case {
        const char* path;
        ResourceKind kind;
        bool found;
    };
    const Case cases[] = {
        {"Config", ResourceKind::Json, true},
        {"Data/Table", ResourceKind::Text, true},
        {"Prefabs/Guest", ResourceKind::Template, true},
        {"Nope", ResourceKind::Text, false},
    };
    Poller& poller = world.CreateGameObject("Poller").AddComponent<Poller>();
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.path);
        int calls = 0;
        std::shared_ptr<const Asset> received;
        std::int64_t frame = -1;
        auto request = Resources::LoadAsync(tc.path, tc.kind, [&](std::shared_ptr<const Asset> asset) {
            ++calls;
            received = std::move(asset);
            frame = world.time().frameCount;
        });
        ASSERT_NE(request, nullptr);
        poller.watched = request;
        poller.doneAtUpdate.clear();
        EXPECT_FALSE(request->isDone());
        EXPECT_EQ(calls, 0) << "never completes inside the request";

        const std::int64_t next = world.time().frameCount + 1;
        world.Step(0.1f);
        world.Step(0.1f);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(frame, next);
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(poller.doneAtUpdate, (std::vector<bool>{true, true}));
        EXPECT_EQ(received != nullptr, tc.found);
        EXPECT_EQ(request->asset(), received);
        if (!received) continue;
        EXPECT_EQ(received->kind, tc.kind);
        switch (tc.kind) {
            case ResourceKind::Json: EXPECT_EQ(received->json["speed"], 1.5); break;
            case ResourceKind::Text: EXPECT_EQ(received->text, "a,b\n1,2\n"); break;
            case ResourceKind::Template: EXPECT_EQ(received->templ, Resources::LoadTemplate(tc.path)); break;
        }
    }
}

TEST_F(ResourcesTest, AsyncRequestedDuringAFrameWaitsForTheNext) {
    World world;
    class Requester : public Component {
    public:
        std::shared_ptr<ResourceRequest> request;
        void Update() override {
            if (!request) request = Resources::LoadAsync("Config", ResourceKind::Text);
        }
    };
    Requester& requester = world.CreateGameObject("R").AddComponent<Requester>();
    world.Step(0.1f);
    ASSERT_NE(requester.request, nullptr);
    EXPECT_FALSE(requester.request->isDone());
    world.Step(0.1f);
    EXPECT_TRUE(requester.request->isDone());
    ASSERT_NE(requester.request->asset(), nullptr);
    EXPECT_NE(requester.request->asset()->text.find("sesame"), std::string::npos);
}

TEST(ResourcesWithoutWorld, AsyncNeedsAWorld) {
    ASSERT_FALSE(World::HasCurrent());
    LogLines log;
    EXPECT_EQ(Resources::LoadAsync("Config", ResourceKind::Text), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
}

}  // namespace
}  // namespace platform
