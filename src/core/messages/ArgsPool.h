#pragma once
// The recycling stack of argument bags (last in, first out). Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/messages/Args.h"

namespace slidekit::core {

// One public field of a class, for ArgsPool::FromObject.
template <typename T>
struct ArgsField {
    std::string name;
    std::function<std::any(const T&)> get;

    template <typename M>
    ArgsField(std::string fieldName, M T::*member)
        : name(std::move(fieldName)), get([member](const T& obj) { return std::any(obj.*member); }) {}
    // A static field, or anything computed from the object.
    ArgsField(std::string fieldName, std::function<std::any(const T&)> getter)
        : name(std::move(fieldName)), get(std::move(getter)) {}
};

// Specialise with `static std::vector<ArgsField<T>> List()` listing T's public
// fields in declaration order to let FromObject spread an object into a bag.
template <typename T>
struct ArgsFields;

template <typename T>
concept HasArgsFields = requires { ArgsFields<T>::List(); };

class ArgsPool {
public:
    // Most bags the pool holds.
    static constexpr std::int32_t DEFAULT_MAX_COUNT = 100;
    static inline std::int32_t MaxCount = DEFAULT_MAX_COUNT;

    // The bag pushed last, unchanged, or a new empty bag.
    static std::shared_ptr<Args> Pop();
    // Keeps the bag unless it is none, already pooled, or the pool is full.
    // The bag is neither emptied nor changed.
    static void Push(const std::shared_ptr<IArgs>& args);

    // A bag holding each listed field of obj under its name (one info line
    // "fieldName=>NAME" per field), or, for a class without a field list, obj
    // itself under "value".
    template <typename T>
    static std::shared_ptr<Args> FromObject(const T& obj);

    static std::size_t Count();
    static bool Contains(const IArgs* args);
    // Forgets every pooled bag (tests start from an empty pool).
    static void Clear();

private:
    static void LogField(const std::string& name);
};

template <typename T>
std::shared_ptr<Args> ArgsPool::FromObject(const T& obj) {
    auto args = Pop();
    if constexpr (HasArgsFields<T>) {
        for (const auto& field : ArgsFields<T>::List()) {
            LogField(field.name);
            args->SetObject(field.name, field.get(obj));
        }
    } else {
        args->SetObject("value", std::any(obj));
    }
    return args;
}

}  // namespace slidekit::core
