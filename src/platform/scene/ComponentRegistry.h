#pragma once
// Maps the kind names scripts and templates use ("Image", "Button", ...) to
// component classes, so new kinds are added without touching the tree.
// Register a kind before loading templates that use it, e.g. from the start-up
// code of the library that defines it: ComponentRegistry::Register<Image>("Image").
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/scene/Component.h"

namespace slidekit::platform {

class ComponentRegistry {
public:
    struct Kind {
        std::string name;
        std::type_index type;
        std::function<std::shared_ptr<Component>()> create;  // null for kinds that templates cannot add
        std::function<bool(const Component&)> matches;       // the class or a subclass
    };

    template <typename T>
    static Kind MakeKind(std::string name) {
        std::function<std::shared_ptr<Component>()> create;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            create = [] { return std::make_shared<T>(); };
        return Kind{std::move(name), std::type_index(typeid(T)), std::move(create),
                    [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }};
    }
    // Registering a name again replaces its kind.
    template <typename T>
    static void Register(std::string name) {
        Add(MakeKind<T>(std::move(name)));
    }

    static const Kind* Find(std::string_view name);
    // The most specific registered kind of a component (its own class first).
    static const Kind* KindOf(const Component& component);
    static std::vector<std::string> Names();

private:
    static void Add(Kind kind);
};

}  // namespace slidekit::platform
