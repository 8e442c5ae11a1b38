#pragma once
// The ads module started by the real module manager beside the real dispatcher,
// with the test channels in the class registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestChannel.h"
#include "ads/AdmobChannel.h"
#include "ads/AdsManager.h"
#include "core/modules/InstanceFactory.h"
#include "core/modules/ModuleManager.h"
#include "core/modules/ThreadManager.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::ads::testing {

// Registered so that creating it by name succeeds but yields no ad channel.
class NotAChannel : public core::Object {};

inline std::vector<core::TypeInfo> AdsTestTypes() {
    using core::AbstractType;
    using core::ConcreteType;
    return {
        AbstractType("IModule", "slidekit::core::IModule", true),
        AbstractType("ModuleBase", "slidekit::core::ModuleBase", false, "", {"IModule"}),
        ConcreteType<core::ThreadManager>("ThreadManager", "slidekit::core::ThreadManager", "ModuleBase",
                                          {"IThreadManager", "IModule"}),
        ConcreteType<AdsManager>("AdsManager", "slidekit::ads::AdsManager", "ModuleBase", {"IAdsManager", "IModule"}),
        AbstractType("IAdChannel", "slidekit::ads::IAdChannel", true),
        ConcreteType<TestChannel>("TestChannel", "slidekit::ads::testing::TestChannel", "ChannelTemplate",
                                  {"IAdChannel"}),
        ConcreteType<SecondChannel>("SecondChannel", "slidekit::ads::testing::SecondChannel", "ChannelTemplate",
                                    {"IAdChannel"}),
        ConcreteType<AdmobChannel>("AdmobChannel", "slidekit::ads::AdmobChannel", "ChannelTemplate", {"IAdChannel"}),
        ConcreteType<NotAChannel>("NotAChannel", "slidekit::ads::testing::NotAChannel", "", {}),
    };
}

inline UnitIds Table(std::initializer_list<std::pair<std::string, std::string>> entries) {
    auto table = std::make_shared<UnitIdTable>();
    for (const auto& [k, v] : entries) table->Add(k, v);
    return table;
}

class AdsTest : public slidekit::testing::FreshProcessTest {
protected:
    AdsTest() {
        core::InstanceFactory::SetRegistryProvider(AdsTestTypes);
        core::ModuleManager::Load();
        while (!core::ModuleManager::InitCompleted()) core::ModuleManager::UpdateModules();
        ads = core::ModuleManager::GetModule<AdsManager>();
    }
    // The modules go before the log capture.
    ~AdsTest() override { ResetProcess(); }

    // The next frame's dispatcher step, where queued ad events reach the listeners.
    void Frame() { core::ModuleManager::UpdateModules(); }

    // The channel added by class name, built with one placement of each kind.
    template <typename Channel = TestChannel>
    Channel& AddBuiltChannel(const std::string& typeName = "TestChannel") {
        ads->AddChannel(typeName, "app-1", Table({{"main", "banner-unit"}}), Table({{"level", "interstitial-unit"}}),
                        Table({{"reward", "rewarded-unit"}}));
        for (const auto& channel : ads->Channels())
            if (auto* typed = dynamic_cast<Channel*>(channel.get())) return *typed;
        throw std::logic_error("no channel of the class was added");
    }

    slidekit::testing::LogCapture log;
    AdsManager* ads = nullptr;
};

}  // namespace slidekit::ads::testing
