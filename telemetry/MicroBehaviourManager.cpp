/*
 * Builds a JSON record for each reported user action, saves it in the store and posts the saved
 * records to the server in batches. A report method checks that recording is on, gathers its
 * members and hands them to Record, which adds the text to the store and calls SendCheck.
 * SendCheck marks a batch as in progress and posts it; SendFinished then clears the rows or puts
 * them back for a later batch. lockObj guards these status changes and is not recursive, so no
 * method that takes it may be called while it is held. Rows left in progress by an earlier run are
 * put back once both the store and the component exist.
 */
#include "telemetry/MicroBehaviourManager.h"

#include "engine/Preferences.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "telemetry/LogableClass.h"
#include "telemetry/MicroBehaviourAPINotation.h"

#include <chrono>

using Quorvane::LogableClass;
using N = MicroBehaviourAPINotation;
using Json = nlohmann::ordered_json;

namespace {
constexpr auto kCat = LogCategory::Network;

// Members of the three panels' programs.
void AddLists(Json& members, MicroBehaviourManager::Answers main, MicroBehaviourManager::Answers f1,
              MicroBehaviourManager::Answers f2) {
    // The three keys are written in each case, so a panel with an empty program appears as ""
    // rather than being left out. The programs become text here, during the report call, so later
    // edits do not alter the record.
    members["current_M"] = N::GetCommandListStr(main);
    members["current_F1"] = N::GetCommandListStr(f1);
    members["current_F2"] = N::GetCommandListStr(f2);
}

// "action", "action_text" and the ids of a choice, from the event's own arguments.
Json Choice(bool click, std::string actionText, int levelId, std::optional<int> stageId = std::nullopt,
            std::optional<int> questionId = std::nullopt) {
    // The ids come from the caller and not from the store, which is why the reports that use
    // Choice pass false for isNeedInGameDetails.
    Json m = Json::object();
    m["action"] = N::GetGeneralActionTypeStr(click ? MicroBehaviourEnum::GeneralActionType::Click
                                                   : MicroBehaviourEnum::GeneralActionType::Default);
    m["action_text"] = std::move(actionText);
    m["level_id"] = levelId;
    // An id that was not given leaves its key out altogether; it is not written as null or 0. A
    // level choice therefore has only "level_id".
    if (stageId) m["stage_id"] = *stageId;
    if (questionId) m["question_id"] = *questionId;
    return m;
}

// Members of an event that has a fixed text and no ids. click tells a user's press ("Click") from
// something that was merely shown ("Default").
Json General(bool click, const char* actionText) {
    Json m = Json::object();
    m["action"] = N::GetGeneralActionTypeStr(click ? MicroBehaviourEnum::GeneralActionType::Click
                                                   : MicroBehaviourEnum::GeneralActionType::Default);
    m["action_text"] = actionText;
    return m;
}
}  // namespace

// Does nothing lasting when no store is installed yet; SetStore then makes up for it.
void MicroBehaviourManager::Awake() { ResetInProgressMicroBehaviourLog(); }

void MicroBehaviourManager::SetStore(std::shared_ptr<MicroBehaviourStore> store) {
    store_ = std::move(store);
    // The store and the component can arrive in either order. If the component is there first, its
    // reset in Awake found no store and is repeated here; if the store is first, Awake does the
    // reset. Once resetDone_ is set, installing another store does not repeat it.
    if (store_ && engine::Singleton<MicroBehaviourManager>::Exists())
        if (auto* manager = engine::Singleton<MicroBehaviourManager>::Instance(); manager && !manager->resetDone_)
            manager->ResetInProgressMicroBehaviourLog();
}

// Needs both a store and the preference at exactly 1. A preference that was never set reads as 0,
// so recording is off by default.
bool MicroBehaviourManager::IsRecording() { return store_ && engine::Preferences::GetInt(RecordingKey, 0) == 1; }

