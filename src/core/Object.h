#pragma once

namespace slidekit::core {

// The root of every class the class registry can create, so a created instance
// can be tested for the type a caller asks for.
class Object {
public:
    virtual ~Object() = default;
};

}  // namespace slidekit::core
