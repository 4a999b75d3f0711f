/*
 * Stores and looks up package checksums by building SQL text with DBCommonManager and running it
 * on the shared game connection. The overloads taking a string do the database work; those taking
 * a download type first translate it into its search key and then call them. Lookups and updates
 * build their conditions with the same helper, so both address the same rows.
 */
#include "storage/AssetChecksumTable.h"

#include "storage/DBCommonManager.h"

namespace {
// An absent additionalInfo adds no condition at all, rather than a test for NULL.
// "QuestionsByStage" with "12" gives two conditions; "LevelDetails" alone gives one.
SqlClauseList<std::string> Key(const std::string& assetType, const std::optional<std::string>& additionalInfo) {
    SqlClauseList<std::string> key = {{"asset_type", assetType}};
    if (additionalInfo) key.emplace_back("additional_info", *additionalInfo);
    return key;
}

// GetSqlDB returns null for unknown types only, so GameDB can be dereferenced.
platform::SqliteDatabase& GameDB() { return *DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB); }
}  // namespace

std::optional<std::string> AssetChecksumTable::GetAssetChecksum(const std::string& assetType,
                                                                const std::optional<std::string>& additionalInfo) {
    auto rows = GameDB().Query(DBCommonManager::ConstructSimpleSelectAllStatement(TableName, Key(assetType, additionalInfo), {}, {}));
    if (rows.empty()) return std::nullopt;
    const auto& checksum = rows.front()["checksum"];
    // A row whose checksum is NULL reads the same as no row.
    if (checksum.isNull()) return std::nullopt;
    return checksum.ToString();
}

void AssetChecksumTable::AddAssetChecksum(const std::string& assetType, const std::string& checksum,
                                          const std::optional<std::string>& additionalInfo) {
    SqlClauseList<std::string> values = {{"asset_type", assetType}, {"checksum", checksum}};
    // Without additional info the column is left out of the insert, so the row gets the column's
    // default.
    if (additionalInfo) values.emplace_back("additional_info", *additionalInfo);
    GameDB().Execute(DBCommonManager::ConstructSimpleInsertStatement(TableName, values, {}, {}));
}

void AssetChecksumTable::UpdateAssetChecksum(const std::string& assetType, const std::string& checksum,
                                             const std::optional<std::string>& additionalInfo) {
    // Only the checksum changes, and when no row matches nothing is inserted.
    GameDB().Execute(DBCommonManager::ConstructSimpleUpdateStatement(TableName, {{"checksum", checksum}}, {}, {},
                                                                     Key(assetType, additionalInfo), {}, {}));
}

void AssetChecksumTable::AddOrUpdateAssetChecksum(const std::string& assetType, const std::string& checksum,
                                                  const std::optional<std::string>& additionalInfo) {
    // This tests for a row, not for a checksum: a row holding NULL is updated, although
    // GetAssetChecksum reports nothing for it. Calling that method here would add a second row for
    // the same key.
    auto rows = GameDB().Query(DBCommonManager::ConstructSimpleSelectAllStatement(TableName, Key(assetType, additionalInfo), {}, {}));
    if (rows.empty()) AddAssetChecksum(assetType, checksum, additionalInfo);
    else UpdateAssetChecksum(assetType, checksum, additionalInfo);
    QVLOG_Normal("Updated asset checksum : assetType = " + assetType + ", additionalInfo = " +
                     additionalInfo.value_or("null") + ", checksum = " + checksum,
                 Log::Category::System);
}

std::optional<std::string> AssetChecksumTable::GetAssetChecksum(DownloadEnum::DownloadAssetType downloadAssetType,
                                                                const std::optional<std::string>& additionalInfo) {
    auto key = DownloadEnum::DownloadAssetTypeSearchKey(downloadAssetType);
    // A type without a key ends here, before the database is touched.
    if (!key) return std::nullopt;
    return GetAssetChecksum(*key, additionalInfo);
}

void AssetChecksumTable::AddOrUpdateAssetChecksum(DownloadEnum::DownloadAssetType downloadAssetType,
                                                  const std::string& checksum,
                                                  const std::optional<std::string>& additionalInfo) {
    auto key = DownloadEnum::DownloadAssetTypeSearchKey(downloadAssetType);
    // The checksum is dropped with just a log entry; the caller gets no sign of it.
    if (!key) {
        QVLOG_Important("No search key for asset type " + std::to_string(static_cast<int>(downloadAssetType)),
                        Log::Category::System);
        return;
    }
    AddOrUpdateAssetChecksum(*key, checksum, additionalInfo);
}
