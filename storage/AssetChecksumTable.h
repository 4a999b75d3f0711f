#pragma once

#include "storage/DownloadEnum.h"
#include "telemetry/LogableClass.h"

#include <optional>
#include <string>

// The checksum records of installed content packages in the game database (table
// "asset_checksum"): one row per package, keyed by "asset_type" ("LevelDetails",
// "QuestionsByStage", "TNCPP") and, for question packages, "additional_info" (the stage id).
// Without additional info a lookup or update matches every row of the type.
class AssetChecksumTable : public Quorvane::LogableClass {
public:
    static inline const std::string TableName = "asset_checksum";

    // The "checksum" of the first matching row; nothing when there is none.
    static std::optional<std::string> GetAssetChecksum(const std::string& assetType,
                                                       const std::optional<std::string>& additionalInfo);
    static void AddAssetChecksum(const std::string& assetType, const std::string& checksum,
                                 const std::optional<std::string>& additionalInfo);
    static void UpdateAssetChecksum(const std::string& assetType, const std::string& checksum,
                                    const std::optional<std::string>& additionalInfo);
    // Updates the matching rows when there are any, else inserts one.
    static void AddOrUpdateAssetChecksum(const std::string& assetType, const std::string& checksum,
                                         const std::optional<std::string>& additionalInfo);

    // The same by package type (its search key); a type without a key has no record.
    static std::optional<std::string> GetAssetChecksum(DownloadEnum::DownloadAssetType downloadAssetType,
                                                       const std::optional<std::string>& additionalInfo);
    static void AddOrUpdateAssetChecksum(DownloadEnum::DownloadAssetType downloadAssetType, const std::string& checksum,
                                         const std::optional<std::string>& additionalInfo);
};
