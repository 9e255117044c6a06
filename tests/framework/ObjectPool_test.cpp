// ObjectPool: the order of construct / enabled / disabled / destroy callbacks and where objects live.
#include "framework/ObjectPool.h"

#include <gtest/gtest.h>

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
