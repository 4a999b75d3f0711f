#pragma once

#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>

struct EntireTrial;
struct ServerResponse;

// The player's account, one per process (reached through engine::Singleton). The identity and
// the current selections live in the stored preferences, so every accessor reads or writes the
// preference store at once.
class AccountManager : public Quorvane::LogableMonoBahaviour {
public:
    // The robot slot of the local player (0 in single-player play).
    int PlayerNumber() const;
    void SetPlayerNumber(int value);
    // 0 male, 1 female.
    int UserGender() const;
    void SetUserGender(int value);
    // The collaboration room; the text "null" when the player is in no room.
    std::string RoomId() const;
    void SetRoomId(const std::string& value);
    // 1 for the first level of the game, 2 for the second; -1 when none is chosen.
    int ChosenLevelKey() const;
    void SetChosenLevelKey(int value);
    // The question being played.
    int ChosenStageId() const;
    void SetChosenStageId(int value);

    // ======================================================================================
    // Server answers and the question request (AccountManagerServer.cpp)
    // ======================================================================================

    // How a server answer (or its absence) is classified.
    enum class ErrorType : int { None = -1, NetworkError = 0, TokenExpired = 1, OtherDeviceLoggedIn = 2, GeneralError = 999 };
    // The member name of the type ("None", "NetworkError", ...).
    static std::string ErrorTypeName(ErrorType type);
    using OnFailure = std::function<void(ErrorType)>;

    // Identity and selections the game scene shows.
    std::string Token() const;
    void SetToken(const std::string& value);
    // A display name is cut to what the profile box shows (characters, not bytes), whatever the
    // stored value or the server's is.
    static constexpr std::size_t kMaxDisplayNameLength = 20;
    static std::string CutDisplayName(const std::string& name);
    std::string DisplayName() const;
    void SetDisplayName(const std::string& value);
    int AmsId() const;
    void SetAmsId(int value);
    int ChosenStageNum() const;
    void SetChosenStageNum(int value);
    int CollaborationMissionNum() const;
    void SetCollaborationMissionNum(int value);

    // "success" true: None; "errors" mentioning "Token": TokenExpired; "errors"."code" 101:
    // OtherDeviceLoggedIn; anything else (no response included): GeneralError.
    static ErrorType CheckError(const ServerResponse* serverResponse);
    // Logs the type, then hands it to onFailure when given.
    void GeneralErrorAction(ErrorType errorType, const OnFailure& onFailure);

    // The stage definition of a question: onSuccess receives the whole parsed answer of
    // "question/detail" (its "result" is the definition).
    void GetQuestionDetails(int questionId, std::function<void(const nlohmann::ordered_json&)> onSuccess,
                            OnFailure onFailure);

    // ======================================================================================
    // Stage results and the teacher's questions (AccountManagerResults.cpp)
    // ======================================================================================

    int UserId() const;
    void SetUserId(int value);
    int ChosenLevelId() const;
    void SetChosenLevelId(int value);
    std::string ChosenLevelName() const;
    void SetChosenLevelName(const std::string& value);
    int ChosenChapterId() const;
    void SetChosenChapterId(int value);
    std::string ChosenChapterName() const;
    void SetChosenChapterName(const std::string& value);
    std::string ChosenStageName() const;
    void SetChosenStageName(const std::string& value);
    // The server's id of the play last sent; 0 once its difficulty has been sent.
    int ResultId() const;
    void SetResultId(int value);
    int DisconnectedStatus() const;
    void SetDisconnectedStatus(int value);

    // False for an entry that plays with no game server at all (the developer entry): sending a
    // play or its difficulty is then not offered, and the game goes on without it.
    virtual bool HasGameServer() const { return true; }

    // The record of a whole play ("result/entireRoundAnswer"); on success the server's
    // "result"."resultId" becomes ResultId. The difficulty rating of that play
    // ("result/updateDifficulty"); on success ResultId goes back to 0. The teacher's question list
    // of a collaboration group ("collaboration/getGroupDetails"), handed over as the answer text.
    // Answers arrive on a later frame. Until the HTTP client is wired in no answer comes: each
    // reports NetworkError.
    virtual void SendResultToServer(const EntireTrial& entireTrial, std::function<void()> onSuccess,
                                    OnFailure onFailure);
    virtual void SendDifficultyToServer(int resultId, const std::string& difficulty, std::function<void()> onSuccess,
                                        OnFailure onFailure);
    virtual void GetTeacherAssignedQuestions(const std::string& roomId,
                                             std::function<void(const std::string&)> onSuccess, OnFailure onFailure);
};
