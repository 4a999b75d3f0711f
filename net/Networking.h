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

// One request to a game server with the game's fixed headers, and its outcome turned into a
// ServerResponse (an answer arrived, whatever its status) or an ErrorResponse (no answer).
class Networking {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    using OnSuccess = std::function<void(const ServerResponse&)>;
    using OnFailure = std::function<void(const ErrorResponse&)>;

    // How long a whole exchange, and a wait without any byte moving, may take before the request
    // fails without an answer (the HTTP client's defaults unless set).
    static inline double timeoutSeconds = platform::HttpRequest{}.timeoutSeconds;
    static inline double stallSeconds = platform::HttpRequest{}.stallSeconds;

    // The request as it leaves: "POST", "GET", "PUT" and "DELETE" as they are, any other method
    // as POST; no keep-alive; fields as a URL-encoded form unless a body is given (the body wins).
    // Takes the one-shot developer authorization flag when it is set.
    static platform::HttpRequest BuildRequest(const std::string& httpMethod, const std::string& url,
                                              const std::optional<Fields>& params, const std::optional<std::string>& body);

    // Sends one request and reports exactly once, on a later frame (unless the owner dies first).
    static void NetworkRequest(const std::string& httpMethod, const std::string& url, const std::optional<Fields>& params,
                               const std::optional<std::string>& body, OnSuccess onDownloadSuccess,
                               OnFailure onDownloadFailure, const platform::RedirectRule& redirect = {},
                               const engine::Lifetime* owner = nullptr);
    static void NetworkRequest(const std::string& httpMethod, const std::string& url, const std::optional<Fields>& params,
                               OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
        NetworkRequest(httpMethod, url, params, std::nullopt, std::move(onDownloadSuccess), std::move(onDownloadFailure));
    }

    static ServerResponse ToServerResponse(const platform::HttpResponse& response);
    static ErrorResponse ToErrorResponse(const platform::HttpFailure& failure);
};
