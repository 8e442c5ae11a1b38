#include "network/TcpConnector.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <asio.hpp>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/LogConsole.h"

namespace slidekit::network {

namespace {
// Buffers kept ready for the network thread, which may not touch the pool (its
// use time reads the main thread's clock).
constexpr std::size_t SPARE_BUFFERS = 2;

// IPv6 addresses contain colons, so brackets set them apart from the port: [::1]:80.
std::string EndpointText(const asio::ip::tcp::endpoint& endpoint) {
    std::string address = endpoint.address().to_string();
    if (endpoint.address().is_v6()) address = "[" + address + "]";
    return address + ":" + std::to_string(endpoint.port());
}

void SetTimeout(asio::ip::tcp::socket& socket, int option, int milliseconds) {
    timeval value{};
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = (milliseconds % 1000) * 1000;
    if (::setsockopt(socket.native_handle(), SOL_SOCKET, option, &value, sizeof value) != 0)
        throw std::system_error(errno, std::generic_category(), "setting a socket time-out");
}

// No send coalescing, and the time-outs of blocking calls; throws on failure.
void Configure(asio::ip::tcp::socket& socket) {
    socket.set_option(asio::ip::tcp::no_delay(true));
    SetTimeout(socket, SO_SNDTIMEO, TcpConnector::SEND_TIMEOUT_MS);
    SetTimeout(socket, SO_RCVTIMEO, TcpConnector::RECEIVE_TIMEOUT_MS);
}
}  // namespace

struct TcpConnector::Event {
    enum class Kind { Connected, ConnectFailed, Data, PeerClosed, ReadFailed, WriteFailed };
    explicit Event(Kind kind, std::string error = {}) : kind(kind), error(std::move(error)) {}
    Kind kind;
    std::string error;   // the failure's text
    ByteArray buffer;    // Data: a MAX_READ array whose first `count` bytes were read
    std::int32_t count = 0;
};

// The work guard keeps run() from returning while no handler is pending, so one network thread can
// serve connection after connection until the destructor resets the guard.
struct TcpConnector::Impl {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
};

// One connection attempt and, once made, the connection. The main thread keeps
// it as `client`; the network thread's handlers keep it alive until they end.
struct TcpConnector::Connection : std::enable_shared_from_this<Connection> {
    explicit Connection(asio::io_context& io) : socket(io), byteBuffer(MAX_READ) {}

    // Network thread once the connect is posted (the main thread opens it first).
    asio::ip::tcp::socket socket;
    std::vector<asio::ip::tcp::endpoint> endpoints;
    std::string lastError;
    ByteArray byteBuffer;  // the target of every read

    // Set by the main thread when it lets the connection go; handlers then stop.
    std::atomic<bool> closed{false};
    // False while a write is in flight; read only by the main thread.
    std::atomic<bool> writeCurrentComplete{true};

    std::mutex queueLock;  // guards events, spareBuffers, pendingBytes and readPaused
    std::deque<Event> events;
    std::vector<ByteArray> spareBuffers;
    std::int64_t pendingBytes = 0;  // bytes in queued Data events
    bool readPaused = false;        // no read outstanding until the main thread drains

    void Push(Event event) {
        std::lock_guard lock(queueLock);
        events.push_back(std::move(event));
    }

    // Network thread: tries the resolved addresses in order from `index`.
    void TryConnect(std::size_t index) {
        if (closed) return;
        if (index >= endpoints.size()) {
            Push(Event{Event::Kind::ConnectFailed, lastError});
            return;
        }
        const auto endpoint = endpoints[index];
        // The first address skips this, because Connect has already opened and configured the
        // socket for it.
        if (index > 0) {
            // A socket whose connect failed is not reused; the next address may be of another family.
            std::error_code ignored;
            socket.close(ignored);
            try {
                socket.open(endpoint.protocol());
                Configure(socket);
            } catch (const std::system_error& e) {
                lastError = EndpointText(endpoint) + ": " + e.what();
                TryConnect(index + 1);
                return;
            }
        }
        // The captured self keeps the Connection alive until the handler has run, even after the
        // main thread has dropped client.
        socket.async_connect(endpoint, [self = shared_from_this(), index, endpoint](const std::error_code& ec) {
            if (self->closed) return;
            if (ec) {
                self->lastError = "connect to " + EndpointText(endpoint) + ": " + ec.message();
                self->TryConnect(index + 1);
                return;
            }
            // Queued before the first read starts, so Connected comes ahead of any Data.
            self->Push(Event{Event::Kind::Connected});
            self->StartRead();
        });
    }

    void StartRead() {
        socket.async_read_some(asio::buffer(byteBuffer),
                               [self = shared_from_this()](const std::error_code& ec, std::size_t n) {
                                   self->OnRead(ec, n);
                               });
    }

