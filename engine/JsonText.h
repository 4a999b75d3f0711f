#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// Nesting a document read from outside may have: far more than any of our formats use.
inline constexpr int kMaxJsonTextDepth = 64;

// What to do with arrays and objects nested deeper than the limit.
enum class JsonDeepPolicy {
    Refuse,  // the whole document is refused
    Drop,    // the deep value is left out, with its key or its array entry
};

// Why a text gave no document.
struct JsonTextFault {
    enum class Kind { None, Syntax, TooDeep };
    Kind kind = Kind::None;
    int line = 0;    // where the parser stopped (from 1; 0 when it said nowhere)
    int column = 0;
    std::string message;  // the parser's words, without its prefix and at most 200 characters
};

namespace jsontext_detail {

template <class T>
struct IsOrderedMap : std::false_type {};
template <class K, class V, class L, class A>
struct IsOrderedMap<nlohmann::ordered_map<K, V, L, A>> : std::true_type {};

inline bool ReadLeadingNumber(std::string_view& text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// "[json.exception.parse_error.101] parse error at line 2, column 5: syntax error ..." becomes
// line 2, column 5 and "syntax error ...".
inline void DescribeParserFault(std::string_view what, JsonTextFault& fault) {
    if (auto bracket = what.find("] "); bracket != std::string_view::npos) what.remove_prefix(bracket + 2);
    if (auto at = what.find("at line "); at != std::string_view::npos) {
        std::string_view rest = what.substr(at + 8);
        int line = 0, column = 0;
        bool lineRead = ReadLeadingNumber(rest, line) && rest.substr(0, 9) == ", column ";
        if (lineRead) rest.remove_prefix(9);
        if (lineRead && ReadLeadingNumber(rest, column) && rest.substr(0, 2) == ": ") {
            fault.line = line;
            fault.column = column;
            what = rest.substr(2);
        }
    }
    constexpr std::size_t kMax = 200;  // the parser quotes what it read last, which can be most of the text
    fault.message = what.size() <= kMax ? std::string(what) : std::string(what.substr(0, kMax)) + "...";
}

// Builds the document from the parser's events in time linear in the text: no callback that
// rescans a parent on every close, members of large ordered objects found through an index
// instead of a scan of the members before them, and no member copied as the lists grow.
// Nesting is bounded while building.
template <class Json>
class Builder {
public:
    using string_t = typename Json::string_t;
    using object_t = typename Json::object_t;

    Builder(int maxDepth, JsonDeepPolicy policy) : maxDepth_(maxDepth), policy_(policy) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(typename Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(typename Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(typename Json::number_float_t v, const string_t&) { return Put(Json(v)); }
    bool string(string_t& v) { return Put(Json(std::move(v))); }
    bool binary(typename Json::binary_t& v) { return Put(Json(typename Json::binary_t(std::move(v)))); }

    bool start_object(std::size_t) { return Open(Json::value_t::object); }
    bool start_array(std::size_t) { return Open(Json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(string_t& k) {
        if (skipped_ == 0) key_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        fault_.kind = JsonTextFault::Kind::Syntax;
        DescribeParserFault(e.what(), fault_);
        return false;
    }

    Json& root() { return root_; }
    const JsonTextFault& fault() const { return fault_; }

private:
    struct Open_ {
        Json* value;
        // A large ordered object's members while it is open: movable pairs, so that growing the
        // list moves members instead of copying them (the object's own pairs have const keys),
        // and their positions by key. Small objects are built in place.
        std::vector<std::pair<string_t, Json>> members;
        std::unordered_map<string_t, std::size_t> index;
    };
    static constexpr std::size_t kIndexFrom = 16;  // small objects are scanned

    bool Open(typename Json::value_t type) {
        if (skipped_ > 0) {
            ++skipped_;
            return true;
        }
        if (static_cast<int>(open_.size()) >= maxDepth_) {
            if (policy_ == JsonDeepPolicy::Drop) {
                skipped_ = 1;
                return true;
            }
            fault_.kind = JsonTextFault::Kind::TooDeep;
            fault_.message = "arrays and objects nest deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        Json* slot = Place(Json(type));
        open_.push_back({slot, {}, {}});
        return true;
    }

    bool Close() {
        if (skipped_ > 0) {
            --skipped_;
            return true;
        }
        if constexpr (IsOrderedMap<object_t>::value) {
            Open_& top = open_.back();
            if (top.value->is_object() && !top.members.empty()) {
                auto& members = static_cast<typename object_t::Container&>(top.value->template get_ref<object_t&>());
                members.reserve(top.members.size());
                for (auto& member : top.members) members.emplace_back(std::move(member.first), std::move(member.second));
            }
        }
        open_.pop_back();
        return true;
    }

    bool Put(Json&& value) {
        if (skipped_ == 0) Place(std::move(value));
        return true;
    }

    // Puts a value where the document stands now: the top level, the end of the open array, or
    // the open object's member under the last key (a repeated key keeps its place, the last
    // value wins, as the library's own parser does).
    Json* Place(Json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Open_& top = open_.back();
        if (top.value->is_array()) {
            auto& array = top.value->template get_ref<typename Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        if constexpr (IsOrderedMap<object_t>::value) {
            auto& own = static_cast<typename object_t::Container&>(top.value->template get_ref<object_t&>());
            if (top.index.empty()) {
                // Small: the object's own members, scanned.
                for (auto& member : own)
                    if (member.first == key_) return &(member.second = std::move(value));
                if (own.size() + 1 < kIndexFrom) {
                    own.emplace_back(std::move(key_), std::move(value));
                    return &own.back().second;
                }
                // Large from here on: the members move to the open list and are indexed.
                top.members.reserve(own.size() * 2 + 2);
                top.index.reserve(own.size() * 2 + 2);
                for (auto& member : own) {
                    top.index.emplace(member.first, top.members.size());
                    top.members.emplace_back(member.first, std::move(member.second));
                }
                own.clear();
                top.index.emplace(key_, top.members.size());
            } else {
                auto [it, added] = top.index.try_emplace(key_, top.members.size());
                if (!added) return &(top.members[it->second].second = std::move(value));
            }
            top.members.emplace_back(std::move(key_), std::move(value));
            return &top.members.back().second;
        } else {
            auto& object = top.value->template get_ref<object_t&>();
            Json& slot = object[std::move(key_)];
            slot = std::move(value);
            return &slot;
        }
    }

    int maxDepth_;
    JsonDeepPolicy policy_;
    Json root_;
    std::vector<Open_> open_;
    string_t key_;
    int skipped_ = 0;  // containers open inside a dropped one
    JsonTextFault fault_;
};

}  // namespace jsontext_detail

// Parses JSON text that comes from outside the program (files, replies, caches) in time about
// linear in its length. Nothing is thrown: a syntax fault, a number out of range, or (with
// JsonDeepPolicy::Refuse) arrays and objects nested deeper than maxDepth give a discarded value,
// and fault, when given, says why and where. Deep documents are bounded while parsing because
// copying and destroying a value recurse as deeply as it nests.
template <class Json>
Json ParseJsonText(std::string_view text, int maxDepth = kMaxJsonTextDepth, JsonTextFault* fault = nullptr,
                   JsonDeepPolicy policy = JsonDeepPolicy::Refuse) {
    jsontext_detail::Builder<Json> builder(maxDepth, policy);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const typename Json::exception& e) {
        JsonTextFault thrown;
        thrown.kind = JsonTextFault::Kind::Syntax;
        jsontext_detail::DescribeParserFault(e.what(), thrown);
        if (fault) *fault = std::move(thrown);
        return Json(Json::value_t::discarded);
    }
    if (fault) *fault = builder.fault();
    if (!parsed) return Json(Json::value_t::discarded);
    return std::move(builder.root());
}

// The member key of a JSON object when it holds a value of T's kind (a string, a boolean, any
// number for floating-point T, an integer for other T); otherwise, or when the member is missing
// or the value is no object, the fallback. Documents from outside are read leniently this way.
template <class T, class Json>
T JsonMemberOr(const Json& object, const char* key, T fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) return it->template get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) return it->template get<bool>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (it->is_number()) return it->template get<T>();
    } else {
        if (it->is_number_integer()) return it->template get<T>();
    }
    return fallback;
}

// Whether the member key of a JSON object is set: true, or a number other than 0.
template <class Json>
bool JsonFlag(const Json& object, const char* key) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    if (it == object.end()) return false;
    if (it->is_boolean()) return it->template get<bool>();
    return it->is_number() && it->template get<double>() != 0;
}

}  // namespace engine
