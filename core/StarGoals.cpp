/*
 * Fills the star rows of the goal card and the result card from stored state. SetStage stores the
 * stage's texts and drops the earlier result, ShowResult stores a new one, and both call Refresh,
 * which builds the words anew. A language change calls Refresh as well, so no finished text has to
 * be kept.
 */
#include "core/StarGoals.h"

#include "engine/Singleton.h"
#include "shell/ReadAloud.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"

#include <nlohmann/json.hpp>

namespace {

LanguageManager* Words() { return engine::Singleton<LanguageManager>::Instance(); }

std::string Word(const std::string& key, const std::vector<std::string>& params = {}) {
    LanguageManager* lm = Words();
    // Without a language manager the key itself is shown, and the parameters are dropped.
    if (!lm) return key;
    return params.empty() ? lm->GetWord(key) : lm->GetWord(key, params);
}

const char* KeyWord(const starconditions::ConditionPart& part) {
    switch (part.key) {
        case ConditionKeys::no_of_cmds: return WordKeys::StarKeyBlocks;
        case ConditionKeys::no_of_cst: return WordKeys::StarKeyCrystals;
        // Loops with the selector "k" have a word of their own; other selectors share one and are
        // not named.
        case ConditionKeys::loop: return part.selector == "k" ? WordKeys::StarKeyEndlessLoops : WordKeys::StarKeyLoops;
        case ConditionKeys::ifCondition: return WordKeys::StarKeyIfs;
        case ConditionKeys::fcn1: return WordKeys::StarKeyFunctionOne;
        case ConditionKeys::fcn2: return WordKeys::StarKeyFunctionTwo;
    }
    return WordKeys::StarKeyBlocks;
}

const char* OperatorWord(int operationIndex) {
    switch (static_cast<ConditionOperator>(operationIndex)) {
        case ConditionOperator::LessThanOrEqual: return WordKeys::StarOpAtMost;
        case ConditionOperator::LessThan: return WordKeys::StarOpFewer;
        case ConditionOperator::GreaterThanOrEqual: return WordKeys::StarOpAtLeast;
        case ConditionOperator::GreaterThan: return WordKeys::StarOpMore;
        case ConditionOperator::Equal: return WordKeys::StarOpExactly;
    }
    return WordKeys::StarOpExactly;
}

void SetRow(StarGoals::Row& row, bool earned, const std::string& text, const std::string& font) {
    if (engine::Image* star = row.star.get()) star->sprite = earned ? StarGoals::kEarnedSprite : StarGoals::kMissedSprite;
    if (engine::Label* label = row.text.get()) {
        label->text = text;
        // The font name is empty when there is no language manager; the label then keeps the font
        // it has.
        if (!font.empty()) label->font = font;
    }
}

}  // namespace

void StarGoals::Awake() {
    instance = this;
    // The listener holds a Ref instead of this and tests it on each call, so a call after the
    // component is gone does nothing.
    engine::Ref<StarGoals> self(this);
    listener_ = LanguageManager::AddLangChangeListener([self] {
        if (StarGoals* live = self.get()) live->Refresh();
    });
}

void StarGoals::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (listener_) LanguageManager::RemoveLangChangeListener(listener_);
    listener_ = 0;
}

void StarGoals::SetStage(const std::string& starConditionJson) {
    conditions_ = {};
    displays_ = {};
    result_.reset();
    // With exceptions turned off, text that is not JSON gives a discarded value. That is no
    // object, so the goals stay empty and GoalText falls back to reaching the flag.
    const auto j = nlohmann::ordered_json::parse(starConditionJson, nullptr, false);
    if (j.is_object()) {
        for (int n = 1; n <= 3; ++n) {
            const std::string star = "star_" + std::to_string(n);
            if (auto it = j.find(star); it != j.end() && it->is_string()) conditions_[n - 1] = it->get<std::string>();
            if (auto it = j.find(star + "_display"); it != j.end() && it->is_object()) from_json(*it, displays_[n - 1]);
        }
    }
    Refresh();
}

void StarGoals::ShowGoalCard() {
    Refresh();
    if (engine::GameObject* card = goalCard.get()) card->SetActive(true);
    const bool readAloud = ReadAloud::IsOn();
    engine::SetActive(speakButton, readAloud);
    if (readAloud) ReadGoalCardAloud();
}

