#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Nesting a document read from outside may have: far more than any of our formats use.
inline constexpr int kMaxJsonTextDepth = 64;

// Parses JSON text that comes from outside the program (files, replies, caches). Nothing is
// thrown: a syntax fault, a number out of range, or arrays and objects nested deeper than
// maxDepth all give a discarded value. Deep documents are refused while parsing because the
// parser copies members as deeply as they nest, which would exhaust the stack.
template <class Json>
Json ParseJsonText(std::string_view text, int maxDepth = kMaxJsonTextDepth) {
    bool tooDeep = false;
    typename Json::parser_callback_t refuseDeep = [&](int depth, typename Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= maxDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        Json document = Json::parse(text.begin(), text.end(), refuseDeep, false);
        if (!tooDeep) return document;
    } catch (const typename Json::exception&) {
    }
    return Json(Json::value_t::discarded);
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
