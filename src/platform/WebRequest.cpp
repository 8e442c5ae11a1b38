#include "platform/WebRequest.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace slidekit::platform {

WebRequest WebRequest::Get(std::string uri) { return WebRequest(std::move(uri)); }

void WebRequest::SendWebRequest() {
    if (sent) return;
    sent = true;
    std::string path = uri;
    if (path.rfind("file://", 0) == 0) {
        path.erase(0, 7);
    } else if (path.find("://") != std::string::npos) {
        result = RequestResult::ConnectionError;
        error = "the headless platform serves local files only: '" + uri + "'";
        return;
    }
    // A folder opens as a stream that reads as empty: that is no data, not an empty file.
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        result = RequestResult::ConnectionError;
        error = "cannot read '" + path + "'";
        return;
    }
    handler.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        handler.data.clear();
        result = RequestResult::ConnectionError;
        error = "error while reading '" + path + "'";
        return;
    }
    result = RequestResult::Success;
}

}  // namespace slidekit::platform
