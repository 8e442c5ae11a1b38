#pragma once
// The class registry: every class the system can create by name or by kind,
// in a fixed order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Object.h"

namespace slidekit::core {

struct TypeInfo {
    std::string name;       // simple class name; look-up takes the first match
    std::string fullName;   // namespace-qualified, for messages
    bool isAbstract = false;  // interfaces and purely static classes count as abstract
    bool isInterface = false;
    bool isPublic = true;
    std::string directBase;               // simple name of the direct base class, or empty
    std::vector<std::string> interfaces;  // implemented directly or through bases, by simple name
    std::function<std::shared_ptr<Object>()> create;  // no-argument creation; empty when abstract
    bool createIsPublic = true;
};

class InstanceFactory {
public:
    using RegistryProvider = std::function<std::vector<TypeInfo>()>;

    // Installs where the registry comes from; Types() fetches it once, on first use.
    static void SetRegistryProvider(RegistryProvider provider);
    static const std::vector<TypeInfo>& Types();

    static bool Conditional(const TypeInfo& cls, const TypeInfo* baseType, const TypeInfo* interfaceType);

    // One new instance of every qualifying class that is a T, in registry order;
    // none (not an empty list) when nothing qualifies.
    template <typename T>
    static std::optional<std::vector<std::shared_ptr<T>>> CreateInstances(const TypeInfo* baseType,
                                                                          const TypeInfo* interfaceType,
                                                                          bool nonPublic) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& [type, object] : CreateQualifying(baseType, interfaceType, nonPublic))
            if (auto typed = std::dynamic_pointer_cast<T>(object)) out.push_back(std::move(typed));
        if (out.empty()) {
            WarnNothingQualified(baseType, interfaceType);
            return std::nullopt;
        }
        return out;
    }

    // As CreateInstances, keeping the registry entry each instance came from.
    static std::vector<std::pair<const TypeInfo*, std::shared_ptr<Object>>> CreateQualifying(
        const TypeInfo* baseType, const TypeInfo* interfaceType, bool nonPublic);
    static void WarnNothingQualified(const TypeInfo* baseType, const TypeInfo* interfaceType);

    // Cached on a hit only; a miss scans again next time.
    static const TypeInfo* GetTypeByName(std::string_view typeName);

    // Throws std::invalid_argument when no registry class bears the name.
    template <typename T>
    static std::shared_ptr<T> CreateInstance(std::string_view typeName, bool nonPublic) {
        auto created = std::dynamic_pointer_cast<T>(CreateByName(typeName, nonPublic));
        if (!created) WarnCreateFailed(typeName);
        return created;
    }
    static std::shared_ptr<Object> CreateByName(std::string_view typeName, bool nonPublic);
    static void WarnCreateFailed(std::string_view typeName);

    static std::size_t CachedTypeNameCount();
    // Forgets the fetched registry and the name cache (tests install their own registry).
    static void Reset();
};

// Registry entry for a concrete class with a public no-argument constructor.
template <typename T>
TypeInfo ConcreteType(std::string name, std::string fullName, std::string directBase,
                      std::vector<std::string> interfaces) {
    TypeInfo t;
    t.name = std::move(name);
    t.fullName = std::move(fullName);
    t.directBase = std::move(directBase);
    t.interfaces = std::move(interfaces);
    t.create = [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
    return t;
}

// Registry entry for an abstract class or an interface.
TypeInfo AbstractType(std::string name, std::string fullName, bool isInterface, std::string directBase = {},
                      std::vector<std::string> interfaces = {});

// The namespace-qualified name of a class as the compiler spells it
// ("slidekit::core::TimerManager"), and its last part ("TimerManager").
std::string QualifiedTypeName(const std::type_info& type);
std::string SimpleTypeName(const std::type_info& type);

// The same entries with every name taken from the types themselves, so a name
// cannot drift from its class, and every listed base checked at compile time.
template <typename T, typename Base, typename... Interfaces>
TypeInfo ConcreteTypeOf() {
    static_assert(std::is_base_of_v<Base, T>, "the direct base must be a base of the class");
    static_assert((std::is_base_of_v<Interfaces, T> && ...), "every listed interface must be a base of the class");
    return ConcreteType<T>(SimpleTypeName(typeid(T)), QualifiedTypeName(typeid(T)), SimpleTypeName(typeid(Base)),
                           {SimpleTypeName(typeid(Interfaces))...});
}
template <typename T, typename... Interfaces>
TypeInfo AbstractTypeOf(bool isInterface) {
    static_assert((std::is_base_of_v<Interfaces, T> && ...), "every listed interface must be a base of the class");
    return AbstractType(SimpleTypeName(typeid(T)), QualifiedTypeName(typeid(T)), isInterface, {},
                        {SimpleTypeName(typeid(Interfaces))...});
}

}  // namespace slidekit::core
