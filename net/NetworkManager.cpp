/*
 * Funnels the POST, GET and PUT methods into Request, which builds the request through Networking,
 * adds the redirect rule and sends it. Transport offers the same route as a plain function, so
 * another object can send through this manager without knowing it. The only state shared between
 * managers is the log sink, which Awake sets on the common HTTP client.
 */
#include "net/NetworkManager.h"

#include "engine/Ref.h"
#include "platform/HttpClient.h"

#include <mutex>

void NetworkManager::Awake() {
    static std::once_flag once;
    // The client is shared by the whole process, so the sink is set once however many managers
    // wake. LogHttp is static, so the sink does not depend on the first manager staying alive.
    std::call_once(once, [] { platform::HttpClient::Shared().SetLogSink(&NetworkManager::LogHttp); });
}

void NetworkManager::LogHttp(const std::string& line, bool isWarning) {
    if (isWarning)
        QVLOG_Important(line, Log::Category::Network);
    else
        QVLOG_Normal(line, Log::Category::Network);
}

void NetworkManager::Request(const std::string& method, const std::string& url, const std::optional<Fields>& wwwParams,
                             const std::optional<std::string>& body, OnSuccess onSuccess, OnFailure onFailure) {
    platform::HttpRequest request = Networking::BuildRequest(method, url, wwwParams, body);
    request.redirect = platform::RedirectRule::ByHeader("redirection");
    // Passing this ties the reply to the component, which is how replies are dropped after its
    // destruction.
    Networking::Send(std::move(request), std::move(onSuccess), std::move(onFailure), this);
}

void NetworkManager::PostRequest(int, const std::string& url, const std::optional<Fields>& wwwParams, OnSuccess onSuccess,
                                 OnFailure onFailure) {
    Request("POST", url, wwwParams, std::nullopt, std::move(onSuccess), std::move(onFailure));
}

void NetworkManager::PostRequest(int, const std::string& url, const std::string& body, const std::optional<Fields>& wwwParams,
                                 OnSuccess onSuccess, OnFailure onFailure) {
    // An empty string still arrives as a given body, unlike the nullopt of the overload above.
    Request("POST", url, wwwParams, body, std::move(onSuccess), std::move(onFailure));
}

void NetworkManager::GetRequest(int, const std::string& url, const std::optional<Fields>& wwwParams, OnSuccess onSuccess,
                                OnFailure onFailure) {
    Request("GET", url, wwwParams, std::nullopt, std::move(onSuccess), std::move(onFailure));
}

void NetworkManager::PutRequest(int, const std::string& url, const std::string& body, OnSuccess onSuccess, OnFailure onFailure) {
    Request("PUT", url, std::nullopt, body, std::move(onSuccess), std::move(onFailure));
}

std::function<void(const APIRequest&, NetworkManager::OnSuccess, NetworkManager::OnFailure)> NetworkManager::Transport(
    const std::string& baseUrl) {
    engine::Ref<NetworkManager> self(this);
    return [self, baseUrl](const APIRequest& request, OnSuccess onSuccess, OnFailure onFailure) {
        // The function can outlive the manager. It then reports a failure instead of staying
        // silent, so a caller waiting for an outcome can finish.
        if (!self) {
            ErrorResponse gone;
            gone.message = "the network manager is gone";
            gone.type = "NoTransport";
            if (onFailure) onFailure(gone);
            return;
        }
        std::optional<Fields> fields;
        // An empty field list is passed as no fields at all.
        if (!request.fields.empty()) fields = request.fields;
        // The two parts are joined as they are: "/api/" and "logout" give "/api/logout", while a
        // path with a leading slash would double it.
        self->Request(request.method, baseUrl + request.path, fields, request.body, std::move(onSuccess), std::move(onFailure));
    };
}
