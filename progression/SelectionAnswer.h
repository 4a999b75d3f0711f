#pragma once

#include <nlohmann/json.hpp>

#include <string>

struct ServerResponse;

// How the level and chapter screens read the answer of their list request.
struct SelectionAnswer {
    enum class Kind {
        NoText,        // an empty answer: the screen's error message
        Failed,        // "success" false: logged, the error message
        TokenInvalid,  // "success" false and the errors mention "Token": the token-invalid screen
        Ok,            // "success" true: result holds the list
    };
    Kind kind = Kind::NoText;
    nlohmann::ordered_json result = nlohmann::ordered_json::array();  // the "result" list
    std::string errors;  // the "errors" member as text

    static SelectionAnswer Read(const ServerResponse& response);
};
