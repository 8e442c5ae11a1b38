/*
 * Stores named arguments in one map per kind, reads them back, turns them into text, and returns a
 * bag to ArgsPool when its last hold is given up. Setters write to their map and mark the bag live
 * again; getters first ask Readable, so a disposed bag answers with default values and an error
 * line. Dispose counts down, empties the maps, sets the flag and only then pushes the bag. The
 * text helpers serve both ToString and the type error raised by GetObject.
 */
#include "core/messages/Args.h"

#include <cxxabi.h>

#include <cstdlib>

#include "core/messages/ArgsPool.h"
#include "platform/LogConsole.h"

namespace slidekit::core {
namespace {

// Falls back to the raw type name when demangling fails. The demangler allocates its result with
// malloc, so it is copied into a string and then freed; free accepts the null pointer left by a
// failure.
std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return out;
}

// The text of an object argument: plain values as written, other objects by their type.
std::string ObjectText(const std::any& value) {
    // An empty object must be caught here, or it would reach the last line and print as the type
    // void.
    if (!value.has_value()) return "";
    // any_cast matches the exact stored type and converts nothing, so each width needs its own
    // line. A short, for example, matches none of them and prints as its type name.
    if (auto* s = std::any_cast<std::string>(&value)) return *s;
    if (auto* b = std::any_cast<bool>(&value)) return *b ? "True" : "False";
    if (auto* i = std::any_cast<std::int32_t>(&value)) return std::to_string(*i);
    if (auto* i = std::any_cast<std::int64_t>(&value)) return std::to_string(*i);
    if (auto* f = std::any_cast<float>(&value)) return platform::NumberText(*f);
    if (auto* d = std::any_cast<double>(&value)) return platform::NumberText(*d);
    return TypeName(value.type());
}

std::string ValueText(std::int32_t v) { return std::to_string(v); }
std::string ValueText(float v) { return platform::NumberText(v); }
std::string ValueText(bool v) { return v ? "True" : "False"; }
std::string ValueText(const std::optional<std::string>& v) { return v.value_or(""); }
std::string ValueText(const std::any& v) { return ObjectText(v); }

// The map's value type picks the ValueText overload. An int entry n = 3 adds " \n key=>n
// value=>3"; an empty map gives empty text.
template <typename V>
std::string PartText(const OrderedDictionary<std::string, V>& map) {
    std::string text;
    for (const auto& [key, value] : map) text += " \n key=>" + key + "   value=>" + ValueText(value);
    return text;
}

}  // namespace

// Lives outside the GetObject template so that the demangling stays in this file. An int stored
// under "n" and read as float reports that 'n' "holds a int, not a float".
void ThrowArgTypeError(const std::string& paramName, const std::type_info& stored, const std::type_info& wanted) {
    throw ArgTypeError("Args.GetObject: argument '" + paramName + "' holds a " + TypeName(stored) + ", not a " +
                       TypeName(wanted));
}

// A null const char* becomes empty text, so it reads back as a string and not as a missing object.
Args& Args::SetObject(const std::string& paramName, std::any value) {
    // A string literal arrives as const char*; keep it as text so GetObject<std::string> reads it.
    if (auto* literal = std::any_cast<const char*>(&value)) value = std::string(*literal ? *literal : "");
    objectArgs.Set(paramName, std::move(value));
    // Pop hands out a disposed bag with its flag still set, so this reset in the setters is what
    // makes it readable again.
    isDestroy = false;
    return *this;
}
Args& Args::SetInt(const std::string& paramName, std::int32_t value) {
    intArgs.Set(paramName, value);
    isDestroy = false;
    return *this;
}
Args& Args::SetFloat(const std::string& paramName, float value) {
    floatArgs.Set(paramName, value);
    isDestroy = false;
    return *this;
}
Args& Args::SetBool(const std::string& paramName, bool value) {
    boolArgs.Set(paramName, value);
    isDestroy = false;
    return *this;
}
// A none text is handed to the map like any other value, yet GetString reads it just like an
// absent name.
Args& Args::SetString(const std::string& paramName, std::optional<std::string> value) {
    stringArgs.Set(paramName, std::move(value));
    isDestroy = false;
    return *this;
}

// Leaves isDestroy alone, so deleting from a disposed bag does not make it readable.
void Args::Delete(const std::string& paramName) {
    objectArgs.Remove(paramName);
    intArgs.Remove(paramName);
    floatArgs.Remove(paramName);
    boolArgs.Remove(paramName);
    stringArgs.Remove(paramName);
}

bool Args::Readable() const {
    if (!isDestroy) return true;
    platform::Log::Error("尝试获取一个已经被放回对象池的Args的参数");
    return false;
}

// Returns a copy, so the caller's object outlasts a later Dispose of the bag.
std::any Args::GetObjectValue(const std::string& paramName) const {
    if (!Readable()) return {};
    const std::any* v = objectArgs.Find(paramName);
    return v ? *v : std::any();
}
// A 0 can mean a stored 0, an absent name or a disposed bag; IsDestroy tells the last case apart.
std::int32_t Args::GetInt(const std::string& paramName) const {
    if (!Readable()) return 0;
    const auto* v = intArgs.Find(paramName);
    return v ? *v : 0;
}
float Args::GetFloat(const std::string& paramName) const {
    if (!Readable()) return 0.0f;
    const auto* v = floatArgs.Find(paramName);
    return v ? *v : 0.0f;
}
bool Args::GetBool(const std::string& paramName) const {
    if (!Readable()) return false;
    const auto* v = boolArgs.Find(paramName);
    return v ? *v : false;
}
std::optional<std::string> Args::GetString(const std::string& paramName) const {
    if (!Readable()) return std::nullopt;
    const auto* v = stringArgs.Find(paramName);
    return v ? *v : std::nullopt;
}

bool Args::IsEmpty() const {
    return objectArgs.Empty() && intArgs.Empty() && floatArgs.Empty() && boolArgs.Empty() && stringArgs.Empty();
}

// After two Retain calls the first Dispose goes from 2 to 1 and returns; the second reaches 0 and
// recycles.
void Args::Dispose() {
    --refCount;
    if (refCount > 0) return;
    // The maps are emptied here because Push stores a bag exactly as it finds it.
    objectArgs.Clear();
    intArgs.Clear();
    floatArgs.Clear();
    boolArgs.Clear();
    stringArgs.Clear();
    isDestroy = true;
    // A bag not owned by a shared_ptr cannot be pooled; it is simply emptied.
    ArgsPool::Push(weak_from_this().lock());
}

// Does not ask Readable, so a disposed bag yields five bare line breaks and no error line.
std::string Args::ToString() const {
    return PartText(objectArgs) + "\n" + PartText(intArgs) + "\n" + PartText(floatArgs) + "\n" +
           PartText(boolArgs) + "\n" + PartText(stringArgs) + "\n";
}

}  // namespace slidekit::core
