#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

// What a request that received an HTTP answer reports, whatever its status code. Callers that
// need the payload parse serverResponseCode again themselves.
struct ServerResponse {
    std::string serverResponseCode;  // the whole response body as text
    std::map<std::string, std::vector<std::string>> headers;  // names in lower case
    int statusCode = 0;
    nlohmann::ordered_json error;     // the body's "errors" when it is an array, else null
    nlohmann::ordered_json messages;  // the body's "messages"
    nlohmann::ordered_json result;    // the body's "result" when it is an array, else null
    nlohmann::ordered_json result_info;
    bool success = false;

    // Keeps the text and fills the other members from it; a body that is not JSON leaves them
    // empty without an error.
    void setServerResponse(const std::string& jsonString);
};
