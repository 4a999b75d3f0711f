#pragma once

#include "platform/HttpRequest.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text of the request and response log lines. A secret is a value whose name (a field, a
// JSON member at any depth, a query parameter) contains "password" or "token" in any case; its
// value is written as "****". A body that is not JSON and mentions such a name is not written.
class HttpLog {
public:
    static constexpr const char* kMask = "****";
    static constexpr std::size_t kMaxBodyChars = 2000;  // a longer body is cut, with its size

    static bool IsSecretName(std::string_view name);
    static std::string MaskUrl(const std::string& url);
    static std::string DescribeFields(const HttpRequest& request);
    static std::string DescribeBody(const std::optional<std::string>& body);

    // "[Request] Url = <url> ; wwwParams : <fields> ; body = <body>".
    static std::string RequestLine(const HttpRequest& request);
    // "[Response] Success, status code = N" (the body is never written).
    static std::string ResponseLine(int statusCode);
    // "[Response] Fail, status code = N" and what went wrong.
    static std::string FailureLine(const HttpFailure& failure);
};

}  // namespace platform
