/*
 * Translates programs between comma-separated text and nested blocks, with one code table for both
 * directions. For reading, Tokenize cuts the text into codes and punctuation with their positions,
 * and Parser walks the tokens once, tracking what may come next and a stack of open loops and ifs
 * that decides which list receives a block. The first fault ends the reading with a message and a
 * column, and no commands are returned. For writing, Format walks the blocks recursively and
 * closes with words, so bracketed text comes back in the flat form.
 */
#include "model/CommandNotation.h"

#include <array>
#include <cctype>
#include <optional>

namespace {

// count and condition take part in matching for Loop and If rows; the other rows leave them 0.
struct CodeEntry {
    std::string_view code;
    CommandActions command;
    int count = 0;
    int condition = 0;
};

// Each code and each combination of command, count and condition must be unique, because both
// lookups return the first row that fits.
constexpr std::array<CodeEntry, 22> kCodes{{
    {"N", CommandActions::Up},
    {"S", CommandActions::Down},
    {"W", CommandActions::Left},
    {"E", CommandActions::Right},
    {"F", CommandActions::Forward},
    {"TL", CommandActions::RotateLeft},
    {"TR", CommandActions::RotateRight},
    {"C", CommandActions::Collect},
    {"J", CommandActions::Jump},
    {"Stop", CommandActions::Stop},
    {"F1", CommandActions::FunctionOne},
    {"F2", CommandActions::FunctionTwo},
    {"LP_L1", CommandActions::Loop, 1},
    {"LP_L2", CommandActions::Loop, 2},
    {"LP_L3", CommandActions::Loop, 3},
    {"LP_L4", CommandActions::Loop, 4},
    {"LP_L5", CommandActions::Loop, 5},
    {"LP_Linf", CommandActions::Loop, 999},
    {"IF_Cs", CommandActions::If, 0, 1},
    {"IF_Cl", CommandActions::If, 0, 2},
    {"IF_Cr", CommandActions::If, 0, 3},
    {"IF_Cc", CommandActions::If, 0, 4},
}};

// The closers are kept out of kCodes because they produce no block; Parser compares them before it
// looks up a code.
constexpr std::string_view kLoopEnd = "LP_end";
constexpr std::string_view kIfEnd = "IF_end";

// The match is exact and case-sensitive: "f" or "F C" finds no row.
const CodeEntry* FindCode(std::string_view code) {
    for (const auto& entry : kCodes)
        if (entry.code == code) return &entry;
    return nullptr;
}

// Compares the count and condition as the getters interpret them, not the raw fields, so a Loop
// with count 7 finds the LP_L1 row. Null means the command has no row.
const CodeEntry* FindBlock(const AnswerJSON& block) {
    for (const auto& entry : kCodes) {
        if (entry.command != block.GetCommandActions()) continue;
        if (entry.command == CommandActions::Loop && entry.count != static_cast<int>(block.GetLoopTypeEnum())) continue;
        if (entry.command == CommandActions::If && entry.condition != static_cast<int>(block.GetIfTypeEnum())) continue;
        return &entry;
    }
    return nullptr;
}

struct Token {
    enum Kind { Code, Comma, Open, Close } kind;
    // A view into the parsed text, which must outlive the tokens.
    std::string_view text;
    int column = 0;  // 1-based
    int item = 0;    // 1-based number among the codes (codes only)
};

// Blanks are trimmed but columns still refer to the full text: "F, TL" gives F at column 1, the
// comma at 2 and TL at 4. A stretch of nothing but blanks gives no token, so "F,,C" yields two
// commas in a row, from which Run sees that a code is missing.
std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    int items = 0;
    size_t start = 0;
    auto flush = [&](size_t end) {
        size_t a = start, b = end;
        while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
        if (a < b) tokens.push_back({Token::Code, text.substr(a, b - a), static_cast<int>(a) + 1, ++items});
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != ',' && c != '(' && c != ')') continue;
        flush(i);
        Token::Kind kind = c == ',' ? Token::Comma : c == '(' ? Token::Open : Token::Close;
        tokens.push_back({kind, text.substr(i, 1), static_cast<int>(i) + 1, 0});
        start = i + 1;
    }
    // The last code has no separator behind it to trigger a flush.
    flush(text.size());
    return tokens;
}

