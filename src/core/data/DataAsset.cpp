/*
 * Turns data assets into JSON text and back. An asset's own Transfer walks its fields, and
 * JsonReader or JsonWriter answers each step, keeping a stack of the JSON values entered so far; a
 * successful EnterMember or EnterElement therefore needs a matching Leave. Reading passes from
 * ParseRoot, which checks the top object, to ReadRoot, which compares the type with the asset's
 * before any field changes. A mutex-guarded registry maps type names to factories, so Parse can
 * create the object first. The file functions wrap these text functions.
 */
#include "core/data/DataAsset.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/data/AssetsNameMapping.h"
#include "platform/NumberChars.h"

namespace slidekit::core {
namespace {

// ordered_json keeps members in the order written: "type" first, then the fields.
using Json = nlohmann::ordered_json;

// Halfway between the largest float and 2^128: a double below it rounds to a finite float.
constexpr double FLOAT_ROUNDING_LIMIT = 0x1.ffffffp+127;

std::string Describe(const Json& value) {
    // The fraction test comes first because is_number is true for fractions as well. The kind
    // follows how the number was written: 2.0 in an integer field is reported as a number with a
    // fraction.
    if (value.is_number_float()) return "a number with a fraction";
    if (value.is_number()) return "an integer";
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "a text";
        case Json::value_t::boolean: return "a boolean";
        default: return value.type_name();
    }
}

// An empty place drops the middle part. Otherwise a message reads like a.asset: at
// mapping._keys[2]: expected a text, found null.
[[noreturn]] void Fail(std::string_view where, std::string_view place, std::string_view reason) {
    std::string message(where);
    if (!place.empty()) message.append(": at ").append(place);
    message.append(": ").append(reason);
    throw DataAssetError(message);
}

class JsonReader final : public DataArchive {
public:
    JsonReader(const Json& root, std::string_view where) : where(where) { stack.push_back({&root, ""}); }

    bool IsReading() const override { return true; }

    void Value(std::string& value) override { value = Expect(Current().is_string(), "a text").get<std::string>(); }
    void Value(bool& value) override { value = Expect(Current().is_boolean(), "a boolean").get<bool>(); }
    void Value(std::int32_t& value) override {
        const Json& v = Expect(Current().is_number_integer(), "an integer");
        bool inRange;
        // Unsigned values are compared as 64-bit unsigned, since a signed read would wrap:
        // 18446744073709551615 would become -1 and pass the range test.
        if (v.is_number_unsigned()) {
            inRange = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        } else {
            const auto n = v.get<std::int64_t>();
            inRange = n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
        }
        if (!inRange) Fail(where, Place(), "integer " + v.dump() + " is out of the 32-bit range");
        value = static_cast<std::int32_t>(v.get<std::int64_t>());
    }
    void Value(float& value) override {
        const double d = Expect(Current().is_number(), "a number").get<double>();
        // The writer's shortest text of the largest float reads back slightly above it, yet
        // still rounds to it; only a number that rounds past it is out of range.
        if (!(std::fabs(d) < FLOAT_ROUNDING_LIMIT))
            Fail(where, Place(), "number " + Current().dump() + " is out of the float range");
        value = static_cast<float>(d);
    }

    bool EnterMember(std::string_view name) override {
        const Json& object = Expect(Current().is_object(), "an object");
        auto it = object.find(name);
        if (it == object.end()) return false;
        std::string place = stack.back().place;
        if (!place.empty()) place += '.';
        place += name;
        stack.push_back({&*it, std::move(place)});
        return true;
    }
    std::size_t List(std::size_t) override { return Expect(Current().is_array(), "a list").size(); }
    void EnterElement(std::size_t index) override {
        stack.push_back({&Current().at(index), stack.back().place + "[" + std::to_string(index) + "]"});
    }
    void Leave() override { stack.pop_back(); }

private:
    // Points into the document given to the constructor, which must outlive the reader and stay
    // unchanged.
    struct Frame {
        const Json* value;
        std::string place;  // e.g. mapping._keys[2]; empty at the top
    };

    const Json& Current() const { return *stack.back().value; }
    std::string Place() const { return stack.back().place; }
    const Json& Expect(bool ok, std::string_view wanted) const {
        if (!ok) Fail(where, Place(), "expected " + std::string(wanted) + ", found " + Describe(Current()));
        return Current();
    }

    std::string_view where;
    std::vector<Frame> stack;
};

class JsonWriter final : public DataArchive {
public:
    JsonWriter(Json& root, std::string_view where) : where(where) { stack.push_back(&root); }

    bool IsReading() const override { return false; }

    void Value(std::string& value) override { Current() = value; }
    void Value(bool& value) override { Current() = value; }
    void Value(std::int32_t& value) override { Current() = value; }
    void Value(float& value) override {
        // JSON has no infinity or NaN, and the library would write null, which the reader refuses
        // for a float.
        if (!std::isfinite(value)) Fail(where, "", "cannot store the non-finite number " + std::to_string(value));
        // Through the float's shortest text, so 0.1f is written as 0.1 and reads back exactly.
        char text[32];
        const auto written = slidekit::platform::ToChars(text, text + sizeof text, value);
        double shortest = 0;
        // Parsed as a double, not a float: widening 0.1f directly would give 0.10000000149011612,
        // and dump would print those digits.
        slidekit::platform::FromChars(text, written.ptr, shortest);
        Current() = shortest;
    }

