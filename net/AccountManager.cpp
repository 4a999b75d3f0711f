/*
 * Stores the player's identity and current selections in the preference store and starts the
 * learning-centre background work. The accessors keep no copy in the object: a getter and its
 * setter share one GameDataConstant key, so a value written here is what the next read returns.
 * The value a getter falls back to therefore decides how the game sees an account for which
 * nothing has been stored yet. Start makes the learning-centre status first and then, in that
 * edition alone, resets interrupted result rows before it launches the periodic transfer.
 */
#include "net/AccountManager.h"

#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "engine/UIInputField.h"
#include "net/APICallHandler.h"

using engine::Preferences;
using K = GameDataConstant;

namespace {
// The fallbacks passed in below differ by meaning: -1 for no level or chapter, 0 for no user, 1
// for flags that start out set.
int Int(const std::string& key, int fallback) { return Preferences::GetInt(key, fallback); }
std::string Text(const std::string& key, const std::string& fallback) { return Preferences::GetString(key, fallback); }
}  // namespace

// Makes the status at the first call that finds a maker and keeps it in levelManager_LC, which
// stays the owner of the returned pointer. Without a maker the result is null and the next call
// tries again, so callers test the pointer.
LCStatusStore* AccountManager::LevelManagerLC() {
    if (!levelManager_LC && makeLevelManager_LC) levelManager_LC = makeLevelManager_LC();
    return levelManager_LC.get();
}

void AccountManager::Start() {
    // Done before the edition test, so the status is made in any edition whose program installed a
    // maker.
    LevelManagerLC();
    if (GameConfig::GameMode() != GameConfigEnum::GameMode::LearningCenter) return;
    QVLOG_Normal("ResetInProgressEntireTrialLogs", Log::Category::Network);
    // Has to come before the loop starts: at this point a row marked in progress is a leftover,
    // while later it may belong to a running transfer, and resetting it then would let the same
    // result be sent twice.
    if (auto* api = engine::Singleton<APICallHandler>::Instance()) api->ResetInProgressEntireTrialLogs();
    StartCoroutine(SyncDataToServerInfiniteLoop(SyncDataToServerRepeatTime));
    // The cast drops the decimals: to_string of 300.0f would print 300.000000s instead of 300s.
    QVLOG_Normal("Started to sync data to server in background. Sync period = " +
                     std::to_string(static_cast<int>(SyncDataToServerRepeatTime)) + "s",
                 Log::Category::Network);
}

// 0 means that no user is logged in; InitAfterLogout writes the same value.
int AccountManager::UserId() const { return Int(K::UserIdKey, 0); }
void AccountManager::SetUserId(int value) { Preferences::SetInt(K::UserIdKey, value); }
int AccountManager::AmsId() const { return Int(K::AmsIdKey, 0); }
void AccountManager::SetAmsId(int value) { Preferences::SetInt(K::AmsIdKey, value); }
// Falls back to 1, so an account that has never logged in counts as a guest. Login stores 0 after
// a successful answer; GuestLogin and InitAfterLogout store 1.
int AccountManager::IsGuestAccount() const { return Int(K::IsGuestAccountKey, 1); }
void AccountManager::SetIsGuestAccount(int value) { Preferences::SetInt(K::IsGuestAccountKey, value); }
// Reads 1 until something stores another value.
int AccountManager::IsFirstInstall() const { return Int(K::IsFirstInstallKey, 1); }
void AccountManager::SetIsFirstInstall(int value) { Preferences::SetInt(K::IsFirstInstallKey, value); }
std::string AccountManager::Token() const { return Text(K::TokenKey, ""); }
void AccountManager::SetToken(const std::string& value) { Preferences::SetString(K::TokenKey, value); }
std::string AccountManager::UserName() const { return Text(K::UserNameKey, ""); }
void AccountManager::SetUserName(const std::string& value) { Preferences::SetString(K::UserNameKey, value); }
// Counts characters because a cut at 20 bytes could split one: with three-byte characters, six
// fill 18 bytes and the seventh would lose its last byte.
std::string AccountManager::CutDisplayName(const std::string& name) { return engine::Utf8Prefix(name, kMaxDisplayNameLength); }
// Cut on reading as well as on writing, so a longer text that reached the store by another way
// than the setter still comes out within the limit.
std::string AccountManager::DisplayName() const { return CutDisplayName(Text(K::DisplayNameKey, "")); }
void AccountManager::SetDisplayName(const std::string& value) {
    Preferences::SetString(K::DisplayNameKey, CutDisplayName(value));
}
int AccountManager::UserGender() const { return Int(K::UserGenderKey, 0); }
void AccountManager::SetUserGender(int value) { Preferences::SetInt(K::UserGenderKey, value); }
// -1 stands for no preferred level, and InitAfterLogout writes it back.
int AccountManager::DefaultLevelId() const { return Int(K::DefaultLevelIdKey, -1); }
void AccountManager::SetDefaultLevelId(int value) { Preferences::SetInt(K::DefaultLevelIdKey, value); }
int AccountManager::DefaultChapterId() const { return Int(K::DefaultChapterIdKey, -1); }
void AccountManager::SetDefaultChapterId(int value) { Preferences::SetInt(K::DefaultChapterIdKey, value); }

