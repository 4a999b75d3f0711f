#pragma once

// What a writable data folder holds after a bootstrap, compared with the packaged content.

#include "platform/Files.h"
#include "platform/SqliteDatabase.h"
#include "platform/ZipArchive.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace storagetest {

// Whether every file entry of a packaged zip is in the folder with the same bytes.
inline bool FullyUnpacked(const std::filesystem::path& zip, const std::filesystem::path& folder, std::string* missing) {
    auto entries = platform::ZipArchive::List(zip);
    if (!entries) {
        *missing = "cannot list " + zip.string();
        return false;
    }
    for (const auto& e : *entries) {
        if (e.isFolder) continue;
        auto want = platform::ZipArchive::ReadEntry(zip, e.name, 1u << 24);
        auto got = platform::Files::ReadText(folder / e.name);
        if (!want || !got || *want != *got) {
            *missing = e.name;
            return false;
        }
    }
    return true;
}

// "key||checksum" lines of a packaged checksum file.
inline std::map<std::string, std::string> ChecksumLines(const std::filesystem::path& file) {
    std::map<std::string, std::string> out;
    for (const auto& line : platform::Files::ReadLines(file).value_or(std::vector<std::string>{})) {
        auto sep = line.find("||");
        if (sep != std::string::npos) out[line.substr(0, sep)] = line.substr(sep + 2);
    }
    return out;
}

// Every checksum record of the game database names a package that is fully unpacked and
// carries the packaged checksum. "" when that holds, else what is wrong.
inline std::string ClaimProblems(const std::filesystem::path& persistent, const std::filesystem::path& streaming) {
    if (!platform::Files::IsFile(persistent / "coding.db")) return "";
    platform::SqliteDatabase db(persistent / "coding.db");
    std::string problems, missing;
    const auto questions = ChecksumLines(streaming / "level_details_questionsbystage_checksum");
    for (auto& row : db.Query("SELECT asset_type, checksum, additional_info FROM asset_checksum;")) {
        const std::string type = row["asset_type"].ToString();
        const std::string checksum = row["checksum"].ToString();
        const std::string info = row["additional_info"].ToString();
        if (type == "TNCPP") {
            if (!FullyUnpacked(streaming / "tncpp.zip", persistent, &missing)) problems += "TNCPP claimed, " + missing + " missing; ";
            if (ChecksumLines(streaming / "tncpp_version_and_checksum").begin()->second != checksum) problems += "TNCPP checksum; ";
        } else if (type == "LevelDetails") {
            if (!FullyUnpacked(streaming / "level_details.zip", persistent / "JSON", &missing))
                problems += "LevelDetails claimed, " + missing + " missing; ";
            if (ChecksumLines(streaming / "level_details_leveldetails_checksum")[info] != checksum) problems += "LevelDetails checksum; ";
        } else if (type == "QuestionsByStage") {
            auto want = platform::ZipArchive::ReadEntry(streaming / "level_details.zip", "question_" + info + ".json", 1u << 24);
            auto got = platform::Files::ReadText(persistent / "JSON" / ("question_" + info + ".json"));
            if (!want || !got || *want != *got) problems += "question " + info + " claimed but not unpacked; ";
            if (!questions.count(info) || questions.at(info) != checksum) problems += "question " + info + " checksum; ";
        } else {
            problems += "unknown record " + type + "; ";
        }
    }
    return problems;
}

}  // namespace storagetest
