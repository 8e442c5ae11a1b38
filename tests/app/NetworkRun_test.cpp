// A game's script talks to a server on 127.0.0.1 in a real run of the program.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "network/LoopbackServer.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

const std::string EXE = SLIDEKIT_EXE;

TEST(NetworkRun, AGameSendsFramedMessagesAndGetsEveryReplyInOrder) {
    // Answers each frame with the id plus one and the body upper-cased.
    network::testing::LoopbackServer server([](network::testing::Peer& peer) {
        std::vector<std::uint8_t> header, body;
        while (network::testing::ReadFrame(peer, header, body)) {
            for (auto& c : body) c = static_cast<std::uint8_t>(std::toupper(c));
            int id = header[4] * 256 + header[5] + 1;
            if (!peer.WriteAll(network::testing::Frame(id, body))) return;
        }
    });
    TempDir dir;
    const auto game = dir / "game";
    ASSERT_EQ(RunProgram(EXE + " new " + ShellQuote(game.string())).exitCode, 0);
    std::ofstream(game / "scripts" / "Main.lua") << R"lua(
Main = {replies = {}}
function Main:Init()
    self.net = Modules.networkManager
    self.net:AddReceiveListener(function(id, bytes)
        self.replies[#self.replies + 1] = id .. "=" .. bytes
        if #self.replies == 3 then
            print("replies: " .. table.concat(self.replies, " "))
            self.net:Close()
            Application.Quit()
        end
    end)
    self.net:Connect("127.0.0.1", )lua" + std::to_string(server.Port()) + R"lua()
end
function Main:OnUpdate()
    if self.net:IsConnected() and not self.sent then
        self.sent = true
        self.net:Send(1, "one")
        self.net:Send(10, "two")
        self.net:Send(300, "three")
    end
end
)lua";
    // Paced by the clock, so that the frames last long enough for the replies (10 s at most).
    auto r = RunProgram(EXE + " run " + ShellQuote(game.string()) + " --realtime --frames 600 --log-raw --data-dir " +
                        ShellQuote((dir / "data").string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("成功连接到服务器！！！"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("replies: 2=ONE 11=TWO 301=THREE"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace slidekit::testing