// An open Loop or If whose blocks are being read.
struct Frame {
    // Points into the vector that holds the block. It stays valid because new blocks go to the
    // child list of the innermost open frame, so a list holding an open block does not grow until
    // that frame is popped.
    AnswerJSON* block;
    std::string_view code;
    int item;
    int column;
    bool bracket;  // opened with "(" (closed by ")"), else closed by LP_end / IF_end
};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string Where(int item, int column) {
    return "at item " + std::to_string(item) + " (column " + std::to_string(column) + ")";
}

std::string Describe(const Frame& f) {
    bool loop = f.block->GetCommandActions() == CommandActions::Loop;
    std::string s = std::string(loop ? "the loop " : "the if ") + Quoted(f.code) + " " + Where(f.item, f.column);
    if (f.bracket) s += ", opened with \"(\"";
    return s;
}

// Good for a single Run, which moves the finished program out of root_.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text), tokens_(Tokenize(text)) {}

    CommandNotationResult Run() {
        // What may come next: a code (or a closing ")" right after "("), or a separator.
        enum class Expect { First, Item, ItemOrClose, Separator } expect = Expect::First;
        // The number a missing code would have had: "F,,C" fails at the second comma with item 2,
        // column 3.
        int nextItem = 1;
        for (size_t i = 0; i < tokens_.size(); ++i) {
            const Token& t = tokens_[i];
            switch (t.kind) {
                case Token::Code: {
                    if (expect == Expect::Separator)
                        return Fail("missing \",\" before " + Quoted(t.text) + " " + Where(t.item, t.column), t.column);
                    nextItem = t.item + 1;
                    if (t.text == kLoopEnd || t.text == kIfEnd) {
                        // A value from Close is an error; empty means the frame was closed.
                        if (auto error = Close(t)) return *error;
                        expect = Expect::Separator;
                        break;
                    }
                    const CodeEntry* entry = FindCode(t.text);
                    if (!entry) return Fail("unknown code " + Quoted(t.text) + " " + Where(t.item, t.column), t.column);
                    AnswerJSON& block = Append(*entry);
                    if (IsLoopOrIf(entry->command)) {
                        // Checked before the push, so at most two frames are ever open:
                        // "LP_L2,IF_Cs,J" is accepted, but another loop or if in place of J fails.
                        if (frames_.size() >= 2)
                            return Fail(std::string(entry->command == CommandActions::Loop ? "loop " : "if ") +
                                            Quoted(t.text) + " " + Where(t.item, t.column) +
                                            " would stand inside two loops or ifs",
                                        t.column);
                        // The token after the code fixes how the frame must be closed. Since
                        // blanks give no token, "LP_L2 (F)" counts as bracketed too.
                        bool bracket = i + 1 < tokens_.size() && tokens_[i + 1].kind == Token::Open;
                        frames_.push_back({&block, t.text, t.item, t.column, bracket});
                        if (bracket) {
                            // Consumes the "(" here, so the Open case below is reached just by
                            // brackets that follow something other than a loop or if code.
                            ++i;
                            expect = Expect::ItemOrClose;
                            // Leaves the switch before Separator is set, as a code or ")" may come
                            // directly after the bracket.
                            break;
                        }
                    }
                    expect = Expect::Separator;
                    break;
                }
                case Token::Comma:
                    if (expect != Expect::Separator)
                        return Fail("missing code " + Where(nextItem, t.column), t.column);
                    expect = Expect::Item;
                    break;
                case Token::Open:
                    return Fail("\"(\" at column " + std::to_string(t.column) + " must follow a loop or if code",
                                t.column);
                case Token::Close:
                    // A ")" right after a comma is refused, as in "LP_L2(F,)", while "LP_L2()"
                    // passes with ItemOrClose and gives an empty loop.
                    if (expect == Expect::Item || expect == Expect::First)
                        return Fail("missing code " + Where(nextItem, t.column), t.column);
                    if (frames_.empty())
                        return Fail("\")\" at column " + std::to_string(t.column) + " closes no \"(\"", t.column);
                    if (!frames_.back().bracket)
                        return Fail("\")\" at column " + std::to_string(t.column) + " does not match " +
                                        Describe(frames_.back()),
                                    t.column);
                    frames_.pop_back();
                    expect = Expect::Separator;
                    break;
            }
        }
        // One past the last character: "F," reports its missing code at item 2, column 3.
        int end = static_cast<int>(text_.size()) + 1;
        // First is let through, so empty or blank text reads as an empty program. ItemOrClose
        // needs no test here, because its frame is still open and fails below.
        if (expect == Expect::Item) return Fail("missing code " + Where(nextItem, end), end);
        if (!frames_.empty()) {
            // With two frames open the inner one is reported, at the column of its own code and
            // not at the end of the text.
            const Frame& open = frames_.back();
            bool loop = open.block->GetCommandActions() == CommandActions::Loop;
            std::string closer = open.bracket ? "\")\"" : Quoted(loop ? kLoopEnd : kIfEnd);
            return Fail(std::string(loop ? "loop " : "if ") + Quoted(open.code) + " " + Where(open.item, open.column) +
                            " is not closed (" + closer + " missing)",
                        open.column);
        }
        CommandNotationResult result;
        result.commands = std::move(root_);
        return result;
    }

