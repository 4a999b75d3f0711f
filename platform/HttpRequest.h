#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Which answers send the client on to another address. An answer whose status is listed and
// that carries the header names the address to fetch next with a GET without fields or body;
// the first answer is not reported. After maxHops such answers in a row the request fails.
// The default follows nothing: every answer is reported as it is.
struct RedirectRule {
    std::string header;                 // lower case; empty: follow nothing
    std::vector<int> statuses;
    int maxHops = 5;

    static RedirectRule ByHeader(std::string header, std::vector<int> statuses = {301, 303, 307}) {
        RedirectRule rule;
        rule.header = std::move(header);
        rule.statuses = std::move(statuses);
        return rule;
    }
};

// One HTTP request. A body, when present, is sent as it is and takes precedence over the
// fields; fields alone are sent URL-encoded (as a form for POST and PUT, in the query for GET
// and DELETE), and a form's content type replaces any "Content-Type" header given. A body
// without a "Content-Type" header goes as "application/octet-stream".
struct HttpRequest {
    std::string method = "GET";  // "GET", "POST", "PUT" or "DELETE"
    std::string url;             // http or https only
    std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
    std::vector<std::pair<std::string, std::string>> fields;
    std::optional<std::string> body;

    double timeoutSeconds = 30;         // the whole exchange; 0 for no limit
    double connectTimeoutSeconds = 10;
    double stallSeconds = 30;           // fails when no byte moves for this long; 0 for no limit
    bool keepAlive = false;             // false: the connection is closed after the answer
    RedirectRule redirect;

    // Where the answer's body goes instead of memory: written to a file beside it and moved
    // into place only when the whole answer has arrived (a failure leaves no file behind).
    std::optional<std::filesystem::path> downloadPath;
    // Largest body kept in memory; a longer answer fails (TooLarge).
    std::uint64_t maxBodyBytes = 64ull << 20;
};

// An answer, whatever its status code.
struct HttpResponse {
    int statusCode = 0;
    std::map<std::string, std::vector<std::string>> headers;  // names in lower case
    std::string body;                                         // empty when written to a file
    std::string url;                                          // the address that answered

    // The first value of a header (name in any case), or nullopt.
    std::optional<std::string> Header(const std::string& name) const;
};

// A request that ended without an answer to report.
struct HttpFailure {
    enum class Kind {
        Connect,          // no connection (refused, unknown host, connect time-out)
        Timeout,          // the exchange or a stall took too long
        Transport,        // the connection broke or the answer was malformed or cut short
        TooManyRedirects,
        TooLarge,         // the body passed maxBodyBytes
        WriteFailed,      // the download file could not be written
        Cancelled,        // HttpClient::Cancel
        InvalidRequest,   // bad method or address
    };
    Kind kind = Kind::Transport;
    std::string message;
    int statusCode = 0;  // the last status seen (a redirect's), else 0

    static const char* KindName(Kind kind);
};

// Bytes moved so far; a total of 0 means not known (yet).
struct HttpProgress {
    std::uint64_t uploaded = 0;
    std::uint64_t uploadTotal = 0;
    std::uint64_t downloaded = 0;
    std::uint64_t downloadTotal = 0;

    // 0..1 of the download, or -1 while its size is not known.
    double DownloadFraction() const {
        return downloadTotal ? static_cast<double>(downloaded) / static_cast<double>(downloadTotal) : -1.0;
    }
    bool operator==(const HttpProgress&) const = default;
};

}  // namespace platform
