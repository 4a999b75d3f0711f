/*
 * Turns written programs into nested block lists and back, and takes the counts that limits and
 * star conditions are checked with. Preset JSON enters through LayOutPreset, whose recursive walk
 * fills the main panel and, on meeting a function entry, that function's panel and limit. The
 * small JSON readers give a neutral value for absent or mistyped fields, so an odd entry does not
 * stop the walk. The remaining functions recurse over a BlockList and keep nothing between calls.
 */
#include "solver/Program.h"

#include <algorithm>

namespace solver {

namespace {

// Absent and non-numeric fields read as 0. Fractions are cut toward zero (2.9 gives 2), and
// integers are clamped before narrowing, so 3000000000 gives 2147483647.
int ReadInt(const nlohmann::ordered_json& entry, const char* key) {
    if (!entry.is_object()) return 0;
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return 0;
    if (it->is_number_float()) return static_cast<int>(it->get<double>());
    return static_cast<int>(std::clamp<long long>(it->get<long long>(), -2147483647LL, 2147483647LL));
}

// Accepts a boolean or a number, where anything but 0 is true; a string such as "true" still reads
// as false.
bool ReadFlag(const nlohmann::ordered_json& entry, const char* key) {
    if (!entry.is_object()) return false;
    auto it = entry.find(key);
    if (it == entry.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    return false;
}

// Returns a reference into the entry, so the entry must outlive its use. The shared empty array is
// static so that the fallback reference stays valid too.
const nlohmann::ordered_json& ReadArray(const nlohmann::ordered_json& entry, const char* key) {
    static const nlohmann::ordered_json kEmpty = nlohmann::ordered_json::array();
    if (!entry.is_object()) return kEmpty;
    auto it = entry.find(key);
    return it != entry.end() && it->is_array() ? *it : kEmpty;
}

// The first condition an If's preset list shows; none shown keeps the block's own first one.
int FirstShownCondition(const nlohmann::ordered_json& conditions) {
    // Conditions are numbered from 1 by position: with only the second entry shown, i is 1 and the
    // result is 2. Entries past the fourth are ignored.
    for (size_t i = 0; i < conditions.size() && i < 4; ++i)
        if (ReadFlag(conditions[i], "isShow")) return static_cast<int>(i) + 1;
    return static_cast<int>(IfTypeEnum::GoodCrystal);
}

// Tests the raw number before it is cast to the enum. The range test depends on the enum values
// from Up to Stop staying contiguous.
bool IsPlaceable(int type) {
    return (type >= static_cast<int>(CommandActions::Up) && type <= static_cast<int>(CommandActions::Stop)) ||
           type == static_cast<int>(CommandActions::FunctionOne) || type == static_cast<int>(CommandActions::FunctionTwo);
}

// Appends the entries to one list in order. Locks are passed for the top level of the main panel
// alone, and each block pushed there pushes one lock, so the two vectors keep the same indices.
void LayOutList(const nlohmann::ordered_json& entries, BlockList& into, PresetLayout& layout, int depth,
                std::vector<bool>* locks) {
    for (const auto& entry : entries) {
        const int type = ReadInt(entry, "type");
        if (!IsPlaceable(type)) continue;
        const auto command = static_cast<CommandActions>(type);
        if (IsFunctionCall(command)) {
            // A function entry describes its panel even when no call stands in the list: the count
            // becomes the limit and its commands are appended to the body. The call block itself
            // is added only with inMain set.
            const bool one = command == CommandActions::FunctionOne;
            (one ? layout.functionOneLimit : layout.functionTwoLimit) = ReadInt(entry, "count");
            BlockList& body = one ? layout.program.functionOne : layout.program.functionTwo;
            LayOutList(ReadArray(entry, "commands"), body, layout, 0, nullptr);
            if (ReadFlag(entry, "inMain")) {
                into.push_back({command, 1, 0, {}});
                if (locks) locks->push_back(ReadFlag(entry, "isLocked"));
            }
            continue;
        }
        Block block{command, 1, 0, {}};
        if (command == CommandActions::Loop) block.count = static_cast<int>(ToLoopTypeEnum(ReadInt(entry, "count")));
        if (command == CommandActions::If) block.condition = FirstShownCondition(ReadArray(entry, "condition"));
        // Bodies are read for blocks at depths 0 and 1; a Loop or If at depth 2 is kept with no
        // children.
        if (IsLoopOrIf(command) && depth < 2) LayOutList(ReadArray(entry, "commands"), block.children, layout, depth + 1, nullptr);
        into.push_back(std::move(block));
        if (locks) locks->push_back(ReadFlag(entry, "isLocked"));
    }
}

}  // namespace

BlockList FromAnswers(const std::vector<AnswerJSON>& answers) {
    BlockList list;
    list.reserve(answers.size());
    for (const AnswerJSON& a : answers) {
        Block b;
        b.command = a.GetCommandActions();
        if (b.command == CommandActions::Loop) b.count = static_cast<int>(a.GetLoopTypeEnum());
        if (b.command == CommandActions::If) b.condition = static_cast<int>(a.GetIfTypeEnum());
        if (IsLoopOrIf(b.command)) b.children = FromAnswers(a.child);
        list.push_back(std::move(b));
    }
    return list;
}

std::vector<AnswerJSON> ToAnswers(const BlockList& list) {
    std::vector<AnswerJSON> out;
    int order = 0;
    for (const Block& b : list) {
        AnswerJSON a;
        // Order restarts at 1 in each nested list: a Loop holding two moves, followed by a
        // Collect, gives Loop 1 with children 1 and 2, then Collect 2.
        a.order = ++order;
        a.SetActionId(b.command);
        if (b.command == CommandActions::Loop) a.count = b.count;
        if (b.command == CommandActions::If) a.condition = b.condition;
        a.child = ToAnswers(b.children);
        out.push_back(std::move(a));
    }
    return out;
}

int CountBlocks(const BlockList& list) {
    int n = 0;
    for (const Block& b : list) n += 1 + CountBlocks(b.children);
    return n;
}

int NestingDepth(const BlockList& list) {
    int deepest = 0;
    for (const Block& b : list)
        if (IsLoopOrIf(b.command)) deepest = std::max(deepest, 1 + NestingDepth(b.children));
    return deepest;
}

int CountCommand(const BlockList& list, CommandActions command) {
    int n = 0;
    for (const Block& b : list) n += (b.command == command) + CountCommand(b.children, command);
    return n;
}

namespace {
// Adds to entries that already exist, so the caller must list the counts and conditions first; a
// Loop whose count has no entry is not tallied.
void CountLoopsAndIfs(const BlockList& list, StarConditionCounts& counts) {
    for (const Block& b : list) {
        if (b.command == CommandActions::Loop) {
            for (auto& entry : counts.loopConditions)
                if (entry.loopCount == b.count) ++entry.loopCommandCount;
        } else if (b.command == CommandActions::If) {
            for (auto& entry : counts.ifConditions)
                if (entry.ifConditionId == b.condition) ++entry.ifCommandCount;
        }
        if (IsLoopOrIf(b.command)) CountLoopsAndIfs(b.children, counts);
    }
}
}  // namespace

StarConditionCounts ProgramCounts(const BlockList& main) {
    StarConditionCounts counts;
    counts.numberOfCommands = CountBlocks(main);
    // Entries start at zero and stay in the result when nothing matches, so a reader can tell
    // "none used" from a missing key.
    for (int c : {1, 2, 3, 4, 5, 999}) counts.loopConditions.push_back({c, 0});
    for (int c : {1, 2, 3, 4}) counts.ifConditions.push_back({c, 0});
    CountLoopsAndIfs(main, counts);
    counts.function1Count = CountCommand(main, CommandActions::FunctionOne);
    counts.function2Count = CountCommand(main, CommandActions::FunctionTwo);
    return counts;
}

PresetLayout LayOutPreset(const nlohmann::ordered_json& presetCommands) {
    PresetLayout layout;
    // Anything but an array leaves the panels empty and both limits at -2.
    if (presetCommands.is_array()) LayOutList(presetCommands, layout.program.main, layout, 0, &layout.mainLocked);
    return layout;
}

}  // namespace solver
