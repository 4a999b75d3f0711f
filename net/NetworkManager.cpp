#include "net/NetworkManager.h"

#include "engine/Ref.h"
#include "platform/HttpLog.h"

void NetworkManager::PostRequest(ManagerType, const std::string& url, const std::optional<Fields>& wwwParams,
                                 Networking::OnSuccess onSuccess, Networking::OnFailure onFailure) {
    Request("POST", url, wwwParams, std::nullopt, std::move(onSuccess), std::move(onFailure));
}

void NetworkManager::PostRequest(ManagerType, const std::string& url, const std::string& body,
                                 const std::optional<Fields>& wwwParams, Networking::OnSuccess onSuccess,
                                 Networking::OnFailure onFailure) {
    Request("POST", url, wwwParams, body, std::move(onSuccess), std::move(onFailure));
}

void NetworkManager::GetRequest(ManagerType, const std::string& url, const std::optional<Fields>& wwwParams,
                                Networking::OnSuccess onSuccess, Networking::OnFailure onFailure) {
    Request("GET", url, wwwParams, std::nullopt, std::move(onSuccess), std::move(onFailure));
}

void NetworkManager::PutRequest(ManagerType, const std::string& url, const std::string& body,
                                Networking::OnSuccess onSuccess, Networking::OnFailure onFailure) {
    Request("PUT", url, std::nullopt, body, std::move(onSuccess), std::move(onFailure));
}

void NetworkManager::Request(const std::string& method, const std::string& url, const std::optional<Fields>& wwwParams,
                             const std::optional<std::string>& body, Networking::OnSuccess onSuccess,
                             Networking::OnFailure onFailure) {
    platform::HttpRequest shown;
    shown.url = url;
    if (wwwParams) shown.fields = *wwwParams;
    shown.body = body;
    QVLOG_Normal(platform::HttpLog::RequestLine(shown), Log::Category::Network);

    engine::Ref<NetworkManager> self(this);
    Networking::NetworkRequest(
        method, url, wwwParams.value_or(Fields{}), body,
        [self, onSuccess](const ServerResponse& response) {
            if (!self) return;
            self->QVLOG_Normal(platform::HttpLog::ResponseLine(response.statusCode), Log::Category::Network);
            if (onSuccess) onSuccess(response);
        },
        [self, onFailure](const ErrorResponse& error) {
            if (!self) return;
            self->QVLOG_Important("[Response] Fail, status code = " + std::to_string(error.statusCode) + " (" + error.type +
                                      ")",
                                  Log::Category::Network);
            if (onFailure) onFailure(error);
        },
        platform::RedirectRule::ByHeader("redirection", {301, 303, 307}), this);
}
