/*
 * Answers HTTP requests on the loopback address from files held in memory, with errors on demand.
 * One thread accepts connections and starts another for each, which reads a single request,
 * records it, picks up the matching file, redirect and faults under `lock`, and then sends without
 * holding it. Tests may therefore change files and faults while an answer is on its way; the
 * change counts from the next request. The atomic `stopping` ends the loops, and the destructor
 * also shuts sockets down to wake threads blocked in a call.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <string_view>

namespace slidekit::testing {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

// Sends all of `bytes`; false when the peer has gone.
bool SendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // One call may take only part of the bytes, so the loop goes on with the rest.
        // MSG_NOSIGNAL makes a vanished peer an error here; otherwise SIGPIPE could end the test
        // process.
        ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::optional<std::uint64_t> Number(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digits must fill the whole text: "12" gives 12, while "12x", "-5", an empty text and a
    // value beyond 64 bits give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

HttpTestServer::HttpTestServer() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) throw std::runtime_error("test server: no socket");
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reports after the bind.
    address.sin_port = 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0) {
        ::close(listener);
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    acceptor = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    // Set before the shutdown, so that the accept it interrupts ends the loop instead of being
    // tried again.
    stopping = true;
    ::shutdown(listener, SHUT_RDWR);
    acceptor.join();
    ::close(listener);
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int s : openSockets) ::shutdown(s, SHUT_RDWR);
        // The threads are moved out and joined after the lock is released, because Handle takes
        // the same lock at its end and a join under it would deadlock.
        running.swap(connections);
    }
    for (auto& t : running) t.join();
}

std::string HttpTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void HttpTestServer::Serve(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> guard(lock);
    // An answer already being sent holds its own shared pointer, so replacing a body does not pull
    // it away.
    files[path] = std::make_shared<const std::string>(std::move(body));
}

void HttpTestServer::Redirect(const std::string& path, const std::string& target) {
    std::lock_guard<std::mutex> guard(lock);
    redirects[path] = target;
}

void HttpTestServer::SetFaults(const std::string& method, Faults f) {
    std::lock_guard<std::mutex> guard(lock);
    faults[method] = std::move(f);
}

void HttpTestServer::ClearFaults() {
    std::lock_guard<std::mutex> guard(lock);
    faults.clear();
}

std::vector<HttpTestServer::Request> HttpTestServer::Requests() const {
    std::lock_guard<std::mutex> guard(lock);
    return requests;
}

void HttpTestServer::ClearRequests() {
    std::lock_guard<std::mutex> guard(lock);
    requests.clear();
}

// Call with `lock` held: it takes none itself, and the mutex is not recursive. A method's own
// entry replaces the one for every method as a whole; the two are not merged.
HttpTestServer::Faults HttpTestServer::FaultsFor(const std::string& method) const {
    if (auto it = faults.find(method); it != faults.end()) return it->second;
    if (auto it = faults.find(""); it != faults.end()) return it->second;
    return {};
}

void HttpTestServer::AcceptLoop() {
    while (!stopping) {
        int socket = ::accept(listener, nullptr, nullptr);
        if (socket < 0) {
            if (stopping) return;
            continue;
        }
        std::lock_guard<std::mutex> guard(lock);
        if (stopping) {
            ::close(socket);
            return;
        }
        openSockets.push_back(socket);
        connections.emplace_back([this, socket] { Handle(socket); });
    }
}

void HttpTestServer::Handle(int socket) {
    // One request per connection: read up to the blank line (these requests carry no body).
    std::string head;
    char buffer[4096];
    // The search covers all that has arrived, so a blank line split between two reads is still
    // found. Reading also ends when the peer stops sending or the head reaches 64 KiB.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    Request request;
    std::size_t lineEnd = head.find("\r\n");
    if (lineEnd != std::string::npos) {
        std::string_view line(head.data(), lineEnd);
        auto space1 = line.find(' ');
        auto space2 = line.find(' ', space1 + 1);
        if (space1 != std::string_view::npos && space2 != std::string_view::npos) {
            request.method = std::string(line.substr(0, space1));
            request.path = std::string(line.substr(space1 + 1, space2 - space1 - 1));
        }
        std::size_t pos = lineEnd + 2;
        while (true) {
            std::size_t end = head.find("\r\n", pos);
            if (end == std::string::npos || end == pos) break;
            std::string_view header(head.data() + pos, end - pos);
            if (auto colon = header.find(':'); colon != std::string_view::npos)
                request.headers[Lower(Trim(header.substr(0, colon)))] = Trim(header.substr(colon + 1));
            pos = end + 2;
        }
    }

    Faults f;
    std::shared_ptr<const std::string> file;
    std::optional<std::string> redirect;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Recorded before any byte is sent, so a client that has its answer finds the request in
        // Requests().
        requests.push_back(request);
        f = FaultsFor(request.method);
        if (auto it = files.find(request.path); it != files.end()) file = it->second;
        if (auto it = redirects.find(request.path); it != redirects.end()) redirect = it->second;
    }

    int status = 200;
    std::string_view body;
    std::string extraHeaders;
    static const std::string notFound = "not found\n", failure = "server error\n", moved = "moved\n";
    if (request.method.empty()) {
        ::close(socket);
        return;
    }
    // A forced status wins over a redirect, and a redirect over a file at the same path.
    if (f.status != 0) {
        status = f.status;
        body = failure;
    } else if (redirect) {
        status = 302;
        body = moved;
        extraHeaders += "Location: " + Url(*redirect) + "\r\n";
    } else if (!file) {
        status = 404;
        body = notFound;
    } else {
        body = *file;
        auto range = request.headers.find("range");
        if (range != request.headers.end() && !f.ignoreRange && range->second.rfind("bytes=", 0) == 0) {
            std::string_view spec = std::string_view(range->second).substr(6);
            auto dash = spec.find('-');
            // For a 10-byte file "bytes=2-5" sends four bytes as "bytes 2-5/10", and "bytes=2-"
            // sends eight, up to byte 9. "bytes=-5" has no first number, so the whole file goes
            // out with 200.
            auto first = Number(Trim(spec.substr(0, dash)));
            std::optional<std::uint64_t> last;
            if (dash != std::string_view::npos && !Trim(spec.substr(dash + 1)).empty())
                last = Number(Trim(spec.substr(dash + 1)));
            const std::uint64_t size = file->size();
            if (first && f.shiftRange) *first += 1;
            // Any first byte lies past the end of an empty file, so `size - 1` below cannot wrap.
            if (first && *first >= size) {
                status = 416;
                extraHeaders += "Content-Range: bytes */" + std::to_string(size) + "\r\n";
                body = {};
            } else if (first) {
                std::uint64_t end = std::min<std::uint64_t>(last.value_or(size - 1), size - 1);
                status = 206;
                body = body.substr(*first, end - *first + 1);
                extraHeaders += "Content-Range: bytes " + std::to_string(*first) + "-" + std::to_string(end) + "/" +
                                std::to_string(size) + "\r\n";
            }
        }
    }

    std::string reply = "HTTP/1.1 " + std::to_string(status) + " Test\r\nConnection: close\r\nAccept-Ranges: bytes\r\n";
    reply += extraHeaders;
    if (!f.contentLength.empty())
        reply += "Content-Length: " + f.contentLength + "\r\n";
    else if (!f.omitContentLength)
        reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    reply += "\r\n";
    bool alive = SendAll(socket, reply);
    // Dropped only after the headers are made, so a HEAD answer can state the length of the body
    // it leaves out.
    if (request.method == "HEAD") body = {};
    // The cut comes after the headers too, so they still describe the uncut body. A value of 0
    // sends no body byte, unlike an unset one.
    if (f.cutAfter && *f.cutAfter < body.size()) body = body.substr(0, *f.cutAfter);
    const std::size_t chunk = f.chunkBytes > 0 ? f.chunkBytes : std::size_t(1) << 20;
    auto pause = [&](int ms) {  // in short slices, so stopping the server never waits it out
        // A pause of 12 ms is slept as 5, 5 and 2.
        for (int waited = 0; waited < ms && !stopping; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5, ms - waited)));
    };
    if (!body.empty()) pause(f.delayBodyMs);
    while (alive && !body.empty() && !stopping) {
        std::string_view part = body.substr(0, chunk);
        alive = SendAll(socket, part);
        body.remove_prefix(part.size());
        if (!body.empty()) pause(f.chunkDelayMs);
    }
    if (f.endless && request.method != "HEAD") {
        const std::string filler(64 * 1024, 'x');
        while (alive && !stopping) alive = SendAll(socket, filler);
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        // Done before the close: afterwards the system may give the number to another socket,
        // which the destructor would then shut down.
        std::erase(openSockets, socket);
    }
    // A cut closes mid-body: what was sent still arrives (a reset could discard
    // it unread and make a test depend on timing), then the connection ends short.
    ::shutdown(socket, SHUT_WR);
    ::close(socket);
}

}  // namespace slidekit::testing
