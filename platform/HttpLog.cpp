/*
 * Builds the text of the request, response and failure log lines, masking secret values on the
 * way. RequestLine puts its line together from MaskUrl, DescribeFields and DescribeBody, which
 * judge by name what is secret. Nothing is kept between calls, and the request itself is left
 * unchanged because the work is done on copies.
 */
#include "platform/HttpLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Walks the parsed tree in place. A secret member loses its whole value, even an object or array,
// so {"tokens":{"a":1}} becomes {"tokens":"****"}; other members are searched further down.
void MaskJson(nlohmann::ordered_json& node) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (HttpLog::IsSecretName(it.key()))
                it.value() = HttpLog::kMask;
            else
                MaskJson(it.value());
        }
    } else if (node.is_array()) {
        for (auto& element : node) MaskJson(element);
    }
}

bool MentionsSecret(const std::string& text) {
    std::string lower = Lower(text);
    return lower.find("password") != std::string::npos || lower.find("token") != std::string::npos;
}

// The size is taken before the cut, so the suffix tells the full length: 2500 bytes become the
// first 2000 and "... (2500 bytes)".
std::string Cut(std::string text) {
    if (text.size() <= HttpLog::kMaxBodyChars) return text;
    std::size_t size = text.size();
    text.resize(HttpLog::kMaxBodyChars);
    return text + "... (" + std::to_string(size) + " bytes)";
}

}  // namespace

// Matches anywhere in the name, so "accessToken" and "tokenCount" both count as secret.
bool HttpLog::IsSecretName(std::string_view name) {
    std::string lower = Lower(name);
    return lower.find("password") != std::string::npos || lower.find("token") != std::string::npos;
}

// Rewrites only the part between '?' and '#': "/a?user=x&token=abc#top" becomes
// "/a?user=x&token=****#top".
std::string HttpLog::MaskUrl(const std::string& url) {
    std::size_t query = url.find('?');
    if (query == std::string::npos) return url;
    std::size_t fragment = url.find('#', query);
    std::string out = url.substr(0, query + 1);
    std::string params = url.substr(query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
    std::size_t start = 0;
    // With <= a trailing '&' still yields its empty last pair. The loop ends because the last pair
    // sets start to one past the size.
    while (start <= params.size()) {
        std::size_t end = params.find('&', start);
        if (end == std::string::npos) end = params.size();
        std::string pair = params.substr(start, end - start);
        std::size_t eq = pair.find('=');
        std::string name = pair.substr(0, eq);
        if (eq != std::string::npos && IsSecretName(name))
            out += name + "=" + kMask;
        else
            out += pair;
        if (end < params.size()) out += "&";
        start = end + 1;
    }
    if (fragment != std::string::npos) out += url.substr(fragment);
    return out;
}

std::string HttpLog::DescribeFields(const HttpRequest& request) {
    std::string out;
    for (const auto& [name, value] : request.fields) {
        if (!out.empty()) out += " , ";
        out += name + " = " + (IsSecretName(name) ? std::string(kMask) : value);
    }
    return out;
}

std::string HttpLog::DescribeBody(const std::optional<std::string>& body) {
    if (!body) return "";
    // The false argument makes a parse error come back as a discarded value instead of an
    // exception. The ordered type keeps the members in the order they were sent.
    auto parsed = nlohmann::ordered_json::parse(*body, nullptr, false);
    if (!parsed.is_discarded() && (parsed.is_object() || parsed.is_array())) {
        MaskJson(parsed);
        return Cut(parsed.dump());
    }
    // Without a structure there is no telling where a secret value ends, so the whole text is held
    // back and only its size is written.
    if (MentionsSecret(*body)) return "<withheld: " + std::to_string(body->size()) + " bytes>";
    return Cut(*body);
}

std::string HttpLog::RequestLine(const HttpRequest& request) {
    std::string line = "[Request] Url = " + MaskUrl(request.url);
    if (request.fields.empty())
        line += " ; wwwParams : <null> ";
    else
        line += " ; wwwParams : " + DescribeFields(request);
    line += " ; body = " + DescribeBody(request.body);
    return line;
}

std::string HttpLog::ResponseLine(int statusCode) { return "[Response] Success, status code = " + std::to_string(statusCode); }

std::string HttpLog::FailureLine(const HttpFailure& failure) {
    return "[Response] Fail, status code = " + std::to_string(failure.statusCode) + " (" + HttpFailure::KindName(failure.kind) +
           ": " + failure.message + ")";
}

}  // namespace platform
