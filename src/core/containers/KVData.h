#pragma once
// The closed dictionary forms that data assets store (a data asset names only
// concrete classes), among them the asset-name mapping's KVData_string_string.
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "core/containers/SerializableDictionary.h"

namespace slidekit::core {

// Three float32 components x, y, z.
using Vector3 = glm::vec3;

class KVData_string_string : public SerializableDictionary<std::string, std::string> {
public:
    using SerializableDictionary::SerializableDictionary;
};
class KVData_int_string : public SerializableDictionary<std::int32_t, std::string> {
public:
    using SerializableDictionary::SerializableDictionary;
};
class KVData_string_int : public SerializableDictionary<std::string, std::int32_t> {
public:
    using SerializableDictionary::SerializableDictionary;
};
class KVData_int_int : public SerializableDictionary<std::int32_t, std::int32_t> {
public:
    using SerializableDictionary::SerializableDictionary;
};
class KVData_int_float : public SerializableDictionary<std::int32_t, float> {
public:
    using SerializableDictionary::SerializableDictionary;
};
class KVData_int_Vector3 : public SerializableDictionary<std::int32_t, Vector3> {
public:
    using SerializableDictionary::SerializableDictionary;
};
// Each value stores and rebuilds itself the same way, inside the outer lists.
class KVData_int_KVData_int_Vector3 : public SerializableDictionary<std::int32_t, KVData_int_Vector3> {
public:
    using SerializableDictionary::SerializableDictionary;
};

}  // namespace slidekit::core
