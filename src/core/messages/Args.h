#pragma once
// A bag of named arguments of five kinds (object, integer, float, boolean,
// text), filled with chained setters and read back by name and kind. Each kind
// has its own map, so one name may hold one value of every kind at once. Bags
// are shared (std::shared_ptr) and recycled through ArgsPool.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "core/IReference.h"
#include "core/containers/OrderedDictionary.h"

namespace slidekit::core {

// Reading an object argument as a type it does not hold.
class ArgTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IArgs : public IReference {
public:
    virtual IArgs& SetObject(const std::string& paramName, std::any value) = 0;
    virtual IArgs& SetInt(const std::string& paramName, std::int32_t value) = 0;
    virtual IArgs& SetFloat(const std::string& paramName, float value) = 0;
    virtual IArgs& SetBool(const std::string& paramName, bool value) = 0;
    // Text or none (std::nullopt).
    virtual IArgs& SetString(const std::string& paramName, std::optional<std::string> value) = 0;
    // Removes the name from every kind.
    virtual void Delete(const std::string& paramName) = 0;

    // The stored object as a T; none (an empty object) reads as T{}. An object
    // of another type raises ArgTypeError. std::any as T returns it untouched.
    template <typename T>
    T GetObject(const std::string& paramName) const;
    // The stored object, empty when absent or when the bag is disposed.
    virtual std::any GetObjectValue(const std::string& paramName) const = 0;
    virtual std::int32_t GetInt(const std::string& paramName) const = 0;
    virtual float GetFloat(const std::string& paramName) const = 0;
    virtual bool GetBool(const std::string& paramName) const = 0;
    virtual std::optional<std::string> GetString(const std::string& paramName) const = 0;

    virtual bool IsEmpty() const = 0;
    // True while the bag sits in the pool after Dispose, until a setter is called.
    virtual bool IsDestroy() const = 0;
    // Gives up one hold; the last holder empties the bag and returns it to the pool.
    virtual void Dispose() = 0;
    virtual std::string ToString() const = 0;
};

[[noreturn]] void ThrowArgTypeError(const std::string& paramName, const std::type_info& stored,
                                    const std::type_info& wanted);

template <typename T>
T IArgs::GetObject(const std::string& paramName) const {
    std::any value = GetObjectValue(paramName);
    if constexpr (std::is_same_v<T, std::any>) {
        return value;
    } else {
        if (!value.has_value()) return T{};
        if (const T* typed = std::any_cast<T>(&value)) return *typed;
        ThrowArgTypeError(paramName, value.type(), typeid(T));
    }
}

class Args : public IArgs, public std::enable_shared_from_this<Args> {
public:
    // Declared and never assigned: always none.
    static inline const std::shared_ptr<Args> Empty;

    Args& SetObject(const std::string& paramName, std::any value) override;
    Args& SetInt(const std::string& paramName, std::int32_t value) override;
    Args& SetFloat(const std::string& paramName, float value) override;
    Args& SetBool(const std::string& paramName, bool value) override;
    Args& SetString(const std::string& paramName, std::optional<std::string> value) override;
    void Delete(const std::string& paramName) override;

    std::any GetObjectValue(const std::string& paramName) const override;
    std::int32_t GetInt(const std::string& paramName) const override;
    float GetFloat(const std::string& paramName) const override;
    bool GetBool(const std::string& paramName) const override;
    std::optional<std::string> GetString(const std::string& paramName) const override;

    bool IsEmpty() const override;
    bool IsDestroy() const override { return isDestroy; }

    bool IsUnused() const override { return refCount <= 0; }
    std::int32_t RefCount() const override { return refCount; }
    void Retain() override { ++refCount; }
    // Only counts down; it does not recycle the bag (Dispose does).
    void Release() override { --refCount; }

    // RefCount - 1; at 0 or below the maps are emptied, IsDestroy set and the
    // bag handed to ArgsPool. The count is never reset, so a bag never retained
    // ends its first use at -1 and starts its next one there.
    void Dispose() override;

    // One part per kind (object, int, float, bool, text), each followed by a line
    // break; an entry adds " \n key=>NAME   value=>VALUE".
    std::string ToString() const override;

private:
    // False (with the error line) when the bag has been disposed.
    bool Readable() const;

    OrderedDictionary<std::string, std::any> objectArgs;
    OrderedDictionary<std::string, std::int32_t> intArgs;
    OrderedDictionary<std::string, float> floatArgs;
    OrderedDictionary<std::string, bool> boolArgs;
    OrderedDictionary<std::string, std::optional<std::string>> stringArgs;
    bool isDestroy = false;
    std::int32_t refCount = 0;
};

}  // namespace slidekit::core