// Rows an interrupted run left in progress go back to "not yet sent".
bool MicroBehaviourManager::ResetInProgressMicroBehaviourLog() {
    // Held so that the reset cannot run in the middle of SendCheck marking a batch or SendFinished
    // settling one.
    std::lock_guard<std::mutex> lock(lockObj);
    if (!store_) {
        LogableClass::QVLOG_Minor("ResetInProgressMicroBehaviourLog : no store yet; it runs when one is installed",
                                  LogCategory::System);
        return false;
    }
    LogableClass::QVLOG_Normal("ResetInProgressMicroBehaviourLog", LogCategory::System);
    store_->ResetInProgress();
    // Set only after ResetInProgress has returned, so the early return above leaves the reset
    // still to be done.
    resetDone_ = true;
    return true;
}

// Puts the parts in a fixed order: timestamp, the chosen ids if asked for, then the event's own
// members. ordered_json keeps insertion order, so the dumped text follows it.
Json MicroBehaviourManager::MakeRecord(LogType type, bool isNeedInGameDetails, Json members) {
    using namespace std::chrono;
    Json content = Json::object();
    // Milliseconds since the epoch of system_clock, written as a string and not as a JSON number.
    content["timestamp"] =
        std::to_string(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    if (isNeedInGameDetails && store_) {
        const auto chosen = store_->ChosenIds();
        content["level_id"] = chosen.levelId;
        content["stage_id"] = chosen.stageId;
        content["question_id"] = chosen.questionId;
    }
    // Runs after the ids, so a member with the same key replaces the value from the store.
    for (auto& [key, value] : members.items()) content[key] = value;
    (void)type;
    Json record = Json::object();
    record["userId"] = store_ ? store_->UserId() : 0;
    record["content"] = std::move(content);
    return record;
}

// The common end of all the reports. It must be called without lockObj, because SendCheck takes
// it.
void MicroBehaviourManager::Record(LogType type, bool isNeedInGameDetails, Json members) {
    if (!IsRecording()) return;
    // A copy of the shared pointer keeps this store alive until Add returns, even if store_ is
    // replaced meanwhile.
    auto store = store_;
    store->Add(MakeRecord(type, isNeedInGameDetails, std::move(members)).dump());
    // Each new record is also the occasion to send: there is no timer here, so waiting rows,
    // including those of a failed batch, are looked at again with the next record.
    SendCheck();
}

// Returns true when a post was started, which says nothing yet about its success; that arrives in
// SendFinished. False means that nothing was posted.
bool MicroBehaviourManager::SendCheck() {
    auto store = store_;
    if (!store) return false;
    std::vector<int> ids;
    std::vector<std::string> texts;
    {
        // Choosing the rows and marking them is one step under the lock. Otherwise two calls could
        // read the same ids as not yet sent and post them twice.
        std::lock_guard<std::mutex> lock(lockObj);
        ids = store->NotYetSentIds();
        // Too few rows stay untouched as not yet sent and wait until more have gathered.
        if (ids.size() < kMinBatch) return false;
        // The ids beyond the limit keep their status and go with a later call. If the limit were
        // 20 and 27 rows were waiting, 20 would be taken and 7 would stay.
        if (ids.size() > kMaxBatch) ids.resize(kMaxBatch);
        texts = store->Contents(ids);
        // The lock ends with this block, before the post. SendFinished takes the same mutex, so a
        // callback run directly from within Post would otherwise block for good.
        store->SetStatus(ids, MicroBehaviourStore::Status::InProgress);
    }
    if (ids.empty()) {
        LogableClass::QVLOG_Normal(" No matched contents are found.", kCat);
        return false;
    }
    Json list = Json::array();
    for (const auto& text : texts) {
        // With false as third argument a text that is not valid JSON gives a discarded value
        // instead of an exception, and is left out of the list. Its id stays in ids, so the row
        // shares the outcome of the batch.
        auto record = Json::parse(text, nullptr, false);
        if (!record.is_discarded()) list.push_back(std::move(record));
    }
    // The inner pair starts with a string, so it becomes an object: {"contentList":[...]}. If no
    // text could be parsed, body stays empty and the batch goes back to not yet sent below.
    const std::string body = list.empty() ? std::string() : Json{{"contentList", std::move(list)}}.dump();
    if (body.empty()) {
        LogableClass::QVLOG_Important("Empty body string. Return fail.", kCat);
        SendFinished(ids, false, "empty body");
        return false;
    }
    engine::Ref<MicroBehaviourManager> self(this);
    // ids is captured by value because the callback may run after this function has returned. If
    // self.get() gives null, nothing is settled and the rows stay in progress until
    // ResetInProgressMicroBehaviourLog puts them back.
    store->Post(body, [self, ids](bool success, const std::string& problem) {
        if (auto* me = self.get()) me->SendFinished(ids, success, problem);
    });
    return true;
}

// Settles a batch that SendCheck marked as in progress; ids must be the same list that was marked.
// It takes lockObj itself, so the caller must not hold it.
void MicroBehaviourManager::SendFinished(const std::vector<int>& ids, bool success, const std::string& problem) {
    auto store = store_;
    if (!store) return;
    std::lock_guard<std::mutex> lock(lockObj);
    if (success) {
        LogableClass::QVLOG_Normal("API success.", kCat);
        // Marking comes before ClearSent, so that the rows of this batch already count as sent
        // when the sent ones are cleared.
        store->SetStatus(ids, MicroBehaviourStore::Status::SentToServer);
        LogableClass::QVLOG_Normal("Succes to sent micro behaviour to server.", kCat);
        store->ClearSent();
        LogableClass::QVLOG_Normal("Succes to clear sent micro behaviour logs.", kCat);
        return;
    }
    if (!problem.empty()) LogableClass::QVLOG_Important("API failed. " + problem, kCat);
    // Makes the rows eligible for NotYetSentIds again. No new post is started from here, so a
    // server that keeps failing does not cause a loop of retries.
    store->SetStatus(ids, MicroBehaviourStore::Status::NotYetSent);
    LogableClass::QVLOG_Important("Fail to sent micro behaviour to server.", kCat);
    LogableClass::QVLOG_Important("Rolled back the micro behaviour logs to \"NotYetSent\"", kCat);
}

// ---- the reports

void MicroBehaviourManager::AddViewSplashLog() {
    // Record makes the same test, but testing here first saves building the JSON while recording
    // is off; the other reports do likewise. The splash is shown, not pressed, hence false for
    // click.
    if (IsRecording()) Record(LogType::ViewSplash, false, General(false, "00_splash"));
}
void MicroBehaviourManager::AddClickLoginLog() {
    if (IsRecording()) Record(LogType::ClickLogin, false, General(true, "01_login_view"));
}
void MicroBehaviourManager::AddClickLoginGoBtnLog() {
    if (IsRecording()) Record(LogType::ClickLoginGoBtn, false, General(true, "01_login_go"));
}
void MicroBehaviourManager::AddClickLoginCrossBtnLog() {
    if (IsRecording()) Record(LogType::ClickLoginCrossBtn, false, General(true, "01_login_close"));
}
void MicroBehaviourManager::AddViewLoginErrorLog() {
    // The error appears by itself, so it is reported as "Default", unlike the login clicks around
    // it.
    if (IsRecording()) Record(LogType::ViewLoginError, false, General(false, "01_login_error"));
}
void MicroBehaviourManager::AddClickLevelListLog() {
    if (IsRecording()) Record(LogType::ClickLevelList, false, General(true, "02_selectpage_level"));
}
void MicroBehaviourManager::AddClickPlayWithFriendsLog() {
    if (IsRecording()) Record(LogType::ClickPlayWithFriends, false, General(true, "02_playground"));
}
void MicroBehaviourManager::AddClickSettingLog() {
    if (IsRecording()) Record(LogType::ClickSetting, false, General(true, "02_setting"));
}
void MicroBehaviourManager::AddClickSettingMusicLog() {
    if (IsRecording()) Record(LogType::ClickSettingMusic, false, General(true, "02_setting_music"));
}
void MicroBehaviourManager::AddClickSettingSoundLog() {
    if (IsRecording()) Record(LogType::ClickSettingSound, false, General(true, "02_setting_sound"));
}
void MicroBehaviourManager::AddClickSettingLogoutLog() {
    if (IsRecording()) Record(LogType::ClickSettingLogout, false, General(true, "02_setting_logout"));
}
void MicroBehaviourManager::AddClickSettingCrossBtnLog() {
    if (IsRecording()) Record(LogType::ClickSettingCrossBtn, false, General(true, "02_setting_close"));
}
void MicroBehaviourManager::AddClickSettingLanguageLog() {
    if (IsRecording()) Record(LogType::ClickSettingLanguage, false, General(true, "02_setting_language"));
}

void MicroBehaviourManager::AddSelectLevelLog(bool isManuallySelect, int levelId, const std::string& levelName) {
    if (!IsRecording()) return;
    // Level id 7 with the name "1", picked by hand, gives "Click", "02_level1" and level_id 7.
    // When isManuallySelect is false only the action changes, to "Default".
    Record(LogType::SelectLevel, false, Choice(isManuallySelect, N::GetSelectLevelActionText(levelName), levelId));
}
void MicroBehaviourManager::AddSelectStageLog(bool isManuallySelect, int levelId, const std::string& levelName,
                                              int stageId, const std::string& stageName) {
    if (!IsRecording()) return;
    // The text is made from the names and the id members from the ids: level "1" and stage "2"
    // give "03_l1-c2".
    Record(LogType::SelectStage, false,
           Choice(isManuallySelect, N::GetSelectStageActionText(levelName, stageName), levelId, stageId));
}

// Defines a report about one question. The reports differ only in log type, text function and
// click, so a change to their members belongs here. With the names "1", "2" and "3" the play
// report has the text "05_l1-c2-m3_join", along with all three ids.
#define VELMORA_QUESTION_REPORT(Operation, Kind, TextOf, click)                                                  \
    void MicroBehaviourManager::Operation(int levelId, const std::string& levelName, int stageId,              \
                                          const std::string& stageName, int questionId,                       \
                                          const std::string& questionName) {                                  \
        if (!IsRecording()) return;                                                                            \
        Record(LogType::Kind, false,                                                                           \
               Choice(click, N::TextOf(N::GetQuestionName(levelName, stageName, questionName)), levelId, stageId, \
                      questionId));                                                                            \
    }
// The result panel is the only one of these that passes false, since it is shown rather than
// clicked.
VELMORA_QUESTION_REPORT(AddSelectQuestionLog, SelectQuestion, GetSelectQuestionActionText, true)
VELMORA_QUESTION_REPORT(AddPlayQuestionLog, PlayQuestion, GetPlayQuestionActionText, true)
VELMORA_QUESTION_REPORT(AddCancelSelectQuestionLog, CancelSelectQuestion, GetCancelSelectQuestionActionText, true)
VELMORA_QUESTION_REPORT(AddViewResultPanelLog, ViewResultPanel, GetViewResultPanelActionText, false)
VELMORA_QUESTION_REPORT(AddClickResultPanelDifficultyLog, ResultPanelDifficulty, GetResultPanelDifficultyActionText, true)
VELMORA_QUESTION_REPORT(AddClickResultPanelMainMenuLog, ResultPanelMainMenuBtn, GetResultPanelMainMenuBtnActionText, true)
VELMORA_QUESTION_REPORT(AddClickResultPanelRestartBtnLog, ResultPanelRestartBtn, GetResultPanelRestartBtnActionText, true)
VELMORA_QUESTION_REPORT(AddClickResultPanelNextBtnLog, ResultPanelNextBtn, GetResultPanelNextBtnActionText, true)
#undef VELMORA_QUESTION_REPORT

void MicroBehaviourManager::AddTutorialLog(Enum::Tutorial tutorialType, bool isNeedInGameDetailsLog) {
    if (!IsRecording()) return;
    Json m = Json::object();
    m["action"] = N::GetGeneralActionTypeStr(Enum::GeneralActionType::Click);
    m["action_text"] = N::GetTutorialStr(tutorialType);
    // The caller decides whether the chosen ids are added, as a tutorial step may come before a
    // level is chosen.
    Record(LogType::Tutorial, isNeedInGameDetailsLog, std::move(m));
}

// A drag that was accepted. It writes the reason None under "rej", so both kinds of drag record
// have that key, while "rej_loc" and "rej_order" appear only in the overload for rejected drags.
void MicroBehaviourManager::AddDragCommandLog(bool isGetCommand, CommandActions commandAction,
                                              Enum::Panel acceptedPanel, int acceptedCommandOrder, Answers mainAnswer,
                                              Answers functionOneAnswer, Answers functionTwoAnswer) {
    if (!IsRecording()) return;
    Json m = Json::object();
    m["action"] = N::GetInGameActionTypeStr(isGetCommand ? Enum::InGameActionType::GetCommand
                                                         : Enum::InGameActionType::PutCommand);
    m["cmd"] = N::GetCommandActionStr(commandAction);
    m["rej"] = N::GetRejectedReasonInt(Enum::RejectedReason::None);
    m["ac_loc"] = N::GetPanelStr(acceptedPanel);
    // A position means something only inside a panel, so the key is left out otherwise and
    // acceptedCommandOrder is ignored.
    if (acceptedPanel != Enum::Panel::NotInPanel) m["ac_order"] = acceptedCommandOrder;
    AddLists(m, mainAnswer, functionOneAnswer, functionTwoAnswer);
    Record(LogType::AcceptedDragCommand, true, std::move(m));
}

// A drag that was rejected, with both places: where the command was accepted and where it was
// refused. Each order is written only if its own panel is not NotInPanel, so a record can hold
// one, both or neither.
void MicroBehaviourManager::AddDragCommandLog(bool isGetCommand, CommandActions commandAction,
                                              Enum::RejectedReason rejectedReason, Enum::Panel acceptedPanel,
                                              int acceptedCommandOrder, Enum::Panel rejectedPanel,
                                              int rejectedCommandOrder, Answers mainAnswer,
                                              Answers functionOneAnswer, Answers functionTwoAnswer) {
    if (!IsRecording()) return;
    Json m = Json::object();
    m["action"] = N::GetInGameActionTypeStr(isGetCommand ? Enum::InGameActionType::GetCommand
                                                         : Enum::InGameActionType::PutCommand);
    m["cmd"] = N::GetCommandActionStr(commandAction);
    m["rej"] = N::GetRejectedReasonInt(rejectedReason);
    m["ac_loc"] = N::GetPanelStr(acceptedPanel);
    if (acceptedPanel != Enum::Panel::NotInPanel) m["ac_order"] = acceptedCommandOrder;
    m["rej_loc"] = N::GetPanelStr(rejectedPanel);
    if (rejectedPanel != Enum::Panel::NotInPanel) m["rej_order"] = rejectedCommandOrder;
    AddLists(m, mainAnswer, functionOneAnswer, functionTwoAnswer);
    Record(LogType::RejectedDragCommand, true, std::move(m));
}

namespace {
// Shared by the three AddLoopIfSpecialLog overloads, which differ in action, target and log type.
// Unlike in the drag records, "order" is written whatever the panel is.
Json LoopIf(const std::string& action, const std::string& target, MicroBehaviourEnum::Panel panel, int order,
            MicroBehaviourManager::Answers main, MicroBehaviourManager::Answers f1,
            MicroBehaviourManager::Answers f2) {
    Json m = Json::object();
    m["action"] = action;
    m["target"] = target;
    m["loc"] = N::GetPanelStr(panel);
    m["order"] = order;
    AddLists(m, main, f1, f2);
    return m;
}
}  // namespace

void MicroBehaviourManager::AddLoopIfSpecialLog(Enum::SpecialTarget specialTarget, Enum::Panel panel,
                                                int commandOrder, Answers mainAnswer, Answers functionOneAnswer,
                                                Answers functionTwoAnswer) {
    if (!IsRecording()) return;
    // UnselectLoopIfList is reported as a selection, and the other targets as an opening.
    const auto action = specialTarget == Enum::SpecialTarget::UnselectLoopIfList ? Enum::InGameActionType::SelectLoopIf
                                                                                 : Enum::InGameActionType::OpenLoopIf;
    Record(LogType::LoopIfSpecialTarget, true,
           LoopIf(N::GetInGameActionTypeStr(action), N::GetSpecialTargetStr(specialTarget), panel, commandOrder,
                  mainAnswer, functionOneAnswer, functionTwoAnswer));
}
void MicroBehaviourManager::AddLoopIfSpecialLog(LoopTypeEnum setLoopDetails, Enum::Panel panel, int commandOrder,
                                                Answers mainAnswer, Answers functionOneAnswer,
                                                Answers functionTwoAnswer) {
    if (!IsRecording()) return;
    // Choosing a loop count is a selection whose target is the count's code, such as "L3".
    Record(LogType::LoopDetails, true,
           LoopIf(N::GetInGameActionTypeStr(Enum::InGameActionType::SelectLoopIf), N::GetLoopIfDetailsStr(setLoopDetails),
                  panel, commandOrder, mainAnswer, functionOneAnswer, functionTwoAnswer));
}
void MicroBehaviourManager::AddLoopIfSpecialLog(IfTypeEnum setIfDetails, Enum::Panel panel, int commandOrder,
                                                Answers mainAnswer, Answers functionOneAnswer,
                                                Answers functionTwoAnswer) {
    if (!IsRecording()) return;
    // The same for a condition, with a target such as "Cs"; the separate log type tells the two
    // apart.
    Record(LogType::IfDetails, true,
           LoopIf(N::GetInGameActionTypeStr(Enum::InGameActionType::SelectLoopIf), N::GetLoopIfDetailsStr(setIfDetails),
                  panel, commandOrder, mainAnswer, functionOneAnswer, functionTwoAnswer));
}

void MicroBehaviourManager::AddSwitchPanelLog(Enum::Panel switchToPanel) {
    if (!IsRecording()) return;
    Enum::InGameActionType action;
    switch (switchToPanel) {
        case Enum::Panel::Main: action = Enum::InGameActionType::SwitchToMain; break;
        case Enum::Panel::Function1: action = Enum::InGameActionType::SwitchToF1; break;
        case Enum::Panel::Function2: action = Enum::InGameActionType::SwitchToF2; break;
        // Any other panel, NotInPanel among them, has no switch action. Returning here also keeps
        // action from being read without a value.
        default:
            LogableClass::QVLOG_Minor("Should not do to default case. Return.", LogCategory::General);
            return;
    }
    Json m = Json::object();
    m["action"] = N::GetInGameActionTypeStr(action);
    Record(LogType::SwitchPanel, true, std::move(m));
}

void MicroBehaviourManager::AddResetPanelLog(Answers mainAnswer, Answers functionOneAnswer, Answers functionTwoAnswer) {
    if (!IsRecording()) return;
    Json m = Json::object();
    m["action"] = N::GetInGameActionTypeStr(Enum::InGameActionType::Reset);
    // The lists show the programs as they are passed in, so a caller that wants the contents from
    // before the reset has to report before clearing them.
    AddLists(m, mainAnswer, functionOneAnswer, functionTwoAnswer);
    Record(LogType::ResetPanel, true, std::move(m));
}

void MicroBehaviourManager::AddGeneralActionLog(Enum::InGameActionType actionType) {
    if (!IsRecording()) return;
    Json m = Json::object();
    // The action code is the whole content of this event; the ids of the chosen question are added
    // by MakeRecord because of the true below.
    m["action"] = N::GetInGameActionTypeStr(actionType);
    Record(LogType::GeneralAction, true, std::move(m));
}

void MicroBehaviourManager::AddStartEndGameLog(Enum::StartEndStatus startEndStatus, Answers mainAnswer,
                                               Answers functionOneAnswer, Answers functionTwoAnswer) {
    if (!IsRecording()) return;
    Json m = Json::object();
    // Start, win and leave share one log type and are told apart by this text alone.
    m["action"] = N::GetStartEndStatusStr(startEndStatus);
    AddLists(m, mainAnswer, functionOneAnswer, functionTwoAnswer);
    Record(LogType::StartEndGame, true, std::move(m));
}
