// Modules.networkManager as scripts use it: real Lua, a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "core/modules/InstanceFactory.h"
#include "core/modules/ModuleManager.h"
#include "network/NetworkManager.h"
#include "network/wrap_Network.h"
#include "script/ScriptEnv.h"
#include "script/GlueList.h"
#include "script/wrap_Script.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::network {
namespace {

using testing::LoopbackServer;
using testing::Peer;
using Bytes = std::vector<std::uint8_t>;

// Answers every frame with the same id and the body reversed.
void ReverseFrames(Peer& peer) {
    // Reversing keeps the length, so the received header fits the reply unchanged. The reversal
    // also proves that the bytes went through the server: "abc" comes back as "cba".
    Bytes header, body;
    while (testing::ReadFrame(peer, header, body)) {
        Bytes reply(body.rbegin(), body.rend());
        if (!peer.WriteAll(header) || !peer.WriteAll(reply)) return;
    }
}

class NetworkScriptTest : public slidekit::testing::FreshProcessTest {
protected:
    // The order matters: the registry must be set before Load creates the modules, and GetModule
    // needs them loaded. The script environment is built last, after both sets of glue have been
    // added.
    NetworkScriptTest() {
        core::InstanceFactory::SetRegistryProvider([] {
            return std::vector<core::TypeInfo>{core::ConcreteType<NetworkManager>(
                "NetworkManager", "slidekit::network::NetworkManager", "ModuleBase", {"IModule"})};
        });
        core::ModuleManager::Load();
        manager = core::ModuleManager::GetModule<NetworkManager>();
        script::AddScriptGlue(script::OpenModules);
        script::AddScriptGlue(OpenNetwork);
        env = std::make_unique<script::ScriptEnv>();
    }
    // The connection and the script's listeners go before the modules.
    ~NetworkScriptTest() override {
        manager->OnTearDown();
        env.reset();
        ResetProcess();
    }
    script::ScriptValues Run(const std::string& chunk) { return env->DoString(chunk, "test"); }
    // The chunk must return a boolean as its first value. Anything else, such as nil or a number,
    // throws instead of counting as false.
    bool RunBool(const std::string& chunk) { return std::get<bool>(Run(chunk).at(0)); }
    // Only script errors are caught; other exceptions still fail the test. The fallback text makes
    // a chunk that raised nothing readable in the failure output.
    std::string ErrorOf(const std::string& chunk) {
        try {
            Run(chunk);
        } catch (const script::ScriptError& e) {
            return e.what();
        }
        return "(no error)";
    }
    // Ticks the module until the chunk returns true; false after ten seconds.
    bool TickUntil(const std::string& condition) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // The condition chunk runs between ticks on the same thread as OnUpdate, so it cannot see
        // a listener half-way through its work. It has to start with return.
        while (!RunBool(condition)) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            manager->OnUpdate();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    slidekit::testing::LogCapture log;
    // Not owned: the module belongs to ModuleManager, and the pointer must not be used after
    // ResetProcess.
    NetworkManager* manager = nullptr;
    std::unique_ptr<script::ScriptEnv> env;
};

TEST_F(NetworkScriptTest, AScriptConnectsSendsAndReceivesEveryReplyInOrder) {
    LoopbackServer server(ReverseFrames);
    // replies and net are globals on purpose, because each Run is a separate chunk and would not
    // see another's locals. The literal is split to insert the port, and its second half supplies
    // the closing parenthesis.
    Run(R"lua(
        replies = {}
        net = Modules.networkManager
        net:AddReceiveListener(function(id, bytes) replies[#replies + 1] = id .. ":" .. bytes end)
        net:Connect("127.0.0.1", )lua" + std::to_string(server.Port()) + R"lua()
    )lua");
    ASSERT_TRUE(TickUntil("return net:IsConnected()"));
    // The four sends are issued without a tick between them. They cover the highest id, an empty
    // string, a body with an embedded zero byte, which would be cut short if it were handled as a
    // C string, and a body of 100,000 bytes.
    Run(R"lua(
        net:Send(1, "abc")
        net:Send(65535, "")
        net:Send(258, "\0\1\2")
        net:Send(7, string.rep("xy", 50000))
    )lua");
    ASSERT_TRUE(TickUntil("return #replies == 4"));
    EXPECT_TRUE(RunBool(R"lua(
        return replies[1] == "1:cba" and replies[2] == "65535:" and replies[3] == "258:\2\1\0"
           and replies[4] == "7:" .. string.rep("yx", 50000)
    )lua"));
    Run("net:Close()");
    // No tick is needed: Close takes effect before it returns to the script.
    EXPECT_FALSE(RunBool("return net:IsConnected()"));
    // Each send and each reply took the one pooled message and gave it back.
    EXPECT_EQ(manager->GetMessagePool().Count(), 1);
}

TEST_F(NetworkScriptTest, ARemovedListenerHearsNothingMore) {
    LoopbackServer server(ReverseFrames);
    // countA has a name because removal needs the same function value that was added. The
    // anonymous listener stays on and shows when a reply has been delivered.
    Run(R"lua(
        a, b = 0, 0
        net = Modules.networkManager
        function countA() a = a + 1 end
        net:AddReceiveListener(countA)
        net:AddReceiveListener(function() b = b + 1 end)
        net:Connect("127.0.0.1", )lua" + std::to_string(server.Port()) + R"lua()
    )lua");
    ASSERT_TRUE(TickUntil("return net:IsConnected()"));
    Run("net:Send(1, 'x')");
    ASSERT_TRUE(TickUntil("return b == 1"));
    Run("net:RemoveReceiveListener(countA) net:Send(1, 'y')");
    // Once b has reached 2 the second reply has been handed out, so a listener that was still
    // registered would have made a equal 2 as well.
    ASSERT_TRUE(TickUntil("return b == 2"));
    EXPECT_TRUE(RunBool("return a == 1"));
}

TEST_F(NetworkScriptTest, AListenerErrorReachesTheFrameWithItsTraceback) {
    LoopbackServer server(ReverseFrames);
    Run(R"lua(
        net = Modules.networkManager
        net:AddReceiveListener(function(id, bytes) error("bad reply " .. bytes) end)
        net:Connect("127.0.0.1", )lua" + std::to_string(server.Port()) + R"lua()
    )lua");
    ASSERT_TRUE(TickUntil("return net:IsConnected()"));
    Run("net:Send(3, 'ok')");
    // A loop of its own, because TickUntil does not catch: the listener's error leaves OnUpdate as
    // a ScriptError, and its text is what the test is after.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string error;
    while (error.empty() && std::chrono::steady_clock::now() < giveUp) {
        try {
            manager->OnUpdate();
        } catch (const script::ScriptError& e) {
            error = e.what();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The server turned "ok" into "ko", so finding it shows that the listener ran with the reply.
    // The text is searched, not compared, because Lua puts the position in front of the message.
    EXPECT_NE(error.find("bad reply ko"), std::string::npos) << error;
}

TEST_F(NetworkScriptTest, BadArgumentsAreNamed) {
    struct Case {
        const char* chunk;
        const char* error;
    };
    // Argument numbers start at the module itself, which the colon call passes as argument 1, so
    // id is 2 and bytes is 3. The ids -1 and 65536 lie just outside each end of the range. No
    // connection is needed, as the arguments are refused first.
    const Case cases[] = {
        {"Modules.networkManager:Send(-1, 'x')", "NetworkManager.Send: argument 2 (id) must be 0 to 65535, got -1"},
        {"Modules.networkManager:Send(65536, 'x')",
         "NetworkManager.Send: argument 2 (id) must be 0 to 65535, got 65536"},
        {"Modules.networkManager:Send(1, {})", "NetworkManager.Send: argument 3 (bytes) must be a string, got table"},
        {"Modules.networkManager:Connect('127.0.0.1', 'port')",
         "NetworkManager.Connect: argument 3 (port) must be an integer, got string"},
        {"Modules.networkManager:AddReceiveListener(1)",
         "NetworkManager.AddReceiveListener: argument 2 (listener) must be a function, got number"},
    };
    for (const auto& c : cases) EXPECT_NE(ErrorOf(c.chunk).find(c.error), std::string::npos) << ErrorOf(c.chunk);
}

TEST_F(NetworkScriptTest, SendingBeforeConnectingIsLoggedNotRaised) {
    // Drops whatever the set-up logged, so that the comparison below can demand exactly two lines,
    // in call order.
    log->Clear();
    Run("Modules.networkManager:Send(1, 'x')");
    Run("Modules.networkManager:Close()");
    EXPECT_EQ(log->Messages(), (std::vector<std::string>{"Connector为空 或者没有连接到服务器！！！", "Connector为空!!!"}));
}

}  // namespace
}  // namespace slidekit::network
