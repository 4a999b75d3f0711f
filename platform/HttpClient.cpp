/*
 * Runs HTTP requests on libcurl's multi interface without a thread of its own: the engine's frame
 * loop calls Pump, which moves bytes, collects finished transfers and invokes the callbacks. Send
 * prepares a Transfer through Configure and stores it under a new id; redirects pass through
 * Configure again with the same Transfer. A failure found in Send, Cancel or Configure is stored
 * in the Transfer and reported by a later step of Pump, so Send and Cancel do not call back
 * themselves. There is no locking, so the calls belong on the thread that pumps.
 */
#include "platform/HttpClient.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "platform/HttpLog.h"

#include "platform/CurlLibrary.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {

using Kind = HttpFailure::Kind;

namespace {
// Time limit for the repeated transfer rounds within one Pump. It is checked between rounds, so a
// single round may overrun it.
constexpr std::chrono::microseconds kPumpBudget{6000};
}

namespace {
// Only called once a transfer holds a handle, so the library is there.
const CurlLibrary& Curl() { return *CurlLibrary::Get(); }
}  // namespace

// Everything one request needs from Send to its callback, over all redirects. libcurl holds raw
// pointers to this object and to its buffers, so it must stay at one address while a handle
// exists; that is why the map stores it through unique_ptr.
struct HttpClient::Transfer {
    RequestId id = 0;
    HttpRequest request;
    Callbacks callbacks;
    // Tells a request sent without an owner from one whose owner has died; an empty weak pointer
    // looks expired in both cases.
    bool hasOwner = false;
    std::weak_ptr<char> owner;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;       // what is fetched now, fields of a GET included
    // curl does not copy this data, so it must not change or be freed before the handle is
    // released.
    std::string sendData;  // the body or the encoded form
    HttpResponse response;
    HttpProgress progress;
    // The values last passed to onProgress; Pump calls back when the current ones differ.
    HttpProgress reported;
    int hops = 0;
    // Not reset between hops, so a connection failure after a 302 still reports 302.
    int lastStatus = 0;

    std::FILE* file = nullptr;
    std::filesystem::path partPath;
    bool writeFailed = false;
    bool tooLarge = false;
    // Pump compares the sum of these to see whether data is still arriving, so it must not go down
    // when a redirect starts over.
    std::uint64_t bodyBytes = 0;  // every body byte that arrived, over all hops
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::string loadError;               // why libcurl is not there, when it is not
    std::optional<HttpFailure> failure;  // the request ended without an answer to report
    bool answered = false;               // the request ended with an answer to report

    bool ownerGone() const { return hasOwner && owner.expired(); }

    // May be called repeatedly. The handle leaves the multi handle before it is cleaned up, and
    // the header list is freed last because the handle refers to it until then.
    void ReleaseEasy(CURLM* multi) {
        if (easy) {
            Curl().multi_remove_handle(multi, easy);
            Curl().easy_cleanup(easy);
            easy = nullptr;
        }
        if (headerList) {
            Curl().slist_free_all(headerList);
            headerList = nullptr;
        }
    }
    void CloseFile(bool keep) {
        if (file) {
            // fclose writes out buffered bytes, so a full disk may show up only here. Callers must
            // look at writeFailed after closing.
            if (std::fclose(file) != 0) writeFailed = true;
            file = nullptr;
        }
        // The path stays set after closing, so a file closed with keep can still be removed by a
        // second call without it.
        if (!keep && !partPath.empty()) {
            std::error_code ec;
            std::filesystem::remove(partPath, ec);
        }
    }
};

// Shared by all methods of the client. The map is ordered by id and ids rise, so Pump serves
// requests in the order they were sent. The multi handle stays null until the first Send.
struct HttpClient::State {
    CURLM* multi = nullptr;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    RequestId nextId = 1;
    int pumpId = 0;
    LogSink sink;

    void Log(const std::string& line, bool warning) const {
        if (sink)
            sink(line, warning);
        else if (warning)
            engine::Debug::LogWarning(line);
        else
            engine::Debug::Log(line);
    }
};

