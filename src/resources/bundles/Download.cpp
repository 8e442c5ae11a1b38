/*
 * Runs one resumable download as a state machine that the caller drives through Update. StepHead
 * learns the size, opens the local file and decides how much of it may stay; StepBody checks the
 * answer's status once and then moves arrived bytes to disk through WriteBuffer; Finish reports
 * success on a later Update. The steps share two offsets: heldLength counts bytes in the file,
 * writtenOfBody counts bytes taken from the current answer. Every error path goes through Fail,
 * which drops the request and closes the file before it reports.
 */
#include "resources/bundles/Download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "resources/bundles/Versions.h"
#include "platform/NumberChars.h"

namespace slidekit::resources {

namespace {

// Accepts only text that is a whole non-negative number: "1000" gives 1000, while an empty text,
// "12a" (parsing stops before the end), "-5" and a number too large for 64 bits give none.
std::optional<std::int64_t> ParseLength(const std::string& text) {
    std::int64_t value = 0;
    auto [end, ec] = slidekit::platform::FromChars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// The first offset of a "Content-Range: bytes first-last/total" answer.
std::optional<std::int64_t> RangeStart(const std::string& contentRange) {
    const std::string prefix = "bytes ";
    if (contentRange.rfind(prefix, 0) != 0) return std::nullopt;
    auto dash = contentRange.find('-', prefix.size());
    if (dash == std::string::npos) return std::nullopt;
    return ParseLength(contentRange.substr(prefix.size(), dash - prefix.size()));
}

// Must be read before Fail closes the file, since closing can overwrite errno.
std::string SystemError() { return std::strerror(errno); }

}  // namespace

Download::Download(std::string u, std::string s, std::string v)
    : url(std::move(u)), savePath(std::move(s)), version(std::move(v)) {}

Download::~Download() { CloseFile(); }

void Download::Start() {
    // Drops whatever an earlier run left open, so a restart neither leaks the descriptor nor keeps
    // polling the old request. The bytes on disk are untouched; StepHead decides about them.
    CloseFile();
    request.reset();
    errorText.reset();
    currentState = DownloadState::HeadRequest;
    progressValue = 0;
    done = false;
    request.emplace(platform::WebRequest::Head(url));
    LimitWaiting(*request);
    request->SendWebRequest();
}

// Applied to the HEAD and the body request alike, before sending, so neither can keep the state
// machine waiting forever on a silent server.
void Download::LimitWaiting(platform::WebRequest& r) const {
    r.SetStallTimeout(stallTimeout);
    r.SetConnectTimeout(static_cast<double>(stallTimeout));
}

void Download::Update() {
    if (done) return;
    switch (currentState) {
        case DownloadState::HeadRequest: StepHead(); break;
        case DownloadState::BodyRequest: StepBody(); break;
        case DownloadState::FinishRequest: Finish(); break;
        case DownloadState::Completed: break;
    }
}

// Neither callback is called and the state stays where it was, so isDone alone does not tell a
// stopped download from a finished one.
void Download::Stop() {
    done = true;
    request.reset();
    CloseFile();
}

void Download::StepHead() {
    if (!request) return;  // not started
    if (!request->IsDone()) return;
    if (request->Result() != platform::RequestResult::Success) return Fail(request->Error());
    auto lengthText = request->GetResponseHeader("Content-Length");
    if (!lengthText) return Fail(url + ": the HEAD answer has no Content-Length");
    auto length = ParseLength(*lengthText);
    if (!length) return Fail(url + ": the HEAD answer's Content-Length '" + *lengthText + "' is not a length");
    totalLength = *length;
    request.reset();

    std::error_code ec;
    auto folder = std::filesystem::path(savePath).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) return Fail("cannot create the folder of '" + savePath + "': " + ec.message());
    // Opened without O_TRUNC: the bytes of an earlier run must survive until the version check
    // below has decided about them.
    file = ::open(savePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) return Fail("cannot open '" + savePath + "': " + SystemError());
    struct stat info {};
    if (::fstat(file, &info) != 0) return Fail("cannot read the size of '" + savePath + "': " + SystemError());
    heldLength = info.st_size;

