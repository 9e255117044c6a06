// Keeping the save aside for a fresh start.
#include "data/FreshStart.h"

#include <filesystem>
#include <vector>

#include "data/PlayerDataManager.h"
#include "platform/core/Log.h"
#include "platform/io/KeptCopies.h"
#include "platform/io/KeyValueStore.h"

bool FreshStart::KeepsKey(std::string_view key) {
    if (key.starts_with("settings.") || key.starts_with("window.")) return true;
    // Copies already kept (damaged, mended or from an earlier start over).
    return key.find(".corrupt-") != std::string_view::npos || key.find(".kept-") != std::string_view::npos;
}

std::string FreshStart::KeepSaveAside() {
    std::string problems;
    const auto fail = [&problems](const std::string& what) {
        if (!problems.empty()) problems += "; ";
        problems += what;
    };
    const std::string& saveFile = PlayerDataManager::instance().dataFilePath;
    std::error_code ec;
    if (!saveFile.empty() && std::filesystem::exists(saveFile, ec)) {
        std::string error;
        if (const auto kept = platform::kept::KeepFileAside(saveFile, kKeptSuffix, &error)) {
            platform::Log::Info("start over: the save file is kept as " + *kept);
        } else {
            fail("cannot keep the save file aside: " + error);
        }
    }
    auto& store = platform::KeyValueStore::Shared();
    std::vector<std::string> keys = store.KeysWithPrefix("");
    // The copies and the deletes in one transaction: after a crash either the old save or the fresh start.
    platform::KeyValueStore::Batch batch(store);
    for (const std::string& key : keys) {
        if (KeepsKey(key)) continue;
        const std::string value = store.GetString(key);
        if (!platform::kept::KeepEntryAside(store, key, kKeptSuffix, value)) {
            fail("cannot keep the entry " + key + " aside");
            continue;
        }
        if (!store.DeleteKey(key)) fail("cannot remove the entry " + key);
    }
    if (!batch.Commit()) fail("the store refused the kept copies");
    return problems;
}
