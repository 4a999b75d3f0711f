/*
 * Parses a response body leniently: the raw text is kept in any case, and each known key is taken
 * over separately.
 */
#include "net/ServerResponse.h"
#include "engine/JsonText.h"

void ServerResponse::setServerResponse(const std::string& jsonString) {
    serverResponseCode = jsonString;
    // Clearing first keeps a reused object from showing values of an earlier answer. The headers
    // and statusCode are left to the caller.
    error = nullptr;
    messages = nullptr;
    result = nullptr;
    result_info = nullptr;
    success = false;

    nlohmann::ordered_json body = engine::ParseJsonText<nlohmann::ordered_json>(jsonString);
    if (body.is_discarded() || !body.is_object()) return;
    if (auto it = body.find("errors"); it != body.end() && it->is_array()) error = *it;
    if (auto it = body.find("messages"); it != body.end()) messages = *it;
    if (auto it = body.find("result"); it != body.end() && it->is_array()) result = *it;
    if (auto it = body.find("result_info"); it != body.end()) result_info = *it;
    if (auto it = body.find("success"); it != body.end() && it->is_boolean()) success = it->get<bool>();
}
