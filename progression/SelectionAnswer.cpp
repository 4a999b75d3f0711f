/*
 * Sorts the text of a list response into one of four kinds: empty text keeps the default kind,
 * text that does not parse to an object fails with a fixed message, and the success flag decides
 * the rest.
 */
#include "progression/SelectionAnswer.h"

#include "net/ServerResponse.h"

SelectionAnswer SelectionAnswer::Read(const ServerResponse& response) {
    SelectionAnswer answer;
    if (response.serverResponseCode.empty()) return answer;
    nlohmann::ordered_json body = nlohmann::ordered_json::parse(response.serverResponseCode, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        answer.kind = Kind::Failed;
        answer.errors = "the answer is not a JSON object";
        return answer;
    }
    if (body.contains("errors") && !body["errors"].is_null())
        answer.errors = body["errors"].is_string() ? body["errors"].get<std::string>() : body["errors"].dump();
    // A missing or non-boolean flag, such as the number 1, counts as a failure.
    const bool success = body.contains("success") && body["success"].is_boolean() && body["success"].get<bool>();
    if (!success) {
        // The search is case-sensitive: "Token expired" gives TokenInvalid, "token expired" gives
        // Failed.
        answer.kind = answer.errors.find("Token") != std::string::npos ? Kind::TokenInvalid : Kind::Failed;
        return answer;
    }
    answer.kind = Kind::Ok;
    if (body.contains("result") && body["result"].is_array()) answer.result = body["result"];
    return answer;
}
