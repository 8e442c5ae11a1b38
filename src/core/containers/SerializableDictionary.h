#pragma once
// A dictionary the data-asset serialiser can store: it is written as two
// parallel lists, _keys and _values, which it fills just before a write and
// rebuilds itself from just after a read.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/containers/OrderedDictionary.h"

namespace slidekit::core {

// Notified by the data-asset serialiser around writing and reading an object.
class ISerializationHooks {
public:
    virtual ~ISerializationHooks() = default;
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

template <typename TKey, typename TValue>
class SerializableDictionary : public OrderedDictionary<TKey, TValue>, public ISerializationHooks {
public:
    using OrderedDictionary<TKey, TValue>::OrderedDictionary;

    // Copies the entries, in iteration order, into the two lists.
    void OnBeforeSerialize() override {
        _keys.clear();
        _values.clear();
        _keys.reserve(this->Count());
        _values.reserve(this->Count());
        for (const auto& [key, value] : *this) {
            _keys.push_back(key);
            _values.push_back(value);
        }
    }

    // Rebuilds the entries from the two lists. The shorter list decides how many
    // entries there are; a key stored twice raises DuplicateKeyError, and the
    // entries added before it stay.
    void OnAfterDeserialize() override {
        this->Clear();
        const std::size_t n = std::min(_keys.size(), _values.size());
        for (std::size_t i = 0; i < n; ++i) this->Add(_keys[i], _values[i]);
    }

    // The stored form; only meaningful around a write or a read.
    std::vector<TKey> _keys;
    std::vector<TValue> _values;
};

}  // namespace slidekit::core
