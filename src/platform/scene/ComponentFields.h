#pragma once
// The values a template gives one component, as the component reads them.
// Each getter returns the fallback when the field is absent and throws
// std::invalid_argument naming the field when it has the wrong form.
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
    virtual glm::vec2 Vec2(std::string_view key, glm::vec2 fallback) = 0;
    virtual glm::vec3 Vec3(std::string_view key, glm::vec3 fallback) = 0;
    virtual glm::vec4 Vec4(std::string_view key, glm::vec4 fallback) = 0;
};

}  // namespace slidekit::platform
