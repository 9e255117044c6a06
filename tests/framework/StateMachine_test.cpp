// FSM and ISM: registration, transitions, ticks and teardown, checked against a journal of state calls.
#include "framework/StateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

using Framework::FSM;
using Framework::ISM;
using Framework::State;
using Lines = std::vector<std::string>;

struct Journal {
    Lines lines;
    Lines Take() { return std::exchange(lines, {}); }
};

class Recorder : public State {
public:
    void OnInit(const std::any& obj) override {
        m_Journal = std::any_cast<Journal*>(obj);
        Note("init");
    }
    void OnEnter() override { Note("enter"); }
    void OnExit() override { Note("exit"); }
    void OnUpdate() override { Note("update"); }
    void OnDestroy() override { Note("destroy"); }
    bool OnCondition(const std::string& nextState) override {
        Note("ask " + nextState);
        return State::OnCondition(nextState);
    }

protected:
    void Note(const std::string& what) { m_Journal->lines.push_back(name() + "." + what); }

private:
    Journal* m_Journal = nullptr;
};

class Stubborn : public Recorder {
public:
    bool OnCondition(const std::string& nextState) override {
        Note("refuse " + nextState);
        return false;
    }
};

// Adds a state to its ISM the first time it is ticked.
class Spawner : public Recorder {
public:
    void OnUpdate() override {
        Recorder::OnUpdate();
        if (!m_Spawned) static_cast<ISM*>(stateMachine())->Add<Recorder>("Late", m_Obj);
        m_Spawned = true;
    }
    void OnInit(const std::any& obj) override {
        m_Obj = obj;
        Recorder::OnInit(obj);
    }

private:
    std::any m_Obj;
    bool m_Spawned = false;
};

class FsmTest : public ::testing::Test {
protected:
    void SetUp() override {
        fsm.Add<Recorder>("A", &journal);
        fsm.Add<Recorder>("B", &journal);
        journal.Take();
    }

    Journal journal;
    FSM fsm;
};

TEST(FsmAddTest, AddRegistersWithoutEnteringAndReturnsTheExistingStateForATakenName) {
    Journal journal;
    FSM fsm;
    State* a = fsm.Add<Recorder>("A", &journal);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "A");
    EXPECT_EQ(a->stateMachine(), &fsm);
    EXPECT_EQ(fsm.Get("A"), a);
    EXPECT_EQ(fsm.state(), nullptr);

    // The type and object of a second Add are ignored: no new instance, no OnInit.
    State* again = fsm.Add<Stubborn>("A", std::any{});
    EXPECT_EQ(again, a);
    EXPECT_EQ(dynamic_cast<Stubborn*>(again), nullptr);
    EXPECT_EQ(journal.lines, (Lines{"A.init"}));
    EXPECT_EQ(fsm.Get("a"), nullptr);  // names are case-sensitive
}

TEST_F(FsmTest, TickBeforeAnyEnterDoesNothing) {
    fsm.OnUpdate();
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(fsm.state(), nullptr);
    EXPECT_EQ(fsm.lastState(), nullptr);
}

TEST_F(FsmTest, EnterStartsSwitchesAndRefuses) {
    LogCapture log;
    State* a = fsm.Get("A");
    State* b = fsm.Get("B");

    EXPECT_TRUE(fsm.Enter("A"));
    EXPECT_EQ(journal.Take(), (Lines{"A.enter"}));
    EXPECT_EQ(fsm.state(), a);
    EXPECT_EQ(fsm.lastState(), nullptr);

    EXPECT_TRUE(fsm.Enter("B"));
    EXPECT_EQ(journal.Take(), (Lines{"A.ask B", "A.exit", "B.enter"}));
    EXPECT_EQ(fsm.state(), b);
    EXPECT_EQ(fsm.lastState(), a);

    EXPECT_FALSE(fsm.Enter("B"));  // re-entering the current state is refused by the base condition
    EXPECT_EQ(journal.Take(), (Lines{"B.ask B"}));
    EXPECT_EQ(fsm.state(), b);
    EXPECT_EQ(fsm.lastState(), a);

    EXPECT_FALSE(fsm.Enter("X"));
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_EQ(fsm.state(), b);

    fsm.OnUpdate();
    EXPECT_EQ(journal.Take(), (Lines{"B.update"}));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FsmTest, RefusingStateKeepsTheMachine) {
    State* s = fsm.Add<Stubborn>("S", &journal);
    ASSERT_TRUE(fsm.Enter("S"));
    journal.Take();
    EXPECT_FALSE(fsm.Enter("A"));
    EXPECT_EQ(journal.Take(), (Lines{"S.refuse A"}));
    EXPECT_EQ(fsm.state(), s);
    EXPECT_EQ(fsm.lastState(), nullptr);
}

TEST_F(FsmTest, DisabledMachineTicksNothingButStillSwitches) {
    ASSERT_TRUE(fsm.enabled());
    fsm.Enter("A");
    fsm.SetEnabled(false);
    journal.Take();
    fsm.OnUpdate();
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_TRUE(fsm.Enter("B"));
    EXPECT_EQ(journal.Take(), (Lines{"A.ask B", "A.exit", "B.enter"}));
    fsm.SetEnabled(true);
    fsm.OnUpdate();
    EXPECT_EQ(journal.Take(), (Lines{"B.update"}));
}

