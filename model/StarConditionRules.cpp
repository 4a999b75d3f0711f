/*
 * Decides how many stars a won stage earns by testing condition texts against counts of the
 * program and the run. StarCount passes each text to Evaluate, which has Parts cut it at "&&" and
 * find the key, operator, number and selector of each piece. Value then looks up the count for the
 * key and IsMet compares it with the number. No state is kept between calls; besides the results,
 * only notes leave through the sink.
 */
#include "model/StarConditionRules.h"

#include "model/StarConditionText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace starconditions {

namespace {

// Parts takes the first of these found anywhere in a piece, so a piece naming two keys is read by
// this order and not by their order in the text.
constexpr std::array<ConditionKeys, 6> kKeysInSearchOrder{ConditionKeys::no_of_cmds, ConditionKeys::no_of_cst,
                                                          ConditionKeys::loop,       ConditionKeys::ifCondition,
                                                          ConditionKeys::fcn1,       ConditionKeys::fcn2};

// A whole number with optional blanks around it and an optional sign; anything else reads as 0.
int ReadWholeNumber(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus, so a leading plus is dropped here. "+5"
    // reads as 5, while "+-5" keeps its plus and therefore reads as 0.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing characters, so "10x" gives 0 and not 10. A number too large
    // for int sets the error and gives 0 as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

void Note(const NoteSink& note, std::string_view text) {
    if (note) note(text);
}

}  // namespace

int StarCount(std::string_view star2, std::string_view star3, const StarConditionCounts& counts,
              const NoteSink& note) {
    // An empty star_2 counts as met. With both texts given, star_3 is tested only once star_2
    // holds, so the result steps through 1, 2 and 3.
    bool secondStar = star2.empty() || Evaluate(star2, counts, note);
    if (star3.empty()) return 3;
    if (!secondStar) return 1;
    return Evaluate(star3, counts, note) ? 3 : 2;
}

std::vector<ConditionPart> Parts(std::string_view condition, const StarConditionCounts& counts, const NoteSink& note) {
    std::vector<ConditionPart> parts;
    size_t start = 0;
    while (true) {
        // Each pass takes the text up to the next "&&", or to the end. A trailing "&&" leaves one
        // last empty piece, which names no key and so makes the whole condition fail.
        size_t end = condition.find("&&", start);
        std::string_view piece = condition.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ConditionPart part;

        for (ConditionKeys key : kKeysInSearchOrder) {
            if (piece.find(ConditionKeyWord(key)) == std::string_view::npos) continue;
            int operationIndex = -1;
            // The index found here is later cast to ConditionOperator, so kOperators and that
            // enumeration must keep the same order. "<=" must also come before "<", or
            // "no_of_cmds<=10" would leave "=10" as its number and read as 0.
            for (size_t i = 0; i < kOperators.size(); ++i) {
                if (piece.find(kOperators[i]) != std::string_view::npos) {
                    operationIndex = static_cast<int>(i);
                    break;
                }
            }
            int conditionValue = 0;
            if (operationIndex >= 0) {
                std::string_view op = kOperators[operationIndex];
                size_t at = piece.find(op);
                std::string_view rest = piece.substr(at + op.size());
                // Only the part up to a second occurrence of the operator is the number.
                conditionValue = ReadWholeNumber(rest.substr(0, rest.find(op)));
            }
            std::string_view selector;
            if (key == ConditionKeys::loop || key == ConditionKeys::ifCondition) {
                size_t open = piece.find('(');
                // "loop(3)>=1" gives "3" and "loop(12)>=1" gives "1". A piece that ends at the
                // bracket leaves the selector empty, and loop and if then count 0.
                if (open != std::string_view::npos && open + 1 < piece.size()) selector = piece.substr(open + 1, 1);
            }
            part.known = true;
            part.key = key;
            part.operationIndex = operationIndex;
            part.wanted = conditionValue;
            part.selector = std::string(selector);
            part.actual = Value(counts, key, selector, note);
            // IsMet calls Value a second time, so it gets an empty sink; otherwise each note would
            // be written twice.
            part.met = IsMet(counts, operationIndex, key, conditionValue, selector, {});
            break;
        }
        parts.push_back(std::move(part));

        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return parts;
}

// Parts has worked through the whole text before the test starts, so a failed first piece does not
// hold back the notes of later ones. The list has at least one entry, so all_of cannot succeed on
// nothing.
bool Evaluate(std::string_view condition, const StarConditionCounts& counts, const NoteSink& note) {
    const std::vector<ConditionPart> parts = Parts(condition, counts, note);
    return std::all_of(parts.begin(), parts.end(), [](const ConditionPart& part) { return part.met; });
}

// Sums the counts of all entries that match the selector; a selector that matches none, or is not
// understood, gives 0.
int Value(const StarConditionCounts& counts, ConditionKeys condition, std::string_view loopOrIfValue,
          const NoteSink& note) {
    int value = 0;
    switch (condition) {
        case ConditionKeys::no_of_cmds: value = counts.numberOfCommands; break;
        case ConditionKeys::no_of_cst: value = counts.numberOfCrystals; break;
        case ConditionKeys::loop:
            if (loopOrIfValue == "n") {
                for (const auto& entry : counts.loopConditions) value += entry.loopCommandCount;
            } else if (loopOrIfValue == "k") {
                for (const auto& entry : counts.loopConditions)
                    if (entry.loopCount == 999) value += entry.loopCommandCount;
            } else if (loopOrIfValue.size() == 1 && std::isdigit(static_cast<unsigned char>(loopOrIfValue[0]))) {
                // A selector is one character, so a digit reaches loop counts 0 to 9 only; the
                // endless loop, stored as 999, needs "k".
                int digit = loopOrIfValue[0] - '0';
                for (const auto& entry : counts.loopConditions)
                    if (entry.loopCount == digit) value += entry.loopCommandCount;
            }
            break;
        case ConditionKeys::ifCondition:
            if (loopOrIfValue == "n") {
                for (const auto& entry : counts.ifConditions) value += entry.ifCommandCount;
            } else if (loopOrIfValue == "k") {
                Note(note, "k does not exist in loop");
            } else if (loopOrIfValue.size() == 1 && std::isdigit(static_cast<unsigned char>(loopOrIfValue[0]))) {
                int digit = loopOrIfValue[0] - '0';
                // Digits 5 to 9 write a note and leave the value 0. The digit 0 gets no note but
                // counts nothing either, because of the check for at least 1 below.
                if (digit > 4) {
                    Note(note, "id cannot be greater than 4");
                } else {
                    for (const auto& entry : counts.ifConditions)
                        if (entry.ifConditionId == digit && digit >= 1) value += entry.ifCommandCount;
                }
            }
            break;
        case ConditionKeys::fcn1: value = counts.function1Count; break;
        case ConditionKeys::fcn2: value = counts.function2Count; break;
    }
    return value;
}

bool IsMet(const StarConditionCounts& counts, int operationIndex, ConditionKeys condition, int conditionValue,
           std::string_view loopOrIfValue, const NoteSink& note) {
    const int value = Value(counts, condition, loopOrIfValue, note);
    // An index of -1 matches no case and falls through to false. Value has already run by then, so
    // its notes are written even for a piece without an operator.
    switch (static_cast<ConditionOperator>(operationIndex)) {
        case ConditionOperator::LessThanOrEqual: return value <= conditionValue;
        case ConditionOperator::LessThan: return value < conditionValue;
        case ConditionOperator::GreaterThanOrEqual: return value >= conditionValue;
        case ConditionOperator::GreaterThan: return value > conditionValue;
        case ConditionOperator::Equal: return value == conditionValue;
    }
    return false;  // no operator in the piece
}

}  // namespace starconditions
