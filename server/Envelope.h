#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace server {

// Error codes the game acts on, and the server's own. A message never holds the word the game
// reads as an expired token unless the token is the problem.
namespace ErrorCode {
constexpr int TokenInvalid = 100;       // missing, unknown or logged out: the message names the "Token"
constexpr int OtherDeviceLoggedIn = 101;
constexpr int WrongCredentials = 102;
constexpr int BadRequest = 400;
constexpr int NoAccess = 403;
constexpr int NotFound = 404;
constexpr int TooLarge = 413;
constexpr int Internal = 500;
}  // namespace ErrorCode

// One answer of the API: the HTTP status and the envelope the game reads, with "success",
// "result", "errors" (code and message), "messages" and "result_info" always present.
struct Envelope {
    int httpStatus = 200;
    nlohmann::ordered_json body;

    static Envelope Success(nlohmann::ordered_json result);
    static Envelope Failure(int code, const std::string& message, int httpStatus = 0);
};

}  // namespace server
