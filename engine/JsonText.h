#pragma once

#include <string_view>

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

}  // namespace engine
