#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// One request of a game server's API, as APICallHandler assembles it: the method, the path
// under the API's base address (or the whole address of another server), form fields in order, and a JSON body
// (which takes precedence over the fields when present).
struct APIRequest {
    using Fields = std::vector<std::pair<std::string, std::string>>;

    std::string method;  // "POST", "GET", "PUT", "DELETE"
    std::string path;    // relative to the API's base address, e.g. "question/detail"
    Fields fields;
    std::optional<std::string> body;
    bool underApiBase = true;  // false: path is the whole address (the event-log and level editor servers)

    // The value of a field, or nullopt when the request has none of that name.
    std::optional<std::string> Field(const std::string& name) const {
        for (const auto& [key, value] : fields)
            if (key == name) return value;
        return std::nullopt;
    }
};
