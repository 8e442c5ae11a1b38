/*
 * Checks the table of built-in module types that InstallSystemRegistry provides. The fixture
 * installs it before each test; one test then looks types up by name and compares their recorded
 * names, base and interfaces, and the other loads the modules and fetches two of them through
 * their interfaces.
 */
#include "runtime/SystemRegistry.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/modules/InstanceFactory.h"
#include "core/modules/ModuleManager.h"
#include "persistence/IDatabaseManager.h"
#include "resources/IResourceManager.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::runtime {
namespace {

class SystemRegistry : public testing::FreshProcessTest {
protected:
    // Has to come before any look-up or Load, as both draw on the installed types.
    void SetUp() override { InstallSystemRegistry(); }
    testing::LogCapture log;
};

// The names the start-up log, the look-up by name and error messages use come
// from the classes themselves.
TEST_F(SystemRegistry, EntriesCarryTheNamesOfTheirClasses) {
    // Bases and interfaces are recorded apart: ModuleBase has an empty directBase although it
    // implements IModule, because IModule is listed as an interface.
    struct Case {
        const char* name;
        const char* fullName;
        const char* directBase;
        std::vector<std::string> interfaces;
        bool isAbstract;
    } cases[] = {
        {"IModule", "slidekit::core::IModule", "", {}, true},
        {"ModuleBase", "slidekit::core::ModuleBase", "", {"IModule"}, true},
        {"ThreadManager", "slidekit::core::ThreadManager", "ModuleBase", {"IThreadManager", "IModule"}, false},
        {"ResourcesManager", "slidekit::resources::ResourcesManager", "ModuleBase", {"IResourceManager", "IModule"},
         false},
        {"LuaScriptManager", "slidekit::script::LuaScriptManager", "ModuleBase", {"ILuaScriptManager", "IModule"},
         false},
    };
    for (const auto& c : cases) {
        const core::TypeInfo* type = core::InstanceFactory::GetTypeByName(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->fullName, c.fullName);
        EXPECT_EQ(type->directBase, c.directBase) << c.name;
        // Compares vectors, so order counts: a module's own interface stands before IModule.
        EXPECT_EQ(type->interfaces, c.interfaces) << c.name;
        EXPECT_EQ(type->isAbstract, c.isAbstract) << c.name;
    }
}

TEST_F(SystemRegistry, LoadCreatesTheThirteenModulesReachableByTheirInterfaces) {
    core::ModuleManager::Load();
    EXPECT_EQ(core::ModuleManager::Modules().size(), 13u);
    auto* resources = core::ModuleManager::GetModule<resources::IResourceManager>();
    ASSERT_NE(resources, nullptr);
    // TypeOf is given an IModule pointer, so the cast goes across from one interface of the object
    // to another. It needs the complete object to implement both; otherwise it yields null.
    EXPECT_EQ(core::ModuleManager::TypeOf(dynamic_cast<core::IModule*>(resources))->name, "ResourcesManager");
    auto* databases = core::ModuleManager::GetModule<persistence::IDatabaseManager>();
    ASSERT_NE(databases, nullptr);
    EXPECT_EQ(core::ModuleManager::TypeOf(dynamic_cast<core::IModule*>(databases))->name, "DatabaseManager");
}

}  // namespace
}  // namespace slidekit::runtime
