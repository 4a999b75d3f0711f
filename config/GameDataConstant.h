/*
 * Gathers the game's fixed values as static members, so no object of the class is needed to read
 * them. Literal strings are inline statics and numbers are constexpr, which lets many source files
 * include them while sharing one definition. Values known only at run time are functions instead,
 * returning references into a single object built in the .cpp. Preference keys name data that
 * outlives a run, so changing such a string leaves the value saved under the old one unread.
 */
#pragma once

#include "config/RGBColor.h"

#include <array>
#include <string>

// Names, paths, keys and tunings of the game shared by every subsystem.
// The derived values (paths, server addresses, the environments file's settings) are computed
// once, at the first call of any of them: the configuration step stores the running configuration
// before anything asks for them.
class GameDataConstant {
public:
    // ---- files and resources
    static inline const std::string LocalGameDBName = "coding.db";
    // Names both the packaged and the local copy; the two log database paths differ only in their
    // folder.
    static inline const std::string PLLogDBName = "PLLog.db";
    // Has to match the entry that the packer adds last to the level details archive, since its
    // presence marks the unpacked set as complete.
    static inline const std::string LevelDetailsJSONFileName = "levelstage.json";
    static inline const std::string TNCCanvasResourcesFileName = "Prefabs/TNC/TNCCanvas";
    static inline const std::string DefaultAlertPopupResourcesFileName = "Prefabs/LCGeneralPopupCanvas";
    static inline const std::string DefaultLoadingCanvasResourcesFileName = "Prefabs/LCGeneralLoadingCanvas";
    // Begins with a slash, so append it to a folder as text. With std::filesystem's "/" operator,
    // a right-hand path that starts at the root replaces the folder on POSIX systems.
    static inline const std::string defaultStageImagePopUp = "/images/General_1.png";

    // ---- derived once
    static const std::string& StreamingAssetsPLLogDBPath();   // streaming + "/" + "PLLog.db"
    static const std::string& LocalPLLogDBPath();             // persistent + "/" + "PLLog.db"
    static const std::string& APIBaseURL();                   // stored base address + "/api/"
    static const std::string& APIPostMicroBehaviour();        // stored event-log address + "/api/v1/pixel"
    static const std::string& GetAllLevelURL();               // level editor server + "/GetAllLevels.php"
    static const std::string& StreamingAssetsStageImagesZipPath();
    static const std::string& LocalStageImagesZipPath();
    // Returns the persistent data folder itself, not a folder for pictures alone; clearing it
    // would also remove the local log database.
    static const std::string& LocalStageImagesAfterUnZipFolderPath();
    static const std::string& StreamingAssetsLevelDetailsJSONsZipPath();
    // The packer writes its levels checksum as one line: "level||", then the SHA-256 of
    // levelstage.json in hex.
    static const std::string& StreamingAssetsLevelDetailsChecksumFilePath();
    // The packer's questions checksum has one line per question, such as "88||" and then the hash
    // of that question's stage definition.
    static const std::string& StreamingAssetsQuestionsByStageChecksumFilePath();
    static const std::string& StreamingAssetsTNCPPZipPath();
    // The packer puts the terms version before "||" and the hash of the whole zip after it, so one
    // read gives both.
    static const std::string& StreamingAssetsTNCPPChecksumFilePath();
    static const std::string& LocalTNCPPAfterUnZipFolderPath();
    // Lies one level below LocalTNCPPAfterUnZipFolderPath(): unpack into that one, read the
    // language files from this one.
    static const std::string& LocalTNCPPFolderPath();
    static const std::string& AboutUsUrl_EN();
    static const std::string& AboutUsUrl_ZH();
    // The developer credential of the "Authorization" header; empty unless the environments file sets one.
    static const std::string& DeveloperAuthorization();

