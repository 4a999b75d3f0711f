#pragma once

#include "engine/Task.h"
#include "storage/StreamingAssetsHandlerBase.h"

#include <string>

// The game's bootstrap of its packaged content. Add it to the configuration scene and call
// HandleStreamingAssets(onFinished): the databases are prepared and migrated, then each
// package missing from the writable data folder is unpacked there ("stage_images.zip";
// "tncpp.zip"; "level_details.zip" in the learning-centre edition) and the checksums of the
// packages unpacked in this run are recorded; onFinished(true) once all of it succeeded.
//
// Leftovers of an interrupted start (temporary files, a half-unpacked staging folder) are
// removed first. A package that cannot be copied or unpacked ends the bootstrap with false
// and leaves no checksum claiming it.
class StreamingAssetsHandler : public StreamingAssetsHandlerBase {
public:
    enum class InitialAssetType { LevelDetails = 0, QuestionsByStage = 1, TNCPP = 2 };
    static std::string InitialAssetTypeName(InitialAssetType type);

    // Whether the package of that type is missing from the writable data folder.
    bool CheckIsNeedToCopyAssets(InitialAssetType initialAssetType);
    // Records the packaged checksums of that type (one transaction per file).
    engine::Task InsertInitialAssetsChecksum(InitialAssetType initialAssetType);
    // One line of a checksum file: "<first field>||<checksum>[||...]".
    void AddOrUpdateChecksum(InitialAssetType initialAssetType, const std::string& rawStr);

protected:
    engine::Task HandleProjectStreamingAssets() override;

private:
    // Copies and unpacks one package; false when that failed.
    engine::Task CopyPackage(std::string zipPath, std::string destFolder, bool* isSuccess);
    static void RemoveLeftoversOfAnInterruptedStart();
};
