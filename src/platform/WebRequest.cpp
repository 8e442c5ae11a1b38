/*
 * Runs GET and HEAD requests without making the frame wait for the network: http and https go
 * through libcurl, or the browser's fetch, and local files are read at once with the same kind of
 * status, headers and ranges. A WebRequest holds a shared WebRequestState; sending a network
 * request gives Transfers a second reference, and the transfer fills that state as data arrives.
 * Natively the bytes move only inside Poll, which PollAll calls, so polling must go on for a
 * request to end. Headers and timeouts have to be set before SendWebRequest, and destroying or
 * overwriting a WebRequest aborts its transfer.
 */
#include "platform/WebRequest.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <stdexcept>

#include "platform/EngineHost.h"
#include "platform/NumberChars.h"
#include "platform/SharedLibrary.h"

namespace slidekit::platform {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Takes decimal digits alone: the empty text, a sign, a trailing character as in 12a and a value
// past 64 bits all give nullopt, so a malformed length or status counts as absent.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = slidekit::platform::FromChars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

#ifndef __EMSCRIPTEN__
// libcurl, opened when the first network request goes out, so a run without
// one never maps it with its TLS, Kerberos and LDAP libraries. Its C interface
// has kept its form since this file name was given, so the functions are
// taken by name; each has the type its header declares. A missing library is
// a std::runtime_error naming the file, and the next request tries again.
constexpr const char* LIBCURL = "libcurl.so.4";

// One pointer per libcurl function used here. decltype takes each type from curl's header without
// calling the function, so the program needs no link to the library; Curl fills the pointers in.
struct CurlFunctions {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

const CurlFunctions& Curl() {
    // Filled by the first call. If the lambda throws, the static stays unset and the next call
    // runs it again. The local library object closes nothing when it goes, so the addresses stay
    // valid.
    static const CurlFunctions functions = [] {
        const SharedLibrary library = SharedLibrary::Open(LIBCURL);
        CurlFunctions f;
        library.Bind("curl_global_init", f.global_init);
        library.Bind("curl_easy_init", f.easy_init);
        library.Bind("curl_easy_setopt", f.easy_setopt);
        library.Bind("curl_easy_getinfo", f.easy_getinfo);
        library.Bind("curl_easy_cleanup", f.easy_cleanup);
        library.Bind("curl_easy_strerror", f.easy_strerror);
        library.Bind("curl_multi_init", f.multi_init);
        library.Bind("curl_multi_add_handle", f.multi_add_handle);
        library.Bind("curl_multi_remove_handle", f.multi_remove_handle);
        library.Bind("curl_multi_perform", f.multi_perform);
        library.Bind("curl_multi_info_read", f.multi_info_read);
        library.Bind("curl_multi_cleanup", f.multi_cleanup);
        library.Bind("curl_multi_strerror", f.multi_strerror);
        library.Bind("curl_slist_append", f.slist_append);
        library.Bind("curl_slist_free_all", f.slist_free_all);
        // libcurl wants a setting per process before the first handle.
        if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("web requests: libcurl failed to initialise");
        return f;
    }();
    return functions;
}

// Large reads per perform, and a frame's poll performs again while bytes arrive,
// up to a budget that keeps the frame's time in hand.
constexpr long RECEIVE_BUFFER_BYTES = 512 * 1024;
constexpr auto POLL_BUDGET = std::chrono::milliseconds(2);
constexpr int MAX_PERFORMS_PER_POLL = 64;
#endif

}  // namespace

// A response whose headers are still arriving. Outside WebRequestState: clang cannot
// emplace a nested class with member initializers inside its enclosing class.
struct IncomingResponse {
    long code = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Everything known about one request, shared by its WebRequest and, while it runs, by Transfers.
// It stays at one heap address when the WebRequest is moved, which libcurl needs, since it holds
// raw pointers to the state and to errorBuffer.
struct WebRequestState {
    std::string method;
    std::string uri;
    std::vector<std::pair<std::string, std::string>> requestHeaders;
    long timeoutMs = 0;
    long connectTimeoutMs = 0;
    long stallSeconds = 0;
    std::uint64_t maxBodyBytes = 0;  // 0: no bound
    std::optional<std::string> bodyError;  // why OnBody refused bytes
    bool sent = false;
    RequestResult result = RequestResult::InProgress;
    std::string error;
    long code = 0;
    std::map<std::string, std::string> headers;
    std::optional<std::uint64_t> expectedLength;  // the current response's Content-Length
    std::optional<IncomingResponse> incoming;  // headers still arriving; published whole at their end
    DownloadHandler handler;
#ifdef __EMSCRIPTEN__
    emscripten_fetch_t* fetch = nullptr;
#else
    // Both belong to this state from SendWebRequest until Transfers::Release frees them. easy is
    // null when no libcurl transfer is attached, which WebRequest::Abort tests.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
#endif