namespace {

std::string Lower(std::string text) {
    // The character goes through unsigned char because tolower is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Joins fields in the order given: ("a", "x y") and ("b", "1") become "a=x%20y&b=1". Names and
// values are both escaped, and curl's strings are returned through curl's own free function.
std::string Encode(CURL* easy, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        char* n = Curl().easy_escape(easy, name.data(), static_cast<int>(name.size()));
        char* v = Curl().easy_escape(easy, value.data(), static_cast<int>(value.size()));
        out += std::string(n ? n : "") + "=" + (v ? v : "");
        Curl().free(n);
        Curl().free(v);
    }
    return out;
}

// Returning fewer bytes than were offered makes curl end the transfer with CURLE_WRITE_ERROR. The
// flag set beforehand lets KindOf tell the reasons apart. The maxBodyBytes limit is applied to
// bodies held in memory, not to downloads into a file.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    size_t bytes = size * count;
    t->bodyBytes += bytes;
    if (t->file) {
        if (std::fwrite(data, 1, bytes, t->file) != bytes) {
            t->writeFailed = true;
            return 0;
        }
        return bytes;
    }
    if (t->response.body.size() + bytes > t->request.maxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->response.body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    size_t bytes = size * count;
    std::string line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        t->response.headers.clear();  // a new answer (after a 100 Continue, say)
    } else if (std::size_t colon = line.find(':'); colon != std::string::npos) {
        // Repeated headers are collected in order under one lower-case name. The blank line that
        // ends the headers has no colon and is passed over.
        t->response.headers[Lower(Trim(line.substr(0, colon)))].push_back(Trim(line.substr(colon + 1)));
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    // The sizes are signed in curl, so negative values are raised to 0 before the conversion to
    // unsigned.
    t->progress.downloadTotal = static_cast<std::uint64_t>(std::max<curl_off_t>(dlTotal, 0));
    t->progress.downloaded = static_cast<std::uint64_t>(std::max<curl_off_t>(dlNow, 0));
    t->progress.uploadTotal = static_cast<std::uint64_t>(std::max<curl_off_t>(ulTotal, 0));
    t->progress.uploaded = static_cast<std::uint64_t>(std::max<curl_off_t>(ulNow, 0));
    return 0;
}

// Rounds up so that a tiny limit does not become 0, which selects curl's default: 0.0004 seconds
// gives 1 ms. Zero or negative input gives 0 on purpose.
long Millis(double seconds) { return seconds > 0 ? static_cast<long>(std::ceil(seconds * 1000.0)) : 0L; }

bool IsHttpUrl(const std::string& url) {
    std::string lower = Lower(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// The address a redirect names, resolved against the one that answered; nullopt when it is
// not an http(s) address.
std::optional<std::string> Resolve(const std::string& base, const std::string& target) {
    CURLU* u = Curl().url();
    std::optional<std::string> out;
    // Setting a relative address on a handle that already holds a full one makes curl resolve it:
    // the path "/a/b" with target "c" becomes "/a/c". A full address replaces the base.
    if (Curl().url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        Curl().url_set(u, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK) {
        char* full = nullptr;
        if (Curl().url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full && IsHttpUrl(full)) out = full;
        Curl().free(full);
    }
    Curl().url_cleanup(u);
    return out;
}

Kind KindOf(CURLcode code, const HttpClient::Transfer& t) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return Kind::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return Kind::Connect;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return Kind::InvalidRequest;
        // OnBody caused this code if one of its flags is set; otherwise the error is treated as a
        // transport failure.
        case CURLE_WRITE_ERROR:
            if (t.tooLarge) return Kind::TooLarge;
            if (t.writeFailed) return Kind::WriteFailed;
            return Kind::Transport;
        default: return Kind::Transport;
    }
}

}  // namespace

// libcurl is opened by the first request, not here: a process that sends nothing never loads it.
HttpClient::HttpClient() : state_(std::make_unique<State>()) {
    // The pump captures this object, so it has to be removed before the object goes away, as the
    // destructor does.
    state_->pumpId = engine::Engine::AddFramePump([this] { Pump(); });
}

HttpClient::~HttpClient() {
    engine::Engine::RemoveFramePump(state_->pumpId);
    // The transfers let go of their handles before the multi handle is cleaned up. If libcurl was
    // not loaded there are no handles, so Curl() is not reached.
    DropAll();
    if (state_->multi) Curl().multi_cleanup(state_->multi);
}

HttpClient& HttpClient::Shared() {
    // Never destroyed: the frame loop may pump it until the very end of the process.
    static HttpClient* shared = new HttpClient();
    return *shared;
}

void HttpClient::SetLogSink(LogSink sink) { state_->sink = std::move(sink); }

// Includes requests that have ended but whose callback has not run yet.
int HttpClient::inFlight() const { return static_cast<int>(state_->transfers.size()); }

std::optional<HttpProgress> HttpClient::Progress(RequestId id) const {
    auto it = state_->transfers.find(id);
    if (it == state_->transfers.end()) return std::nullopt;
    return it->second->progress;
}

namespace {

// Sets up the easy handle of the transfer's current request; a failure it finds is stored in
// the transfer for the next pump.
void Configure(HttpClient::Transfer& t, CURLM* multi) {
    const HttpRequest& r = t.request;
    // Storing the failure lets Pump report it like any other, after Send has returned the id.
    auto fail = [&](const std::string& message) { t.failure = HttpFailure{Kind::InvalidRequest, message, t.lastStatus}; };
    if (r.method != "GET" && r.method != "POST" && r.method != "PUT" && r.method != "DELETE") return fail("unknown method " + r.method);
    if (!IsHttpUrl(r.url)) return fail("not an http address");
    // A line break would start another header line, and a colon in the name would move the point
    // where the value begins.
    for (const auto& [name, value] : r.headers)
        if (HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) return fail("bad header " + name);

    if (!multi) {
        t.failure = HttpFailure{Kind::Transport, t.loadError, t.lastStatus};
        return;
    }
    t.easy = Curl().easy_init();
    CURL* e = t.easy;
    // Each hop starts with an empty response and fresh flags, so the body of a redirect answer
    // does not mix with that of the final one. hops, lastStatus and bodyBytes carry on.
    t.response = HttpResponse{};
    t.progress = HttpProgress{};
    t.tooLarge = false;
    t.writeFailed = false;
    t.errorBuffer[0] = 0;

    // An explicit body wins over the fields. Without one, POST and PUT send the fields as a form,
    // while GET and DELETE append them to the address.
    bool form = !r.body && (r.method == "POST" || r.method == "PUT");
    bool queryFields = !r.body && !form && !r.fields.empty();
    t.url = r.url;
    // An address that already has a query is extended with "&", any other with "?".
    if (queryFields) t.url += (t.url.find('?') == std::string::npos ? "?" : "&") + Encode(e, r.fields);
    if (r.body)
        t.sendData = *r.body;
    else if (form)
        t.sendData = Encode(e, r.fields);
    else
        t.sendData.clear();

    Curl().easy_setopt(e, CURLOPT_URL, t.url.c_str());
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // curl must not follow redirects itself, because Pump applies the request's own rule to them.
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The way back from a finished handle to its Transfer, read in Pump.
    Curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    if (r.method == "GET") {
        Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        // PUT and DELETE reuse curl's POST path or its default and replace just the method word. A
        // DELETE without a body gets no post data at all.
        if (r.method != "POST") Curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.method != "DELETE" || r.body) {
            // The explicit size allows zero bytes inside the body; without it curl would measure
            // the data as a C string.
            Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.sendData.size()));
            Curl().easy_setopt(e, CURLOPT_POSTFIELDS, t.sendData.data());
        }
    }

    for (const auto& [name, value] : r.headers) {
        // The caller's type is skipped because the form type is added below, and two Content-Type
        // lines would contradict each other.
        if (form && Lower(name) == "content-type") continue;
        t.headerList = Curl().slist_append(t.headerList, (name + ": " + value).c_str());
    }
    bool typed = std::any_of(r.headers.begin(), r.headers.end(), [](const auto& h) { return Lower(h.first) == "content-type"; });
    if (form)
        t.headerList = Curl().slist_append(t.headerList, "Content-Type: application/x-www-form-urlencoded");
    else if (r.body && !typed)  // curl would call a raw body a form
        t.headerList = Curl().slist_append(t.headerList, "Content-Type: application/octet-stream");
    // An empty value removes the header curl may add for larger bodies, and with it the wait for a
    // 100 Continue.
    t.headerList = Curl().slist_append(t.headerList, "Expect:");
    if (!r.keepAlive) {
        t.headerList = Curl().slist_append(t.headerList, "Connection: close");
        Curl().easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    }
    Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

    Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(r.timeoutSeconds));
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(r.connectTimeoutSeconds));
    if (r.stallSeconds > 0) {
        Curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Gives up when less than 1 byte per second arrives for this long. curl counts whole
        // seconds, so 0.2 becomes 1 and 2.5 becomes 3.
        Curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(r.stallSeconds))));
    }

    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
    Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    Curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
    // curl calls the progress function only when this option is switched off.
    Curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    Curl().easy_setopt(e, CURLOPT_XFERINFODATA, &t);

    if (r.downloadPath) {
        Curl().easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
        // On a redirect this closes and removes the partial file of the previous hop before a new
        // one is opened.
        t.CloseFile(false);
        std::error_code ec;
        if (r.downloadPath->has_parent_path()) std::filesystem::create_directories(r.downloadPath->parent_path(), ec);
        t.partPath = *r.downloadPath;
        // Data for "map.bin" is gathered in "map.bin.part" beside it, so the final name does not
        // appear before the download is complete. An error in making the folder shows up when this
        // file cannot be opened.
        t.partPath += ".part";
        t.file = std::fopen(t.partPath.c_str(), "wb");
        if (!t.file) {
            t.ReleaseEasy(multi);
            t.failure = HttpFailure{Kind::WriteFailed, "cannot open " + t.partPath.filename().string(), t.lastStatus};
            return;
        }
    }
    // This only registers the transfer; bytes move when Pump runs.
    Curl().multi_add_handle(multi, e);
}

}  // namespace

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callbacks callbacks, const engine::Lifetime* owner) {
    auto t = std::make_unique<Transfer>();
    t->id = state_->nextId++;
    t->request = std::move(request);
    t->callbacks = std::move(callbacks);
    if (owner) {
        t->hasOwner = true;
        // Kept as a weak reference, so a pending request does not prolong its owner's life.
        t->owner = owner->lifeToken();
    }
    state_->Log(HttpLog::RequestLine(t->request), false);
    if (!state_->multi) {
        // While there is no multi handle, each Send tries this again. Configure turns the stored
        // reason into a failure of the request.
        if (const CurlLibrary* curl = CurlLibrary::Get(&t->loadError)) state_->multi = curl->multi_init();
        if (!state_->multi && t->loadError.empty()) t->loadError = "libcurl could not start a transfer";
    }
    Configure(*t, state_->multi);
    RequestId id = t->id;
    state_->transfers.emplace(id, std::move(t));
    return id;
}

