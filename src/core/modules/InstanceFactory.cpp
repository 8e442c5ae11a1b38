/*
 * Keeps the class registry and creates objects from it, either one by simple name or every class
 * that passes a base and interface filter. The registry comes from an installed provider on first
 * use and then stays in one process-wide state, beside a cache from names to entries. Cached and
 * returned TypeInfo pointers refer into that stored vector, so replacing or resetting the registry
 * ends their validity. Nothing here locks, so calls must not overlap across threads.
 */
#include "core/modules/InstanceFactory.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/LogConsole.h"

namespace slidekit::core {

namespace {
struct RegistryState {
    InstanceFactory::RegistryProvider provider;
    std::optional<std::vector<TypeInfo>> types;
    std::map<std::string, const TypeInfo*, std::less<>> typeNames;
};
RegistryState& State() {
    static RegistryState state;
    return state;
}
}  // namespace

TypeInfo AbstractType(std::string name, std::string fullName, bool isInterface, std::string directBase,
                      std::vector<std::string> interfaces) {
    TypeInfo t;
    t.name = std::move(name);
    t.fullName = std::move(fullName);
    t.isAbstract = true;
    t.isInterface = isInterface;
    t.directBase = std::move(directBase);
    t.interfaces = std::move(interfaces);
    return t;
}

std::string QualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // The demangled name is a malloc buffer the caller owns, hence std::free as the deleter; if
    // demangling fails, the raw type name is returned.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string SimpleTypeName(const std::type_info& type) {
    std::string qualified = QualifiedTypeName(type);
    // Cuts after the last "::", so "slidekit::core::TimerManager" gives "TimerManager"; a name
    // without colons is returned whole.
    auto colons = qualified.rfind("::");
    return colons == std::string::npos ? qualified : qualified.substr(colons + 2);
}

void InstanceFactory::SetRegistryProvider(RegistryProvider provider) {
    auto& s = State();
    s.provider = std::move(provider);
    s.types.reset();
    s.typeNames.clear();
}

const std::vector<TypeInfo>& InstanceFactory::Types() {
    auto& s = State();
    // If the provider throws, types stays unset and the next call asks again; without a provider
    // an empty registry is stored.
    if (!s.types) s.types = s.provider ? s.provider() : std::vector<TypeInfo>{};
    return *s.types;
}

bool InstanceFactory::Conditional(const TypeInfo& cls, const TypeInfo* baseType, const TypeInfo* interfaceType) {
    if (cls.isAbstract) return false;
    if (!cls.isPublic) return false;
    // Only the direct base counts, compared by simple name: with C deriving from B and B from A,
    // asking for A rejects C.
    if (baseType && (cls.directBase.empty() || cls.directBase != baseType->name)) return false;
    // An interfaceType not marked as an interface is ignored rather than rejecting every class.
    if (interfaceType && interfaceType->isInterface) {
        bool found = false;
        for (const auto& i : cls.interfaces) found = found || i == interfaceType->name;
        if (!found) return false;
    }
    return true;
}

std::vector<std::pair<const TypeInfo*, std::shared_ptr<Object>>> InstanceFactory::CreateQualifying(
    const TypeInfo* baseType, const TypeInfo* interfaceType, bool nonPublic) {
    std::vector<std::pair<const TypeInfo*, std::shared_ptr<Object>>> out;
    for (const auto& cls : Types()) {
        if (!Conditional(cls, baseType, interfaceType)) continue;
        // One qualifying class that cannot be created aborts the whole call, and the list of
        // instances made so far is dropped.
        if (!cls.create || (!cls.createIsPublic && !nonPublic))
            throw std::runtime_error("cannot create an instance of '" + cls.fullName + "'");
        out.emplace_back(&cls, cls.create());
    }
    return out;
}

void InstanceFactory::WarnNothingQualified(const TypeInfo* baseType, const TypeInfo* interfaceType) {
    platform::Log::WarningFormat("没有满足这些条件的Instances  baseType = {0}  interfaceType = {1}",
                                 {baseType ? baseType->fullName : std::string(),
                                  interfaceType ? interfaceType->fullName : std::string()});
}

const TypeInfo* InstanceFactory::GetTypeByName(std::string_view typeName) {
    auto& s = State();
    if (auto it = s.typeNames.find(typeName); it != s.typeNames.end()) return it->second;
    for (const auto& cls : Types()) {
        if (cls.name == typeName) {
            s.typeNames.emplace(cls.name, &cls);
            return &cls;
        }
    }
    return nullptr;
}

std::shared_ptr<Object> InstanceFactory::CreateByName(std::string_view typeName, bool nonPublic) {
    const TypeInfo* type = GetTypeByName(typeName);
    if (!type) throw std::invalid_argument("no registered class named '" + std::string(typeName) + "'");
    if (!type->create || (!type->createIsPublic && !nonPublic))
        throw std::runtime_error("cannot create an instance of '" + type->fullName + "'");
    return type->create();
}

void InstanceFactory::WarnCreateFailed(std::string_view typeName) {
    platform::Log::WarningFormat("创建Instance失败   typeName=>{0}", {std::string(typeName)});
}

std::size_t InstanceFactory::CachedTypeNameCount() { return State().typeNames.size(); }

void InstanceFactory::Reset() {
    // The provider is kept, so the next Types() call fetches the registry again.
    auto& s = State();
    s.types.reset();
    s.typeNames.clear();
}

}  // namespace slidekit::core
