#pragma once
// Declared script functions: a family is one table of rows, each naming a C++
// function, the names of its script arguments and a one-line summary. One
// template converts every argument and result by its C++ type, so a family of
// many similar functions needs no wrapper per function. Include in .cpp files only.
//
//   const FamilyFunction textFunctions[] = {
//       Fn<&LuaBehaviourExtensions_Text::SetText>("SetText", "id, str", "The text's content."),
//   };
//   RegisterFamily(L, "LuaBehaviourExtensions_Text", textFunctions);
//   -- scripts: behaviour:SetText(id, "Level 3")
//   --      or LuaBehaviourExtensions_Text.SetText(behaviour, id, "Level 3")
//
// Parameters, in order:
//   - a registered host class as T& (required) or T* (nil allowed); an engine
//     object that has been destroyed is an argument error;
//   - std::int32_t / int, std::int64_t, float, double, bool, std::string (by value
//     or const&), std::string_view, ScriptTable, ScriptFunction, and std::optional
//     of any of these (nil or absent gives nullopt);
//   - out parameters: a non-const float&, double&, int&, std::int64_t&, bool& or
//     std::string&. Scripts do not pass them; they start at zero, false or empty
//     and come back as extra results after the return value.
// Results: void, bool, integers, floats, std::string, ScriptTable, std::optional
// of these, a pointer to a registered class (an engine object arrives as its own
// registered class; null is nil), std::shared_ptr of a registered class, and
// std::vector<T*> (a sequence 1..n; null entries are holes).
//
// The names in a row are the script-passed arguments after a leading host
// object; argument errors read "LuaBehaviour.SetText: argument 2 (id) must be
// an integer, got string", counting the behaviour as argument 1.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/LuaBind.h"

