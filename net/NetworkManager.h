#pragma once

#include "config/GameDataConstant.h"
#include "net/Networking.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <optional>
#include <string>

// Sends the requests of its owner (it sits on the owner's object, and a reply that comes after
// that object is gone reaches nobody), logs each request and answer with passwords and tokens
// masked and without response bodies, and follows the server's redirections: an answer of
// status 301, 303 or 307 carrying a "redirection" header is not reported; a GET without fields
// or body goes to the address it names instead (at most 5 in a row, then a failure).
class NetworkManager : public Quorvane::LogableMonoBahaviour {
public:
    using ManagerType = GameDataConstant::ManagerType;
    using Fields = Networking::Fields;

    void PostRequest(ManagerType managerTye, const std::string& url, const std::optional<Fields>& wwwParams,
                     Networking::OnSuccess onSuccess, Networking::OnFailure onFailure);
    void PostRequest(ManagerType managerTye, const std::string& url, const std::string& body,
                     const std::optional<Fields>& wwwParams, Networking::OnSuccess onSuccess,
                     Networking::OnFailure onFailure);
    void GetRequest(ManagerType managerTye, const std::string& url, const std::optional<Fields>& wwwParams,
                    Networking::OnSuccess onSuccess, Networking::OnFailure onFailure);
    void PutRequest(ManagerType managerTye, const std::string& url, const std::string& body,
                    Networking::OnSuccess onSuccess, Networking::OnFailure onFailure);

    void Request(const std::string& method, const std::string& url, const std::optional<Fields>& wwwParams,
                 const std::optional<std::string>& body, Networking::OnSuccess onSuccess, Networking::OnFailure onFailure);
};