    void OnRead(const std::error_code& ec, std::size_t bytesRead) {
        if (closed) return;
        if (ec == asio::error::eof || (!ec && bytesRead == 0)) {
            Push(Event{Event::Kind::PeerClosed});
            return;
        }
        if (ec) {
            Push(Event{Event::Kind::ReadFailed, ec.message()});
            return;
        }
        bool pause = false;
        {
            // Copies the read into queued Data events, topping up the last one first so that small
            // reads share a buffer. If MAX_READ were 100, the last event held 80 bytes and 50
            // arrived, 20 would complete it and 30 would open a new event.
            std::lock_guard lock(queueLock);
            std::size_t done = 0;
            while (done < bytesRead) {
                // Only the newest event may grow; adding to an older Data event would move bytes
                // ahead of whatever was queued after it.
                if (events.empty() || events.back().kind != Event::Kind::Data ||
                    events.back().count == MAX_READ) {
                    Event data{Event::Kind::Data};
                    if (!spareBuffers.empty()) {
                        data.buffer = std::move(spareBuffers.back());
                        spareBuffers.pop_back();
                    } else {
                        data.buffer.assign(MAX_READ, 0);
                    }
                    events.push_back(std::move(data));
                }
                Event& last = events.back();
                std::size_t take = std::min<std::size_t>(bytesRead - done, MAX_READ - last.count);
                std::memcpy(last.buffer.data() + last.count, byteBuffer.data() + done, take);
                last.count += static_cast<std::int32_t>(take);
                done += take;
            }
            pendingBytes += static_cast<std::int64_t>(bytesRead);
            // Decided under the lock, so the next read has a single starter: this handler when
            // below the mark, otherwise OnUpdate once it has taken readPaused. With no read
            // outstanding, further bytes wait in the system's socket buffer and TCP slows the
            // sender.
            pause = pendingBytes >= RECV_HIGH_WATER;
            readPaused = pause;
        }
        if (!pause) StartRead();
    }

