#pragma once
// The values a template gives one component, as the component reads them, and
// the writer it gives them back through (a component writes what it reads, so
// a written template reads back to the same values).
// Each getter returns the fallback when the field is absent and throws
// std::invalid_argument naming the field when it has the wrong form.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace slidekit::platform {

class ComponentFields {
public:
    virtual ~ComponentFields() = default;
    virtual bool Has(std::string_view key) const = 0;
    virtual bool Bool(std::string_view key, bool fallback) = 0;
    virtual int Int(std::string_view key, int fallback) = 0;
    virtual float Float(std::string_view key, float fallback) = 0;
    virtual std::string String(std::string_view key, std::string fallback) = 0;
    virtual std::vector<std::string> Strings(std::string_view key) = 0;
    virtual std::vector<float> Floats(std::string_view key) = 0;
    virtual glm::vec2 Vec2(std::string_view key, glm::vec2 fallback) = 0;
    virtual glm::vec3 Vec3(std::string_view key, glm::vec3 fallback) = 0;
    virtual glm::vec4 Vec4(std::string_view key, glm::vec4 fallback) = 0;
    // A list of objects, each read as fields of its own (unknown fields in them
    // are refused like the component's own); empty when absent.
    virtual std::vector<ComponentFields*> List(std::string_view key) = 0;
    // One of `names`, by its index; the error lists the names.
    int Choice(std::string_view key, const std::vector<std::string_view>& names, int fallback);
};

class ComponentFieldWriter {
public:
    virtual ~ComponentFieldWriter() = default;
    virtual void Bool(std::string_view key, bool value) = 0;
    virtual void Int(std::string_view key, int value) = 0;
    virtual void Float(std::string_view key, float value) = 0;
    virtual void String(std::string_view key, const std::string& value) = 0;
    virtual void Strings(std::string_view key, const std::vector<std::string>& value) = 0;
    virtual void Floats(std::string_view key, const std::vector<float>& value) = 0;
    virtual void Vec2(std::string_view key, glm::vec2 value) = 0;
    virtual void Vec3(std::string_view key, glm::vec3 value) = 0;
    virtual void Vec4(std::string_view key, glm::vec4 value) = 0;
    // Appends an object to the list `key` and returns its writer (valid until
    // the next call on this writer).
    virtual ComponentFieldWriter& ListItem(std::string_view key) = 0;
    void Choice(std::string_view key, const std::vector<std::string_view>& names, int index) {
        String(key, std::string(names.at(static_cast<size_t>(index))));
    }
};

inline int ComponentFields::Choice(std::string_view key, const std::vector<std::string_view>& names, int fallback) {
    if (!Has(key)) return fallback;
    std::string value = String(key, "");
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == value) return static_cast<int>(i);
    std::string list;
    for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    throw std::invalid_argument("field '" + std::string(key) + "' must be one of " + list + ", got '" + value + "'");
}

}  // namespace slidekit::platform
