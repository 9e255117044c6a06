// ObjectPool: the order of construct / enabled / disabled / destroy callbacks and where objects live.
#include "framework/ObjectPool.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

using Framework::ObjectPool;
using Lines = std::vector<std::string>;

struct Thing {
    int id;
};

std::string Context(const std::any& o) {
    const auto* text = std::any_cast<std::string>(&o);
    return text ? *text : "-";
}

// Owns the things the pool hands out and journals every callback.
class PoolTest : public ::testing::Test {
protected:
    ObjectPool<Thing*> MakePool(bool withConstruct = true) {
        ObjectPool<Thing*>::ConstructCallback construct;
        if (withConstruct) {
            construct = [this](const std::any& o) -> Thing* {
                if (failConstruct) {
                    journal.push_back("construct failed " + Context(o));
                    return nullptr;
                }
                things.push_back(std::make_unique<Thing>(Thing{static_cast<int>(things.size()) + 1}));
                journal.push_back("construct " + std::to_string(things.back()->id) + " " + Context(o));
                return things.back().get();
            };
        }
        auto note = [this](const char* what) {
            return [this, what](Thing* t, const std::any& o) {
                journal.push_back(std::string(what) + " " + std::to_string(t->id) + " " + Context(o));
            };
        };
        return ObjectPool<Thing*>(construct, note("destroy"), note("enabled"), note("disabled"));
    }

    Lines Take() { return std::exchange(journal, {}); }

    std::vector<std::unique_ptr<Thing>> things;
    Lines journal;
    bool failConstruct = false;
    const std::any ctx = std::string("ctx");
};

TEST_F(PoolTest, GetRemoveGetReusesTheObjectWithoutConstructing) {
    ObjectPool<Thing*> pool = MakePool();
    EXPECT_EQ(pool.constructStep(), 1u);

    Thing* first = pool.Get(ctx);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Take(), (Lines{"construct 1 ctx", "enabled 1 ctx"}));
    EXPECT_EQ(pool.GetAll(), (std::vector<Thing*>{first}));

    pool.Remove(first, ctx);
    pool.Remove(first, ctx);  // no longer in use: ignored
    EXPECT_EQ(Take(), (Lines{"disabled 1 ctx"}));
    EXPECT_TRUE(pool.GetAll().empty());
    EXPECT_EQ(pool.idleCount(), 1u);

    EXPECT_EQ(pool.Get(), first);
    EXPECT_EQ(Take(), (Lines{"enabled 1 -"}));
    EXPECT_EQ(pool.idleCount(), 0u);
}

TEST_F(PoolTest, IdleObjectsComeBackOldestIdleFirst) {
    ObjectPool<Thing*> pool = MakePool();
    Thing* a = pool.Get();
    Thing* b = pool.Get();
    Thing* c = pool.Get();
    EXPECT_EQ(pool.GetAll(), (std::vector<Thing*>{a, b, c}));
    pool.Remove(b);
    pool.Remove(a);
    Take();

    EXPECT_EQ(pool.Get(), b);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_EQ(pool.GetAll(), (std::vector<Thing*>{c, b, a}));
    EXPECT_EQ(pool.Get()->id, 4);  // the idle queue is empty again: a new one
    EXPECT_EQ(Take(), (Lines{"enabled 2 -", "enabled 1 -", "construct 4 -", "enabled 4 -"}));
}

