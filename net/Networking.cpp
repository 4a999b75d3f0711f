/*
 * Turns the game's request parameters into an HttpRequest, hands it to the shared HttpClient, and
 * translates the outcome into the response types the callers know. NetworkRequest is BuildRequest
 * followed by Send; a caller that wants to alter the request calls the two itself. Building reads
 * and clears a global one-shot flag, so it has a side effect beyond its return value.
 */
#include "net/Networking.h"

#include "config/FrameworkConstant.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "model/GameDataCtx.h"
#include "platform/HttpClient.h"

platform::HttpRequest Networking::BuildRequest(const std::string& httpMethod, const std::string& url,
                                               const std::optional<Fields>& params, const std::optional<std::string>& body) {
    platform::HttpRequest r;
    // The comparison is case-sensitive: "PUT" stays "PUT", while "get" or an empty string becomes
    // "POST".
    r.method = (httpMethod == "GET" || httpMethod == "PUT" || httpMethod == "DELETE") ? httpMethod : "POST";
    r.url = url;
    if (params) r.fields = *params;
    r.body = body;
    r.keepAlive = false;
    r.headers = {{"Accept", "application/json"},
                 {"Content-Type", "application/json"},
                 {"App-Client", engine::Application::identifier()},
                 {"App-Version", engine::Application::version()},
                 {"User-Agent", FrameworkConstant::UserAgent()}};
    // The flag is spent when the request is built, not when it is sent, so a built request that is
    // then dropped takes the credential with it.
    if (GameDataCtx::needAuthorizationHeader) {
        r.headers.emplace_back("Authorization", GameDataConstant::DeveloperAuthorization());
        GameDataCtx::needAuthorizationHeader = false;
    }
    return r;
}

void Networking::NetworkRequest(const std::string& httpMethod, const std::string& url, const std::optional<Fields>& params,
                                const std::optional<std::string>& body, OnSuccess onDownloadSuccess,
                                OnFailure onDownloadFailure, const engine::Lifetime* owner) {
    Send(BuildRequest(httpMethod, url, params, body), std::move(onDownloadSuccess), std::move(onDownloadFailure), owner);
}

void Networking::Send(platform::HttpRequest request, OnSuccess onDownloadSuccess, OnFailure onDownloadFailure,
                      const engine::Lifetime* owner) {
    platform::HttpClient::Callbacks callbacks;
    // The body is parsed when the answer is delivered, even if no success callback was given.
    callbacks.onResponse = [onDownloadSuccess](const platform::HttpResponse& answer) {
        ServerResponse response;
        response.setServerResponse(answer.body);
        response.headers = answer.headers;
        response.statusCode = answer.statusCode;
        if (onDownloadSuccess) onDownloadSuccess(response);
    };
    callbacks.onFailure = [onDownloadFailure](const platform::HttpFailure& failure) {
        ErrorResponse error;
        error.result = false;
        error.message = failure.message;
        error.type = platform::HttpFailure::KindName(failure.kind);
        // The last status seen before the failure, for example that of a redirect; 0 when no
        // status arrived.
        error.statusCode = failure.statusCode;
        if (onDownloadFailure) onDownloadFailure(error);
    };
    platform::HttpClient::Shared().Send(std::move(request), std::move(callbacks), owner);
}