    // ---- behaviour switches and tunings
    static constexpr bool useSocket = true;
    // Keep this at or below MicroBehaviourAPIMaxBatchSize, or the two no longer form a range.
    static constexpr int MicroBehaviourAPIMinBatchSize = 10;
    static constexpr int MicroBehaviourAPIMaxBatchSize = 30;
    static constexpr float typeWriterDelay = 0.03f;
    static constexpr float ifAnimationTime = 0.5f;
    static constexpr float stopAnimationTime = 0.8f;
    static constexpr float walkingAnimationTime = 0.8f;
    static constexpr float rotateAnimationTime = 0.8f;
    static constexpr float directionalMovementTime = 0.8f;
    static constexpr float jumpingAnimationTime = 0.65f;
    // Longer than jumpingAnimationTime by 0.10 (0.75 against 0.65); adjust both together to keep
    // that gap.
    static constexpr float jumpingNextMovementTime = 0.75f;
    static constexpr float walkingNormalAnimationSpeed = 1.275f;
    // The size is fixed at 16, so valid indexes are 0 to 15. Removing a value without lowering the
    // size still compiles and leaves a 0 at the end.
    static constexpr std::array<int, 16> numberOfPlayers{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

    // ---- colours
    static constexpr RGBColor redColor{0.843f, 0.055f, 0.055f};
    // Components are fractions of full intensity: multiplied by 255, this one is about 33, 107,
    // 200.
    static constexpr RGBColor blueColor{0.129f, 0.420f, 0.784f};
    static constexpr RGBColor whiteColor{1.0f, 1.0f, 1.0f};
    static constexpr RGBColor functionBrownColor{0.251f, 0.106f, 0.039f};
    static constexpr RGBColor onlineGreenColor{0.165f, 0.925f, 0.275f};
    static constexpr RGBColor offlineRedColor{0.886f, 0.161f, 0.184f};

    // ---- question ids at which the in-game tutorials start
    static constexpr int Tut_1_01_04 = 88;
    // The ids do not follow the digits in the names: Tut_1_03_01 is 1 but Tut_1_04_01 is 51. Look
    // an id up rather than computing it.
    static constexpr int Tut_1_03_01 = 1;
    static constexpr int Tut_1_04_01 = 51;
    static constexpr int Tut_1_05_01 = 6;
    static constexpr int Tut_1_05_04 = 98;
    static constexpr int Tut_1_07_02 = 10;
    static constexpr int Tut_1_07_03 = 11;
    static constexpr int Tut_1_08_01 = 79;
    static constexpr int Tut_1_08_03 = 81;
    static constexpr int Tut_2_01_04 = 8;
    static constexpr int Tut_2_01_05 = 158;
    static constexpr int Tut_2_03_03 = 71;
    static constexpr int Tut_2_05_02 = 105;
    static constexpr int Tut_2_05_03 = 106;
    static constexpr int Tut_2_07_02 = 21;
    static constexpr int Tut_3_04_01 = 182;
    static constexpr int Tut_3_04_03 = 184;
    static constexpr int Tut_3_06_02 = 206;

    // Unknown is -1, so it cannot collide with managers numbered from 0 upwards.
    enum class ManagerType { Unknown = -1, AccountManager = 0 };
    enum class CollaborationStatus { NotConnected = 0, Invited = 1, InGame = 2 };

    // ---- stored preferences of the account
    static inline const std::string UserIdKey = "USER_ID";
    static inline const std::string AmsIdKey = "AMS_ID";
    static inline const std::string IsGuestAccountKey = "IS_GUEST_ACCOUNT";
    static inline const std::string IsFirstInstallKey = "IS_FIRST_INSTALL";
    static inline const std::string TokenKey = "USER_TOKEN";
    static inline const std::string UserNameKey = "USER_NAME";
    static inline const std::string DisplayNameKey = "DISPLAY_NAME";
    static inline const std::string UserGenderKey = "USER_GENDER";
    static inline const std::string DefaultLevelIdKey = "DEFAULT_USER_LEVEL_ID";
    // Differs from ChosenChapterIdKey only in its ending, "_KEY" against "_ID"; the two are
    // separate entries.
    static inline const std::string DefaultChapterIdKey = "USER_CHAPTER_KEY";
    static inline const std::string ChosenLevelIdKey = "USER_LEVEL_ID";
    // Not the same entry as ChosenLevelIdKey, whose string adds "_ID".
    static inline const std::string ChosenLevelKeyKey = "USER_LEVEL";
    static inline const std::string ChosenLevelNameKey = "LEVEL_NAME";
    static inline const std::string ChosenChapterIdKey = "USER_CHAPTER_ID";
    static inline const std::string ChosenChapterNameKey = "CHAPTER_NAME";
    static inline const std::string ChosenStageIdKey = "USER_STAGE";
    static inline const std::string ChosenStageNameKey = "STAGE_NAME";
    static inline const std::string ChosenStageNumKey = "USER_STAGENUM";
    static inline const std::string TotalStageNumberKey = "TOTAL_STAGENUM";
    // The stored string says LEVELNAME, yet it is distinct from ChosenLevelNameKey's "LEVEL_NAME";
    // merging them would make one value overwrite the other.
    static inline const std::string ChosenPlanetNameKey = "USER_LEVELNAME";
    static inline const std::string CollaborationMissionNumKey = "COLLABORATION_MISSION_NUM";
    static inline const std::string ResultIdKey = "RESULT_ID";
    static inline const std::string RoomIdKey = "ROOM_ID";
    static inline const std::string DisconnectedStatusKey = "DC_KEY";
    static inline const std::string PlayerNumberKey = "PLAYER_NUMBER";
    static inline const std::string TutorialStateKey = "TUTORIAL_STATE";
    static inline const std::string LearningCenterTutorialStateKey = "LC_TUTORIAL_STATE";
    static inline const std::string StagesStatusKey = "USER_STAGES_STATUS_KEY";
    static inline const std::string QuestionsStatusKey = "USER_QUESTIONS_STATUS_KEY";
    static inline const std::string CachedTNCPPVersionKey = "CACHED_TNCPP_VERSION";
    // Kept apart from CachedTNCPPVersionKey, so a newly cached version does not overwrite the
    // accepted one.
    static inline const std::string UserAcceptedTNCPPVersionKey = "USER_ACCEPTED_TNCPP_VERSION";

    // ---- stored preferences of the settings
    static inline const std::string SettingBGMKey = "SETTING_BGM";
    static inline const std::string SettingSFXKey = "SETTING_SFX";
    // Holds a LangType as its integer, for example 1 for TraditionalChinese. Renumbering that enum
    // would change the meaning of choices already saved.
    static inline const std::string SettingLangKey = "SETTING_LANG";
};
