#pragma once

#include "engine/Task.h"
#include "shell/AlertPopupDetails.h"
#include "platform/SqliteValue.h"
#include "storage/DownloadEnum.h"
#include "storage/RowBinding.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace Quorvane::UI::AlertPopup {
class AlertPopupViewControllerBase;
}

// The shared utilities of the game (one per process, engine::Singleton): text placeholders,
// file copies and reads as tasks whose callbacks run on the main thread, zip extraction, the
// local JSON files, and binding database rows to records.
//
// Copies write a temporary file that is renamed into place; an extraction is all or nothing
// (platform::ZipArchive). A copy whose unzip fails reports failure and leaves nothing of the
// package behind.
//
// The interface helpers of this class (the loading canvas, the alert popups and their
// templates, placing children under a parent) belong with the popups and are declared in
// the section marked below by their owner.
namespace Quorvane::Networking {
class DownloadHandler;
}

class GameUtil : public Quorvane::LogableMonoBahaviour {
public:
    using OnFinished = std::function<void(bool isSuccess)>;
    using OnLines = std::function<void(std::optional<std::vector<std::string>> lines)>;

    // Every "{1}" becomes the first string, then every "{2}" the second, and so on.
    static std::string QVStringReplace(std::string baseString, const std::vector<std::string>& orderedStringsToReplace);

    // Copies a file (packaged or not) to destPath, or, when unzipping, to the temporary zip
    // and then unpacks it into destPath. Reports once; never when this object goes first.
    engine::TaskHandle CopyLocalFile(std::string sourcePath, std::string destPath, bool isNeedUnzip, OnFinished onFinished);
    // Reads a text file as lines (any line ending); the path is taken in the packaged content
    // folder unless isFullPath. Reports nothing (no value) when the file cannot be read.
    void ReadStreamingAssetFile(std::string sourcePath, bool isFullPath, OnLines onFinishedCallback);
    // Extracts every entry, overwriting; false (with the reason logged) when the archive is
    // refused or damaged, and then nothing was written.
    static bool Unzip(const std::string& zipFilePath, const std::string& extractPath);

    // The JSON folder of the writable data folder, "/", the name.
    static std::string GetLocalJSONFilePersistentPath(const std::string& jsonFileName);
    // The record read from that file (T::FromJsonText); nothing when it is missing, empty or
    // unreadable. Files are plain: isEncrypted is not used.
    template <class T>
    static std::optional<T> GetClassFromLocalJSONFile(const std::string& jsonFileName, bool isEncrypted = false) {
        auto text = ReadLocalJSONFileText(jsonFileName);
        if (!text || text->empty()) return std::nullopt;
        return T::FromJsonText(*text);
    }

    // One record per row. Column names match field names whatever their letter case; a null
    // leaves the field alone, and so does a text offered to an integer field; any other value
    // is converted to the field's kind.
    template <class T>
    static std::vector<T> ConvertToClass(const std::vector<platform::SqliteRow>& dataList, const RowFieldTable<T>& fields) {
        std::map<std::string, const RowField<T>*> byName;
        for (const auto& f : fields) byName[Lower(f.name)] = &f;
        std::vector<T> out;
        for (const auto& row : dataList) {
            T record{};
            for (const auto& [column, value] : row) {
                if (value.isNull()) continue;
                auto it = byName.find(Lower(column));
                if (it == byName.end()) continue;
                const RowField<T>& field = *it->second;
                const bool isText = value.type() == platform::SqliteValue::Type::Text ||
                                    value.type() == platform::SqliteValue::Type::Blob;
                if (field.kind == RowField<T>::Kind::Integer && isText) continue;
                field.set(record, value);
            }
            out.push_back(std::move(record));
        }
        return out;
    }

    using OnDownloadFinished = std::function<void(DownloadEnum::DownloadResultType)>;
    // Downloads sourcePath through the DownloadHandler of this object (added when absent) to
    // destPath, or, when unzipping, to the temporary zip that is then unpacked into destPath
    // (onBeforeUnzipAction runs just before) and deleted. An archive that cannot be unpacked
    // reports Failure, and nothing of it is left in destPath. Returns the request id.
    int DownlaodFile(std::string sourcePath, std::string destPath, bool isNeedUnzip, OnDownloadFinished onFinished,
                     std::function<void()> onBeforeUnzipAction = nullptr);
    Quorvane::Networking::DownloadHandler* downloadHandlerInstance();

    // Milliseconds since 1970-01-01 00:00 UTC.
    static int64_t ConvertDateTimeToTimestampMillisecondLong(std::chrono::system_clock::time_point dateTime);

    // ---- interface helpers (loading canvas, alert popups): declared here by the popups' owner ----
    // The blocking loading overlay: with no canvas given, the scene's one (made from the template
    // "Prefabs/LCGeneralLoadingCanvas" when the scene has none), switched on; hiding switches it
    // off and does nothing when there is none.
    static engine::GameObject* ShowLoadingCanvas(engine::GameObject* loadingCanvas = nullptr);
    static void HideLoadingCanvas(engine::GameObject* loadingCanvas = nullptr);
    // Alert popups from the given template or the default one ("Prefabs/LCGeneralPopupCanvas"),
    // shown and initialised without blocking the back button; none (logged) without a template.
    static Quorvane::UI::AlertPopup::AlertPopupViewControllerBase* GetDefaultAlertPopupViewController();
    static Quorvane::UI::AlertPopup::AlertPopupViewControllerBase* CreateAlertPopupInstance(
        const Quorvane::UI::AlertPopup::AlertPopupDetails& details, const engine::GameObject* alertPopupTemplate = nullptr);
    // Moves the children under the parent (see UIHierarchy).
    static void InsertChildrenListToParentTransform(engine::GameObject* parentTransform,
                                                    const std::vector<engine::GameObject*>& childrenList, bool isZPosZero,
                                                    int startSiblingIndex, bool isWorldPositionStay);
    // Opens the app's page in the system settings; false when the platform has none (the desktop).
    static bool AndroidOpenSettingsApp();

private:
    static std::optional<std::string> ReadLocalJSONFileText(const std::string& jsonFileName);
    static std::string Lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }
    engine::Task CopyTask(std::string sourcePath, std::string destPath, bool isNeedUnzip, OnFinished onFinished);
    engine::Task ReadTask(std::string path, OnLines onFinishedCallback);
};
