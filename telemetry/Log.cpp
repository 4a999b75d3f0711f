/*
 * Keeps a bounded queue of log records in one shared Log object. The level shortcuts and Record
 * overloads end in add, which first lets consumed send the message to the console or fold it into
 * the last record, and otherwise appends a record and trims the queue. FilterLogs copies matching
 * records into current and GetRange cuts pages from that copy, so a filter must run before paging,
 * and again to pick up newer records.
 */
#include "telemetry/Log.h"

#include "engine/Debug.h"
#include "engine/Time.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Only text is lowered during the comparison; the keyword must already be in lower case, which
// FilterLogs sees to.
bool containsIgnoreCase(std::string_view text, std::string_view lowerKeyword) {
    if (lowerKeyword.empty()) return true;
    if (lowerKeyword.size() > text.size()) return false;
    auto it = std::search(text.begin(), text.end(), lowerKeyword.begin(), lowerKeyword.end(),
                          [](char a, char b) { return lower(a) == b; });
    return it != text.end();
}

}  // namespace

Log& Log::Instance() {
    static Log log;
    return log;
}

void Log::Trivial(std::string_view m, Where w) { Record(Category::Console, Level::Trivial, m, w); }
void Log::Minor(std::string_view m, Where w) { Record(Category::Console, Level::Minor, m, w); }
void Log::Normal(std::string_view m, Where w) { Record(Category::Console, Level::Normal, m, w); }
void Log::Important(std::string_view m, Where w) { Record(Category::Console, Level::Important, m, w); }
void Log::Critical(std::string_view m, Where w) { Record(Category::Console, Level::Critical, m, w); }
void Log::Trivial(Category c, std::string_view m, Where w) { Record(c, Level::Trivial, m, w); }
void Log::Minor(Category c, std::string_view m, Where w) { Record(c, Level::Minor, m, w); }
void Log::Normal(Category c, std::string_view m, Where w) { Record(c, Level::Normal, m, w); }
void Log::Important(Category c, std::string_view m, Where w) { Record(c, Level::Important, m, w); }
void Log::Critical(Category c, std::string_view m, Where w) { Record(c, Level::Critical, m, w); }

namespace {
void appendStackText(const std::source_location& where, std::string& text) {
    std::string_view file = where.file_name();
    // Searches from the end for either kind of separator, so src/telemetry/Log.cpp is cut after
    // index 13 to Log.cpp; a name without a folder stays whole.
    for (size_t i = file.size(); i-- > 0;) {
        if (file[i] == '/' || file[i] == '\\') {
            file.remove_prefix(i + 1);
            break;
        }
    }
    char line[16];
    auto end = std::to_chars(line, line + sizeof line, where.line()).ptr;
    text.append(file);
    text += ':';
    text.append(line, end);
    text += ' ';
    text.append(where.function_name());
}
}  // namespace

std::string Log::StackText(const Where& where) {
    std::string text;
    appendStackText(where, text);
    return text;
}

void Log::Record(Category category, Level level, std::string_view message, Where where) {
    // Built in a reused buffer: a folded repeat then costs no allocation.
    thread_local std::string stack;
    stack.clear();
    appendStackText(where, stack);
    Instance().add(category, level, message, stack);
}

void Log::Record(Category category, Level level, std::string_view message, std::string_view stack) {
    Instance().add(category, level, message, stack);
}

void Log::Record(const LogMessage& message) { Instance().add(message); }

void Log::SetListener(Listener listener) { Instance().action = std::move(listener); }

void Log::Watch(std::string_view nvpKey, const std::optional<std::string>& nvpValue) {
    std::string key(nvpKey);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Assigning through the index replaces an earlier value, so hp and HP share one entry that
    // holds the latest.
    Instance().watches[std::move(key)] = nvpValue ? *nvpValue : std::string("<null>");
}

void Log::Watch(std::string_view nvpKey, const char* nvpValue) {
    Watch(nvpKey, nvpValue ? std::optional<std::string>(nvpValue) : std::nullopt);
}

bool Log::foldsInto(const LogMessage& last, Category category, Level level, std::string_view message,
                    std::string_view stack) const {
    return last.category == category && last.level == level && last.message == message && last.stack == stack;
}

void Log::notify() {
    if (action) action();
}

bool Log::consumed(Category category, Level level, std::string_view message, std::string_view stack) {
    // Console mode is tested first, so while it is on nothing is stored or folded, and only the
    // message text is passed on.
    if (useConsole) {
        engine::Debug::Log(std::string(message));
        return true;
    }
    // Only the newest record is compared, so A, A, B, A is stored as three records with counts 2,
    // 1 and 1. A folded record keeps the time and frame of its first occurrence.
    if (!messages.empty() && foldsInto(messages.back(), category, level, message, stack)) {
        ++messages.back().occurances;
        notify();
        return true;
    }
    return false;
}

void Log::dropOverflow() {
    // add calls this after each single append, so removing one record is enough: an append that
    // makes the size 8197 brings it back to 8196.
    if (static_cast<int>(messages.size()) > messageQueueSize) {
        messages.pop_front();
        notify();
    }
}

void Log::add(Category category, Level level, std::string_view message, std::string_view stack) {
    if (consumed(category, level, message, stack)) return;
    LogMessage& made = messages.emplace_back();
    made.time = engine::Time::realtimeSinceStartup();
    made.frame = engine::Time::frameCount();
    made.category = category;
    made.level = level;
    made.message.assign(message);
    made.stack.assign(stack);
    dropOverflow();
}

void Log::add(const LogMessage& record) {
    // A ready-made record keeps its own time, frame and count when appended; when folded, it adds
    // just one to the last record's count.
    if (consumed(record.category, record.level, record.message, record.stack)) return;
    messages.push_back(record);
    dropOverflow();
}

int Log::FilterLogs(Category categories, Level level, std::string_view keyword, int lockedAt) {
    std::string key(keyword);
    for (char& c : key) c = lower(c);
    size_t n = messages.size();
    // lockedAt counts from the oldest record: with 100 stored and 40 given, indexes 39 down to 0
    // are examined.
    if (lockedAt > 0) n = std::min(n, static_cast<size_t>(lockedAt));
    current.clear();
    for (size_t i = n; i-- > 0;) {
        const LogMessage& m = messages[i];
        if (static_cast<int>(m.category & categories) == 0) continue;
        if (m.level < level) continue;
        if (!containsIgnoreCase(m.message, key)) continue;
        current.push_back(m);
    }
    return static_cast<int>(current.size());
}

std::vector<LogMessage> Log::GetRange(int position, int pageSize) const {
    int size = static_cast<int>(current.size());
    if (pageSize >= size) return current;
    if (pageSize <= 0) return {};
    // The checks above leave 0 < pageSize < size, so a full page fits. With 25 results, a page
    // size of 10 and position 20, start becomes 15 and the last ten are returned; a negative
    // position gives the first page.
    int start = std::max(0, std::min(position, size - pageSize));
    return {current.begin() + start, current.begin() + start + pageSize};
}
