#pragma once
// The platform's web requests: GET and HEAD for a location, with request headers,
// the status code and response headers, the body in a buffer that fills while the
// request runs, download progress, errors as text, and cancellation.
//
// "http://" and "https://" locations run on one libcurl multi handle that the
// engine host polls once per frame (Continuations phase) on the main thread: no
// thread per request, and nothing happens between polls. Code that runs without
// a host frame (start-up seeding) polls with WebRequest::PollAll.
// Local files (a plain path or a "file://" location) are read when the request is
// sent and are done before SendWebRequest returns; they answer like a server:
// status 200, "Content-Length", and 206 with "Content-Range" for a "Range" header.
// Only regular files are read (a pipe or a device is an error naming the path).
// A request whose last handle goes away is cancelled. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace slidekit::platform {

class EngineHost;

// Collects the bytes a request receives. A streaming reader takes the bytes from
// its own offset on and releases what it has consumed, so a large body never sits
// in memory whole; offsets count from the first byte of the body.
class DownloadHandler {
public:
    // The bytes held: the whole body unless some were released.
    const std::vector<std::uint8_t>& Data() const { return data; }
    std::string Text() const { return std::string(data.begin(), data.end()); }
    // Bytes received so far, released ones included.
    std::uint64_t Received() const { return released + data.size(); }
    // The received bytes from `offset` on; empty when there are none yet. An offset
    // below what was released throws std::out_of_range.
    std::span<const std::uint8_t> From(std::uint64_t offset) const;
    // Drops the bytes before `offset` (at most what was received).
    void Release(std::uint64_t offset);
    // The handler's text form, for logs.
    std::string ToString() const { return "slidekit::platform::DownloadHandler"; }

private:
    friend class WebRequest;
    friend struct WebRequestState;
    void Append(const void* bytes, std::size_t count);
    void Clear();
    std::vector<std::uint8_t> data;
    std::uint64_t released = 0;
};

enum class RequestResult { InProgress, Success, ConnectionError, ProtocolError };

struct WebRequestState;

class WebRequest {
public:
    static WebRequest Get(std::string uri);
    static WebRequest Head(std::string uri);

    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    ~WebRequest();  // cancels a request still running

    // Before SendWebRequest. A header set twice keeps the last value.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Limits in seconds, 0 for none (the default): the whole request, and the
    // connection's set-up. A request past its limit ends with a connection error.
    void SetTimeout(double seconds);
    void SetConnectTimeout(double seconds);
    // Whole seconds without a byte received (a network that went away without a
    // word) after which the request ends with a connection error; 0 for none.
    void SetStallTimeout(long seconds);
    // The most body bytes the request takes, 0 for no bound (the default). A
    // longer body ends the request with a connection error "the body is longer
    // than N bytes" as soon as the excess arrives; the first N bytes stay.
    void SetMaxBodyBytes(std::uint64_t bytes);

    // Starts the request; a local read finishes before this returns. Once only.
    void SendWebRequest();
    // Cancels a running request: it ends as a connection error "aborted", keeping
    // the bytes it had received. Nothing when it has ended.
    void Abort();

    bool IsDone() const;
    RequestResult Result() const;
    // Empty on success; otherwise the method, the location and the reason. An
    // answer with a status of 400 or more is a protocol error with its body kept.
    const std::string& Error() const;
    const std::string& Uri() const;
    const std::string& Method() const;
    // The response's status code; 0 until its headers have arrived. Redirects are
    // followed, and neither they nor interim answers show here or in the headers.
    long ResponseCode() const;
    // A response header by name, any letter case; the last one when repeated.
    std::optional<std::string> GetResponseHeader(const std::string& name) const;
    // Every response header, names in lower case.
    const std::map<std::string, std::string>& ResponseHeaders() const;
    // Body bytes received ÷ the response's Content-Length: 0 while unknown, 1 once done.
    float DownloadProgress() const;
    const DownloadHandler& downloadHandler() const;
    DownloadHandler& downloadHandler();

    // Runs every network request as far as it can go without waiting; completes
    // those that ended. The engine host calls this once per frame.
    static void PollAll();
    // Network requests still running.
    static std::size_t RunningCount();
    // Polls every frame of `host` from now on.
    static void AttachTo(EngineHost& host);

private:
    WebRequest(std::string method, std::string uri);
    std::shared_ptr<WebRequestState> state;
};

}  // namespace slidekit::platform
