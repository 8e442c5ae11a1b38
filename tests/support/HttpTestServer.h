#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests of web requests.
// It serves files held in memory with HEAD, GET and "Range" (206 with
// "Content-Range", 416 past the end) and redirects, closes the connection after every answer,
// records every request it received, and misbehaves on demand (Faults, per
// method). Each connection is served on its own thread; the destructor stops them.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace slidekit::testing {

class HttpTestServer {
public:
    struct Faults {
        // Close the connection after this many body bytes of an answer (with
        // omitContentLength the body then merely ends short, without an error).
        std::optional<std::uint64_t> cutAfter = std::nullopt;
        int status = 0;                  // answer this status (with a short body) instead
        bool omitContentLength = false;  // no "Content-Length": the close ends the body
        bool ignoreRange = false;        // answer 200 with the whole file to a Range request
        bool shiftRange = false;         // answer a Range from one byte later than asked
        std::string contentLength = {};  // when set, sent as "Content-Length" in place of the real one
        std::size_t chunkBytes = 0;      // send slowly: this many bytes at a time ...
        int chunkDelayMs = 0;            // ... with this pause between them
        int delayBodyMs = 0;             // a pause after the headers, before the first body byte
        bool endless = false;            // after the body, send filler until the client goes away
    };
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return port; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;

    void Serve(const std::string& path, std::string body);
    // Answers `path` with a 302 to `target` (a path on this server), body and all.
    void Redirect(const std::string& path, const std::string& target);
    // Faults for requests of one method ("GET", "HEAD"); empty method: every method.
    void SetFaults(const std::string& method, Faults faults);
    void ClearFaults();

    std::vector<Request> Requests() const;
    void ClearRequests();

private:
    void AcceptLoop();
    void Handle(int socket);
    Faults FaultsFor(const std::string& method) const;

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;  // guards files, faults, requests, connections
    std::map<std::string, std::shared_ptr<const std::string>> files;
    std::map<std::string, std::string> redirects;
    std::map<std::string, Faults> faults;
    std::vector<Request> requests;
    std::vector<std::thread> connections;
    std::vector<int> openSockets;
    std::thread acceptor;
};

}  // namespace slidekit::testing