// The transfer stays in the map with a failure, and Pump reports it through onFailure. Returns
// false for an unknown id or one that has already failed, so a second cancel changes nothing.
bool HttpClient::Cancel(RequestId id) {
    auto it = state_->transfers.find(id);
    if (it == state_->transfers.end() || it->second->failure) return false;
    Transfer& t = *it->second;
    t.ReleaseEasy(state_->multi);
    t.CloseFile(false);
    t.failure = HttpFailure{Kind::Cancelled, "cancelled", t.lastStatus};
    return true;
}

// Ends everything without invoking callbacks, unlike Cancel.
void HttpClient::DropAll() {
    for (auto& [id, t] : state_->transfers) {
        t->ReleaseEasy(state_->multi);
        t->CloseFile(false);
    }
    state_->transfers.clear();
}

void HttpClient::Pump() {
    State& s = *state_;

    // Owners that died since the last pump take their requests with them.
    for (auto it = s.transfers.begin(); it != s.transfers.end();) {
        // Done before any transfer work, so no time goes into answers nobody can receive.
        if (it->second->ownerGone()) {
            s.Log("[Response] Dropped, its owner is gone : " + HttpLog::MaskUrl(it->second->request.url), false);
            it->second->ReleaseEasy(s.multi);
            it->second->CloseFile(false);
            it = s.transfers.erase(it);
        } else {
            ++it;
        }
    }
    if (s.transfers.empty()) return;

    // While bytes keep arriving, the transfers are moved on again, for a short part of the
    // frame at most (6 ms): a download is then not held to what the socket buffers between frames.
    auto moved = [&s] {
        std::uint64_t total = 0;
        for (auto& [id, t] : s.transfers) total += t->bodyBytes;
        return total;
    };
    const auto deadline = std::chrono::steady_clock::now() + kPumpBudget;
    int running = 0;
    std::uint64_t before = moved();
    while (s.multi) {
        Curl().multi_perform(s.multi, &running);
        std::uint64_t after = moved();
        // Stops when nothing runs, when a round brought no new bytes, or at the deadline. With
        // totals of 100, 164 and 164 bytes, the second round is followed by a third and the third
        // ends the loop.
        if (running == 0 || after == before || std::chrono::steady_clock::now() >= deadline) break;
        before = after;
    }

    int left = 0;
    while (CURLMsg* msg = s.multi ? Curl().multi_info_read(s.multi, &left) : nullptr) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        Curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        // Copied out now because the message is no longer valid once ReleaseEasy has removed the
        // handle.
        CURLcode code = msg->data.result;
        long status = 0;
        Curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // A transfer that failed before any answer has status 0, which must not erase the status
        // of an earlier hop.
        if (status) t->lastStatus = static_cast<int>(status);
        t->response.statusCode = static_cast<int>(status);
        t->response.url = t->url;
        t->ReleaseEasy(s.multi);

        if (code != CURLE_OK) {
            t->CloseFile(false);
            // The buffer holds the detailed text when curl wrote one; otherwise the general text
            // for the code is used.
            std::string message = t->errorBuffer[0] ? t->errorBuffer : Curl().easy_strerror(code);
            t->failure = HttpFailure{KindOf(code, *t), message, t->lastStatus};
            continue;
        }
        const RedirectRule& rule = t->request.redirect;
        // Without a header name in the rule, redirect statuses are handed to the caller as
        // ordinary answers.
        auto target = rule.header.empty() ? std::nullopt : t->response.Header(rule.header);
        if (target && std::find(rule.statuses.begin(), rule.statuses.end(), status) != rule.statuses.end()) {
            s.Log("Handling status Code " + std::to_string(status), false);
            s.Log("[Request] Handling redirection Code " + HttpLog::MaskUrl(*target), false);
            auto next = Resolve(t->url, *target);
            // With maxHops 2 the first two redirects are followed and the third, where hops
            // becomes 3, fails.
            if (++t->hops > rule.maxHops) {
                t->CloseFile(false);
                t->failure = HttpFailure{Kind::TooManyRedirects, "more than " + std::to_string(rule.maxHops) + " redirects",
                                         t->lastStatus};
            } else if (!next) {
                t->CloseFile(false);
                t->failure = HttpFailure{Kind::InvalidRequest, "redirect to a non-http address", t->lastStatus};
            } else {
                // The next hop is a plain GET whatever the first method was, without fields or
                // body. The request's headers are sent again.
                t->request.method = "GET";
                t->request.url = *next;
                t->request.fields.clear();
                t->request.body.reset();
                Configure(*t, s.multi);
            }
            continue;
        }
        if (t->request.downloadPath) {
            // Closing comes before the rename because closing can still fail, and an incomplete
            // file must not take the final name.
            t->CloseFile(true);
            std::error_code ec;
            if (!t->writeFailed) std::filesystem::rename(t->partPath, *t->request.downloadPath, ec);
            if (t->writeFailed || ec) {
                t->CloseFile(false);
                t->failure = HttpFailure{Kind::WriteFailed, "cannot write " + t->request.downloadPath->filename().string(),
                                         t->lastStatus};
                continue;
            }
        }
        t->sendData.clear();
        // Any status that was not redirected counts as an answer, so a 404 reaches onResponse, not
        // onFailure.
        t->answered = true;
    }

    // Deliver: progress first, then the requests that ended. Callbacks may send, cancel or
    // destroy owners, so every step looks the transfer up again.
    std::vector<RequestId> ids;
    // Requests sent from a callback are not in this list, so they wait for the next Pump.
    for (auto& [id, t] : s.transfers) ids.push_back(id);
    for (RequestId id : ids) {
        auto it = s.transfers.find(id);
        if (it == s.transfers.end()) continue;
        Transfer& t = *it->second;
        if (t.progress != t.reported && !t.ownerGone()) {
            t.reported = t.progress;
            if (t.callbacks.onProgress) {
                // The copy keeps the function alive during the call, even if the call leads to the
                // removal of this transfer.
                auto onProgress = t.callbacks.onProgress;
                onProgress(t.reported);
            }
        }
    }
    for (RequestId id : ids) {
        auto it = s.transfers.find(id);
        if (it == s.transfers.end()) continue;
        Transfer& t = *it->second;
        bool ended = t.failure || t.answered;
        if (!ended) continue;
        // Taken out of the map before its callback runs, so inside the callback the request no
        // longer counts as in flight and Cancel on its id returns false.
        std::unique_ptr<Transfer> done = std::move(it->second);
        s.transfers.erase(it);
        // Checked again because a callback earlier in this same Pump may have destroyed the owner.
        if (done->ownerGone()) {
            s.Log("[Response] Dropped, its owner is gone : " + HttpLog::MaskUrl(done->request.url), false);
            continue;
        }
        // The failure is looked at first, so an answered request that another callback cancelled
        // in this Pump reports the cancellation. Exactly one of the two outcomes is delivered.
        if (done->failure) {
            s.Log(HttpLog::FailureLine(*done->failure), true);
            if (done->callbacks.onFailure) done->callbacks.onFailure(*done->failure);
        } else {
            s.Log(HttpLog::ResponseLine(done->response.statusCode), false);
            if (done->callbacks.onResponse) done->callbacks.onResponse(done->response);
        }
    }
}

}  // namespace platform