std::string StarGoals::GoalCardSpeech() const {
    std::string said = Word(WordKeys::GoalCardTitle);
    for (int n = 1; n <= 3; ++n) said += ". " + GoalText(n);
    return said;
}

bool StarGoals::ReadGoalCardAloud() const {
    auto* reader = engine::Singleton<ReadAloud>::Instance();
    return reader && reader->Speak(GoalCardSpeech());
}

void StarGoals::HideGoalCard() {
    if (engine::GameObject* card = goalCard.get()) card->SetActive(false);
}

void StarGoals::ToggleGoalCard() {
    if (IsGoalCardShown()) HideGoalCard();
    else ShowGoalCard();
}

void StarGoals::ShowResult(int stars, const StarConditionCounts& counts) {
    HideGoalCard();
    // Stored before Refresh, which fills the result rows only when there is a result.
    result_ = std::make_pair(stars, counts);
    Refresh();
    if (engine::GameObject* card = resultCard.get()) card->SetActive(true);
}

std::string StarGoals::GoalText(int n) const {
    if (n < 1 || n > 3) return "";
    const LocalizationJSONClass& display = displays_[n - 1];
    std::string text = display.GetCurrentLangValue();
    if (text.empty()) text = display.en_US;
    if (!text.empty()) return text;
    // No text for it: told from the condition, or "reach the flag" for a star every win earns.
    const std::string& condition = conditions_[n - 1];
    // Star 1 is not told from its condition, even when the stage gives one.
    if (n == 1 || condition.empty()) return Word(WordKeys::GoalReachFlag);
    std::string told;
    // The counts can stay empty because PartText, called without the actual value, uses only the
    // key, the operator and the wanted number.
    for (const starconditions::ConditionPart& part : starconditions::Parts(condition, {})) {
        // A part with an unknown key has no words. If no part is left, the flag text is used
        // below.
        if (!part.known) continue;
        if (!told.empty()) told += ", ";
        told += PartText(part, false);
    }
    return told.empty() ? Word(WordKeys::GoalReachFlag) : told;
}

// Stars are earned in order, so star n was missed when n is above stars. With 1 star, star 2 names
// its unmet parts, while star 3 only says that the second comes first, unless star 2 has no
// condition.
std::string StarGoals::MissedReason(int n, int stars, const StarConditionCounts& counts) const {
    if (n <= stars || n < 2 || n > 3) return "";
    // The third star is only looked at once the second is earned.
    if (n == 3 && stars < 2 && !conditions_[1].empty()) return Word(WordKeys::StarNeedsSecond);
    std::string reason;
    for (const starconditions::ConditionPart& part : starconditions::Parts(conditions_[n - 1], counts)) {
        // Only failed parts are named: for no_of_cmds<=10&&fcn1>=1 with 12 blocks and fcn1
        // satisfied, the reason speaks of the blocks alone.
        if (part.met || !part.known) continue;
        if (!reason.empty()) reason += ", ";
        reason += PartText(part, true);
    }
    return reason;
}

// Builds the words in two steps. For no_of_cmds<=10 with 12 blocks, the "at most" phrase first
// takes 10; the outer phrase then takes the key's word, that phrase and, if withActual, 12. The
// translations depend on this order of parameters.
std::string StarGoals::PartText(const starconditions::ConditionPart& part, bool withActual) {
    const std::string wanted = Word(OperatorWord(part.operationIndex), {std::to_string(part.wanted)});
    if (!withActual) return Word(WordKeys::StarPart, {Word(KeyWord(part)), wanted});
    return Word(WordKeys::StarPartYouHad, {Word(KeyWord(part)), wanted, std::to_string(part.actual)});
}

void StarGoals::Refresh() {
    LanguageManager* lm = Words();
    const std::string font = lm ? lm->GetFont() : std::string();
    // The goal card shows the earned star in each row, whatever the result was.
    for (int n = 1; n <= 3; ++n) SetRow(goalRows[n - 1], true, GoalText(n), font);
    if (!result_) return;
    const auto& [stars, counts] = *result_;
    for (int n = 1; n <= 3; ++n) {
        std::string text = GoalText(n);
        const std::string reason = MissedReason(n, stars, counts);
        if (!reason.empty()) text += "\n" + reason;
        // With 2 stars, rows 1 and 2 get the earned star and row 3 the empty one, with its reason
        // on a new line below the goal.
        SetRow(resultRows[n - 1], n <= stars, text, font);
    }
}
