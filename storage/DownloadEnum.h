#pragma once

#include <optional>
#include <string>

// The kinds of content package the game downloads, and how one download ended.
namespace DownloadEnum {

enum class DownloadAssetType { LevelDetails = 0, QuestionsByStage = 1, TNCPP = 2 };
enum class DownloadResultType { Success = 0, Failure = 1, DuplicateRequestId = 2, ForceStopped = 3 };

inline constexpr DownloadAssetType kAllDownloadAssetTypes[] = {DownloadAssetType::LevelDetails,
                                                               DownloadAssetType::QuestionsByStage,
                                                               DownloadAssetType::TNCPP};

// The key of the type's records in "asset_checksum" ("LevelDetails", "QuestionsByStage",
// "TNCPP"); nothing for a type without one.
inline std::optional<std::string> DownloadAssetTypeSearchKey(DownloadAssetType type) {
    switch (type) {
        case DownloadAssetType::LevelDetails: return "LevelDetails";
        case DownloadAssetType::QuestionsByStage: return "QuestionsByStage";
        case DownloadAssetType::TNCPP: return "TNCPP";
    }
    return std::nullopt;
}

inline std::string DownloadResultTypeName(DownloadResultType type) {
    switch (type) {
        case DownloadResultType::Success: return "Success";
        case DownloadResultType::Failure: return "Failure";
        case DownloadResultType::DuplicateRequestId: return "DuplicateRequestId";
        case DownloadResultType::ForceStopped: return "ForceStopped";
    }
    return "Unknown";
}

}  // namespace DownloadEnum
