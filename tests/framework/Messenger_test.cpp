// Messenger: listener order, duplicates, removal by a rebuilt listener, type checks, changes during a broadcast.
#include "framework/Messenger.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/EventDefine.h"

namespace {

using CallBackDelegate::Bind;
using CallBackDelegate::Callback;

std::vector<std::string> g_calls;

class Listener {
public:
    explicit Listener(std::string name) : m_Name(std::move(name)) {}

    void OnNone() { g_calls.push_back(m_Name + "()"); }
    void OnInt(int v) { g_calls.push_back(m_Name + "(" + std::to_string(v) + ")"); }
    void OnFloat(float v) { g_calls.push_back(m_Name + "(f" + std::to_string(v) + ")"); }
    void OnProgress(bool show, float fill) {
        g_calls.push_back(m_Name + "(" + (show ? "true" : "false") + "," + std::to_string(fill) + ")");
    }
    void OnThree(int a, const std::string& b, double c) const {
        g_calls.push_back(m_Name + "(" + std::to_string(a) + "," + b + "," + std::to_string(c) + ")");
    }
    void OnText(const std::string& text) { g_calls.push_back(m_Name + "(" + text + ")"); }

    // Removes itself while being called.
    void OnIntRemoveSelf(int v) {
        g_calls.push_back(m_Name + "-once(" + std::to_string(v) + ")");
        Messenger::RemoveListener("E", Bind(this, &Listener::OnIntRemoveSelf));
    }
    // Subscribes another listener while being called.
    void OnIntAddOther(int v) {
        g_calls.push_back(m_Name + "-adder(" + std::to_string(v) + ")");
        if (other) Messenger::AddListener("E", Bind(other, &Listener::OnInt));
        other = nullptr;
    }
    void OnIntThrow(int) { throw std::runtime_error("listener failed"); }

    Listener* other = nullptr;

private:
    std::string m_Name;
};

void FreeListener(int v) { g_calls.push_back("free(" + std::to_string(v) + ")"); }

class MessengerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Messenger::ClearAllDelegate();
        g_calls.clear();
    }
    void TearDown() override { Messenger::ClearAllDelegate(); }

    Listener a{"a"};
    Listener b{"b"};
};

TEST_F(MessengerTest, BroadcastWithoutListenersDoesNothing) {
    Messenger::Broadcast("E", 1);
    Messenger::Broadcast("E");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(Messenger::HasEvent("E"));
}

TEST_F(MessengerTest, ListenersAreCalledInTheOrderAdded) {
    Messenger::AddListener("E", Bind(&b, &Listener::OnInt));
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::Broadcast("E", 7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b(7)", "a(7)"}));
}

TEST_F(MessengerTest, EventNamesAreCaseSensitive) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::Broadcast("e", 1);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MessengerTest, DuplicateIsCalledTwiceAndOneRemovalLeavesOneCall) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::Broadcast("E", 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a(1)", "a(1)"}));

    g_calls.clear();
    Messenger::RemoveListener("E", Bind(&a, &Listener::OnInt));
    Messenger::Broadcast("E", 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a(2)"}));
    EXPECT_EQ(Messenger::ListenerCount("E"), 1u);
}

TEST_F(MessengerTest, RemovalTakesTheLastOccurrence) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::AddListener("E", Bind(&b, &Listener::OnInt));
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::RemoveListener("E", Bind(&a, &Listener::OnInt));
    Messenger::Broadcast("E", 3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a(3)", "b(3)"}));
}

TEST_F(MessengerTest, RemovingTheOnlyListenerRemovesTheName) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    ASSERT_TRUE(Messenger::HasEvent("E"));
    Messenger::RemoveListener("E", Bind(&a, &Listener::OnInt));  // a listener built anew
    EXPECT_FALSE(Messenger::HasEvent("E"));
    Messenger::Broadcast("E", 1);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MessengerTest, RemovalMatchesObjectAndMethod) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    // Same method on another object, another method on the same object, and an absent name: no effect.
    Messenger::RemoveListener("E", Bind(&b, &Listener::OnInt));
    Messenger::RemoveListener("E", Bind(&a, &Listener::OnIntThrow));
    Messenger::RemoveListener("Other", Bind(&a, &Listener::OnInt));
    Messenger::RemoveListener("E", Callback<int>{});
    EXPECT_EQ(Messenger::ListenerCount("E"), 1u);
    EXPECT_FALSE(Messenger::HasEvent("Other"));
    Messenger::Broadcast("E", 4);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a(4)"}));
}

TEST_F(MessengerTest, FreeFunctionsAreListenersComparedByFunction) {
    Messenger::AddListener("E", Bind(&FreeListener));
    Messenger::AddListener("E", Callback<int>(&FreeListener));
    Messenger::Broadcast("E", 5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"free(5)", "free(5)"}));
    Messenger::RemoveListener("E", Callback<int>(&FreeListener));
    Messenger::RemoveListener("E", Bind(&FreeListener));
    EXPECT_FALSE(Messenger::HasEvent("E"));
}