private:
    std::vector<AnswerJSON>& CurrentList() { return frames_.empty() ? root_ : frames_.back().block->child; }

    // Numbers the block from the size of its own list, so order restarts inside each loop or if:
    // in "F,LP_L2(C,J)" F and the loop get 1 and 2, and so do C and J. The returned reference
    // holds until that same list grows.
    AnswerJSON& Append(const CodeEntry& entry) {
        auto& list = CurrentList();
        AnswerJSON block;
        block.order = static_cast<int>(list.size()) + 1;
        block.SetActionId(entry.command);
        block.count = entry.count;
        block.condition = entry.condition;
        list.push_back(std::move(block));
        return list.back();
    }

    // Pops the innermost frame if the closing word fits its kind. A frame opened with "(" cannot
    // be closed by a word, and LP_end does not close an if.
    std::optional<CommandNotationResult> Close(const Token& t) {
        bool closesLoop = t.text == kLoopEnd;
        std::string head = Quoted(t.text) + " " + Where(t.item, t.column);
        if (frames_.empty()) return Fail(head + (closesLoop ? " closes no loop" : " closes no if"), t.column);
        const Frame& open = frames_.back();
        bool openIsLoop = open.block->GetCommandActions() == CommandActions::Loop;
        if (open.bracket || openIsLoop != closesLoop)
            return Fail(head + " does not match " + Describe(open), t.column);
        frames_.pop_back();
        return std::nullopt;
    }

    // ok() tests the message alone, so it must not be empty.
    static CommandNotationResult Fail(std::string message, int column) {
        CommandNotationResult result;
        result.error = std::move(message);
        result.errorColumn = column;
        return result;
    }

    std::string_view text_;
    std::vector<Token> tokens_;
    std::vector<AnswerJSON> root_;
    std::vector<Frame> frames_;
};

// All levels append to the same out, so a non-empty out means something precedes the block and a
// comma is due, also for the first child after its loop code. A Loop of count 2 holding F becomes
// "LP_L2,F,LP_end", and an empty one "LP_L2,LP_end".
void Format(const std::vector<AnswerJSON>& commands, std::string& out) {
    for (const auto& block : commands) {
        if (!out.empty()) out += ',';
        const CodeEntry* entry = FindBlock(block);
        if (!entry) {
            // No row of kCodes has such a code, so text containing it does not parse back.
            out += "?" + std::to_string(block.actionId);
            continue;
        }
        out += entry->code;
        if (!IsLoopOrIf(entry->command)) continue;
        Format(block.child, out);
        out += ',';
        out += entry->command == CommandActions::Loop ? kLoopEnd : kIfEnd;
    }
}

}  // namespace

CommandNotationResult ParseCommandNotation(std::string_view text) { return Parser(text).Run(); }

std::string FormatCommandNotation(const std::vector<AnswerJSON>& commands) {
    std::string out;
    Format(commands, out);
    return out;
}
