#pragma once
// Data assets: settings objects stored as JSON files in a game's resource store
// ("Resources/<path>.asset"). A file is one JSON object whose "type" names the
// class and whose other members are the class's fields (docs/data-assets.md).
// A class lists its fields once, in Transfer, and the same code reads and writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers/KVData.h"
#include "core/Object.h"
#include "core/containers/SerializableDictionary.h"

namespace slidekit::core {

// A malformed data asset; the message names the file and the place in it.
class DataAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Walks one JSON document, reading into or writing from a class's fields.
// Reading checks every value's kind and reports where a mismatch sits.
class DataArchive {
public:
    virtual ~DataArchive() = default;
    virtual bool IsReading() const = 0;

    // The value at the current place.
    virtual void Value(std::string& value) = 0;
    virtual void Value(std::int32_t& value) = 0;
    virtual void Value(float& value) = 0;
    virtual void Value(bool& value) = 0;

    // Enters a member of the current object. Reading: false (and nothing
    // entered) when the member is absent; the current place must be an object.
    virtual bool EnterMember(std::string_view name) = 0;
    // Makes the current place a list; returns its length (writing: `size`).
    virtual std::size_t List(std::size_t size) = 0;
    // Enters element `index` of the current list.
    virtual void EnterElement(std::size_t index) = 0;
    // Leaves the member or element last entered.
    virtual void Leave() = 0;

    // A field: a member of the current object, left unchanged when absent on read.
    template <typename T>
    void Member(std::string_view name, T& value);
};

inline void Transfer(DataArchive& archive, std::string& value) { archive.Value(value); }
inline void Transfer(DataArchive& archive, std::int32_t& value) { archive.Value(value); }
inline void Transfer(DataArchive& archive, float& value) { archive.Value(value); }
inline void Transfer(DataArchive& archive, bool& value) { archive.Value(value); }

// {"x": .., "y": .., "z": ..}
inline void Transfer(DataArchive& archive, Vector3& value) {
    archive.Member("x", value.x);
    archive.Member("y", value.y);
    archive.Member("z", value.z);
}

template <typename T>
void Transfer(DataArchive& archive, std::vector<T>& list) {
    const std::size_t n = archive.List(list.size());
    if (archive.IsReading()) list.assign(n, T{});
    for (std::size_t i = 0; i < n; ++i) {
        archive.EnterElement(i);
        Transfer(archive, list[i]);
        archive.Leave();
    }
}

// {"_keys": [...], "_values": [...]}, with the dictionary's notifications around it.
template <typename K, typename V>
void Transfer(DataArchive& archive, SerializableDictionary<K, V>& dictionary) {
    if (archive.IsReading()) {
        dictionary._keys.clear();
        dictionary._values.clear();
    } else {
        dictionary.OnBeforeSerialize();
    }
    archive.Member("_keys", dictionary._keys);
    archive.Member("_values", dictionary._values);
    if (archive.IsReading()) dictionary.OnAfterDeserialize();
}

template <typename T>
void DataArchive::Member(std::string_view name, T& value) {
    if (!EnterMember(name)) return;
    Transfer(*this, value);
    Leave();
}

// The root of data-asset classes.
class DataAsset : public Object {
public:
    // The "type" member of the file.
    virtual std::string_view TypeName() const = 0;
    // Lists the fields: archive.Member("name", field) for each.
    virtual void Transfer(DataArchive& archive) = 0;
};

// Reads and writes data assets. `where` (a file path or asset name) prefixes
// every error message.
class DataAssetSerializer {
public:
    using Factory = std::function<std::unique_ptr<DataAsset>()>;

    // The asset as JSON text, "type" first, then the fields in Transfer order.
    static std::string ToText(DataAsset& asset);
    // Reads the text into an existing object; its "type" must be the object's.
    // An error raised by a field's after-read notification passes through as is.
    static void ReadInto(DataAsset& asset, std::string_view text, std::string_view where);
    // Creates the class named by "type" (see RegisterType) and reads into it.
    static std::unique_ptr<DataAsset> Parse(std::string_view text, std::string_view where);

    static void LoadFile(DataAsset& asset, const std::filesystem::path& path);
    static std::unique_ptr<DataAsset> LoadFile(const std::filesystem::path& path);
    // Writes the file, creating its folder.
    static void SaveFile(DataAsset& asset, const std::filesystem::path& path);

    // Makes a class creatable by Parse under its "type" name. AssetsNameMapping
    // is registered from the start; registering a name again replaces it.
    static void RegisterType(std::string typeName, Factory factory);
    template <typename T>
    static void RegisterType() {
        RegisterType(std::string(T().TypeName()), [] { return std::unique_ptr<DataAsset>(new T()); });
    }
    static bool IsRegistered(std::string_view typeName);
};

}  // namespace slidekit::core
