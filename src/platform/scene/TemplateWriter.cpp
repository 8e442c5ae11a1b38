/*
 * Serialises a tree of scene objects to JSON text. WriteTemplate hands the root to Object, which
 * builds one JSON node and calls itself for each child, so the text nests as the tree does. The
 * transform and the components put their own values into the node through a JsonWriter, which
 * knows just the one JSON object it was given.
 */
#include "platform/scene/TemplateWriter.h"

#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/NumberChars.h"

namespace slidekit::platform {

namespace {

using json = nlohmann::ordered_json;

// The shortest decimal that reads back to the same float, so 0.1f is written
// 0.1 and not 0.10000000149011612.
json Number(float value) {
    char text[32];
    auto end = slidekit::platform::ToChars(text, text + sizeof text, value).ptr;
    *end = '\0';
    // Widening the float directly would keep its binary error; parsing the short text gives the
    // double nearest to 0.1, which dumps as 0.1.
    return std::strtod(text, nullptr);
}

// Writes into a JSON object it refers to but does not own, so that object must stay in place while
// the writer is in use. A repeated key replaces the earlier value.
class JsonWriter final : public ComponentFieldWriter {
public:
    explicit JsonWriter(json& object) : object(object) {}

    void Bool(std::string_view key, bool value) override { object[std::string(key)] = value; }
    void Int(std::string_view key, int value) override { object[std::string(key)] = value; }
    void Float(std::string_view key, float value) override { object[std::string(key)] = Number(value); }
    void String(std::string_view key, const std::string& value) override { object[std::string(key)] = value; }
    void Strings(std::string_view key, const std::vector<std::string>& value) override {
        object[std::string(key)] = value;
    }
    void Floats(std::string_view key, const std::vector<float>& value) override {
        // Starting from an array makes an empty list come out as [] and not as null.
        json list = json::array();
        for (float f : value) list.push_back(Number(f));
        object[std::string(key)] = std::move(list);
    }
    void Vec2(std::string_view key, glm::vec2 v) override { object[std::string(key)] = {Number(v.x), Number(v.y)}; }
    void Vec3(std::string_view key, glm::vec3 v) override {
        object[std::string(key)] = {Number(v.x), Number(v.y), Number(v.z)};
    }
    void Vec4(std::string_view key, glm::vec4 v) override {
        object[std::string(key)] = {Number(v.x), Number(v.y), Number(v.z), Number(v.w)};
    }
    // Appends an empty object to the list and returns a writer on it. The next call replaces that
    // writer and may move the list's elements, so finish one item before asking for another.
    ComponentFieldWriter& ListItem(std::string_view key) override {
        json& list = object[std::string(key)];
        if (!list.is_array()) list = json::array();
        list.push_back(json::object());
        item = std::make_unique<JsonWriter>(list.back());
        return *item;
    }

private:
    json& object;
    std::unique_ptr<JsonWriter> item;
};

json Object(const SceneObject& object) {
    json node = json::object();
    node["name"] = object.Name();
    if (!object.ActiveSelf()) node["active"] = false;
    json placement = json::object();
    JsonWriter transform(placement);
    object.GetTransform().WriteFields(transform);
    // Written even when the placement is empty: the key itself records which type of transform the
    // object has.
    node[object.GetRectTransform() ? "rectTransform" : "transform"] = std::move(placement);
    json components = json::array();
    for (auto& component : object.Components()) {
        if (component.get() == &object.GetTransform() || component->IsDestroyed()) continue;
        json entry = json::object();
        entry["kind"] = std::string(component->KindName());
        if (auto* b = dynamic_cast<const Behaviour*>(component.get()); b && !b->Enabled()) entry["enabled"] = false;
        // Fields share the entry with "kind" and "enabled", so a component field of either name
        // would overwrite it.
        JsonWriter fields(entry);
        component->WriteFields(fields);
        components.push_back(std::move(entry));
    }
    if (!components.empty()) node["components"] = std::move(components);
    if (object.ChildCount() > 0) {
        json children = json::array();
        for (int i = 0; i < object.ChildCount(); ++i) children.push_back(Object(*object.GetChild(i)));
        node["children"] = std::move(children);
    }
    return node;
}

}  // namespace

std::string WriteTemplate(const SceneObject& root) { return Object(root).dump(2) + "\n"; }

}  // namespace slidekit::platform