    std::optional<std::string> RequestHeader(const std::string& name) const {
        const std::string wanted = Lower(name);
        for (const auto& [n, v] : requestHeaders)
            if (Lower(n) == wanted) return v;
        return std::nullopt;
    }
    // Leaves the body, status and headers as they are, so an answer with status 404 keeps the
    // error page it came with. The method and uri go in front of the reason.
    void Fail(RequestResult kind, const std::string& reason) {
        result = kind;
        error = method + " " + uri + ": " + reason;
    }
    void SetHeader(const std::string& name, const std::string& value) {
        // Keys are stored in lower case, which GetResponseHeader relies on. A repeated name keeps
        // its last value only.
        headers[Lower(name)] = value;
        if (Lower(name) == "content-length") expectedLength = ParseUnsigned(value);
    }

    // Called by libcurl: nothing may throw from here. Returning less than was
    // given makes libcurl end the transfer.
    static std::size_t OnBody(char* bytes, std::size_t size, std::size_t count, void* self) noexcept {
        auto* state = static_cast<WebRequestState*>(self);
        std::size_t taken = size * count;
        const std::uint64_t limit = state->maxBodyBytes;
        // With a limit of 100, 90 bytes received and 20 more arriving, taken becomes 10: the total
        // reaches exactly 100, bodyError is set and 0 goes back, which ends the transfer. A body
        // of exactly 100 bytes passes.
        if (limit > 0 && state->handler.Received() + taken > limit) {
            taken = static_cast<std::size_t>(limit - state->handler.Received());
            state->bodyError = "the body is longer than " + std::to_string(limit) + " bytes";
        }
        try {
            state->handler.Append(bytes, taken);
        } catch (const std::exception&) {
            state->bodyError = "no memory for a body of " + std::to_string(state->handler.Received() + size * count) +
                               " bytes";
            return 0;
        }
        // Finish and OnEnd look at bodyError first, so the caller sees this reason and not
        // libcurl's general write error.
        return state->bodyError ? 0 : taken;
    }
    // Gets one header line per call, status and blank lines included. The lines of a response
    // collect in incoming and reach the visible headers only at the blank line, through
    // EndResponseHeaders.
    static std::size_t OnHeader(char* bytes, std::size_t size, std::size_t count, void* self) {
        auto* state = static_cast<WebRequestState*>(self);
        std::string_view line(bytes, size * count);
        if (StartsWith(line, "HTTP/")) {
            // A new response begins (after a redirect or an interim answer): its own headers only.
            state->incoming.emplace();
            auto space = line.find(' ');
            if (space != std::string_view::npos) {
                // In "HTTP/1.1 200 OK" the three characters after the first space are 200. A
                // status that does not parse leaves code at 0.
                auto status = ParseUnsigned(Trim(line.substr(space + 1, 3)));
                if (status) state->incoming->code = static_cast<long>(*status);
            }
        } else if (Trim(line).empty()) {
            if (state->incoming) state->EndResponseHeaders();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            std::string name = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
            if (state->incoming)
                state->incoming->headers.emplace_back(std::move(name), std::move(value));
            else
                state->SetHeader(name, value);  // a trailer after the body
        }
        return size * count;
    }

    // An interim answer, or a redirect that is followed, is not the request's
    // answer: its status and headers never show, only the final response's do.
    void EndResponseHeaders() {
        IncomingResponse response = std::move(*incoming);
        // Cleared on every path, so OnHeader takes a header line that comes after the body as a
        // trailer.
        incoming.reset();
        const bool interim = response.code / 100 == 1;
        // Integer division gives the class: 103 / 100 is 1 and 302 / 100 is 3. A 3xx without
        // Location, such as 304, is not followed and so counts as the final answer.
        const bool followed = response.code / 100 == 3 && std::any_of(response.headers.begin(), response.headers.end(),
                                                                       [](const auto& h) { return Lower(h.first) == "location"; });
        if (interim || followed) return;
        headers.clear();
        expectedLength.reset();
        for (const auto& [name, value] : response.headers) SetHeader(name, value);
        code = response.code;
    }

