// The network module for scripts, reached as Modules.networkManager. Frames use
// the 8-byte header; a first Connect sets up the TCP connector and the packer.
//   local net = Modules.networkManager
//   net:AddReceiveListener(function(id, bytes) ... end)   -- bytes: the body as a string
//   net:Connect("127.0.0.1", 9000)
//   if net:IsConnected() then net:Send(7, "hello") end   -- id: 0 to 65535
//   net:Close()
// Listeners run on the main thread during the module's frame tick; an error in
// one leaves the frame, and the messages after it arrive in the next frame.
#include <lua.hpp>

#include <string>

#include "core/modules/ModuleManager.h"
#include "network/NetworkManager.h"
#include "network/wrap_Network.h"
#include "script/LuaBind.h"

namespace slidekit::network {

namespace {

using script::Args;

NetworkManager& Self(const Args& args) { return args.Self<NetworkManager>(); }

// A Lua function is one listener identity, so Remove takes the function given to Add.
ReceiveListener ListenerOf(lua_State* L, const Args& args) {
    script::ScriptFunction function = args.Function(2, "listener");
    const void* identity = lua_topointer(L, 2);
    return ReceiveListener::WithKey(
        [function](const IMessage& message) {
            const ByteArray& body = message.Bytes();
            function.Call({static_cast<std::int64_t>(message.Id()),
                           std::string(reinterpret_cast<const char*>(body.data()), body.size())});
        },
        core::CallbackKey::Opaque(identity, reinterpret_cast<std::uintptr_t>(identity)));
}

int Connect(lua_State* L) {
    Args args(L);
    auto& manager = Self(args);
    std::string host = args.String(2, "host");
    std::int32_t port = args.Int32(3, "port");
    manager.UseDefaultTransport();
    manager.Connect(host, port);
    return 0;
}

int Send(lua_State* L) {
    Args args(L);
    auto& manager = Self(args);
    std::int64_t id = args.Integer(2, "id");
    if (id < 0 || id > 0xFFFF)
        throw script::ArgumentError(args.FunctionName() + ": argument 2 (id) must be 0 to 65535, got " +
                                    std::to_string(id));
    std::string body = args.String(3, "bytes");
    MessageRef message = manager.GetMessagePool().Pop();
    message->SetId(static_cast<std::int32_t>(id));
    message->SetBytes(ByteArray(body.begin(), body.end()));
    message->SetLength(static_cast<std::int32_t>(body.size()));
    manager.Send(message);
    return 0;
}

int Close(lua_State* L) {
    Self(Args(L)).Close();
    return 0;
}

int IsConnected(lua_State* L) {
    lua_pushboolean(L, Self(Args(L)).IsConnected());
    return 1;
}

int AddReceiveListener(lua_State* L) {
    Args args(L);
    Self(args).AddReceiveListener(ListenerOf(L, args));
    return 0;
}

int RemoveReceiveListener(lua_State* L) {
    Args args(L);
    Self(args).RemoveReceiveListener(ListenerOf(L, args));
    return 0;
}

int ModulesNetworkManager(lua_State* L) {
    script::PushObject(L, core::ModuleManager::GetModule<NetworkManager>());
    return 1;
}

const luaL_Reg methods[] = {
    {"Connect", Connect},
    {"Send", Send},
    {"Close", Close},
    {"IsConnected", IsConnected},
    {"AddReceiveListener", AddReceiveListener},
    {"RemoveReceiveListener", RemoveReceiveListener},
    {nullptr, nullptr},
};

const script::FunctionDoc docs[] = {
    {"Connect", "host: string, port: integer", "", "Connects to a game server over TCP."},
    {"Send", "id: integer, bytes: string", "", "Sends one message (id 0 to 65535) with its body."},
    {"Close", "", "", "Closes the connection."},
    {"IsConnected", "", "boolean", "Whether the connection is up."},
    {"AddReceiveListener", "listener: function", "", "Calls listener(id, bytes) for every message received."},
    {"RemoveReceiveListener", "listener: function", "", "Stops calling it."},
    {nullptr, nullptr, nullptr, nullptr},
};

const script::FunctionDoc moduleDoc = {"networkManager", "", "NetworkManager?", "The network module (nil before start-up)."};

}  // namespace

void OpenNetwork(lua_State* L) {
    script::RegisterClass<NetworkManager>(L, script::ClassDef{"NetworkManager", methods, nullptr, nullptr, nullptr, docs});
    script::AddStaticProperty(L, "Modules", "networkManager", ModulesNetworkManager, &moduleDoc);
}

}  // namespace slidekit::network
