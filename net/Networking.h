#pragma once

#include "net/ErrorResponse.h"
#include "net/ServerResponse.h"
#include "platform/HttpRequest.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Lifetime;
}

// One HTTP request of the game with its fixed headers, and its outcome as a ServerResponse (an
// answer arrived, whatever its status) or an ErrorResponse (no answer). Sent through the
// process's HTTP client; reports exactly once, on the main thread, unless the owner is gone.
class Networking {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    using OnSuccess = std::function<void(const ServerResponse&)>;
    using OnFailure = std::function<void(const ErrorResponse&)>;

    // "POST", "GET", "PUT" and "DELETE" as they are, any other text as POST. Headers in order:
    // Accept, Content-Type (JSON; a form's own type replaces it), App-Client, App-Version,
    // User-Agent, and Authorization with the developer credential when the one-shot flag
    // GameDataCtx::needAuthorizationHeader is set (the flag is cleared). A body takes
    // precedence over the fields. Without keep-alive.
    static platform::HttpRequest BuildRequest(const std::string& httpMethod, const std::string& url,
                                              const std::optional<Fields>& params, const std::optional<std::string>& body);

    // Sends a built request (NetworkManager adds its redirect rule first).
    static void Send(platform::HttpRequest request, OnSuccess onDownloadSuccess, OnFailure onDownloadFailure,
                     const engine::Lifetime* owner = nullptr);

    static void NetworkRequest(const std::string& httpMethod, const std::string& url, const std::optional<Fields>& params,
                               const std::optional<std::string>& body, OnSuccess onDownloadSuccess,
                               OnFailure onDownloadFailure, const engine::Lifetime* owner = nullptr);
    static void NetworkRequest(const std::string& httpMethod, const std::string& url, const std::optional<Fields>& params,
                               OnSuccess onDownloadSuccess, OnFailure onDownloadFailure,
                               const engine::Lifetime* owner = nullptr) {
        NetworkRequest(httpMethod, url, params, std::nullopt, std::move(onDownloadSuccess), std::move(onDownloadFailure), owner);
    }
};