int AccountManager::PlayerNumber() const { return Int(K::PlayerNumberKey, 0); }
void AccountManager::SetPlayerNumber(int value) { Preferences::SetInt(K::PlayerNumberKey, value); }
// A check for being in a room has to compare with the text "null"; empty() is false for this
// fallback.
std::string AccountManager::RoomId() const { return Text(K::RoomIdKey, "null"); }
void AccountManager::SetRoomId(const std::string& value) { Preferences::SetString(K::RoomIdKey, value); }
std::string AccountManager::ChosenPlanetName() const { return Text(K::ChosenPlanetNameKey, "null"); }
void AccountManager::SetChosenPlanetName(const std::string& value) { Preferences::SetString(K::ChosenPlanetNameKey, value); }
int AccountManager::ChosenLevelId() const { return Int(K::ChosenLevelIdKey, -1); }
void AccountManager::SetChosenLevelId(int value) { Preferences::SetInt(K::ChosenLevelIdKey, value); }
int AccountManager::ChosenLevelKey() const { return Int(K::ChosenLevelKeyKey, -1); }
void AccountManager::SetChosenLevelKey(int value) { Preferences::SetInt(K::ChosenLevelKeyKey, value); }
std::string AccountManager::ChosenLevelName() const { return Text(K::ChosenLevelNameKey, ""); }
void AccountManager::SetChosenLevelName(const std::string& value) { Preferences::SetString(K::ChosenLevelNameKey, value); }
int AccountManager::ChosenChapterId() const { return Int(K::ChosenChapterIdKey, -1); }
void AccountManager::SetChosenChapterId(int value) { Preferences::SetInt(K::ChosenChapterIdKey, value); }
std::string AccountManager::ChosenChapterName() const { return Text(K::ChosenChapterNameKey, ""); }
void AccountManager::SetChosenChapterName(const std::string& value) {
    Preferences::SetString(K::ChosenChapterNameKey, value);
}
// The fallback 1 applies only while nothing is stored. After InitAfterLogout the getter returns 0,
// which that method writes explicitly.
int AccountManager::ChosenStageId() const { return Int(K::ChosenStageIdKey, 1); }
void AccountManager::SetChosenStageId(int value) { Preferences::SetInt(K::ChosenStageIdKey, value); }
std::string AccountManager::ChosenStageName() const { return Text(K::ChosenStageNameKey, ""); }
void AccountManager::SetChosenStageName(const std::string& value) { Preferences::SetString(K::ChosenStageNameKey, value); }
int AccountManager::ChosenStageNum() const { return Int(K::ChosenStageNumKey, 1); }
void AccountManager::SetChosenStageNum(int value) { Preferences::SetInt(K::ChosenStageNumKey, value); }
int AccountManager::CollaborationMissionNum() const { return Int(K::CollaborationMissionNumKey, 0); }
void AccountManager::SetCollaborationMissionNum(int value) { Preferences::SetInt(K::CollaborationMissionNumKey, value); }
int AccountManager::ResultId() const { return Int(K::ResultIdKey, 0); }
void AccountManager::SetResultId(int value) { Preferences::SetInt(K::ResultIdKey, value); }
int AccountManager::DisconnectedStatus() const { return Int(K::DisconnectedStatusKey, 0); }
void AccountManager::SetDisconnectedStatus(int value) { Preferences::SetInt(K::DisconnectedStatusKey, value); }
