#pragma once
// A callable with identity. Two callbacks are equal when they call the same
// function on the same bound object: a free function, a member function on a
// target, or a closure made with an explicit identity key (script functions use
// the identity of their Lua value). A closure made without a key is equal only to
// its own copies. An empty callback is "none".
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace slidekit::core {

// The identity of a callback: what it is bound to and which function it calls.
struct CallbackKey {
    const void* target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> function{};

    bool operator==(const CallbackKey&) const = default;

    // A key from any trivially copyable function designator (function or member pointer).
    template <typename F>
    static CallbackKey Of(const void* target, F function) {
        static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= 2 * sizeof(void*));
        CallbackKey key;
        key.target = target;
        std::memcpy(key.function.data(), &function, sizeof(F));
        return key;
    }
    // A key for an opaque identity, such as a script value: target + a number.
    static CallbackKey Opaque(const void* target, std::uintptr_t id) { return Of(target, id); }
};

template <typename Signature>
class Callback;

template <typename R, typename... A>
class Callback<R(A...)> {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}

    // A free function.
    Callback(R (*function)(A...)) {
        if (function) {
            fn = function;
            key = CallbackKey::Of(nullptr, function);
        }
    }

    // A member function on a target that outlives the callback's use.
    template <typename T>
    static Callback Bind(T* target, R (T::*method)(A...)) {
        Callback c;
        c.fn = [target, method](A... args) -> R { return (target->*method)(std::forward<A>(args)...); };
        c.key = CallbackKey::Of(target, method);
        return c;
    }

    // A closure with an explicit identity.
    static Callback WithKey(std::function<R(A...)> function, CallbackKey identity) {
        Callback c;
        if (function) {
            c.fn = std::move(function);
            c.key = identity;
        }
        return c;
    }

    // A closure that is equal only to its own copies.
    static Callback Unique(std::function<R(A...)> function) {
        Callback c;
        if (function) {
            auto token = std::make_shared<char>();
            c.key = CallbackKey::Opaque(token.get(), 0);
            c.token = std::move(token);
            c.fn = std::move(function);
        }
        return c;
    }

    explicit operator bool() const { return static_cast<bool>(fn); }
    bool IsNone() const { return !fn; }

    R operator()(A... args) const { return fn(std::forward<A>(args)...); }

    const CallbackKey& Key() const { return key; }

    friend bool operator==(const Callback& a, const Callback& b) {
        if (!a.fn || !b.fn) return !a.fn && !b.fn;
        return a.key == b.key;
    }

private:
    std::function<R(A...)> fn;
    CallbackKey key;
    std::shared_ptr<char> token;  // keeps a Unique identity from being reused
};

using Action = Callback<void()>;

// An ordered list of distinct callbacks, run as a live list: each step reads the
// length anew, so an entry added during a pass runs in that pass, and removing an
// entry at or before the current one skips the entry after it for this pass.
template <typename Signature>
class CallbackList {
public:
    // Ignores none and a callback equal to one already held.
    void Add(Callback<Signature> callback) {
        if (!callback || Contains(callback)) return;
        entries.push_back(std::make_shared<const Callback<Signature>>(std::move(callback)));
    }
    // Removes the equal entry, if any.
    void Remove(const Callback<Signature>& callback) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (**it == callback) {
                entries.erase(it);
                return;
            }
    }
    bool Contains(const Callback<Signature>& callback) const {
        for (const auto& e : entries)
            if (*e == callback) return true;
        return false;
    }
    void Clear() { entries.clear(); }
    std::size_t Size() const { return entries.size(); }

    // An error raised by an entry ends the pass and propagates.
    template <typename... A>
    void Run(A&&... args) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto entry = entries[i];  // keeps it alive if the pass removes it
            (*entry)(args...);
        }
    }

private:
    std::vector<std::shared_ptr<const Callback<Signature>>> entries;
};

}  // namespace slidekit::core
