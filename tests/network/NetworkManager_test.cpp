// The network module without a connection: its set-up rules and their log lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/NetworkManager.h"
#include "network/Packer.h"
#include "network/TcpConnector.h"
#include "support/LogCapture.h"

namespace slidekit::network {
namespace {

using platform::LogLevel;

// The message comes from the manager's own pool. Length is set to match the two-byte body, because
// Pack throws when the two disagree.
MessageRef Hello(NetworkManager& manager) {
    MessageRef message = manager.GetMessagePool().Pop();
    message->SetId(1);
    message->SetBytes({'h', 'i'});
    message->SetLength(2);
    return message;
}

TEST(NetworkManagerTest, MissingPartsAreLoggedAndNothingHappens) {
    struct Case {
        const char* name;
        std::function<void(NetworkManager&)> act;
        LogLevel level;
        const char* line;
    };
    const Case cases[] = {
        {"connect without connector", [](NetworkManager& m) { m.Connect("127.0.0.1", 1); }, LogLevel::Error,
         "Connector为空！！！"},
        {"close without connector", [](NetworkManager& m) { m.Close(); }, LogLevel::Info, "Connector为空!!!"},
        {"send without connector", [](NetworkManager& m) { m.Send(Hello(m)); }, LogLevel::Error,
         "Connector为空 或者没有连接到服务器！！！"},
        {"send before connecting",
         [](NetworkManager& m) {
             // The packer has to go in first: SetConnector without one logs its own error, and the
             // case would then end with two records instead of one.
             m.SetPacker(std::make_shared<Packer>());
             m.SetConnector(std::make_shared<TcpConnector>());
             m.Send(Hello(m));
         },
         LogLevel::Error, "Connector为空 或者没有连接到服务器！！！"},
        {"connector before packer", [](NetworkManager& m) { m.SetConnector(std::make_shared<TcpConnector>()); },
         LogLevel::Error, "Converter为空！！！需要先调用SetConverter"},
    };
    // Each case gets a new manager and a new capture, with the capture constructed first and
    // destroyed last. The extra OnUpdate shows that ticking a half-built manager adds no second
    // record.
    for (const auto& c : cases) {
        slidekit::testing::LogCapture log;
        NetworkManager manager;
        c.act(manager);
        manager.OnUpdate();
        auto records = log->Records();
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].level, c.level) << c.name;
        // The whole line is compared, down to the punctuation: Connect's line ends in full-width
        // exclamation marks, Close's in ASCII ones.
        EXPECT_EQ(records[0].message, c.line) << c.name;
        EXPECT_FALSE(manager.IsConnected()) << c.name;
    }
}

TEST(NetworkManagerTest, AConnectorSetBeforeThePackerIsNotSubscribed) {
    slidekit::testing::LogCapture log;
    NetworkManager manager;
    auto connector = std::make_shared<TcpConnector>();
    manager.SetConnector(connector);
    EXPECT_FALSE(connector->OnReceive);
    manager.SetPacker(std::make_shared<Packer>());
    // SetConnector is what subscribes. Handing over the same connector again, now that a packer is
    // present, fills OnReceive.
    manager.SetConnector(connector);
    EXPECT_TRUE(connector->OnReceive);
}

TEST(NetworkManagerTest, TheDefaultTransportKeepsPartsAlreadyGiven) {
    slidekit::testing::LogCapture log;
    NetworkManager manager;
    auto packer = std::make_shared<Packer>();
    manager.SetPacker(packer);
    manager.UseDefaultTransport();
    EXPECT_EQ(manager.GetPacker(), packer);
    ASSERT_TRUE(manager.GetConnector());
    EXPECT_TRUE(manager.GetConnector()->OnReceive);
    auto connector = manager.GetConnector();
    // A second call finds both parts in place and must keep them; replacing the connector would
    // drop a live connection.
    manager.UseDefaultTransport();
    EXPECT_EQ(manager.GetConnector(), connector);
    // An empty log also shows that no connector was set before its packer, which would have logged
    // an error.
    EXPECT_TRUE(log->Messages().empty());
}

TEST(NetworkManagerTest, TearDownLetsTheConnectorGo) {
    slidekit::testing::LogCapture log;
    NetworkManager manager;
    manager.UseDefaultTransport();
    // GetConnector's temporary shared_ptr is gone at the end of this statement, so the weak
    // pointer expires only if tear-down releases every remaining owner, including callbacks that
    // might hold the connector.
    std::weak_ptr<IConnector> connector = manager.GetConnector();
    manager.OnTearDown();
    EXPECT_TRUE(connector.expired());
}

}  // namespace
}  // namespace slidekit::network