// Objects go round the pool for the whole game (the idle queue drops its taken front now and then): the oldest idle
// object keeps coming back first, as a plain queue of the same operations would give them.
TEST_F(PoolTest, LongChurnKeepsTheIdleQueueInOrder) {
    ObjectPool<Thing*> pool = MakePool();
    std::vector<Thing*> inUse;
    for (int i = 0; i < 8; ++i) inUse.push_back(pool.Get());
    std::deque<Thing*> model;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Give back a varying number of the oldest in use, then take a varying number again.
        const std::size_t giveBack = 1 + static_cast<std::size_t>(round % 5);
        for (std::size_t i = 0; i < giveBack && !inUse.empty(); ++i) {
            pool.Remove(inUse.front());
            model.push_back(inUse.front());
            inUse.erase(inUse.begin());
        }
        ASSERT_EQ(pool.idleCount(), model.size());
        const std::size_t take = 1 + static_cast<std::size_t>((round * 7) % 4);
        for (std::size_t i = 0; i < take && !model.empty(); ++i) {
            Thing* got = pool.Get();
            ASSERT_EQ(got, model.front());
            model.pop_front();
            inUse.push_back(got);
        }
    }
    EXPECT_EQ(things.size(), 8u) << "every object came from the idle queue";
    pool.Clear(true);
    Lines destroyed;
    for (const std::string& line : Take())
        if (line.rfind("destroy", 0) == 0) destroyed.push_back(line);
    Lines expected;
    for (Thing* t : inUse) expected.push_back("destroy " + std::to_string(t->id) + " -");
    for (Thing* t : model) expected.push_back("destroy " + std::to_string(t->id) + " -");
    EXPECT_EQ(destroyed, expected) << "in use first, then idle oldest first";
}

TEST_F(PoolTest, ObjectNotFromThePoolIsIgnoredOnRemove) {
    ObjectPool<Thing*> pool = MakePool();
    Thing stranger{99};
    pool.Remove(&stranger);
    pool.Remove(nullptr);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(pool.idleCount(), 0u);
}

TEST_F(PoolTest, ClearPutsBackThenDestroysEverything) {
    ObjectPool<Thing*> pool = MakePool();
    pool.Get();
    pool.Get();
    pool.Get();
    Take();

    pool.Clear(false, ctx);
    EXPECT_EQ(Take(), (Lines{"disabled 1 ctx", "disabled 2 ctx", "disabled 3 ctx"}));
    EXPECT_TRUE(pool.GetAll().empty());
    EXPECT_EQ(pool.idleCount(), 3u);

    // In use first (list order), then idle oldest first; no disabled callback.
    EXPECT_EQ(pool.Get()->id, 1);
    Take();
    pool.Clear(true, ctx);
    EXPECT_EQ(Take(), (Lines{"destroy 1 ctx", "destroy 2 ctx", "destroy 3 ctx"}));
    EXPECT_EQ(pool.idleCount(), 0u);
    EXPECT_TRUE(pool.GetAll().empty());

    EXPECT_EQ(pool.Get()->id, 4);  // an emptied pool makes new objects
}

TEST_F(PoolTest, ClearWithoutDestroyLeavesIdleObjectsIdle) {
    ObjectPool<Thing*> pool = MakePool();
    Thing* a = pool.Get();
    Thing* b = pool.Get();
    pool.Remove(a);
    Take();
    pool.Clear(false);
    EXPECT_EQ(Take(), (Lines{"disabled 2 -"}));
    EXPECT_EQ(pool.Get(), a);
    EXPECT_EQ(pool.Get(), b);
}

TEST_F(PoolTest, ConstructYieldingNothingRecordsNothing) {
    ObjectPool<Thing*> pool = MakePool();
    failConstruct = true;
    EXPECT_EQ(pool.Get(ctx), nullptr);
    EXPECT_EQ(Take(), (Lines{"construct failed ctx"}));
    EXPECT_TRUE(pool.GetAll().empty());
    EXPECT_EQ(pool.idleCount(), 0u);
}

TEST_F(PoolTest, MissingConstructCallbackIsReportedOnceAtConstruction) {
    LogCapture log;
    ObjectPool<Thing*> pool = MakePool(false);
    EXPECT_EQ(log.lines, (std::vector<LogLine>{{platform::LogLevel::Error, "Construct callback is null."}}));
    EXPECT_EQ(pool.Get(), nullptr);
    EXPECT_EQ(pool.Get(), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(Take().empty());
}

TEST(PoolCallbacksTest, CallbacksAreOptional) {
    int made = 0;
    std::vector<std::unique_ptr<int>> storage;
    ObjectPool<int*> pool([&](const std::any&) {
        ++made;
        storage.push_back(std::make_unique<int>(made));
        return storage.back().get();
    });
    int* x = pool.Get();
    pool.Remove(x);
    pool.Clear(false);
    EXPECT_EQ(pool.Get(), x);
    pool.Clear(true);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(pool.idleCount(), 0u);
}

}  // namespace
