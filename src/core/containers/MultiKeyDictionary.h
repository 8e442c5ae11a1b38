#pragma once
// A two-level dictionary whose outer look-up creates the inner dictionary on
// demand, so dict[a][b] = c needs no set-up.
#include "core/containers/OrderedDictionary.h"

namespace slidekit::core {

template <typename T1, typename T2, typename T3>
class MultiKeyDictionary : public OrderedDictionary<T1, OrderedDictionary<T2, T3>> {
public:
    using Inner = OrderedDictionary<T2, T3>;
    using OrderedDictionary<T1, Inner>::OrderedDictionary;

    // Never none: a missing outer key gets a new empty inner dictionary, even on a read.
    Inner& operator[](const T1& key1) { return OrderedDictionary<T1, Inner>::operator[](key1); }

    // Whether key1 has an inner dictionary holding key2; creates nothing.
    bool ContainsKey(const T1& key1, const T2& key2) const {
        const Inner* inner = this->Find(key1);
        return inner && inner->ContainsKey(key2);
    }
    using OrderedDictionary<T1, Inner>::ContainsKey;
};

}  // namespace slidekit::core
