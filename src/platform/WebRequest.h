#pragma once
// The platform's request layer: a GET for a location, completed on the calling
// thread, with the received bytes in a buffer handler. The headless platform
// serves local files (a plain path or a "file://" URI).
#include <cstdint>
#include <string>
#include <vector>

namespace slidekit::platform {

// Collects the bytes a request receives.
class DownloadHandler {
public:
    const std::vector<std::uint8_t>& Data() const { return data; }
    std::string Text() const { return std::string(data.begin(), data.end()); }
    // The handler's text form, for logs.
    std::string ToString() const { return "slidekit::platform::DownloadHandler"; }

private:
    friend class WebRequest;
    std::vector<std::uint8_t> data;
};

enum class RequestResult { InProgress, Success, ConnectionError, ProtocolError };

class WebRequest {
public:
    static WebRequest Get(std::string uri);

    // Starts the request; a local read finishes before this returns.
    void SendWebRequest();
    bool IsDone() const { return result != RequestResult::InProgress; }
    RequestResult Result() const { return result; }
    const std::string& Error() const { return error; }  // empty on success
    const std::string& Uri() const { return uri; }
    const DownloadHandler& downloadHandler() const { return handler; }

private:
    explicit WebRequest(std::string uri) : uri(std::move(uri)) {}
    std::string uri;
    DownloadHandler handler;
    RequestResult result = RequestResult::InProgress;
    std::string error;
    bool sent = false;
};

}  // namespace slidekit::platform
