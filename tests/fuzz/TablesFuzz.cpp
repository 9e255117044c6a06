// Fuzz target: the tables under res/Res/Data and the path tables: upgrade tables, the language table, asset path
// rows. A refused upgrade table loads nothing; an accepted one gives sound rows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/DataManager.h"
#include "data/LocalizationManager.h"
#include "framework/AssetPathInfo.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Game game;
    const std::string_view text = fuzz::Text(data, size);

    std::vector<UpgradeData> rows;
    std::string problem;
    const bool read = DataManager::ReadUpgradeTable(text, rows, &problem);
    fuzz::Require(read == problem.empty(), "a table is refused without a reason, or read with one");
    DataManager& tables = DataManager::instance();
    fuzz::Require(tables.LoadUpgradeDataFromText(UpgradeType::PlayerCapacity, text) == read,
                  "the load and the reader disagree");
    if (read) {
        fuzz::Require(!rows.empty(), "an accepted table has no rows");
        for (const UpgradeData& row : rows) {
            fuzz::Require(std::isfinite(row.result), "an accepted row has a result that is not finite");
            fuzz::Require(row.upgradeGold >= -1, "an accepted row has a price below -1");
        }
        fuzz::Require(tables.GetMaxLevel(UpgradeType::PlayerCapacity) == static_cast<std::int32_t>(rows.size()) - 1,
                      "the maximum level is not the row count");
    }

    (void)LocalizationManager::LoadLanguageDataFromText(text);  // taken or refused, a table must stand after it
    fuzz::Require(LocalizationManager::languageDataDic() != nullptr, "the language table is not there after a load");

    ParseAssetPathRows(text);
    ParseAssetPathTable(text, "Fuzz");
    return 0;
}
