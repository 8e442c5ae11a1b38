#pragma once
// A type handle: which engine type a load asks for, and a test that an object
// is of it.
#include <typeindex>
#include <typeinfo>

#include "platform/scene/EngineObject.h"

namespace slidekit::platform {

struct AssetType {
    std::type_index type = std::type_index(typeid(EngineObject));
    bool (*isA)(const EngineObject&) = [](const EngineObject&) { return true; };

    template <typename T>
    static AssetType Of() {
        return {std::type_index(typeid(T)),
                [](const EngineObject& o) { return dynamic_cast<const T*>(&o) != nullptr; }};
    }
    // No type filter: the first object the path holds.
    static AssetType Any() { return {}; }
    bool IsAny() const { return type == std::type_index(typeid(EngineObject)); }
    bool operator==(const AssetType& other) const { return type == other.type; }
};

}  // namespace slidekit::platform