TEST_F(MessengerTest, ArgumentTypesSelectTheListenerType) {
    Messenger::AddListener("F", Bind(&a, &Listener::OnFloat));
    Messenger::Broadcast("F", 5);       // int: other listener type, silently skipped
    Messenger::Broadcast("F", 5.0);     // double: likewise
    Messenger::Broadcast("F", true, 1.0f);
    EXPECT_TRUE(g_calls.empty());
    Messenger::Broadcast<float>("F", 5);
    Messenger::Broadcast("F", 0.5f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a(f5.000000)", "a(f0.500000)"}));
}

TEST_F(MessengerTest, ZeroToThreeArguments) {
    const std::string text = "t";
    Messenger::AddListener("0", Bind(&a, &Listener::OnNone));
    Messenger::AddListener("1", Bind(&a, &Listener::OnText));
    Messenger::AddListener("2", Bind(&a, &Listener::OnProgress));
    Messenger::AddListener("3", Bind(&a, &Listener::OnThree));
    Messenger::Broadcast("0");
    Messenger::Broadcast("1", text);
    Messenger::Broadcast("2", true, 0.25f);
    Messenger::Broadcast("3", 1, text, 2.5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a()", "a(t)", "a(true,0.250000)", "a(1,t,2.500000)"}));
}

TEST_F(MessengerTest, TypeMismatchOnAddOrRemoveThrowsAndLeavesTheTable) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));

    try {
        Messenger::AddListener("E", Bind(&b, &Listener::OnFloat));
        FAIL() << "no exception";
    } catch (const ListenerTypeMismatch& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\"E\""), std::string::npos) << message;
        EXPECT_NE(message.find("Callback<int>"), std::string::npos) << message;
        EXPECT_NE(message.find("Callback<float>"), std::string::npos) << message;
    }
    EXPECT_THROW(Messenger::RemoveListener("E", Bind(&a, &Listener::OnFloat)), ListenerTypeMismatch);
    EXPECT_THROW(Messenger::AddListener("E", Bind(&a, &Listener::OnNone)), std::logic_error);

    EXPECT_EQ(Messenger::ListenerCount("E"), 1u);
    Messenger::Broadcast("E", 9);
    Messenger::Broadcast("E", 9.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a(9)"}));
}

TEST_F(MessengerTest, AfterTheLastListenerGoesAnotherTypeMayUseTheName) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::RemoveListener("E", Bind(&a, &Listener::OnInt));
    EXPECT_NO_THROW(Messenger::AddListener("E", Bind(&a, &Listener::OnFloat)));
    Messenger::Broadcast("E", 1.5f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a(f1.500000)"}));
}

TEST_F(MessengerTest, ListenerRemovingItselfIsStillCalledInThatBroadcastOnly) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnIntRemoveSelf));
    Messenger::AddListener("E", Bind(&b, &Listener::OnInt));
    Messenger::Broadcast("E", 1);
    Messenger::Broadcast("E", 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a-once(1)", "b(1)", "b(2)"}));
}

TEST_F(MessengerTest, ListenerAddedDuringABroadcastIsCalledFromTheNextOne) {
    a.other = &b;
    Messenger::AddListener("E", Bind(&a, &Listener::OnIntAddOther));
    Messenger::Broadcast("E", 1);
    Messenger::Broadcast("E", 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a-adder(1)", "a-adder(2)", "b(2)"}));
}

TEST_F(MessengerTest, ThrowingListenerStopsTheBroadcastAndPropagates) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::AddListener("E", Bind(&a, &Listener::OnIntThrow));
    Messenger::AddListener("E", Bind(&b, &Listener::OnInt));
    EXPECT_THROW(Messenger::Broadcast("E", 1), std::runtime_error);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a(1)"}));
}

TEST_F(MessengerTest, ClearAllDelegateForgetsEveryEvent) {
    Messenger::AddListener("E", Bind(&a, &Listener::OnInt));
    Messenger::AddListener("F", Bind(&a, &Listener::OnNone));
    Messenger::ClearAllDelegate();
    EXPECT_FALSE(Messenger::HasEvent("E"));
    EXPECT_FALSE(Messenger::HasEvent("F"));
    Messenger::Broadcast("E", 1);
    Messenger::Broadcast("F");
    EXPECT_TRUE(g_calls.empty());
}

TEST(CallbackTest, EqualityIsObjectAndMethod) {
    Listener x{"x"};
    Listener y{"y"};
    EXPECT_EQ(Bind(&x, &Listener::OnInt), Bind(&x, &Listener::OnInt));
    EXPECT_FALSE(Bind(&x, &Listener::OnInt) == Bind(&y, &Listener::OnInt));
    EXPECT_FALSE(Bind(&x, &Listener::OnInt) == Bind(&x, &Listener::OnIntThrow));
    EXPECT_FALSE(Bind(&x, &Listener::OnInt) == Bind(&FreeListener));
    EXPECT_EQ(Callback<int>{}, Callback<int>{});
    EXPECT_FALSE(static_cast<bool>(Callback<int>{}));
    EXPECT_FALSE(static_cast<bool>(Bind<Listener>(nullptr, &Listener::OnInt)));
}

TEST(EventDefineTest, EventNames) {
    EXPECT_STREQ(EventDefine::LOADING, "LOADING");
    EXPECT_STREQ(EventDefine::OWNED_GOLD_INFO, "OWNED_GOLD_INFO");
    EXPECT_STREQ(EventDefine::Refresh_Upgrade_UI, "REFRESH_UPGRADE_UI");
    EXPECT_STREQ(EventDefine::Player_Progress, "PLAYER_PROGRESS");
}

}  // namespace
