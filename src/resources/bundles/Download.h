#pragma once
// One file fetched over HTTP into a local file, continuing a partial file instead
// of starting over. Start sends a HEAD request for the size; each Update then
// advances the state machine by at most one state: the body request asks only
// for the missing bytes ("Range: bytes=<len>-<maxlen>") and appends what has
// arrived, frame by frame. A partial file is continued only when the version
// recorded for its path (Versions) equals `version`; otherwise, or when it is
// longer than the server's file, it is truncated and fetched from 0.
//
// It ends in one of two ways:
//  - complete: the file holds exactly `maxlen` bytes, `state` is Completed,
//    `error` is none and `completed` is called once;
//  - failed: a request error (connection, a stall past `stallTimeout`, an
//    HTTP status of 400 or more), a HEAD answer without a usable
//    Content-Length, a body that ends short or runs past that length (the
//    excess is never written: the file never holds more than `maxlen` bytes and
//    `progress` never passes 1), or a file error. `error` says
//    why, `isDone` is set, `state` stays where it failed, `failed` is called
//    once, and `completed` never is. The bytes already written stay for the
//    next resume.
// The file is closed on completion, failure and Stop. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/WebRequest.h"

namespace slidekit::resources {

enum class DownloadState : std::int32_t { HeadRequest = 0, BodyRequest = 1, FinishRequest = 2, Completed = 3 };

class Download : public std::enable_shared_from_this<Download> {
public:
    Download() = default;
    Download(std::string url, std::string savePath, std::string version);
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    std::function<void(float)> onProgress;  // for the owner's use; the download does not call it
    std::function<void()> completed;        // once, when the file is complete
    std::function<void(const std::string&)> failed;  // once, with `error`, when the download fails

    std::string url;
    std::string path;  // for the owner's use
    std::string savePath;
    std::string version;
    // Seconds without a byte from the server (the network went away silently)
    // after which a request fails, and the limit for setting up a connection.
    long stallTimeout = DEFAULT_STALL_TIMEOUT;
    static constexpr long DEFAULT_STALL_TIMEOUT = 30;

    float progress() const { return progressValue; }  // bytes held ÷ maxlen
    bool isDone() const { return done; }
    const std::optional<std::string>& error() const { return errorText; }
    std::int64_t maxlen() const { return totalLength; }      // the size the HEAD answer gave
    std::int64_t len() const { return heldLength; }          // bytes held in the local file
    std::int64_t index() const { return writtenOfBody; }     // bytes of the current body answer written
    DownloadState state() const { return currentState; }

    // Sends the HEAD request; progress 0, not done. Starting again begins anew.
    void Start();
    // Advances by at most one state; nothing once done.
    void Update();
    // Done from now on: later updates do nothing. Cancels the request and closes the file.
    void Stop();

private:
    void LimitWaiting(platform::WebRequest& r) const;
    void StepHead();
    void StepBody();
    void WriteBuffer();
    void Finish();
    void Fail(std::string reason);  // by value: the text may belong to the request it drops
    void CloseFile();

    std::optional<platform::WebRequest> request;
    int file = -1;  // the open local file, or -1
    float progressValue = 0;
    bool done = false;
    std::optional<std::string> errorText;
    std::int64_t totalLength = 0;
    std::int64_t heldLength = 0;
    std::int64_t writtenOfBody = 0;
    std::int64_t bodyStart = 0;  // where the body answer was asked to begin
    bool bodyChecked = false;    // the body answer's status and range were looked at
    DownloadState currentState = DownloadState::HeadRequest;
};

}  // namespace slidekit::resources