    // An empty version never matches, even when an empty one was recorded, so a download without a
    // version starts from 0 each time.
    const auto recorded = Versions::Get(savePath);
    const bool sameVersion = !version.empty() && recorded && !recorded->empty() && *recorded == version;
    // A file longer than the server's cannot be a prefix of it: start over.
    if (!sameVersion || heldLength > totalLength) {
        // Emptied before the new version is recorded: a crash in between never
        // lets a later run continue old bytes under the new version.
        if (::ftruncate(file, 0) != 0) return Fail("cannot empty '" + savePath + "': " + SystemError());
        heldLength = 0;
        if (!sameVersion) Versions::Set(savePath, version);
    }
    // With 400 of 1000 bytes held, the request asks from byte 400 on. With all 1000 held, or a
    // server file of 0 bytes, no body is requested and the next Update finishes.
    if (heldLength < totalLength) {
        request.emplace(platform::WebRequest::Get(url));
        request->SetRequestHeader("Range", "bytes=" + std::to_string(heldLength) + "-" + std::to_string(totalLength));
        // Whatever the answer (the range or the whole file), more than the length
        // the HEAD answer gave is never taken in.
        request->SetMaxBodyBytes(static_cast<std::uint64_t>(totalLength));
        LimitWaiting(*request);
        request->SendWebRequest();
        bodyStart = heldLength;
        bodyChecked = false;
        writtenOfBody = 0;
        currentState = DownloadState::BodyRequest;
    } else {
        CloseFile();
        currentState = DownloadState::FinishRequest;
    }
}

void Download::StepBody() {
    // Sampled before the bytes are taken: if the request ends during this call, the next Update
    // still collects the tail before the length is judged.
    const bool wasDone = request->IsDone();
    const long status = request->ResponseCode();
    // Tested before anything is written, so the text of an HTTP error page never lands in the
    // file. Other request errors are looked at only after WriteBuffer, which keeps the bytes that
    // did arrive for a resume.
    if (request->Result() == platform::RequestResult::ProtocolError) return Fail(request->Error());
    // Status 0 means no answer yet. The check runs once per answer, because truncating again on a
    // later frame would wipe bytes already written.
    if (!bodyChecked && status != 0) {
        bodyChecked = true;
        if (status == 200 && bodyStart > 0) {
            // The server sent the whole file instead of the range: rewrite from 0.
            if (::ftruncate(file, 0) != 0) return Fail("cannot empty '" + savePath + "': " + SystemError());
            heldLength = 0;
        } else if (status == 206) {
            auto start = RangeStart(request->GetResponseHeader("Content-Range").value_or(""));
            // A missing or unreadable Content-Range gives none, which is unequal to any offset and
            // fails too. Appending a range that begins elsewhere would corrupt the file.
            if (start != bodyStart)
                return Fail(url + ": the server answered a range that does not begin at " +
                            std::to_string(bodyStart));
        } else if (status != 200) {
            return Fail(url + ": unexpected HTTP status " + std::to_string(status) + " for the body");
        }
    }
    if (bodyChecked) {
        WriteBuffer();
        if (done) return;  // a write failed
    }
    if (!wasDone) return;
    if (request->Result() != platform::RequestResult::Success) return Fail(request->Error());
    if (heldLength != totalLength)
        return Fail(url + ": the body ended at " + std::to_string(heldLength) + " of " + std::to_string(totalLength) +
                    " bytes");
    CloseFile();
    request.reset();
    currentState = DownloadState::FinishRequest;
}

// Resuming at 400 of 1000 with 250 bytes arrived: they are read from body offset 0, written at
// file offset 400, and leave heldLength at 650, writtenOfBody at 250 and progress at 0.65. After a
// 200 answer both offsets start at 0.
void Download::WriteBuffer() {
    auto& handler = request->downloadHandler();
    auto bytes = handler.From(static_cast<std::uint64_t>(writtenOfBody));
    if (bytes.empty()) return;
    // The whole batch is refused, not cut to fit: with 900 of 1000 held, a batch of 150 writes
    // nothing. heldLength never exceeds totalLength here, so the cast cannot wrap.
    if (static_cast<std::uint64_t>(totalLength - heldLength) < bytes.size())
        return Fail(url + ": the body is longer than " + std::to_string(totalLength) +
                    " bytes, the length the HEAD answer gave");
    std::size_t written = 0;
    // pwrite may take only part of the batch or be interrupted by a signal, so the loop goes on
    // from what was written.
    while (written < bytes.size()) {
        ssize_t n = ::pwrite(file, bytes.data() + written, bytes.size() - written,
                             static_cast<off_t>(heldLength + static_cast<std::int64_t>(written)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Counts the part of the batch that did reach the file, so len() stays true after the
            // failure.
            heldLength += static_cast<std::int64_t>(written);
            return Fail("cannot write '" + savePath + "': " + SystemError());
        }
        written += static_cast<std::size_t>(n);
    }
    heldLength += static_cast<std::int64_t>(written);
    writtenOfBody += static_cast<std::int64_t>(written);
    // Lets the handler drop what is on disk; later calls ask only for bytes from this offset on.
    handler.Release(static_cast<std::uint64_t>(writtenOfBody));
    progressValue = totalLength > 0 ? static_cast<float>(static_cast<double>(heldLength) / totalLength) : 1.0f;
}

// State and progress are set before the callback, so it sees the download as completed.
void Download::Finish() {
    progressValue = 1.0f;
    done = true;
    currentState = DownloadState::Completed;
    if (completed) completed();
}

void Download::Fail(std::string reason) {
    errorText = reason;
    done = true;
    request.reset();
    CloseFile();
    if (failed) failed(reason);
}

// Resetting to -1 makes repeated calls harmless: Stop or Fail may be followed by the destructor,
// and closing twice could hit a descriptor reused elsewhere.
void Download::CloseFile() {
    if (file >= 0) ::close(file);
    file = -1;
}

}  // namespace slidekit::resources
