#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace server {

// Reading a request body: a JSON object nested no deeper than a limit (deeper bodies are
// refused before parsing, so that no step of the server recurses that far).
class JsonLimits {
public:
    // The depth of the deepest array or object, counting brackets outside strings.
    static int Depth(const std::string& text);
    // The body's object, or null when it is not JSON, not an object or too deep.
    static nlohmann::ordered_json ParseObject(const std::string& text, int maxDepth);
};

}  // namespace server