namespace slidekit::script {

struct FamilyFunction;

// What a running declared function knows of itself.
class FamilyCall {
public:
    FamilyCall(lua_State* L, const FamilyFunction& row, const std::vector<std::string>& names)
        : args(L), row(row), names(names) {}
    Args args;
    const FamilyFunction& row;
    // The name of the script argument at Lua position `index` (1-based).
    const char* Name(int index) const;

private:
    const std::vector<std::string>& names;
};

// One row of a family: how scripts call it and how it describes itself.
struct FamilyFunction {
    const char* name;
    const char* argumentNames;  // comma-separated, the script-passed ones after a leading host object
    const char* summary;
    bool leadingHost;           // the first parameter is a host object (the behaviour): argument 1
    int (*invoke)(const FamilyCall& call);
    // Type names of the script-passed parameters and of the results, for references.
    std::vector<std::string> (*parameterTypes)();
    std::vector<std::string> (*resultTypes)();
};

namespace family {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsShared : std::false_type {};
template <typename T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

template <typename T>
constexpr bool IsScalar = std::is_arithmetic_v<T> || std::is_same_v<T, std::string>;

// A non-const reference to a number, bool or string: an out parameter.
template <typename P>
constexpr bool IsOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                       IsScalar<std::remove_reference_t<P>>;

// A value a script passes, by its C++ type.
template <typename V>
struct In {
    static_assert(sizeof(V) == 0, "this parameter type has no script conversion");
};
#define SLIDEKIT_FAMILY_IN(Type, TypeName, Read)                                                   \
    template <>                                                                                    \
    struct In<Type> {                                                                              \
        using Stored = Type;                                                                       \
        static const char* Name() { return TypeName; }                                             \
        static Stored Get(const FamilyCall& call, int index) { return call.args.Read(index, call.Name(index)); } \
    };
SLIDEKIT_FAMILY_IN(std::int32_t, "integer", Int32)
SLIDEKIT_FAMILY_IN(std::int64_t, "integer", Integer)
SLIDEKIT_FAMILY_IN(float, "number", Float)
SLIDEKIT_FAMILY_IN(double, "number", Number)
SLIDEKIT_FAMILY_IN(bool, "boolean", Boolean)
SLIDEKIT_FAMILY_IN(std::string, "string", String)
SLIDEKIT_FAMILY_IN(ScriptTable, "table", Table)
SLIDEKIT_FAMILY_IN(ScriptFunction, "function", Function)
#undef SLIDEKIT_FAMILY_IN
template <>
struct In<std::string_view> {
    using Stored = std::string;
    static const char* Name() { return "string"; }
    static Stored Get(const FamilyCall& call, int index) { return call.args.String(index, call.Name(index)); }
};
// An enum a script passes as its number: specialise with the count of values 0..count-1.
template <typename E>
struct EnumValues;
std::string EnumExpectation(int count);
template <typename V>
    requires std::is_enum_v<V>
struct In<V> {
    using Stored = V;
    static const char* Name() { return "integer"; }
    static Stored Get(const FamilyCall& call, int index) {
        std::int32_t value = call.args.Int32(index, call.Name(index));
        constexpr int count = EnumValues<V>::count;
        if (value < 0 || value >= count)
            throw ArgumentError(call.args.FunctionName() + ": argument " + std::to_string(index) + " (" +
                                call.Name(index) + ") must be " + EnumExpectation(count) + ", got " +
                                std::to_string(value));
        return static_cast<V>(value);
    }
};
template <typename V>
struct In<std::optional<V>> {
    using Stored = std::optional<typename In<V>::Stored>;
    static std::string Name() { return std::string(In<V>::Name()) + "?"; }
    static Stored Get(const FamilyCall& call, int index) {
        if (call.args.IsNil(index)) return std::nullopt;
        return In<V>::Get(call, index);
    }
};

std::string DestroyedMessage(const FamilyCall& call, int index, const std::string& className);

// A host object; engine objects must still be alive.
template <typename T>
T* HostArgument(const FamilyCall& call, int index) {
    T* object = call.args.Object<T>(index, call.Name(index));
    if constexpr (requires { object->IsDestroyed(); }) {
        if (object->IsDestroyed()) throw ArgumentError(DestroyedMessage(call, index, BindingOf<T>().name));
    }
    return object;
}

template <typename V, bool out, bool host>
struct StoredOf {
    using Type = typename In<V>::Stored;
};
template <typename V, bool host>
struct StoredOf<V, true, host> {
    using Type = V;
};
template <typename V>
struct StoredOf<V, false, true> {
    using Type = std::reference_wrapper<V>;
};

// One C++ parameter: how it is read (or, for an out parameter, made) and named.
template <typename P>
struct Param {
    using V = std::remove_cvref_t<P>;
    static constexpr bool out = IsOut<P>;
    static constexpr bool host = std::is_class_v<V> && std::is_reference_v<P> && !IsScalar<V> &&
                                 !IsOptional<V>::value && !std::is_same_v<V, ScriptTable> &&
                                 !std::is_same_v<V, ScriptFunction> && !std::is_same_v<V, std::string_view>;
    using Stored = typename StoredOf<V, out, host>::Type;
    static Stored Get(const FamilyCall& call, int index) {
        if constexpr (out)
            return V{};
        else if constexpr (host)
            return std::ref(*HostArgument<V>(call, index));
        else
            return In<V>::Get(call, index);
    }
    static std::string Name() {
        if constexpr (host)
            return BindingOf<V>().name;
        else
            return In<V>::Name();
    }
};
// A pointer to a host object: nil allowed.
template <typename T>
struct Param<T*> {
    static constexpr bool out = false;
    using Stored = T*;
    static Stored Get(const FamilyCall& call, int index) {
        return call.args.IsNil(index) ? nullptr : HostArgument<T>(call, index);
    }
    static std::string Name() { return BindingOf<T>().name + "?"; }
};

// Pushes one result by its C++ type; returns how many values it pushed.
template <typename R>
void Push(lua_State* L, const R& value) {
    if constexpr (std::is_same_v<R, bool>)
        lua_pushboolean(L, value);
    else if constexpr (std::is_integral_v<R>)
        lua_pushinteger(L, static_cast<lua_Integer>(value));
    else if constexpr (std::is_floating_point_v<R>)
        lua_pushnumber(L, static_cast<lua_Number>(value));
    else if constexpr (std::is_same_v<R, std::string>)
        lua_pushlstring(L, value.data(), value.size());
    else if constexpr (std::is_same_v<R, ScriptTable> || std::is_same_v<R, ScriptFunction>)
        PushValue(L, ScriptValue(value));
    else if constexpr (IsOptional<R>::value) {
        if (value)
            Push(L, *value);
        else
            lua_pushnil(L);
    } else if constexpr (IsShared<R>::value)
        PushShared(L, value);
    else if constexpr (IsVector<R>::value) {
        lua_createtable(L, static_cast<int>(value.size()), 0);
        for (std::size_t i = 0; i < value.size(); ++i) {
            if constexpr (std::is_pointer_v<typename R::value_type>)
                if (!value[i]) continue;
            Push(L, value[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    } else if constexpr (std::is_pointer_v<R>) {
        using T = std::remove_const_t<std::remove_pointer_t<R>>;
        T* object = const_cast<T*>(value);
        if constexpr (requires { object->shared_from_this(); })
            PushSharedFromThis(L, object);
        else
            PushObject(L, object);
    } else
        static_assert(sizeof(R) == 0, "this result type has no script conversion");
}

template <typename R>
std::string ResultName() {
    if constexpr (std::is_same_v<R, bool>)
        return "boolean";
    else if constexpr (std::is_integral_v<R>)
        return "integer";
    else if constexpr (std::is_floating_point_v<R>)
        return "number";
    else if constexpr (std::is_same_v<R, std::string>)
        return "string";
    else if constexpr (std::is_same_v<R, ScriptTable>)
        return "table";
    else if constexpr (std::is_same_v<R, ScriptFunction>)
        return "function";
    else if constexpr (IsOptional<R>::value)
        return ResultName<typename R::value_type>() + "?";
    else if constexpr (IsShared<R>::value)
        return BindingOf<typename R::element_type>().name + "?";
    else if constexpr (IsVector<R>::value) {
        std::string element = ResultName<typename R::value_type>();
        if (!element.empty() && element.back() == '?') element.pop_back();  // holes are nil either way
        return element + "[]";
    }
    else if constexpr (std::is_pointer_v<R>)
        return BindingOf<std::remove_const_t<std::remove_pointer_t<R>>>().name + "?";
    else
        static_assert(sizeof(R) == 0, "this result type has no script conversion");
}

template <typename F>
struct Signature;
template <typename R, typename... P>
struct Signature<R (*)(P...)> {
    using Result = R;
    static constexpr std::size_t count = sizeof...(P);
    static constexpr bool LeadingHost() {
        if constexpr (sizeof...(P) == 0)
            return false;
        else
            return Param<std::tuple_element_t<0, std::tuple<P...>>>::host;
    }

    // The Lua position of each parameter (0 for out parameters).
    static constexpr std::array<int, sizeof...(P) + 1> Positions() {
        std::array<int, sizeof...(P) + 1> positions{};
        constexpr bool outs[] = {Param<P>::out..., false};
        int next = 1;
        for (std::size_t i = 0; i < sizeof...(P); ++i) positions[i] = outs[i] ? 0 : next++;
        return positions;
    }

    template <auto F, std::size_t... I>
    static int Invoke(const FamilyCall& call, std::index_sequence<I...>) {
        [[maybe_unused]] static constexpr auto positions = Positions();
        // Braced initialisation reads the arguments left to right, so the first bad one is reported.
        std::tuple<typename Param<P>::Stored...> values{Param<P>::Get(call, positions[I])...};
        lua_State* L = call.args.State();
        int pushed = 0;
        if constexpr (std::is_void_v<R>) {
            std::apply([](auto&... v) { F(v...); }, values);
        } else {
            R result = std::apply([](auto&... v) -> R { return F(v...); }, values);
            Push(L, result);
            pushed = 1;
        }
        (
            [&] {
                if constexpr (Param<P>::out) {
                    Push(L, std::get<I>(values));
                    ++pushed;
                }
            }(),
            ...);
        return pushed;
    }

    static std::vector<std::string> ParameterTypes() {
        std::vector<std::string> names;
        (
            [&] {
                if constexpr (!Param<P>::out) names.push_back(Param<P>::Name());
            }(),
            ...);
        return names;
    }
    static std::vector<std::string> ResultTypes() {
        std::vector<std::string> names;
        if constexpr (!std::is_void_v<R>) names.push_back(ResultName<R>());
        (
            [&] {
                if constexpr (Param<P>::out) names.push_back(ResultName<std::remove_cvref_t<P>>());
            }(),
            ...);
        return names;
    }
};

template <auto F>
int Invoke(const FamilyCall& call) {
    using S = Signature<decltype(F)>;
    return S::template Invoke<F>(call, std::make_index_sequence<S::count>{});
}

}  // namespace family

// A row for the function F (a static member or free function).
template <auto F>
constexpr FamilyFunction Fn(const char* name, const char* argumentNames, const char* summary) {
    using S = family::Signature<decltype(F)>;
    return FamilyFunction{name, argumentNames, summary, S::LeadingHost(), &family::Invoke<F>, &S::ParameterTypes,
                          &S::ResultTypes};
}

// A global table `familyName` holding the functions (called with the behaviour
// first), and the same functions as methods of LuaBehaviour.
void RegisterFamily(lua_State* L, const char* familyName, std::span<const FamilyFunction> functions);
// Adds the functions to the global table `tableName` (made when absent): static
// functions such as MathfUtility.HexToColor, with no behaviour methods.
void RegisterStatics(lua_State* L, const char* tableName, std::span<const FamilyFunction> functions);
// Adds the functions as methods of the registered class T.
template <typename T>
void RegisterMethods(lua_State* L, std::span<const FamilyFunction> functions);

namespace detail {
void RegisterFamilyMethods(lua_State* L, const std::string& className, std::span<const FamilyFunction> functions);
}
template <typename T>
void RegisterMethods(lua_State* L, std::span<const FamilyFunction> functions) {
    detail::RegisterFamilyMethods(L, BindingOf<T>().name, functions);
}

// The declared function behind a Lua value, or null when it is something else
// (how references of the script surface are printed from the live tables).
const FamilyFunction* DeclaredFunction(lua_State* L, int index);

}  // namespace slidekit::script