    void ReadLocalFile(std::string path);
};

namespace {

#ifdef __EMSCRIPTEN__
// The browser's fetch runs every network request; its callbacks come between
// frames, on the one thread, so nothing is left to poll. The body arrives
// whole at the end (the browser's redirects are followed, its CORS rules hold).
class Transfers {
public:
    static Transfers& Instance() {
        static Transfers transfers;
        return transfers;
    }

    void Add(std::shared_ptr<WebRequestState> state) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", state->method.c_str());
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.onsuccess = &Transfers::OnEnd;
        attr.onerror = &Transfers::OnEnd;
        attr.onprogress = &Transfers::OnProgress;
        attr.userData = state.get();
        if (state->timeoutMs > 0) attr.timeoutMSecs = static_cast<unsigned long>(state->timeoutMs);
        std::vector<const char*> headers;
        for (const auto& [name, value] : state->requestHeaders) {
            headers.push_back(name.c_str());
            headers.push_back(value.c_str());
        }
        headers.push_back(nullptr);
        attr.requestHeaders = headers.data();
        running.push_back(state);
        state->fetch = emscripten_fetch(&attr, state->uri.c_str());
    }

    void Abort(WebRequestState& state) {
        auto it = std::find_if(running.begin(), running.end(), [&](const auto& s) { return s.get() == &state; });
        if (it == running.end()) return;
        auto keep = *it;
        // Taken off the list before the close: if closing raises OnEnd, Find gives null and the
        // callback returns without touching the state. keep holds the state alive until Fail is
        // done.
        running.erase(it);
        if (state.fetch) emscripten_fetch_close(state.fetch);
        state.fetch = nullptr;
        state.Fail(RequestResult::ConnectionError, "aborted");
    }

    void Poll() {}
    std::size_t Count() const { return running.size(); }
    static Transfers* Started() { return &Instance(); }

private:
    std::shared_ptr<WebRequestState> Find(emscripten_fetch_t* fetch) {
        auto it = std::find_if(running.begin(), running.end(), [&](const auto& s) { return s->fetch == fetch; });
        return it == running.end() ? nullptr : *it;
    }

    static void OnProgress(emscripten_fetch_t* fetch) {
        auto state = Instance().Find(fetch);
        // totalBytes is 0 when the size is unknown; a length already known is then kept.
        if (state && fetch->totalBytes > 0) state->expectedLength = fetch->totalBytes;
    }

