#include "net/Networking.h"

#include "config/FrameworkConstant.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "model/GameDataCtx.h"
#include "platform/HttpClient.h"

platform::HttpRequest Networking::BuildRequest(const std::string& httpMethod, const std::string& url,
                                               const std::optional<Fields>& params, const std::optional<std::string>& body) {
    platform::HttpRequest request;
    const bool known = httpMethod == "POST" || httpMethod == "GET" || httpMethod == "PUT" || httpMethod == "DELETE";
    request.method = known ? httpMethod : "POST";
    request.url = url;
    request.keepAlive = false;
    request.timeoutSeconds = timeoutSeconds;
    request.stallSeconds = stallSeconds;
    if (params) request.fields = *params;
    if (body) request.body = *body;
    request.headers = {{"Accept", "application/json"},
                       {"Content-Type", "application/json"},
                       {"App-Client", engine::Application::identifier()},
                       {"App-Version", engine::Application::version()},
                       {"User-Agent", FrameworkConstant::UserAgent()}};
    if (GameDataCtx::needAuthorizationHeader) {
        GameDataCtx::needAuthorizationHeader = false;
        const std::string& credential = GameDataConstant::DeveloperAuthorization();
        if (credential.empty())
            engine::Debug::LogWarning("[Networking] No developer credential is configured; the request goes without one");
        else
            request.headers.emplace_back("Authorization", credential);
    }
    return request;
}

ServerResponse Networking::ToServerResponse(const platform::HttpResponse& response) {
    ServerResponse out;
    out.setServerResponse(response.body);
    out.headers = response.headers;
    out.statusCode = response.statusCode;
    return out;
}

ErrorResponse Networking::ToErrorResponse(const platform::HttpFailure& failure) {
    ErrorResponse out;
    out.result = false;
    out.message = failure.message;
    out.type = platform::HttpFailure::KindName(failure.kind);
    out.statusCode = failure.statusCode;
    return out;
}

void Networking::NetworkRequest(const std::string& httpMethod, const std::string& url, const std::optional<Fields>& params,
                                const std::optional<std::string>& body, OnSuccess onDownloadSuccess,
                                OnFailure onDownloadFailure, const platform::RedirectRule& redirect,
                                const engine::Lifetime* owner) {
    platform::HttpRequest request = BuildRequest(httpMethod, url, params, body);
    request.redirect = redirect;
    platform::HttpClient::Callbacks callbacks;
    callbacks.onResponse = [onDownloadSuccess](const platform::HttpResponse& response) {
        if (onDownloadSuccess) onDownloadSuccess(ToServerResponse(response));
    };
    callbacks.onFailure = [onDownloadFailure](const platform::HttpFailure& failure) {
        if (onDownloadFailure) onDownloadFailure(ToErrorResponse(failure));
    };
    platform::HttpClient::Shared().Send(std::move(request), std::move(callbacks), owner);
}
