#include "telemetry/LogableClass.h"

#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Quorvane {
namespace {

constexpr size_t npos = std::string_view::npos;

bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool startsWith(std::string_view s, size_t at, std::string_view prefix) {
    return at <= s.size() && s.substr(at).starts_with(prefix);
}

// If the keyword "operator" starts at i, the index just past the operator's symbol
// (so that "operator()" or "operator<" do not read as brackets); otherwise i.
size_t skipOperator(std::string_view s, size_t i) {
    constexpr std::string_view kw = "operator";
    if (!startsWith(s, i, kw) || (i > 0 && isIdent(s[i - 1]))) return i;
    size_t j = i + kw.size();
    if (j < s.size() && isIdent(s[j])) return i;  // an identifier such as "operators"
    if (startsWith(s, j, "()") || startsWith(s, j, "[]")) return j + 2;
    size_t k = j;
    while (k < s.size() && s[k] != '\0' && std::strchr("+-*/%^&|~!=<>,", s[k])) ++k;
    if (k > j) return k;
    if (k < s.size() && s[k] == ' ') {  // "operator new", "operator delete", conversions
        ++k;
        while (k < s.size() && (isIdent(s[k]) || s[k] == ':')) ++k;
    }
    return k;
}

// Walks s from `from`, tracking bracket depth; stops at the first character for which
// stop(i, depth) holds and returns its index, or npos.
template <class Stop>
size_t scan(std::string_view s, size_t from, Stop stop) {
    int depth = 0;
    for (size_t i = from; i < s.size();) {
        size_t past = skipOperator(s, i);
        if (past != i) {
            i = past;
            continue;
        }
        char c = s[i];
        if (stop(i, depth)) return i;
        if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == '>' || c == ']' || c == '}') --depth;
        ++i;
    }
    return npos;
}

size_t findParams(std::string_view s, size_t from) {
    return scan(s, from, [&](size_t i, int depth) { return depth == 0 && s[i] == '('; });
}

size_t findClose(std::string_view s, size_t open) {
    // Scanning from inside the brackets, the match is the first ')' back at depth 0.
    return scan(s, open + 1, [&](size_t i, int depth) { return depth == 0 && s[i] == ')'; });
}

std::vector<std::string_view> splitScopes(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t sep = scan(name, start, [&](size_t i, int depth) {
            return depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':';
        });
        if (sep == npos) break;
        parts.push_back(name.substr(start, sep - start));
        start = sep + 2;
    }
    parts.push_back(name.substr(start));
    return parts;
}

std::string_view withoutTemplateArgs(std::string_view part) {
    if (startsWith(part, 0, "operator")) return part;
    size_t lt = part.find('<');
    return lt == npos ? part : part.substr(0, lt);
}

std::string classMethodOf(std::string_view sig) {
    if (size_t with = sig.find(" [with "); with != npos) sig = sig.substr(0, with);
    size_t params = findParams(sig, 0);
    if (params == npos) return "";
    // The name starts after the last blank outside brackets (return type, "static", "virtual").
    size_t nameStart = 0;
    scan(sig.substr(0, params), 0, [&](size_t i, int depth) {
        if (depth == 0 && sig[i] == ' ') nameStart = i + 1;
        return false;
    });
    for (;;) {
        auto parts = splitScopes(sig.substr(nameStart, params - nameStart));
        std::string_view method = withoutTemplateArgs(parts.back());
        std::string_view cls = parts.size() >= 2 ? withoutTemplateArgs(parts[parts.size() - 2]) : "";
        if (cls == "{anonymous}") cls = "";
        if (method.empty()) return "";
        // A lambda or a local class inside this function: "f()::<lambda()>", "f()::Local::g()".
        size_t close = findClose(sig, params);
        if (close != npos && startsWith(sig, close + 1, "::")) {
            size_t next = close + 3;
            bool lambda = startsWith(sig, next, "<lambda") || startsWith(sig, next, "{lambda");
            size_t nextParams = lambda ? npos : findParams(sig, next);
            if (nextParams != npos) {
                nameStart = next;
                params = nextParams;
                continue;
            }
        }
        std::string out;
        if (!cls.empty()) {
            out.append(cls);
            out += '.';
        }
        out.append(method);
        return out;
    }
}

// Prefix per calling function; the signature text lives as long as the program.
const std::string& prefixFor(const char* signature) {
    thread_local std::unordered_map<const char*, std::string> cache;
    auto it = cache.find(signature);
    if (it != cache.end()) return it->second;
    std::string name = classMethodOf(signature);
    if (!name.empty()) name += " : ";
    return cache.emplace(signature, std::move(name)).first->second;
}

}  // namespace

std::string LogableClass::ClassMethodName(std::string_view signature) { return classMethodOf(signature); }

std::string LogableClass::AddClassMethodToMsg(std::string_view message, Where where) {
    const std::string& prefix = prefixFor(where.function_name());
    std::string out;
    out.reserve(prefix.size() + message.size());
    out += prefix;
    out.append(message);
    return out;
}

void LogableClass::QVLOG_Trace(std::string_view message, Log::Category cat, Where where) {
    Log::Record(cat, Log::Level::Trivial, AddClassMethodToMsg(message, where), where);
}
void LogableClass::QVLOG_Minor(std::string_view message, Log::Category cat, Where where) {
    Log::Record(cat, Log::Level::Minor, AddClassMethodToMsg(message, where), where);
}
void LogableClass::QVLOG_Normal(std::string_view message, Log::Category cat, Where where) {
    Log::Record(cat, Log::Level::Normal, AddClassMethodToMsg(message, where), where);
}
void LogableClass::QVLOG_Important(std::string_view message, Log::Category cat, Where where) {
    Log::Record(cat, Log::Level::Important, AddClassMethodToMsg(message, where), where);
}
void LogableClass::QVLOG_Critical(std::string_view message, Log::Category cat, Where where) {
    Log::Record(cat, Log::Level::Critical, AddClassMethodToMsg(message, where), where);
}

}  // namespace Quorvane
