#pragma once

#include "engine/Task.h"
#include "net/LCStatusStore.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DownloadAssetManager;
struct EntireTrial;
struct ServerResponse;
struct ErrorResponse;

// The player's account, one per process (reached through engine::Singleton). The identity and
// the current selections live in the stored preferences, so every accessor reads or writes the
// preference store at once.
//
// Every server call is wrapped here: the answer is classified (CheckError) and ends in the
// success callback or in an ErrorType through GeneralErrorAction. In the learning-centre edition
// the account also drains the local queue of stage results: with logout, with every progress
// update and every 300 seconds in the background. Two flags keep two transfers of the queue
// from overlapping; a row goes 0 -> 2 when a transfer takes it, then 2 -> 1 and is deleted when
// the server confirms, or back to 0 when it does not. Rows left at 2 by a process that died are
// set back to 0 when the account starts.
class AccountManager : public Quorvane::LogableMonoBahaviour {
public:
    // How a server answer (or its absence) is classified.
    enum class ErrorType : int { None = -1, NetworkError = 0, TokenExpired = 1, OtherDeviceLoggedIn = 2, GeneralError = 999 };
    // The member name of the type ("None", "NetworkError", ...).
    static std::string ErrorTypeName(ErrorType type);
    using OnFailure = std::function<void(ErrorType)>;
    using OnJson = std::function<void(const nlohmann::ordered_json&)>;

    static constexpr float SyncDataToServerRepeatTime = 300.0f;

    // Hooks given by the layers above. The popup that tells the player that the account was
    // logged in on another device, in place of the default alert popup: it runs onConfirm from
    // its button.
    static inline std::function<void(std::function<void()> onConfirm)> otherDeviceLoggedInPopup;
    // Logs the player out of the collaboration socket.
    static inline std::function<void()> logoutCollaborationSocket;
    // Makes the learning-centre catalogue and status the account owns.
    static inline std::function<std::unique_ptr<LCStatusStore>()> makeLevelManager_LC;

    void Start() override;

    // ---- stored identity (AccountManager.cpp) ----
    int UserId() const;
    void SetUserId(int value);
    int AmsId() const;
    void SetAmsId(int value);
    int IsGuestAccount() const;
    void SetIsGuestAccount(int value);
    int IsFirstInstall() const;
    void SetIsFirstInstall(int value);
    std::string Token() const;
    void SetToken(const std::string& value);
    std::string UserName() const;
    void SetUserName(const std::string& value);
    // A display name is cut to what the profile box shows (characters, not bytes), whatever the
    // stored value or the server's is.
    static constexpr std::size_t kMaxDisplayNameLength = 20;
    static std::string CutDisplayName(const std::string& name);
    std::string DisplayName() const;
    void SetDisplayName(const std::string& value);
    // 0 male, 1 female.
    int UserGender() const;
    void SetUserGender(int value);
    int DefaultLevelId() const;
    void SetDefaultLevelId(int value);
    int DefaultChapterId() const;
    void SetDefaultChapterId(int value);

    // ---- stored selections ----
    // The robot slot of the local player (0 in single-player play).
    int PlayerNumber() const;
    void SetPlayerNumber(int value);
    // The collaboration room; the text "null" when the player is in no room.
    std::string RoomId() const;
    void SetRoomId(const std::string& value);
    std::string ChosenPlanetName() const;  // the older planet chooser's choice; "null" when none
    void SetChosenPlanetName(const std::string& value);
    int ChosenLevelId() const;
    void SetChosenLevelId(int value);
    // 1 for the first level of the game, 2 for the second; -1 when none is chosen.
    int ChosenLevelKey() const;
    void SetChosenLevelKey(int value);
    std::string ChosenLevelName() const;
    void SetChosenLevelName(const std::string& value);
    int ChosenChapterId() const;
    void SetChosenChapterId(int value);
    std::string ChosenChapterName() const;
    void SetChosenChapterName(const std::string& value);
    // The question being played.
    int ChosenStageId() const;
    void SetChosenStageId(int value);
    std::string ChosenStageName() const;
    void SetChosenStageName(const std::string& value);
    int ChosenStageNum() const;
    void SetChosenStageNum(int value);
    int CollaborationMissionNum() const;
    void SetCollaborationMissionNum(int value);
    // The server's id of the play last sent; 0 once its difficulty has been sent.
    int ResultId() const;
    void SetResultId(int value);
    int DisconnectedStatus() const;
    void SetDisconnectedStatus(int value);

    // False for an entry that plays with no game server at all (the developer entry): sending a
    // play or its difficulty is then not offered, and the game goes on without it.
    virtual bool HasGameServer() const { return true; }

    // ---- answers (AccountManagerServer.cpp) ----

    // "success" true: None; "errors" mentioning "Token": TokenExpired; "errors"."code" 101:
    // OtherDeviceLoggedIn; anything else (no response included): GeneralError.
    static ErrorType CheckError(const ServerResponse* serverResponse);
    // Logs the type, shows the other-device popup for OtherDeviceLoggedIn, then hands the type
    // to onFailure when given.
    void GeneralErrorAction(ErrorType errorType, const OnFailure& onFailure);
    void ShowOtherDeviceLoggedInPopup();
    // The popup's confirm: the account is cleared and the edition's first screen shown again.
    void OtherDeviceLoggedInAction();

