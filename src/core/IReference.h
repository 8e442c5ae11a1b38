#pragma once
// Reference counting for objects shared by several holders (argument bags,
// assets): holders Retain when they keep the object and Release when done.
#include <cstdint>

namespace slidekit::core {

class IReference {
public:
    virtual ~IReference() = default;
    // RefCount is 0 or less.
    virtual bool IsUnused() const = 0;
    virtual std::int32_t RefCount() const = 0;
    virtual void Retain() = 0;
    virtual void Release() = 0;
};

}  // namespace slidekit::core