    // Handles success and failure alike: the status and bodyError decide the result. The local
    // shared_ptr keeps the state alive while it leaves running, and the state's fetch is set to
    // null, so a later Abort does not close it a second time.
    static void OnEnd(emscripten_fetch_t* fetch) {
        Transfers& self = Instance();
        auto state = self.Find(fetch);
        if (!state) return;
        std::erase(self.running, state);
        state->fetch = nullptr;
        std::string headers(emscripten_fetch_get_response_headers_length(fetch) + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
        std::string_view rest(headers.c_str());
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            // Without a newline end is npos and substr takes all that is left, so a last line with
            // no line end still counts. Trim removes the carriage return.
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (auto colon = line.find(':'); colon != std::string_view::npos)
                state->SetHeader(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        state->code = fetch->status;
        if (fetch->numBytes > 0)
            WebRequestState::OnBody(const_cast<char*>(fetch->data), 1, static_cast<std::size_t>(fetch->numBytes), state.get());
        if (state->bodyError) state->Fail(RequestResult::ConnectionError, *state->bodyError);
        else if (fetch->status == 0) state->Fail(RequestResult::ConnectionError, "the browser could not fetch it");
        else if (fetch->status >= 400) state->Fail(RequestResult::ProtocolError, "HTTP status " + std::to_string(fetch->status));
        else state->result = RequestResult::Success;
        emscripten_fetch_close(fetch);
    }

    std::vector<std::shared_ptr<WebRequestState>> running;
};
#else
// The one multi handle every network request runs on.
class Transfers {
public:
    // Made with the first network request (which loads libcurl).
    static Transfers& Instance() {
        auto& transfers = Slot();
        if (!transfers) transfers.reset(new Transfers);
        return *transfers;
    }
    // Null while no network request was ever sent.
    static Transfers* Started() { return Slot().get(); }
    // The easy handles must leave the multi handle before it is cleaned up, so the releases come
    // first.
    ~Transfers() {
        for (auto& state : running) Release(*state);
        Curl().multi_cleanup(multi);
    }

    void Add(std::shared_ptr<WebRequestState> state) {
        if (CURLMcode rc = Curl().multi_add_handle(multi, state->easy); rc != CURLM_OK) {
            Release(*state);
            state->Fail(RequestResult::ConnectionError, Curl().multi_strerror(rc));
            return;
        }
        running.push_back(std::move(state));
    }

    void Abort(WebRequestState& state) {
        auto it = std::find_if(running.begin(), running.end(), [&](const auto& s) { return s.get() == &state; });
        if (it == running.end()) return;
        auto keep = *it;  // the state outlives its removal from the list
        running.erase(it);
        Release(state);
        state.Fail(RequestResult::ConnectionError, "aborted");
    }

    void Poll() {
        if (running.empty()) return;
        // One perform reads at most one buffer per transfer; go on while bytes keep
        // arriving, within a budget, so a paced frame drains what the sockets hold.
        const auto deadline = std::chrono::steady_clock::now() + POLL_BUDGET;
        for (int pass = 0; pass < MAX_PERFORMS_PER_POLL; ++pass) {
            // Counts body bytes only: a pass that brings none, perhaps just headers, ends the loop
            // until the next poll. The clock is read after the perform, so at least one pass runs
            // however short the budget.
            const std::uint64_t before = ReceivedByAll();
            int stillRunning = 0;
            Curl().multi_perform(multi, &stillRunning);
            if (ReceivedByAll() == before || std::chrono::steady_clock::now() >= deadline) break;
        }
        int left = 0;
        // Messages are read after the performs, so a transfer that ended in this poll is finished
        // in it too. The state is held and taken off running before Finish, and the result is
        // passed by value because the message does not outlive the removal of its handle.
        while (CURLMsg* message = Curl().multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(running.begin(), running.end(),
                                   [&](const auto& s) { return s->easy == message->easy_handle; });
            if (it == running.end()) continue;
            auto state = *it;
            running.erase(it);
            Finish(*state, message->data.result);
        }
    }

    std::size_t Count() const { return running.size(); }

private:
    static std::unique_ptr<Transfers>& Slot() {
        static std::unique_ptr<Transfers> transfers;
        return transfers;
    }
    Transfers() {
        multi = Curl().multi_init();
        if (!multi) throw std::runtime_error("web requests: libcurl gave no multi handle");
    }

    std::uint64_t ReceivedByAll() const {
        std::uint64_t total = 0;
        for (const auto& state : running) total += state->handler.Received();
        return total;
    }

    void Finish(WebRequestState& state, CURLcode code) {
        long status = 0;
        // Read before Release destroys the easy handle. A status of 0 means no response code came,
        // and the code taken from the headers, if any, stays.
        Curl().easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status > 0) state.code = status;
        std::string reason = state.errorBuffer[0] ? std::string(state.errorBuffer) : Curl().easy_strerror(code);
        Release(state);
        if (state.bodyError) {
            state.Fail(RequestResult::ConnectionError, *state.bodyError);
        } else if (code != CURLE_OK) {
            state.Fail(RequestResult::ConnectionError, reason);
        } else if (state.code >= 400) {
            state.Fail(RequestResult::ProtocolError, "HTTP status " + std::to_string(state.code));
        } else {
            state.result = RequestResult::Success;
        }
    }

    void Release(WebRequestState& state) {
        if (state.easy) {
            // The order matters: off the multi handle, then cleanup, and the header list last,
            // because libcurl keeps a pointer to the list and not a copy. With both pointers
            // nulled, a second Release does nothing.
            Curl().multi_remove_handle(multi, state.easy);
            Curl().easy_cleanup(state.easy);
            state.easy = nullptr;
        }
        Curl().slist_free_all(state.headerList);
        state.headerList = nullptr;
    }

    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<WebRequestState>> running;
};
#endif

// "bytes=first-last" or "bytes=first-" as first and last offsets within size;
// nullopt for a form this reader does not take (the whole file is sent instead).
struct ByteRange {
    // Both offsets are inclusive, so 0 and 99 name 100 bytes. last is empty when the range runs to
    // the end.
    std::uint64_t first;
    std::optional<std::uint64_t> last;
};
std::optional<ByteRange> ParseRange(const std::string& header) {
    std::string_view text = header;
    if (!StartsWith(text, "bytes=")) return std::nullopt;
    text.remove_prefix(6);
    auto dash = text.find('-');
    // A comma marks several ranges, which are not taken. The form bytes=-500, meaning the last 500
    // bytes, is not taken either: its first part is empty and fails to parse below.
    if (dash == std::string_view::npos || text.find(',') != std::string_view::npos) return std::nullopt;
    auto first = ParseUnsigned(Trim(text.substr(0, dash)));
    if (!first) return std::nullopt;
    std::string lastText = Trim(text.substr(dash + 1));
    if (lastText.empty()) return ByteRange{*first, std::nullopt};
    auto last = ParseUnsigned(lastText);
    if (!last || *last < *first) return std::nullopt;
    return ByteRange{*first, last};
}

}  // namespace

// Has the whole answer ready when it returns, acting as a small server: 200 for a full file, 206
// for a range, 416 for a range that starts past the end. HEAD gets status and length but no body.
void WebRequestState::ReadLocalFile(std::string path) {
    if (StartsWith(path, "file://")) path.erase(0, 7);
    // Unlike Fail it also empties the body, so a half-read file is not handed out, and the error
    // is the reason alone, which already names the path.
    auto refuse = [&](const std::string& reason) {
        handler.Clear();
        result = RequestResult::ConnectionError;
        error = reason;
    };
    // Without O_NONBLOCK opening a pipe would wait for a writer, inside the frame.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse("cannot read '" + path + "'");
    // Closes the descriptor on every return below, refusals included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks the open descriptor and not the path, so the check holds for the very file that is
    // read. Folders and pipes end here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return refuse("cannot read '" + path + "': it is not a regular file");
    // Files that report no size (those of /proc) are sized by what they hold.
    std::vector<std::uint8_t> whole;
    const bool sizedByReading = info.st_size == 0;
    if (sizedByReading) {
        std::uint8_t buffer[16384];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return refuse("error while reading '" + path + "'");
            if (n == 0) break;
            whole.insert(whole.end(), buffer, buffer + n);
            // Tested after each block, so with a limit set an endless source is stopped within
            // 16384 bytes of it.
            if (maxBodyBytes > 0 && whole.size() > maxBodyBytes)
                return refuse("cannot read '" + path + "': the body is longer than " + std::to_string(maxBodyBytes) +
                              " bytes");
        }
    }
    const std::uint64_t size = sizedByReading ? whole.size() : static_cast<std::uint64_t>(info.st_size);
    std::uint64_t first = 0, count = size;
    code = 200;
    if (auto range = RequestHeader("Range"); range && method == "GET") {
        if (auto r = ParseRange(*range)) {
            // An empty file has no valid first offset, so it ends here too, and size - 1 below
            // cannot wrap.
            if (r->first >= size) {
                code = 416;
                SetHeader("Content-Range", "bytes */" + std::to_string(size));
                Fail(RequestResult::ProtocolError, "HTTP status 416");
                return;
            }
            // For a file of 1000 bytes and bytes=900-1999, last is cut to 999, count is 100 and
            // the header reads bytes 900-999/1000.
            std::uint64_t last = std::min(r->last.value_or(size - 1), size - 1);
            first = r->first;
            count = last - first + 1;
            code = 206;
            SetHeader("Content-Range",
                      "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
        }
    }
    SetHeader("Content-Length", std::to_string(count));
    if (method == "GET") {
        if (maxBodyBytes > 0 && count > maxBodyBytes)
            return refuse("cannot read '" + path + "': the body is longer than " + std::to_string(maxBodyBytes) +
                          " bytes");
        if (sizedByReading) {
            handler.data.assign(whole.begin() + static_cast<std::ptrdiff_t>(first),
                                whole.begin() + static_cast<std::ptrdiff_t>(first + count));
        } else {
            handler.data.resize(count);
            std::uint64_t got = 0;
            // pread may give fewer bytes than asked, so the loop goes on from first + got. Zero
            // means the file shrank since fstat; that is an error, since resize already made count
            // bytes and the rest would stay zero.
            while (got < count) {
                ssize_t n = ::pread(fd, handler.data.data() + got, count - got, static_cast<off_t>(first + got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return refuse("error while reading '" + path + "'");
                got += static_cast<std::uint64_t>(n);
            }
        }
    }
    result = RequestResult::Success;
}

// Gives a view into data, valid only until Append, Release or Clear changes it. With 100 bytes
// released and 50 held, From(120) gives the last 30 and From(150) is empty, while From(99) throws
// because that byte is gone.
std::span<const std::uint8_t> DownloadHandler::From(std::uint64_t offset) const {
    if (offset < released)
        throw std::out_of_range("download handler: bytes before offset " + std::to_string(released) +
                                " were released, " + std::to_string(offset) + " asked");
    if (offset >= Received()) return {};
    return std::span<const std::uint8_t>(data).subspan(static_cast<std::size_t>(offset - released));
}

void DownloadHandler::Release(std::uint64_t offset) {
    if (offset <= released) return;
    // Asking past the end drops only what is held: with released at 100 and 50 bytes in data,
    // Release(500) moves released to 150. Offsets keep counting from the start of the body.
    const auto drop = static_cast<std::size_t>(std::min<std::uint64_t>(offset - released, data.size()));
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(drop));
    released += drop;
}

void DownloadHandler::Append(const void* bytes, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    data.insert(data.end(), p, p + count);
}

void DownloadHandler::Clear() {
    data.clear();
    released = 0;
}

WebRequest::WebRequest(std::string method, std::string uri) : state(std::make_shared<WebRequestState>()) {
    state->method = std::move(method);
    state->uri = std::move(uri);
}

WebRequest WebRequest::Get(std::string uri) { return WebRequest("GET", std::move(uri)); }
WebRequest WebRequest::Head(std::string uri) { return WebRequest("HEAD", std::move(uri)); }

// Leaves the source without a state. It may then only be destroyed, aborted or assigned to, since
// Abort checks for null and the other methods do not.
WebRequest::WebRequest(WebRequest&&) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        Abort();
        state = std::move(other.state);
    }
    return *this;
}
WebRequest::~WebRequest() { Abort(); }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (state->sent) throw std::logic_error(state->method + " " + state->uri + ": headers are set before sending");
    // Setting a name again replaces it, whatever its case, so the header goes out once.
    std::erase_if(state->requestHeaders, [&](const auto& h) { return Lower(h.first) == Lower(name); });
    state->requestHeaders.emplace_back(name, value);
}

