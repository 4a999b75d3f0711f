/*
 * Keeps the learning-centre catalogue in memory together with the learner's stage and question
 * statuses. The catalogue comes from the local JSON file and is replaced as a whole on reload.
 * Statuses arrive through UpdateStatus or, if none were set yet, from the stored strings through
 * ApplyCachedStatus; both routes end in SetStageStatus and SetQuestionStatus. Finishing a question
 * changes its status, may pass the next-active mark on, and saves again. Install connects other
 * code to this manager through function hooks, which look the manager up at call time.
 */
#include "classroom/LCLevelManager.h"

#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "progression/LCStageInfo.h"
#include "storage/GameUtil.h"

#include <charconv>

using engine::Preferences;
using K = GameDataConstant;

namespace {
constexpr auto kCategory = Log::Category::System;

// Keeps empty pieces: "a||b" gives three, and an empty text gives one empty piece rather than
// none. The parsers depend on this to notice missing fields.
std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(delimiter, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

// Accepts a whole int and nothing around it: "12" and "-3" pass, while "", "+5", "12a" and a
// number too large for int give none.
std::optional<int> Decimal(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') return std::nullopt;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || text.empty()) return std::nullopt;
    return value;
}

// Any text other than "1" counts as false, so a strange flag does not make a record invalid,
// unlike a bad id or star count.
bool Flag(const std::string& text) { return text == "1"; }

// A missing member or one that is not a whole number reads as 0; BoolOf likewise falls back to
// false.
int IntOf(const nlohmann::ordered_json& node, const char* name) {
    auto it = node.find(name);
    return it != node.end() && it->is_number_integer() ? it->get<int>() : 0;
}
bool BoolOf(const nlohmann::ordered_json& node, const char* name) {
    auto it = node.find(name);
    return it != node.end() && it->is_boolean() && it->get<bool>();
}

// Copies just the stage id and three fields per question, so the receiver holds no pointer into
// the catalogue and a later reload cannot affect it.
LCStageInfo ToStageInfo(const LCStageDetails& stage) {
    LCStageInfo info;
    info.id = stage.id;
    for (const auto& q : stage.questions) info.questions.push_back({q.id, q.order, q.showTutorial});
    return info;
}
}  // namespace

LCLevelManager::LCLevelManager() {
    // The flag set next means that a load was attempted: it becomes true even when the file could
    // not be read and the list is empty.
    LoadDetailsByJSONFile();
    isInitialized = true;
}

LCLevelManager* LCLevelManager::Current() {
    auto* account = engine::Singleton<AccountManager>::Instance();
    // The cast gives null when the account holds a different kind of status store, so callers must
    // check the result.
    return account ? dynamic_cast<LCLevelManager*>(account->LevelManagerLC()) : nullptr;
}

void LCLevelManager::Install() {
    AccountManager::makeLevelManager_LC = [] { return std::make_unique<LCLevelManager>(); };
    // The hooks call Current() on each use instead of capturing a pointer, so they follow
    // whichever manager the account holds then. Without one, the lookups answer none and the
    // update does nothing.
    LCStageCatalogue::getStageDetails = [](int levelId, int stageId) -> std::optional<LCStageInfo> {
        auto* manager = Current();
        const LCStageDetails* stage = manager ? manager->GetStageDetails(levelId, stageId) : nullptr;
        if (!stage) return std::nullopt;
        return ToStageInfo(*stage);
    };
    LCStageCatalogue::updateQuestionStatusAfterCompletedQuestion = [](int levelId, int stageId, int questionId, int stars) {
        if (auto* manager = Current()) manager->UpdateQuestionStatusAfterCompletedQuestion(levelId, stageId, questionId, stars);
    };
    LCStageCatalogue::getQuestionMapDataFileName = [](int levelId, int stageId, int questionId) -> std::optional<std::string> {
        auto* manager = Current();
        return manager ? manager->GetQuestionMapDataFileName(levelId, stageId, questionId) : std::nullopt;
    };
}

// ---- catalogue ----

void LCLevelManager::InitOrRefreshDetails() {
    LoadDetailsByJSONFile();
    isInitialized = true;
}

void LCLevelManager::LoadDetailsByJSONFile() {
    auto collection = GameUtil::GetClassFromLocalJSONFile<LCLevelDetailsCollection>(K::LevelDetailsJSONFileName);
    if (!collection) {
        QVLOG_Important("no readable " + K::LevelDetailsJSONFileName + " in the local JSON folder; the catalogue stays as it was (" +
                            std::to_string(levelDetailsList.size()) + " levels)",
                        kCategory);
        return;
    }
    // Replacing the list invalidates the level, stage and question pointers handed out earlier, so
    // callers should not keep them across a reload. The statuses are stored separately and stay.
    levelDetailsList = std::move(collection->levels);
    QVLOG_Normal("Loaded " + std::to_string(levelDetailsList.size()) + " levels", kCategory);
}

const LCLevelDetails* LCLevelManager::GetLevelDetails(int levelId) const {
    for (const auto& level : levelDetailsList)
        if (level.id == levelId) return &level;
    return nullptr;
}

int LCLevelManager::GetLevelIdByOrder(int order) const {
    for (const auto& level : levelDetailsList)
        if (level.order == order) return level.id;
    // An unknown order gives -1, while GetLevelOrderById answers 1 for an unknown id; the two
    // fallbacks are not interchangeable.
    return -1;
}

int LCLevelManager::GetLevelOrderById(int levelId) const {
    const LCLevelDetails* level = GetLevelDetails(levelId);
    return level ? level->order : 1;
}

const std::vector<LCStageDetails>* LCLevelManager::GetStageDetailsList(int levelId) const {
    const LCLevelDetails* level = GetLevelDetails(levelId);
    // Null means an unknown level; a known level without stages gives a pointer to an empty list.
    return level ? &level->stages : nullptr;
}

const LCStageDetails* LCLevelManager::GetStageDetails(int levelId, int stageId) const {
    const LCLevelDetails* level = GetLevelDetails(levelId);
    return level ? level->GetStageDetails(stageId) : nullptr;
}

const QuestionInLCStageDetails* LCLevelManager::GetQuestionDetails(int levelId, int stageId, int questionId) const {
    const LCStageDetails* stage = GetStageDetails(levelId, stageId);
    return stage ? stage->GetQuestionById(questionId) : nullptr;
}

std::optional<std::string> LCLevelManager::GetQuestionMapDataFileName(int levelId, int stageId, int questionId) const {
    const QuestionInLCStageDetails* question = GetQuestionDetails(levelId, stageId, questionId);
    if (!question) return std::nullopt;
    // A known question whose file name was absent from the catalogue returns an empty string, not
    // none.
    return question->fileName;
}

// ---- status ----

void LCLevelManager::UpdateStatus(const nlohmann::ordered_json& levelsNode) {
    // An empty answer changes no status but still counts as set, which stops ApplyCachedStatus
    // from reading the stored strings later.
    if (levelsNode.is_array() && !levelsNode.empty()) UpdateLevelsStatus(levelsNode);
    hasSetStatus = true;
    SaveStatus();
}

void LCLevelManager::UpdateLevelsStatus(const nlohmann::ordered_json& levelsNode) {
    // Merges into what is already there: stages and questions the answer leaves out keep their
    // status. The level's id is not read, since statuses are keyed by stage or question id alone;
    // those ids therefore have to be unique across levels.
    for (const auto& level : levelsNode) {
        if (!level.is_object()) continue;
        auto stages = level.find("stages");
        if (stages == level.end() || !stages->is_array()) continue;
        for (const auto& stage : *stages) {
            if (!stage.is_object()) continue;
            // Fields missing from a stage that is listed read as false or 0 and are passed on as
            // such, so they do not keep the former values.
            SetStageStatus(IntOf(stage, "id"), BoolOf(stage, "unlocked"), IntOf(stage, "collectedStars"));
            auto questions = stage.find("questions");
            if (questions == stage.end() || !questions->is_array()) continue;
            for (const auto& q : *questions)
                if (q.is_object())
                    SetQuestionStatus(IntOf(q, "id"), BoolOf(q, "nextActiveLevel"), BoolOf(q, "completed"),
                                      IntOf(q, "userStarsCollected"));
        }
    }
}

void LCLevelManager::SetStageStatus(int stageId, bool isUnlocked, int collectedStars) {
    if (auto it = stageStatusIndex.find(stageId); it != stageStatusIndex.end()) {
        auto& status = stageStatusList[it->second];
        status.UpdateIsUnlocked(isUnlocked);
        status.UpdateCollectedStars(collectedStars);
        return;
    }
    QVLOG_Minor("Stage status with stageId = " + std::to_string(stageId) +
                    " is not yet added to stageStatusDict. Add StageStatus.",
                kCategory);
    // The size before the append is the new entry's position. Entries are only appended or cleared
    // all together, which keeps the stored positions valid.
    stageStatusIndex[stageId] = stageStatusList.size();
    stageStatusList.emplace_back(stageId, isUnlocked, collectedStars);
}

// Looking up an unknown stage adds a default entry, so a mere read can lengthen the list, and the
// next SaveStatus writes that entry too. The reference stays valid until ClearAllStatus.
LCStageStatus& LCLevelManager::GetStageStatus(int stageId) {
    if (auto it = stageStatusIndex.find(stageId); it != stageStatusIndex.end()) return stageStatusList[it->second];
    QVLOG_Minor("Stage status with stageId = " + std::to_string(stageId) +
                    " is not yet added to stageStatusDict. Add default StageStatus.",
                kCategory);
    stageStatusIndex[stageId] = stageStatusList.size();
    return stageStatusList.emplace_back(stageId);
}

void LCLevelManager::SetQuestionStatus(int questionId, bool isNextActiveLevel, bool isCompleted, int collectedStars) {
    if (auto it = questionStatusIndex.find(questionId); it != questionStatusIndex.end()) {
        auto& status = questionStatusList[it->second];
        status.UpdateIsNextActiveLevel(isNextActiveLevel);
        status.UpdateIsCompleted(isCompleted);
        status.UpdateCollectedStars(collectedStars);
        return;
    }
    QVLOG_Minor("Question status with questionId = " + std::to_string(questionId) +
                    " is not yet added to questionStatusDict. Add QuestionStatus.",
                kCategory);
    // The index must be recorded before the append here too; afterwards the size would point one
    // past the new entry.
    questionStatusIndex[questionId] = questionStatusList.size();
    questionStatusList.emplace_back(questionId, isNextActiveLevel, isCompleted, collectedStars);
}

// Creates a missing entry just as GetStageStatus does, so callers never have to handle an absent
// question.
LCQuestionStatus& LCLevelManager::GetQuestionStatus(int questionId) {
    if (auto it = questionStatusIndex.find(questionId); it != questionStatusIndex.end()) return questionStatusList[it->second];
    QVLOG_Minor("Question status with questionId = " + std::to_string(questionId) +
                    " is not yet added to questionStatusDict. Add default QuestionStatus.",
                kCategory);
    questionStatusIndex[questionId] = questionStatusList.size();
    return questionStatusList.emplace_back(questionId);
}

void LCLevelManager::UpdateQuestionStatusAfterCompletedQuestion(int levelId, int stageId, int questionId, int collectedStars) {
    LCQuestionStatus* status = nullptr;
    if (auto it = questionStatusIndex.find(questionId); it != questionStatusIndex.end()) {
        status = &questionStatusList[it->second];
        // A replay cannot lower the result: with 3 stars stored and 1 earned now, 3 is passed on.
        status->UpdateCollectedStars(std::max(status->collectedStars, collectedStars));
        status->UpdateIsCompleted(true);
    } else {
        // A question without a status is entered as next-active, so that the block below hands the
        // mark to its successor.
        SetQuestionStatus(questionId, true, true, collectedStars);
        status = &GetQuestionStatus(questionId);
    }
    // The mark moves on only from the question that holds it; replaying an earlier one leaves the
    // learner's place alone. After the last question of a stage, or with an unknown stage, the
    // mark is cleared and no other question gets it.
    if (status->isNextActiveLevel) {
        status->UpdateIsNextActiveLevel(false);
        const LCStageDetails* stage = GetStageDetails(levelId, stageId);
        if (const QuestionInLCStageDetails* next = stage ? stage->GetNextQuestionByCurrentId(questionId) : nullptr)
            GetQuestionStatus(next->id).UpdateIsNextActiveLevel(true);
    }
    SaveStatus();
}

std::string LCLevelManager::StageStatusText() const {
    std::string text;
    for (const auto& s : stageStatusList) {
        // The delimiter goes between records only. A trailing one would produce an empty last
        // record, which ParseStageStatus rejects along with the whole text.
        if (!text.empty()) text += kRecordDelimiter;
        text += std::to_string(s.stageId) + kFieldDelimiter + (s.isUnlocked ? "1" : "0") + kFieldDelimiter +
                std::to_string(s.collectedStars);
    }
    return text;
}

std::string LCLevelManager::QuestionStatusText() const {
    std::string text;
    for (const auto& q : questionStatusList) {
        if (!text.empty()) text += kRecordDelimiter;
        // The field order id, next-active, completed, stars has to match the positions read in
        // ParseQuestionStatus; change both together, bearing in mind that strings already stored
        // use this order.
        text += std::to_string(q.questionId) + kFieldDelimiter + (q.isNextActiveLevel ? "1" : "0") + kFieldDelimiter +
                (q.isCompleted ? "1" : "0") + kFieldDelimiter + std::to_string(q.collectedStars);
    }
    return text;
}

void LCLevelManager::SaveStatus() {
    // An empty list is not written, because the parser refuses an empty text. A string stored
    // earlier then stays as it is.
    if (!stageStatusList.empty()) Preferences::SetString(K::StagesStatusKey, StageStatusText());
    if (!questionStatusList.empty()) Preferences::SetString(K::QuestionsStatusKey, QuestionStatusText());
}

std::optional<std::vector<LCStageStatus>> LCLevelManager::ParseStageStatus(const std::string& text) {
    std::vector<LCStageStatus> out;
    for (const std::string& record : Split(text, kRecordDelimiter)) {
        auto fields = Split(record, kFieldDelimiter);
        std::optional<int> id, stars;
        // With any other number of fields both values stay empty and the check below rejects the
        // text. In "12,1,3|13,0" the second record has two fields, so the valid first one is
        // dropped as well.
        if (fields.size() == 3) {
            id = Decimal(fields[0]);
            stars = Decimal(fields[2]);
        }
        if (!id || !stars) {
            QVLOG_Important("Wrong format. Return null.", kCategory);
            return std::nullopt;
        }
        out.emplace_back(*id, Flag(fields[1]), *stars);
    }
    return out;
}

std::optional<std::vector<LCQuestionStatus>> LCLevelManager::ParseQuestionStatus(const std::string& text) {
    std::vector<LCQuestionStatus> out;
    for (const std::string& record : Split(text, kRecordDelimiter)) {
        auto fields = Split(record, kFieldDelimiter);
        std::optional<int> id, stars;
        // "105,0,1,2" reads as id 105, not next-active, completed, 2 stars. A three-field stage
        // record fails here, so the two stored forms cannot be mixed up.
        if (fields.size() == 4) {
            id = Decimal(fields[0]);
            stars = Decimal(fields[3]);
        }
        if (!id || !stars) {
            QVLOG_Important("Wrong format. Return null.", kCategory);
            return std::nullopt;
        }
        out.emplace_back(*id, Flag(fields[1]), Flag(fields[2]), *stars);
    }
    return out;
}

bool LCLevelManager::ConvertStageStatus(const std::string& text) {
    auto parsed = ParseStageStatus(text);
    if (!parsed) {
        QVLOG_Important("Having error when converting player prefs to stages status. Return false.", kCategory);
        return false;
    }
    // Reached only after the whole text has parsed, so a malformed string changes no stage status.
    for (const auto& s : *parsed) SetStageStatus(s.stageId, s.isUnlocked, s.collectedStars);
    return true;
}

bool LCLevelManager::ConvertQuestionStatus(const std::string& text) {
    auto parsed = ParseQuestionStatus(text);
    if (!parsed) {
        QVLOG_Important("Having error when converting player prefs to question status. Return false.", kCategory);
        return false;
    }
    // Goes through the setter, so an id that occurs twice in the text ends up as one entry that
    // was given the later values.
    for (const auto& q : *parsed) SetQuestionStatus(q.questionId, q.isNextActiveLevel, q.isCompleted, q.collectedStars);
    return true;
}

bool LCLevelManager::ApplyCachedStatus() {
    // Statuses already set in this run take precedence, so older stored strings do not overwrite
    // them.
    if (hasSetStatus) {
        QVLOG_Normal("Already set status.", kCategory);
        return true;
    }
    // Both strings are required; with just one of them nothing is loaded and nothing is deleted.
    if (!Preferences::HasKey(K::StagesStatusKey) || !Preferences::HasKey(K::QuestionsStatusKey)) {
        QVLOG_Normal("Haven't saved status before. Return false.", kCategory);
        return false;
    }
    // Stages are applied before the question text is parsed. If that second step fails, the stage
    // statuses are already in the list, which is why the failure path clears memory as well as the
    // stored strings.
    if (ConvertStageStatus(Preferences::GetString(K::StagesStatusKey)) &&
        ConvertQuestionStatus(Preferences::GetString(K::QuestionsStatusKey))) {
        hasSetStatus = true;
        return true;
    }
    QVLOG_Important("Having error when converting player prefs to status. Clear status and player prefs.", kCategory);
    ClearAllStatus(true);
    return false;
}

void LCLevelManager::RemoveStoredStatus() {
    Preferences::DeleteKey(K::StagesStatusKey);
    Preferences::DeleteKey(K::QuestionsStatusKey);
}

void LCLevelManager::ClearAllStatus(bool alsoStored) {
    // Each list and its index must be emptied together, or the index would point at entries that
    // no longer exist. References from GetStageStatus and GetQuestionStatus end here.
    stageStatusList.clear();
    stageStatusIndex.clear();
    questionStatusList.clear();
    questionStatusIndex.clear();
    // Lets ApplyCachedStatus read the stored strings again. When alsoStored is false they survive,
    // so the next call can restore the statuses from them.
    hasSetStatus = false;
    if (alsoStored) RemoveStoredStatus();
}
