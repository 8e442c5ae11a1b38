#pragma once
// A TCP server on 127.0.0.1 for the network tests, written on plain sockets so it
// shares nothing with the client under test. It accepts connections one after
// another and runs the session function for each on its own thread. Every wait
// is bounded: accepting gives up after ten seconds, reads and writes time out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace slidekit::network::testing {

// One end of a connection: the server's, or a plain client's.
class Peer {
public:
    explicit Peer(int fd) : fd(fd) {
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~Peer() { Close(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // False when the client closed or the time-out passed first.
    bool ReadExactly(void* data, std::size_t size) {
        auto* p = static_cast<std::uint8_t*>(data);
        while (size > 0) {
            ssize_t n = ::recv(fd, p, size, 0);
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // Up to `size` bytes, 0 at the end of the stream or on a time-out.
    std::size_t ReadSome(void* data, std::size_t size) {
        ssize_t n = ::recv(fd, data, size, 0);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    bool WriteAll(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
            written += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool WriteAll(const std::vector<std::uint8_t>& bytes) { return WriteAll(bytes.data(), bytes.size()); }
    // Closes with a reset instead of an orderly end of stream.
    void Reset() {
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        Close();
    }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // Bytes the server has handed to the kernel so far (any thread may read it).
    std::size_t Written() const { return written; }

private:
    int fd;
    std::atomic<std::size_t> written{0};
};

class LoopbackServer {
public:
    using Session = std::function<void(Peer&)>;

    // Listens on an ephemeral port of 127.0.0.1 and serves `sessions` connections in turn.
    explicit LoopbackServer(Session session, int sessions = 1, int backlog = 8) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener < 0) throw std::runtime_error("loopback server: socket failed");
        int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, backlog) != 0)
            throw std::runtime_error(std::string("loopback server: ") + std::strerror(errno));
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (!session) return;  // listens only: connections wait in the backlog
        worker = std::thread([this, session = std::move(session), sessions] {
            for (int k = 0; k < sessions && !stopping; ++k) {
                pollfd ready{listener, POLLIN, 0};
                if (::poll(&ready, 1, 10000) != 1 || stopping) return;
                int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0) return;
                Peer peer(fd);
                currentFd = fd;
                if (!stopping) session(peer);
                currentFd = -1;
            }
        });
    }
    // Ends a session still waiting on its client, so a test never waits for the time-out.
    ~LoopbackServer() {
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        if (int fd = currentFd; fd >= 0) ::shutdown(fd, SHUT_RDWR);
        if (worker.joinable()) worker.join();
        ::close(listener);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port; }
    // Blocks until the sessions have ended.
    void Join() {
        if (worker.joinable()) worker.join();
    }

private:
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> currentFd{-1};
    std::thread worker;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A frame header: the length field (little-endian int32) as given, id high, id low, two zero bytes.
inline std::vector<std::uint8_t> Header(int id, std::int32_t lengthField) {
    auto n = static_cast<std::uint32_t>(lengthField);
    return {static_cast<std::uint8_t>(n),       static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24),
            static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id),
            0,                                  0};
}

inline std::vector<std::uint8_t> Frame(int id, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> frame = Header(id, static_cast<std::int32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// Reads one whole frame: its 8-byte header and its body. False at the end of the stream.
inline bool ReadFrame(Peer& peer, std::vector<std::uint8_t>& header, std::vector<std::uint8_t>& body) {
    header.resize(8);
    if (!peer.ReadExactly(header.data(), 8)) return false;
    std::uint32_t n = header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
    body.resize(n);
    return peer.ReadExactly(body.data(), n);
}

// A blocking client socket connected to 127.0.0.1:port (null when the connect failed).
inline std::unique_ptr<Peer> ConnectPlain(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<Peer>(fd);
}

}  // namespace slidekit::network::testing