// Kept in whole milliseconds, cut down: 1.5 gives 1500, and 0.0004 gives 0, which means no
// timeout. Negative values count as 0.
void WebRequest::SetTimeout(double seconds) { state->timeoutMs = static_cast<long>(std::max(0.0, seconds) * 1000); }
void WebRequest::SetStallTimeout(long seconds) { state->stallSeconds = std::max(0L, seconds); }
void WebRequest::SetMaxBodyBytes(std::uint64_t bytes) { state->maxBodyBytes = bytes; }
void WebRequest::SetConnectTimeout(double seconds) {
    state->connectTimeoutMs = static_cast<long>(std::max(0.0, seconds) * 1000);
}

// A request is sent once; a further call does nothing, even after a failure. A local file is done
// when this returns, while a network request that starts well ends in a later poll or browser
// callback.
void WebRequest::SendWebRequest() {
    WebRequestState& s = *state;
    if (s.sent) return;
    s.sent = true;
    const bool network = StartsWith(s.uri, "http://") || StartsWith(s.uri, "https://");
    if (!network) {
        // A uri with no scheme is taken as a file path; another scheme, or http in capitals, is
        // refused.
        if (s.uri.find("://") != std::string::npos && !StartsWith(s.uri, "file://")) {
            s.Fail(RequestResult::ConnectionError, "only http, https and local files are served");
            return;
        }
        s.ReadLocalFile(s.uri);
        return;
    }
#ifdef __EMSCRIPTEN__
    Transfers::Instance().Add(state);
#else
    const CurlFunctions* curl = nullptr;
    // Where libcurl cannot be loaded, this request fails with the loader's reason and the
    // exception does not reach the caller.
    try {
        curl = &Curl();
    } catch (const std::runtime_error& e) {
        s.Fail(RequestResult::ConnectionError, e.what());
        return;
    }
    s.easy = curl->easy_init();
    if (!s.easy) {
        s.Fail(RequestResult::ConnectionError, "libcurl gave no handle");
        return;
    }
    CURL* e = s.easy;
    curl->easy_setopt(e, CURLOPT_URL, s.uri.c_str());
    // A redirect never leads to a local file or another protocol.
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // easy_setopt is variadic, so nothing converts its arguments to the type an option wants:
    // number options need a long, hence 1L and 10L.
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
    if (s.method == "HEAD") curl->easy_setopt(e, CURLOPT_NOBODY, 1L);
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequestState::OnBody);
    // libcurl keeps these raw pointers to the state. They stay valid because running holds a
    // reference until the handle is released.
    curl->easy_setopt(e, CURLOPT_WRITEDATA, &s);
    curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebRequestState::OnHeader);
    curl->easy_setopt(e, CURLOPT_HEADERDATA, &s);
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, s.errorBuffer);
    if (s.timeoutMs > 0) curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, s.timeoutMs);
    if (s.connectTimeoutMs > 0) curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
    if (s.stallSeconds > 0) {
        // Below one byte a second for that long: nothing is arriving.
        curl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, s.stallSeconds);
    }
    for (const auto& [name, value] : s.requestHeaders) {
        std::string line = name + ": " + value;
        s.headerList = curl->slist_append(s.headerList, line.c_str());
    }
    if (s.headerList) curl->easy_setopt(e, CURLOPT_HTTPHEADER, s.headerList);
    Transfers::Instance().Add(state);
