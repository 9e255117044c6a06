// One full save of the player data: the record, seven stored parts, the gold piles and the guide, in each save
// way. Run with TMPDIR on a memory file system (/dev/shm) for the work alone, on a disk for the work plus syncs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/PlayerDataManager.h"
#include "framework/GameWorld.h"
#include "guide/GuideManager.h"
#include "platform/io/Application.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"

namespace {

// A folder of its own for the run, removed afterwards. Made inside the game, whose setting it is.
class BenchDataDir {
public:
    BenchDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nightcap-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        platform::Application::SetPersistentDataPath(path_);
    }
    ~BenchDataDir() {
        platform::KeyValueStore::ResetShared();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchDataDir(const BenchDataDir&) = delete;
    BenchDataDir& operator=(const BenchDataDir&) = delete;

private:
    std::string path_;
};

// state.range(0): 0 = save file, 1 = key-value store; range(1): 1 = enciphered.
void BM_FullSaveData(benchmark::State& state) {
    platform::Log::SetEcho(false);
    {
        Framework::GameWorld game;
        BenchDataDir dir;
        GameConfiguration config;
        config.autoSave = false;
        config.saveDataWay = state.range(0) == 0 ? SaveDataWay::Txt : SaveDataWay::KeyValueStore;
        config.isEncrypt = state.range(1) == 1;
        auto& manager = PlayerDataManager::instance();
        manager.Setup(config);
        // Stand-ins for the bar's parts, each about the size of a part's stored entry.
        const std::string entry(600, 'x');
        for (const char* tag : {"PLOT", "WINE_SEAT", "WINE", "PLAYER", "CASHIER", "WAITER", "DANCE_SEAT", "GOLD_BOX"}) {
            // As the game's savers: a refused write fails the save's batch, which SaveData checks.
            manager.RegisterPartSaver(0, [tag, &entry] {
                (void)platform::KeyValueStore::Shared().SetString(tag, entry);
            });
        }
        GuideManager::instance().SetGuideState(GuideDefine::SendWine, GuideState::Finish);
        int gold = 0;
        for (auto _ : state) {
            manager.ChangeCurrency(CurrencyType::Gold, ++gold);
            if (!manager.SaveData()) state.SkipWithError("SaveData failed");
        }
        state.counters["generation"] = static_cast<double>(manager.saveGeneration());
    }
    platform::Log::SetEcho(true);
}
BENCHMARK(BM_FullSaveData)
    ->ArgNames({"way", "encrypt"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
