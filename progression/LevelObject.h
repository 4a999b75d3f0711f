#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/UIGraphics.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <string>

// One level of the level list: its number, name and stars, and its picture.
//
// The picture lies in the writable data folder under the server's "imagePath". A missing one
// is downloaded and looked for again every second until it can be shown; when the download
// fails (or the picture has not come after kMaxImageTries looks) the default picture stays.
class LevelObject : public Quorvane::LogableMonoBahaviour {
public:
    static inline const std::string DefaultLevelImage = "UI/PlanetCircle";
    static constexpr float kImageRetrySeconds = 1.0f;
    static constexpr int kMaxImageTries = 30;

    int levelKey = 0;  // position in the list, from 1
    int levelId = 0;
    std::string levelName;  // the level's name (its nickname on the server)
    std::string imagePath;

    engine::Ref<engine::Label> levelNumberText;
    engine::Ref<engine::Label> levelNameText;
    engine::Ref<engine::Label> starsText;
    engine::Ref<engine::Image> levelImage;

    void SetLevelObjectValues(int levelKey, int levelId, const std::string& levelNumber, const std::string& levelName,
                              int collectedStars, int totalStars, const std::string& imagePath);
    void UpdateTextValues(const std::string& levelNumber, const std::string& levelName);
    // Shows the picture when its file is there; false otherwise.
    bool AddLevelImage();
    // The tap: the level becomes the chosen one and the chapter pages open.
    void SelectLevel();

    // How many times the picture was looked for, and whether the looking has ended.
    int imageTries() const { return imageTries_; }
    bool imageSettled() const { return imageSettled_; }

    void OnEnable() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task WaitForLevelImage();
    int imageTries_ = 0;
    bool imageSettled_ = false;
    bool downloadFailed_ = false;
    bool waiting_ = false;  // the picture is still to be looked for
};