#endif
}

void WebRequest::Abort() {
#ifdef __EMSCRIPTEN__
    if (state && state->fetch) Transfers::Instance().Abort(*state);
#else
    // easy is null before sending, after the end and for local files, so aborting then does
    // nothing and a finished result stays.
    if (state && state->easy) Transfers::Instance().Abort(*state);
#endif
}

// Also false before SendWebRequest, so a wait on an unsent request does not end.
bool WebRequest::IsDone() const { return state->result != RequestResult::InProgress; }
RequestResult WebRequest::Result() const { return state->result; }
const std::string& WebRequest::Error() const { return state->error; }
const std::string& WebRequest::Uri() const { return state->uri; }
const std::string& WebRequest::Method() const { return state->method; }
long WebRequest::ResponseCode() const { return state->code; }

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = state->headers.find(Lower(name));
    if (it == state->headers.end()) return std::nullopt;
    return it->second;
}

const std::map<std::string, std::string>& WebRequest::ResponseHeaders() const { return state->headers; }

float WebRequest::DownloadProgress() const {
    if (IsDone()) return 1.0f;
    // Without a known length, for example with a chunked body, progress stays at 0 until the
    // request is done.
    if (!state->expectedLength || *state->expectedLength == 0) return 0.0f;
    double part = static_cast<double>(state->handler.Received()) / static_cast<double>(*state->expectedLength);
    return static_cast<float>(std::min(part, 1.0));
}

const DownloadHandler& WebRequest::downloadHandler() const { return state->handler; }
DownloadHandler& WebRequest::downloadHandler() { return state->handler; }

void WebRequest::PollAll() {
    // Started, unlike Instance, makes nothing in the native build, so polling in a run without
    // network requests does not load libcurl.
    if (auto* transfers = Transfers::Started()) transfers->Poll();
}
std::size_t WebRequest::RunningCount() {
    auto* transfers = Transfers::Started();
    return transfers ? transfers->Count() : 0;
}

void WebRequest::AttachTo(EngineHost& host) {
    // The handler captures nothing and drives the process-wide Transfers, so it serves requests
    // made before and after this call.
    host.AddPhaseHandler(FramePhase::Continuations, -200, "Web requests", [] { PollAll(); });
}

}  // namespace slidekit::platform
