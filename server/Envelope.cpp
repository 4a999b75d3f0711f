/*
 * Builds the two forms of the API's answer, with keys written in the order they are set because
 * the JSON type is ordered.
 */
#include "server/Envelope.h"

namespace server {

Envelope Envelope::Success(nlohmann::ordered_json result) {
    Envelope e;
    e.body = nlohmann::ordered_json::object();
    e.body["success"] = true;
    e.body["result"] = std::move(result);
    e.body["errors"] = nullptr;
    e.body["messages"] = nlohmann::ordered_json::array();
    e.body["result_info"] = nlohmann::ordered_json::object();
    return e;
}

Envelope Envelope::Failure(int code, const std::string& message, int httpStatus) {
    Envelope e;
    if (httpStatus == 0) {
        // Without an explicit status one is derived from the code: 101 gives 401, 404 stays 404,
        // and 7, outside 400 to 599, gives 400.
        if (code == ErrorCode::TokenInvalid || code == ErrorCode::OtherDeviceLoggedIn || code == ErrorCode::WrongCredentials)
            httpStatus = 401;
        else if (code >= 400 && code < 600)
            httpStatus = code;
        else
            httpStatus = 400;
    }
    e.httpStatus = httpStatus;
    e.body = nlohmann::ordered_json::object();
    e.body["success"] = false;
    e.body["result"] = nullptr;
    // Pairs that begin with a string make the list an object, not an array of arrays.
    e.body["errors"] = {{"code", code}, {"message", message}};
    e.body["messages"] = nlohmann::ordered_json::array({message});
    e.body["result_info"] = nlohmann::ordered_json::object();
    return e;
}

}  // namespace server
