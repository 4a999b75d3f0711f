/*
 * Measures nesting with a flat scan before any recursive handling of the JSON begins, and turns
 * unusable bodies into a JSON null.
 */
#include "server/JsonLimits.h"

namespace server {

int JsonLimits::Depth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // In "a\"[" the escaped quote does not end the string, so the bracket after it is not
            // counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For [[],{}] the depth goes 1, 2, 1, 2, so the result is 2.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

nlohmann::ordered_json JsonLimits::ParseObject(const std::string& text, int maxDepth) {
    if (Depth(text) > maxDepth) return nullptr;
    auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return nullptr;
    return parsed;
}

}  // namespace server
