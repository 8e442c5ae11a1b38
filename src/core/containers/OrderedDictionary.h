#pragma once
// A dictionary that iterates in insertion order. Replacing a value keeps the
// key's first position; references to entries stay valid until that entry is
// removed (the entries live in a linked list, indexed by a hash map).
#include <cstddef>
#include <initializer_list>
#include <list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace slidekit::core {

// Text of a key for error messages: texts quoted, numbers as digits.
template <typename K>
std::string DictionaryKeyText(const K& key) {
    if constexpr (std::is_convertible_v<const K&, std::string_view>) {
        return "'" + std::string(std::string_view(key)) + "'";
    } else if constexpr (std::is_arithmetic_v<K>) {
        return std::to_string(key);
    } else {
        return "(key)";
    }
}

// Adding a key that is already present.
class DuplicateKeyError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Reading a key that is not present.
class KeyNotFoundError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

template <typename K, typename V>
class OrderedDictionary {
public:
    using value_type = std::pair<const K, V>;
    using iterator = typename std::list<value_type>::iterator;
    using const_iterator = typename std::list<value_type>::const_iterator;

    OrderedDictionary() = default;
    OrderedDictionary(std::initializer_list<std::pair<K, V>> init) {
        for (const auto& [k, v] : init) Add(k, v);
    }
    OrderedDictionary(const OrderedDictionary& other) { CopyFrom(other); }
    OrderedDictionary& operator=(const OrderedDictionary& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    OrderedDictionary(OrderedDictionary&&) noexcept = default;
    OrderedDictionary& operator=(OrderedDictionary&&) noexcept = default;
    virtual ~OrderedDictionary() = default;

    std::size_t Count() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    bool ContainsKey(const K& key) const { return index.find(key) != index.end(); }

    // Adds a new entry at the end; a key already present is a DuplicateKeyError.
    V& Add(const K& key, V value) {
        if (ContainsKey(key))
            throw DuplicateKeyError("an entry with the same key has already been added: key " +
                                    DictionaryKeyText(key));
        return Append(key, std::move(value));
    }

    // Replaces the value of a present key (keeping its position) or adds it at the end.
    V& Set(const K& key, V value) {
        if (auto* present = Find(key)) {
            *present = std::move(value);
            return *present;
        }
        return Append(key, std::move(value));
    }

    // The value of a present key, or a new default one added at the end.
    V& operator[](const K& key) {
        if (auto* present = Find(key)) return *present;
        return Append(key, V{});
    }

    // The value of a present key; a missing key is a KeyNotFoundError.
    V& At(const K& key) { return const_cast<V&>(std::as_const(*this).At(key)); }
    const V& At(const K& key) const {
        const V* present = Find(key);
        if (!present) throw KeyNotFoundError("the key " + DictionaryKeyText(key) + " is not in the dictionary");
        return *present;
    }

    V* Find(const K& key) {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &it->second->second;
    }
    const V* Find(const K& key) const {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &it->second->second;
    }
    bool TryGetValue(const K& key, V& out) const {
        const V* present = Find(key);
        if (present) out = *present;
        return present != nullptr;
    }

    bool Remove(const K& key) {
        auto it = index.find(key);
        if (it == index.end()) return false;
        entries.erase(it->second);
        index.erase(it);
        return true;
    }
    void Clear() {
        index.clear();
        entries.clear();
    }

    std::vector<K> Keys() const {
        std::vector<K> out;
        out.reserve(entries.size());
        for (const auto& e : entries) out.push_back(e.first);
        return out;
    }
    std::vector<V> Values() const {
        std::vector<V> out;
        out.reserve(entries.size());
        for (const auto& e : entries) out.push_back(e.second);
        return out;
    }

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

    // Same entries in the same order.
    friend bool operator==(const OrderedDictionary& a, const OrderedDictionary& b) { return a.entries == b.entries; }

private:
    V& Append(const K& key, V value) {
        entries.emplace_back(key, std::move(value));
        auto last = std::prev(entries.end());
        index.emplace(key, last);
        return last->second;
    }
    void CopyFrom(const OrderedDictionary& other) {
        for (const auto& e : other.entries) Append(e.first, e.second);
    }

    std::list<value_type> entries;
    std::unordered_map<K, iterator> index;
};

}  // namespace slidekit::core