TEST_F(FsmTest, InitForcesAStateWithoutAskingOrExiting) {
    fsm.Enter("A");
    fsm.Enter("B");
    journal.Take();

    fsm.Init("A");
    EXPECT_EQ(journal.Take(), (Lines{"A.enter"}));
    EXPECT_EQ(fsm.state(), fsm.Get("A"));
    EXPECT_EQ(fsm.lastState(), nullptr);

    LogCapture log;
    fsm.Init("X");
    EXPECT_EQ(log.lines, (std::vector<LogLine>{{platform::LogLevel::Error, "Can't find out state:X."}}));
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(fsm.state(), fsm.Get("A"));
}

TEST_F(FsmTest, RemovedStateStaysUsableWhileCurrent) {
    fsm.Enter("A");
    journal.Take();
    fsm.Remove("A");
    EXPECT_EQ(journal.Take(), (Lines{"A.destroy"}));
    EXPECT_EQ(fsm.Get("A"), nullptr);
    ASSERT_NE(fsm.state(), nullptr);
    EXPECT_EQ(fsm.state()->name(), "A");

    fsm.OnUpdate();
    EXPECT_TRUE(fsm.Enter("B"));
    EXPECT_EQ(journal.Take(), (Lines{"A.update", "A.ask B", "A.exit", "B.enter"}));
    ASSERT_NE(fsm.lastState(), nullptr);
    EXPECT_EQ(fsm.lastState()->name(), "A");
    EXPECT_FALSE(fsm.Enter("A"));  // no longer registered

    LogCapture log;
    fsm.Remove("A");
    EXPECT_EQ(log.lines, (std::vector<LogLine>{{platform::LogLevel::Error, "Can't find out state:A."}}));
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(FsmTest, ClearDestroysEveryStateInRegistrationOrderAndKeepsTheCurrent) {
    fsm.Add<Recorder>("C", &journal);
    fsm.Enter("B");
    journal.Take();
    fsm.Clear();
    EXPECT_EQ(journal.Take(), (Lines{"A.destroy", "B.destroy", "C.destroy"}));
    EXPECT_EQ(fsm.Get("A"), nullptr);
    ASSERT_NE(fsm.state(), nullptr);
    EXPECT_EQ(fsm.state()->name(), "B");

    fsm.Add<Recorder>("A", &journal);
    fsm.OnDestroy();  // the same as Clear
    EXPECT_EQ(journal.Take(), (Lines{"A.init", "A.destroy"}));
}

TEST(IsmTest, AddedStatesAreEnteredAtOnceAndTickedInOrder) {
    Journal journal;
    ISM ism;
    State* a = ism.Add<Recorder>("A", &journal);
    State* b = ism.Add<Recorder>("B", &journal);
    EXPECT_EQ(ism.Add<Stubborn>("A", &journal), a);
    EXPECT_EQ(journal.Take(), (Lines{"A.init", "A.enter", "B.init", "B.enter"}));
    EXPECT_EQ(ism.Get("B"), b);
    EXPECT_EQ(ism.states(), (std::vector<State*>{a, b}));

    ism.OnUpdate();
    EXPECT_EQ(journal.Take(), (Lines{"A.update", "B.update"}));

    ism.SetEnabled(false);
    ism.OnUpdate();
    EXPECT_TRUE(journal.lines.empty());
}

TEST(IsmTest, StateAddedDuringATickIsTickedInTheSamePass) {
    Journal journal;
    ISM ism;
    ism.Add<Spawner>("S", &journal);
    journal.Take();
    ism.OnUpdate();
    EXPECT_EQ(journal.Take(), (Lines{"S.update", "Late.init", "Late.enter", "Late.update"}));
}

TEST(IsmTest, RemoveByNameOrStateDestroysWithoutExitAndSilently) {
    LogCapture log;
    Journal journal;
    ISM ism;
    ism.Add<Recorder>("A", &journal);
    State* b = ism.Add<Recorder>("B", &journal);
    ism.Add<Recorder>("C", &journal);
    journal.Take();

    ism.Remove("A");
    ism.Remove("X");
    ism.Remove(b);
    ism.Remove(static_cast<const State*>(nullptr));
    EXPECT_EQ(journal.Take(), (Lines{"A.destroy", "B.destroy"}));
    EXPECT_EQ(ism.Get("A"), nullptr);
    EXPECT_EQ(ism.Get("B"), nullptr);

    ism.OnUpdate();
    EXPECT_EQ(journal.Take(), (Lines{"C.update"}));
    EXPECT_TRUE(log.lines.empty());
}

TEST(IsmTest, RemoveOfAStateFromAnotherMachineTouchesOnlyTheNameItShares) {
    Journal journal;
    ISM ism;
    ISM other;
    ism.Add<Recorder>("A", &journal);
    State* foreign = other.Add<Recorder>("A", &journal);
    journal.Take();
    // The registered state under the name is destroyed and unmapped; the foreign one is not in the list.
    ism.Remove(foreign);
    EXPECT_EQ(journal.Take(), (Lines{"A.destroy"}));
    EXPECT_EQ(ism.Get("A"), nullptr);
    EXPECT_EQ(ism.states().size(), 1u);
    EXPECT_EQ(other.Get("A"), foreign);
}

TEST(IsmTest, ClearDestroysInListOrder) {
    Journal journal;
    ISM ism;
    ism.Add<Recorder>("B", &journal);
    ism.Add<Recorder>("A", &journal);
    journal.Take();
    ism.OnDestroy();
    EXPECT_EQ(journal.Take(), (Lines{"B.destroy", "A.destroy"}));
    EXPECT_TRUE(ism.states().empty());
    ism.OnUpdate();
    EXPECT_TRUE(journal.lines.empty());
}

}  // namespace