    // The stage definition of a question: onSuccess receives the whole parsed answer of
    // "question/detail" (its "result" is the definition).
    void GetQuestionDetails(int questionId, OnJson onSuccess, OnFailure onFailure);

    // ---- login and logout (AccountManagerLogin.cpp) ----

    // Guest play: the guest flag is set first; onSuccess receives the stored user record.
    void GuestLogin(OnJson onSuccess, OnFailure onFailure);
    // Password login on the chosen server; on success the guest flag is cleared.
    void Login(const std::string& username, const std::string& password, const std::string& chosenServer,
               OnJson onSuccess, OnFailure onFailure);
    // Stores the token, name, ids, preferred level and chapter and the gender of a user record.
    void UpdateLoggedInUserInfo(const nlohmann::ordered_json& jsonNode, bool isFromGetLevelList);
    // Clears the identity and the chosen level, chapter and stage; in the learning centre also
    // the result queue.
    void InitAfterLogout();
    // Logout without asking the server.
    void ForceLogout();

    // ---- stage results and the teacher's questions (AccountManagerResults.cpp) ----

    // The record of a whole play ("result/entireRoundAnswer"); on success the server's
    // "result"."resultId" becomes ResultId. The difficulty rating of that play
    // ("result/updateDifficulty"); on success ResultId goes back to 0. The teacher's question list
    // of a collaboration group ("collaboration/getGroupDetails"), handed over as the answer text.
    virtual void SendResultToServer(const EntireTrial& entireTrial, std::function<void()> onSuccess,
                                    OnFailure onFailure);
    virtual void SendDifficultyToServer(int resultId, const std::string& difficulty, std::function<void()> onSuccess,
                                        OnFailure onFailure);
    virtual void GetTeacherAssignedQuestions(const std::string& roomId,
                                             std::function<void(const std::string&)> onSuccess, OnFailure onFailure);

    // ---- progress and the result queue (AccountManagerSync.cpp) ----

    // "global/userProgress" (with the queue in the learning centre); the answer's user record is
    // stored.
    void UpdateUserProgress(bool isFromGetLevelList, std::function<void()> onSuccess, OnFailure onFailure);
    // "user/logout" (with the queue in the learning centre); then the account is cleared.
    void Logout(std::function<void()> onSuccess, OnFailure onFailure);
    // Sends the queue ("result/offlineData"). When another transfer is in flight or waiting:
    // with isQueueToCallAPI waits for it, without reports success at once and sends nothing.
    void TrySyncDataToServer(bool isQueueToCallAPI, std::function<void()> onSuccess, OnFailure onFailure);

    // ---- content update (AccountManagerContent.cpp) ----

    // The content-update manager, added to this object at first use.
    DownloadAssetManager* downloadAssetManager();
    // Rebuilds the outdated packages from resultData's "content" (the version answer's
    // "result"), updates them and reports whether all succeeded; true at once when none is
    // outdated.
    void CheckAndUpdateContents(const nlohmann::ordered_json& resultData, std::function<void(bool)> onFinished);
    // The content-update manager's own operations, for the start-up screens.
    void ResetNeedUpdateItemList(const nlohmann::ordered_json* assetsNode);
    void UpdateNeedUpdateItems(std::function<void(bool)> onFinished);
    int GetNeedUpdateItemsCount();
    float GetCurrentDownloadProgress();
    int GetCurrentUpdatingItemIndex();
    int GetTotalUpdateItemSize();

    // The learning-centre catalogue and status, made when the account starts (or at first use);
    // none when the program installed no maker.
    LCStatusStore* LevelManagerLC();
    std::unique_ptr<LCStatusStore> levelManager_LC;

    bool isSynchronizingDataToServer = false;
    bool isAPIWaitingToSyncDataToServer = false;

private:
    // The callbacks of one wrapped request: classification, logs, the common reaction.
    void Wrap(const std::string& operation, std::function<void(const ServerResponse&)> onNone, const OnFailure& onFailure,
              std::function<void(const ServerResponse&)>& onAnswer, std::function<void(const ErrorResponse&)>& onNoAnswer);
    // Waits for the queue, takes the not-yet-sent rows (marked in progress). Learning centre only.
    engine::Task TakeQueue(std::vector<int>* ids, std::vector<EntireTrial>* rows);
    // Puts the taken rows back (failure) or marks them sent and deletes them (success).
    void ReleaseQueue(const std::vector<int>& ids, bool sent);
    engine::Task UpdateUserProgressTask(bool isFromGetLevelList, std::function<void()> onSuccess, OnFailure onFailure);
    engine::Task LogoutTask(std::function<void()> onSuccess, OnFailure onFailure);
    engine::Task TrySyncDataToServerTask(bool isQueueToCallAPI, std::function<void()> onSuccess, OnFailure onFailure);
    engine::Task SyncDataToServerInfiniteLoop(float repeatTime);
};