    bool EnterMember(std::string_view name) override {
        Json& object = Current();
        if (!object.is_object()) object = Json::object();
        // Adding a member can move its siblings in memory, as ordered_json keeps them in a vector.
        // The stack stays valid because it holds only the chain of enclosing values, and a sibling
        // is left before the next one is entered.
        stack.push_back(&object[std::string(name)]);
        return true;
    }
    std::size_t List(std::size_t size) override {
        Current() = Json::array();
        return size;
    }
    void EnterElement(std::size_t index) override {
        Json& list = Current();
        // Indexing at the array's current size grows it with a null, which the element's value
        // then replaces. Entering elements from 0 upwards adds exactly one each time.
        stack.push_back(&list[index]);
    }
    void Leave() override { stack.pop_back(); }

private:
    Json& Current() { return *stack.back(); }

    std::string_view where;
    std::vector<Json*> stack;
};

struct TypeRegistry {
    std::mutex lock;  // guards factories: tools may load assets from several threads
    std::map<std::string, DataAssetSerializer::Factory, std::less<>> factories;

    TypeRegistry() {
        factories.emplace(std::string(AssetsNameMapping::TYPE_NAME),
                          [] { return std::unique_ptr<DataAsset>(new AssetsNameMapping()); });
    }
    static TypeRegistry& Instance() {
        static TypeRegistry registry;
        return registry;
    }
};

// Returns only a root that is an object with a text "type"; ReadRoot and Parse rely on this when
// they fetch that member without a check.
Json ParseRoot(std::string_view text, std::string_view where) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {  // a parse error, or a number beyond range
        Fail(where, "", std::string("not valid JSON: ") + e.what());
    }
    if (!root.is_object()) Fail(where, "", "expected an object at the top, found " + Describe(root));
    auto type = root.find("type");
    if (type == root.end()) Fail(where, "", "the member \"type\" is missing");
    if (!type->is_string()) Fail(where, "type", "expected a text, found " + Describe(*type));
    return root;
}

void ReadRoot(DataAsset& asset, const Json& root, std::string_view where) {
    const std::string type = root.at("type").get<std::string>();
    if (type != asset.TypeName())
        Fail(where, "type", "holds a '" + type + "', not a '" + std::string(asset.TypeName()) + "'");
    JsonReader reader(root, where);
    asset.Transfer(reader);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataAssetError(path.string() + ": cannot open the file for reading");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw DataAssetError(path.string() + ": reading the file failed");
    return std::move(text).str();
}

}  // namespace

// The asset is not const because the one Transfer serves both directions, and writing refills a
// dictionary's _keys and _values. A field named "type" would overwrite the member set here.
std::string DataAssetSerializer::ToText(DataAsset& asset) {
    Json root = Json::object();
    root["type"] = std::string(asset.TypeName());
    JsonWriter writer(root, asset.TypeName());
    asset.Transfer(writer);
    return root.dump(2) + "\n";
}

void DataAssetSerializer::ReadInto(DataAsset& asset, std::string_view text, std::string_view where) {
    // The parsed document is a temporary that lives until ReadRoot returns, which covers the
    // reader's pointers into it.
    ReadRoot(asset, ParseRoot(text, where), where);
}

std::unique_ptr<DataAsset> DataAssetSerializer::Parse(std::string_view text, std::string_view where) {
    const Json root = ParseRoot(text, where);
    const std::string type = root.at("type").get<std::string>();
    Factory factory;
    {
        auto& registry = TypeRegistry::Instance();
        std::lock_guard guard(registry.lock);
        auto it = registry.factories.find(type);
        if (it == registry.factories.end()) Fail(where, "type", "no data-asset class is named '" + type + "'");
        // Copied so that it can run after the lock is released; a factory that itself registers a
        // type would otherwise lock the same mutex twice.
        factory = it->second;
    }
    std::unique_ptr<DataAsset> asset = factory();
    // Checks the type again, now against the created object: a factory registered under a name its
    // class does not report ends in an error here.
    ReadRoot(*asset, root, where);
    return asset;
}

void DataAssetSerializer::LoadFile(DataAsset& asset, const std::filesystem::path& path) {
    ReadInto(asset, ReadWholeFile(path), path.string());
}

std::unique_ptr<DataAsset> DataAssetSerializer::LoadFile(const std::filesystem::path& path) {
    return Parse(ReadWholeFile(path), path.string());
}

void DataAssetSerializer::SaveFile(DataAsset& asset, const std::filesystem::path& path) {
    // Made before the file is opened, since opening truncates it: a failure while building the
    // text leaves the old file as it was.
    const std::string text = ToText(asset);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw DataAssetError(path.string() + ": cannot create the folder: " + ec.message());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw DataAssetError(path.string() + ": cannot open the file for writing");
    out << text;
    // Pushes buffered bytes out now, so that a failed write shows in the test below; the
    // destructor would report nothing.
    out.flush();
    if (!out) throw DataAssetError(path.string() + ": writing the file failed");
}

void DataAssetSerializer::RegisterType(std::string typeName, Factory factory) {
    auto& registry = TypeRegistry::Instance();
    std::lock_guard guard(registry.lock);
    registry.factories.insert_or_assign(std::move(typeName), std::move(factory));
}

bool DataAssetSerializer::IsRegistered(std::string_view typeName) {
    auto& registry = TypeRegistry::Instance();
    std::lock_guard guard(registry.lock);
    // The answer holds only while the lock is held; another thread may register the name right
    // after.
    return registry.factories.find(typeName) != registry.factories.end();
}

}  // namespace slidekit::core
