#include "runtime/SystemRegistry.h"

#include "ads/AdsManager.h"
#include "audio/AudioManager.h"
#include "core/modules/DebuggerManager.h"
#include "core/fsm/FSMManager.h"
#include "core/modules/LoopManager.h"
#include "core/modules/ThreadManager.h"
#include "core/modules/TimerManager.h"
#include "network/NetworkManager.h"
#include "persistence/DatabaseManager.h"
#include "resources/ResourcesManager.h"
#include "resources/SceneObjectPoolManager.h"
#include "script/LuaScriptManager.h"
#include "services/AnalyticsManager.h"

namespace slidekit::runtime {

using core::AbstractType;
using core::ConcreteType;

std::vector<core::TypeInfo> SystemTypes() {
    // The module classes keep this order among themselves: it decides the start
    // order of modules of equal priority.
    return {
        AbstractType("IModule", "slidekit::core::IModule", true),
        AbstractType("ModuleBase", "slidekit::core::ModuleBase", false, "", {"IModule"}),
        ConcreteType<core::TimerManager>("TimerManager", "slidekit::core::TimerManager", "ModuleBase", {"IModule"}),
        ConcreteType<core::ThreadManager>("ThreadManager", "slidekit::core::ThreadManager", "ModuleBase",
                                          {"IThreadManager", "IModule"}),
        ConcreteType<core::LoopManager>("LoopManager", "slidekit::core::LoopManager", "ModuleBase",
                                        {"ILoopManager", "IModule"}),
        ConcreteType<resources::ResourcesManager>("ResourcesManager", "slidekit::resources::ResourcesManager",
                                                  "ModuleBase", {"IResourceManager", "IModule"}),
        ConcreteType<resources::SceneObjectPoolManager>("SceneObjectPoolManager",
                                                        "slidekit::resources::SceneObjectPoolManager", "ModuleBase",
                                                        {"ISceneObjectPoolManager", "IModule"}),
        ConcreteType<network::NetworkManager>("NetworkManager", "slidekit::network::NetworkManager", "ModuleBase",
                                              {"INetworkManager", "IModule"}),
        ConcreteType<script::LuaScriptManager>("LuaScriptManager", "slidekit::script::LuaScriptManager", "ModuleBase",
                                               {"ILuaScriptManager", "IModule"}),
        ConcreteType<core::FSMManager>("FSMManager", "slidekit::core::FSMManager", "ModuleBase",
                                       {"IFSMManager", "IModule"}),
        ConcreteType<core::DebuggerManager>("DebuggerManager", "slidekit::core::DebuggerManager", "ModuleBase",
                                            {"IDebugManager", "IModule"}),
        ConcreteType<persistence::DatabaseManager>("DatabaseManager", "slidekit::persistence::DatabaseManager",
                                                   "ModuleBase", {"IDatabaseManager", "IModule"}),
        ConcreteType<audio::AudioManager>("AudioManager", "slidekit::audio::AudioManager", "ModuleBase",
                                          {"IAudioManager", "IModule"}),
        ConcreteType<services::AnalyticsManager>("AnalyticsManager", "slidekit::services::AnalyticsManager",
                                                 "ModuleBase", {"IAnalyticsManager", "IModule"}),
        ConcreteType<ads::AdsManager>("AdsManager", "slidekit::ads::AdsManager", "ModuleBase",
                                      {"IAdsManager", "IModule"}),
    };
}

void InstallSystemRegistry() { core::InstanceFactory::SetRegistryProvider(SystemTypes); }

}  // namespace slidekit::runtime