    // Writes one whole frame; async_write continues after partial writes by itself. The shared
    // data must stay alive until the handler runs, since the asio buffer only refers to it.
    void StartWrite(std::shared_ptr<ByteArray> data) {
        if (closed) {
            writeCurrentComplete = true;
            return;
        }
        asio::async_write(socket, asio::buffer(*data),
                          [self = shared_from_this(), data](const std::error_code& ec, std::size_t) {
                              if (ec && !self->closed) self->Push(Event{Event::Kind::WriteFailed, ec.message()});
                              self->writeCurrentComplete = true;
                          });
    }
};

TcpConnector::TcpConnector() : impl(std::make_unique<Impl>()) {}

TcpConnector::~TcpConnector() {
    // No callbacks from a destructor: their owners may be gone already.
    ReleaseConnection();
    state = State::Disconnected;
    // Without the guard, run() returns once the remaining handlers, the posted socket close among
    // them, are done; the join waits for that, so no handler outlives impl.
    impl->work.reset();
    if (networkThread.joinable()) networkThread.join();
}

bool TcpConnector::IsConnected() const { return state == State::Connected; }

void TcpConnector::StartNetworkThread() {
    if (!networkThread.joinable()) networkThread = std::thread([io = &impl->io] { io->run(); });
}

void TcpConnector::Connect(const std::string& ip, std::int32_t port) {
    // A new connection replaces the current one.
    Close();
#ifdef __EMSCRIPTEN__
    // A page has no sockets; the rest of the game runs on without the connection.
    (void)ip;
    (void)port;
    platform::Log::Error("the network is not available in the browser build");
#else
    try {
        if (port < 0 || port > 65535)
            throw std::out_of_range("port " + std::to_string(port) + " is outside 0 to 65535");
        std::vector<asio::ip::tcp::endpoint> endpoints;
        if (!ip.empty()) {
            asio::ip::tcp::resolver resolver(impl->io);
            for (const auto& entry : resolver.resolve(ip, std::to_string(port))) endpoints.push_back(entry.endpoint());
        }
        if (endpoints.empty()) {
            platform::Log::Error("ip地址非法!!!");
            return;
        }
        auto connection = std::make_shared<Connection>(impl->io);
        connection->endpoints = std::move(endpoints);
        connection->socket.open(connection->endpoints.front().protocol());
        Configure(connection->socket);
        for (std::size_t k = 0; k < SPARE_BUFFERS; ++k) connection->spareBuffers.push_back(bytesPool.Pop());
        client = connection;
        state = State::Connecting;
        StartNetworkThread();
        asio::post(impl->io, [connection] { connection->TryConnect(0); });
    } catch (const std::exception& e) {
        Close();
        platform::Log::ErrorFormat("无法连接到服务器:{0}", {e.what()});
    }
#endif
}

void TcpConnector::Send(ByteArray bytes) {
    if (bytes.empty()) return;
    if (!IsConnected()) {
        platform::Log::Error("与服务器断开连接!!!");
        return;
    }
    if (sendQueueBytes + bytes.size() > sendQueueLimit)
        throw std::runtime_error("TCP send: " + std::to_string(sendQueueBytes) + " bytes already wait to be written (at most " +
                                 std::to_string(sendQueueLimit) + "): the server is not reading");
    sendQueueBytes += bytes.size();
    sendQueue.push_back(std::move(bytes));
}

void TcpConnector::OnUpdate() {
    if (!client) return;
    auto connection = client;
    if (state == State::Connected && !sendQueue.empty() && connection->writeCurrentComplete) {
        auto data = std::make_shared<ByteArray>(std::move(sendQueue.front()));
        sendQueue.pop_front();
        sendQueueBytes -= data->size();
        connection->writeCurrentComplete = false;
        asio::post(impl->io, [connection, data] { connection->StartWrite(data); });
    }

    // pendingBytes keeps counting the batch until it is handed over, so the
    // network thread's bound covers what is in hand too.
    std::deque<Event> batch;
    {
        std::lock_guard lock(connection->queueLock);
        batch.swap(connection->events);
    }
    std::int64_t handedOver = 0;
    // A callback may pause receiving (the network manager does when a frame has
    // had its share), close, or connect anew: each ends the hand-over.
    while (!batch.empty() && client == connection && !receivePaused) {
        Event event = std::move(batch.front());
        batch.pop_front();
        if (event.kind == Event::Kind::Data) handedOver += event.count;
        try {
            HandleEvent(event);
        } catch (...) {
            // The error leaves the frame; what was not delivered yet waits for the next one.
            if (client == connection) GiveBack(connection, batch, handedOver);
            throw;
        }
    }
    if (client == connection) {
        GiveBack(connection, batch, handedOver);
    } else {
        for (auto& event : batch)
            if (event.kind == Event::Kind::Data) ReturnBuffer(std::move(event.buffer), event.count);
    }

    if (client == connection) {
        std::vector<ByteArray> spares;
        {
            std::lock_guard lock(connection->queueLock);
            std::size_t have = connection->spareBuffers.size();
            if (have < SPARE_BUFFERS) spares.resize(SPARE_BUFFERS - have);
        }
        if (spares.empty()) return;
        for (auto& spare : spares) spare = bytesPool.Pop();
        std::lock_guard lock(connection->queueLock);
        for (auto& spare : spares) connection->spareBuffers.push_back(std::move(spare));
    }
}

void TcpConnector::HandleEvent(Event& event) {
    switch (event.kind) {
        case Event::Kind::Connected:
            // Set before the callback, so that a handler of OnConnented can already call Send.
            state = State::Connected;
            if (OnConnented) OnConnented();
            platform::Log::Info("成功连接到服务器！！！");
            break;
        case Event::Kind::ConnectFailed:
            // Let go first, so the handler may connect again.
            ReleaseConnection();
            state = State::Disconnected;
            if (OnConnectionFailed) OnConnectionFailed();
            platform::Log::ErrorFormat("连接失败:{0}", {event.error});
            break;
        case Event::Kind::Data: {
            ByteArray buffer = std::move(event.buffer);
            try {
                if (OnReceive) OnReceive(buffer, event.count);
            } catch (...) {
                ReturnBuffer(std::move(buffer), event.count);
                throw;
            }
            ReturnBuffer(std::move(buffer), event.count);
            break;
        }
        case Event::Kind::PeerClosed:
            Close();
            platform::Log::Warning("Connection was closed by the server: bytesRead < 1");
            break;
        case Event::Kind::ReadFailed:
            platform::Log::ErrorFormat("接收消息失败:{0}", {event.error});
            Close();
            break;
        case Event::Kind::WriteFailed:
            platform::Log::ErrorFormat("发送消息失败:{0}", {event.error});
            Close();
            break;
    }
}

void TcpConnector::GiveBack(const std::shared_ptr<Connection>& connection, std::deque<Event>& rest,
                            std::int64_t handedOver) {
    bool resume = false;
    {
        std::lock_guard lock(connection->queueLock);
        connection->pendingBytes -= handedOver;
        for (auto it = rest.rbegin(); it != rest.rend(); ++it) connection->events.push_front(std::move(*it));
        if (connection->readPaused && connection->pendingBytes < RECV_HIGH_WATER) {
            connection->readPaused = false;
            resume = true;
        }
    }
    rest.clear();
    if (resume)
        asio::post(impl->io, [connection] {
            if (!connection->closed) connection->StartRead();
        });
}

std::int64_t TcpConnector::PendingReceiveBytes() const {
    if (!client) return 0;
    std::lock_guard lock(client->queueLock);
    return client->pendingBytes;
}

void TcpConnector::ReturnBuffer(ByteArray buffer, std::int32_t count) {
    // Only the first `count` bytes were written, so clearing them leaves the array all zeros.
    std::fill_n(buffer.begin(), count, std::uint8_t{0});
    bytesPool.Push(std::move(buffer));
}

// Shared by Close, the destructor and a failed connect; it fires no callback and leaves state to
// the caller.
void TcpConnector::ReleaseConnection() {
    if (!client) return;
    auto connection = std::move(client);
    client.reset();
    connection->closed = true;
    // The socket belongs to the network thread: closing it there cancels what is pending.
    asio::post(impl->io, [connection] {
        std::error_code ignored;
        connection->socket.close(ignored);
    });
}

void TcpConnector::Close() {
    if (state == State::Disconnected || !client) return;
    sendQueue.clear();
    sendQueueBytes = 0;
    ReleaseConnection();
    bytesPool.Dispose();
    state = State::Disconnected;
    if (OnClosed) OnClosed();
}

}  // namespace slidekit::network
