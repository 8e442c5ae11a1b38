/*
 * Describes the classes that the instance factory can create by name or look up by base and
 * interface: the modules and the ad channels. SystemTypes builds the list, and
 * InstallSystemRegistry hands that function to the factory as its provider. Types are tied
 * together by listed names, so an entry must agree with the entries it refers to.
 */
#include "runtime/SystemRegistry.h"

#include "ads/AdmobChannel.h"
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

using core::AbstractTypeOf;
using core::ConcreteTypeOf;
using core::IModule;
using core::ModuleBase;

// Builds a new list on each call. Template arguments give the class, its base, then its
// interfaces: ThreadManager has base ModuleBase and interfaces IThreadManager and IModule. The
// flag on abstract entries is true for interfaces and false for abstract classes. The last two
// entries spell their names out, so the string ChannelTemplate has to stay the same in its own
// entry and as the base of AdmobChannel.
std::vector<core::TypeInfo> SystemTypes() {
    // The module classes keep this order among themselves: it decides the start
    // order of modules of equal priority. A module lists the interface named after
    // it once that interface exists.
    return {
        AbstractTypeOf<IModule>(true),
        AbstractTypeOf<ModuleBase, IModule>(false),
        ConcreteTypeOf<core::TimerManager, ModuleBase, IModule>(),
        ConcreteTypeOf<core::ThreadManager, ModuleBase, core::IThreadManager, IModule>(),
        ConcreteTypeOf<core::LoopManager, ModuleBase, core::ILoopManager, IModule>(),
        ConcreteTypeOf<resources::ResourcesManager, ModuleBase, resources::IResourceManager, IModule>(),
        ConcreteTypeOf<resources::SceneObjectPoolManager, ModuleBase, resources::ISceneObjectPoolManager, IModule>(),
        ConcreteTypeOf<network::NetworkManager, ModuleBase, IModule>(),
        ConcreteTypeOf<script::LuaScriptManager, ModuleBase, script::ILuaScriptManager, IModule>(),
        ConcreteTypeOf<core::FSMManager, ModuleBase, IModule>(),
        ConcreteTypeOf<core::DebuggerManager, ModuleBase, core::IDebugManager, IModule>(),
        ConcreteTypeOf<persistence::DatabaseManager, ModuleBase, persistence::IDatabaseManager, IModule>(),
        ConcreteTypeOf<audio::AudioManager, ModuleBase, IModule>(),
        ConcreteTypeOf<services::AnalyticsManager, ModuleBase, services::IAnalyticsManager, IModule>(),
        ConcreteTypeOf<ads::AdsManager, ModuleBase, ads::IAdsManager, IModule>(),
        // Ad channels are created by name when a script adds one.
        AbstractTypeOf<ads::IAdChannel>(true),
        core::AbstractType("ChannelTemplate", "slidekit::ads::ChannelTemplate", false, "", {"IAdChannel"}),
        core::ConcreteType<ads::AdmobChannel>("AdmobChannel", "slidekit::ads::AdmobChannel", "ChannelTemplate",
                                              {"IAdChannel"}),
    };
}

// Passes the function, not its result. ResetProcessState sets the provider to null, so this must
// be called again after each reset.
void InstallSystemRegistry() { core::InstanceFactory::SetRegistryProvider(SystemTypes); }

}  // namespace slidekit::runtime
