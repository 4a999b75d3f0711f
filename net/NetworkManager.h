#pragma once

#include "net/APIRequest.h"
#include "net/Networking.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <functional>
#include <optional>
#include <string>

// Sends the game's requests for the object it hangs on: every request and answer is logged
// (passwords and tokens masked, no answer body), and a 301, 303 or 307 answer naming a
// "redirection" address is followed with a GET there (at most 5 in a row, then a failure)
// instead of being reported. A reply that arrives after this component is destroyed reaches
// nobody. The first argument of the request methods (the manager type) is passed by callers
// and not used.
class NetworkManager : public Quorvane::LogableMonoBahaviour {
public:
    using Fields = Networking::Fields;
    using OnSuccess = Networking::OnSuccess;
    using OnFailure = Networking::OnFailure;

    void PostRequest(int managerTye, const std::string& url, const std::optional<Fields>& wwwParams, OnSuccess onSuccess,
                     OnFailure onFailure);
    void PostRequest(int managerTye, const std::string& url, const std::string& body, const std::optional<Fields>& wwwParams,
                     OnSuccess onSuccess, OnFailure onFailure);
    void GetRequest(int managerTye, const std::string& url, const std::optional<Fields>& wwwParams, OnSuccess onSuccess,
                    OnFailure onFailure);
    void PutRequest(int managerTye, const std::string& url, const std::string& body, OnSuccess onSuccess, OnFailure onFailure);
    void Request(const std::string& method, const std::string& url, const std::optional<Fields>& wwwParams,
                 const std::optional<std::string>& body, OnSuccess onSuccess, OnFailure onFailure);

    // A transport for APICallHandler::SetTransport: each request's path under the base address
    // (the API's, ending in "/api/"), sent through this manager.
    std::function<void(const APIRequest&, OnSuccess, OnFailure)> Transport(const std::string& baseUrl);

    void Awake() override;

private:
    // Where the HTTP client's request and response lines go: the in-memory log.
    static void LogHttp(const std::string& line, bool isWarning);
};
