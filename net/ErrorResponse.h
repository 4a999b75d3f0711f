#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// What a request that received no answer reports (connection error, time-out, abort). Callers
// use it only to know that the request failed.
struct ErrorResponse {
    bool result = false;
    std::string message;
    std::string type;
    int statusCode = 0;  // 0 when there was no answer
    std::optional<std::map<std::string, std::vector<std::string>>> headers;  // none without an answer
};
