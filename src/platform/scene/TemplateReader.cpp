/*
 * Turns JSON text into detached SceneObject trees and refuses whatever it does not recognise. The
 * text is parsed whole, then one recursive walk creates each object and hands its transform and
 * components a field view over their own JSON. Once a component has read its fields, the view is
 * asked for a field nobody read, and a leftover becomes an error. The views raise plain argument
 * errors, which the walk turns into a TemplateError with the file and the place, so a caller gets
 * a finished tree or an exception.
 */
#include "platform/scene/TemplateReader.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"

namespace slidekit::platform {

namespace {

using nlohmann::json;

// Field access over one JSON object; remembers what was read so that leftover
// (misspelt) fields can be refused.
class JsonFields final : public ComponentFields {
public:
    // Keeps a reference, not a copy: the JSON must outlive this view and the item views made from
    // it.
    explicit JsonFields(const json& object) : object(object) {}

    // Only looks. It does not mark the field as read, so a field that is tested but not fetched
    // still turns up in Leftover.
    bool Has(std::string_view key) const override { return object.contains(key); }
    bool Bool(std::string_view key, bool fallback) override {
        // An explicit null in the JSON counts as present, so it is refused below instead of giving
        // the fallback.
        const json* v = Take(key);
        if (!v) return fallback;
        if (!v->is_boolean()) Wrong(key, "true or false");
        return v->get<bool>();
    }
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type: 3000000000 exceeds 2147483647 and is refused, -5 passes the signed
    // test. A number written with a fraction, such as 3.0, is neither and is refused too.
    int Int(std::string_view key, int fallback) override {
        const json* v = Take(key);
        if (!v) return fallback;
        // Checked before narrowing, so a value out of range is refused, not wrapped.
        bool fits = v->is_number_unsigned() ? v->get<std::uint64_t>() <= std::uint64_t(INT32_MAX)
                    : v->is_number_integer()
                        ? v->get<std::int64_t>() >= INT32_MIN && v->get<std::int64_t>() <= INT32_MAX
                        : false;
        if (!fits) Wrong(key, "a 32-bit integer");
        return v->get<int>();
    }
    float Float(std::string_view key, float fallback) override {
        const json* v = Take(key);
        if (!v) return fallback;
        return ToFloat(*v, key, "a number");
    }
    std::string String(std::string_view key, std::string fallback) override {
        const json* v = Take(key);
        if (!v) return fallback;
        if (!v->is_string()) Wrong(key, "a string");
        return v->get<std::string>();
    }
    // An absent field and an empty array both give an empty vector; a caller that must tell them
    // apart has to ask Has.
    std::vector<std::string> Strings(std::string_view key) override {
        const json* v = Take(key);
        std::vector<std::string> out;
        if (!v) return out;
        if (!v->is_array()) Wrong(key, "an array of strings");
        for (auto& e : *v) {
            if (!e.is_string()) Wrong(key, "an array of strings");
            out.push_back(e.get<std::string>());
        }
        return out;
    }
    std::vector<float> Floats(std::string_view key) override {
        const json* v = Take(key);
        std::vector<float> out;
        if (!v) return out;
        if (!v->is_array()) Wrong(key, "an array of numbers");
        for (auto& e : *v) out.push_back(ToFloat(e, key, "an array of numbers"));
        return out;
    }
    std::vector<ComponentFields*> List(std::string_view key) override {
        const json* v = Take(key);
        std::vector<ComponentFields*> out;
        if (!v) return out;
        if (!v->is_array()) Wrong(key, "an array of objects");
        for (size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].is_object()) Wrong(key, "an array of objects");
            // The view is held through a unique_ptr so that the pointer given out stays valid when
            // `items` grows; it lives as long as this object. The label, such as "steps[1]", is
            // what Leftover puts before an unread field. Each call makes new views with nothing
            // marked as read, so a list should be fetched once.
            items.push_back({std::string(key) + "[" + std::to_string(i) + "]", std::make_unique<JsonFields>((*v)[i])});
            out.push_back(items.back().second.get());
        }
        return out;
    }
    glm::vec2 Vec2(std::string_view key, glm::vec2 fallback) override {
        glm::vec2 r = fallback;
        // Numbers leaves `r` untouched when the field is absent, which is how the fallback
        // survives.
        Numbers(key, &r[0], 2);
        return r;
    }
    glm::vec3 Vec3(std::string_view key, glm::vec3 fallback) override {
        glm::vec3 r = fallback;
        Numbers(key, &r[0], 3);
        return r;
    }
    glm::vec4 Vec4(std::string_view key, glm::vec4 fallback) override {
        glm::vec4 r = fallback;
        Numbers(key, &r[0], 4);
        return r;
    }

    // Marks a key as known without reading it, for keys the caller handles itself.
    void Consume(std::string_view key) { consumed.emplace(key); }
    // The first field nobody read, or empty; one inside a list reads "key[i].field".
    std::string Leftover() const {
        // Own fields are checked before those of list items. This json type keeps its keys sorted,
        // so "first" means first by name, not by position in the text.
        for (auto& [key, value] : object.items())
            if (!consumed.contains(key)) return key;
        for (auto& [place, item] : items)
            if (auto left = item->Leftover(); !left.empty()) return place + "." + left;
        return {};
    }

private:
    // The typed getters all fetch through here, which keeps reading a field and marking it as read
    // one step. Returns null when the key is absent.
    const json* Take(std::string_view key) {
        auto it = object.find(key);
        if (it == object.end()) return nullptr;
        consumed.emplace(key);
        return &*it;
    }
    void Numbers(std::string_view key, float* out, int count) {
        const json* v = Take(key);
        if (!v) return;
        std::string form = "an array of " + std::to_string(count) + " numbers";
        // The length must match exactly: a Vec3 given two numbers is refused, not padded.
        if (!v->is_array() || static_cast<int>(v->size()) != count) Wrong(key, form);
        for (int i = 0; i < count; ++i) out[i] = ToFloat((*v)[static_cast<size_t>(i)], key, form);
    }
    // A number that fits a float (a larger one would not convert to anything).
    static float ToFloat(const json& v, std::string_view key, const std::string& form) {
        if (!v.is_number()) Wrong(key, form);
        // Compared as a double before the cast, because converting a double beyond float's range
        // is undefined. 3e38 passes, 1e39 is refused.
        double d = v.get<double>();
        if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) Wrong(key, form + " within float range");
        return static_cast<float>(d);
    }
    // Throws invalid_argument and not TemplateError, since a view knows neither the file nor its
    // place in it; Reader::Fields catches this and adds both.
    [[noreturn]] static void Wrong(std::string_view key, const std::string& form) {
        throw std::invalid_argument("field '" + std::string(key) + "' must be " + form);
    }

    const json& object;
    std::set<std::string, std::less<>> consumed;
    std::vector<std::pair<std::string, std::unique_ptr<JsonFields>>> items;  // lists handed out
};

// Walks the parsed JSON and builds the objects. Its only state is the file name for messages, so
// one Reader can read several roots in turn.
class Reader {
public:
    explicit Reader(std::string fileName) : fileName(std::move(fileName)) {}

    [[noreturn]] void Fail(const std::string& place, const std::string& reason) const {
        throw TemplateError("template '" + fileName + "': " + (place.empty() ? "" : place + ": ") + reason);
    }

    json Parse(std::string_view text) const {
        try {
            return json::parse(text);
        } catch (const json::exception& e) {  // a parse error, or a number beyond range
            Fail("", std::string("malformed JSON: ") + e.what());
        }
    }

    // `depth` is 0 at the root, so 100 levels below it pass and the next one fails. `place` grows
    // on the way down: the root reports as 'Menu', its first child as 'Menu'.children[0] 'Title'.
    std::shared_ptr<SceneObject> Object(const json& node, const std::string& place, int depth = 0) const {
        if (depth > MAX_TEMPLATE_DEPTH)
            Fail(place, "objects nest deeper than " + std::to_string(MAX_TEMPLATE_DEPTH) + " levels");
        if (!node.is_object()) Fail(place, "an object must be a JSON object");
        auto name = node.find("name");
        if (name == node.end() || !name->is_string()) Fail(place, "\"name\" must be a string");
        std::string objectName = name->get<std::string>();
        std::string where = place.empty() ? "'" + objectName + "'" : place + " '" + objectName + "'";
        // Decided before the object exists, because CreateDetached takes the choice as an
        // argument. The key alone counts, so an empty "rectTransform" is enough.
        bool rect = node.contains("rectTransform");
        if (rect && node.contains("transform")) Fail(where, "give \"transform\" or \"rectTransform\", not both");
        auto object = SceneObject::CreateDetached(std::move(objectName), rect);

        // Keys arrive sorted, whatever their order in the text: "active", "children",
        // "components", then the transform. A component's ReadFields therefore runs before the
        // transform of its own object has been filled in.
        for (auto& [key, value] : node.items()) {
            if (key == "name") continue;
            if (key == "active") {
                if (!value.is_boolean()) Fail(where, "\"active\" must be true or false");
                object->SetActive(value.get<bool>());
            } else if (key == "transform" || key == "rectTransform") {
                if (!value.is_object()) Fail(where + "." + key, "must be a JSON object");
                Fields(object->GetTransform(), value, where + "." + key);
            } else if (key == "components") {
                if (!value.is_array()) Fail(where + ".components", "must be an array");
                for (size_t i = 0; i < value.size(); ++i)
                    Component(*object, value[i], where + ".components[" + std::to_string(i) + "]");
            } else if (key == "children") {
                if (!value.is_array()) Fail(where + ".children", "must be an array");
                for (size_t i = 0; i < value.size(); ++i) {
                    auto child = Object(value[i], where + ".children[" + std::to_string(i) + "]", depth + 1);
                    // Linked only after the child's whole subtree has been read.
                    child->SetParent(object.get(), false);
                }
            } else {
                Fail(where, "unknown entry \"" + key + "\"");
            }
        }
        return object;
    }

private:
    void Component(SceneObject& object, const json& node, const std::string& place) const {
        if (!node.is_object()) Fail(place, "a component must be a JSON object");
        auto kindName = node.find("kind");
        if (kindName == node.end() || !kindName->is_string()) Fail(place, "\"kind\" must be a string");
        std::string name = kindName->get<std::string>();
        const auto* kind = ComponentRegistry::Find(name);
        if (!kind) Fail(place, "unknown component kind '" + name + "'");
        // A kind can be registered without a create function; it is then known by name but cannot
        // be made from the list.
        if (!kind->create) Fail(place, "component kind '" + name + "' cannot be listed; use the object's own entry");
        auto component = kind->create();
        bool enabled = true;
        if (auto e = node.find("enabled"); e != node.end()) {
            if (!e->is_boolean()) Fail(place, "\"enabled\" must be true or false");
            enabled = e->get<bool>();
        }
        // "kind" and "enabled" are read in this method, so they are reserved; otherwise they would
        // be reported as unknown fields.
        Fields(*component, node, place + " (" + name + ")", {"kind", "enabled"});
        // The fields and the enabled flag are set before Attach, so the object receives a
        // component that is already configured.
        if (auto* b = dynamic_cast<Behaviour*>(component.get())) b->SetEnabled(enabled);
        object.Attach(std::move(component));
    }

    void Fields(platform::Component& component, const json& node, const std::string& place,
                std::initializer_list<std::string_view> reserved = {}) const {
        JsonFields fields(node);
        for (auto key : reserved) fields.Consume(key);
        try {
            component.ReadFields(fields);
        } catch (const std::invalid_argument& e) {
            Fail(place, e.what());
        }
        // Must come after ReadFields, since only then is it known which fields the component asked
        // for.
        if (auto left = fields.Leftover(); !left.empty()) Fail(place, "unknown field \"" + left + "\"");
    }

    std::string fileName;
};

std::string ReadWholeFile(const std::string& path, const char* what) {
    // Binary mode hands the bytes over without newline translation. An empty file gives an empty
    // string, which Parse then refuses as malformed.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TemplateError(std::string(what) + " '" + path + "': cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::shared_ptr<SceneObject> ReadTemplate(std::string_view text, const std::string& fileName) {
    Reader reader(fileName);
    return reader.Object(reader.Parse(text), "");
}

std::shared_ptr<SceneObject> ReadTemplateFile(const std::string& path) {
    return ReadTemplate(ReadWholeFile(path, "template"), path);
}

std::vector<std::shared_ptr<SceneObject>> ReadSceneFile(const std::string& path) {
    return ReadScene(ReadWholeFile(path, "scene"), path);
}

std::vector<std::shared_ptr<SceneObject>> ReadScene(std::string_view text, const std::string& fileName) {
    Reader reader(fileName);
    json doc = reader.Parse(text);
    // The tests run in this order because indexing with "objects" is valid only on an object, and
    // on a non-const one it would insert a missing key.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        reader.Fail("", "a scene file is an object with an \"objects\" array");
    std::vector<std::shared_ptr<SceneObject>> roots;
    // Each root starts again at depth 0. If one fails, the exception discards the roots read
    // before it, so no partial scene is returned.
    for (size_t i = 0; i < doc["objects"].size(); ++i)
        roots.push_back(reader.Object(doc["objects"][i], "objects[" + std::to_string(i) + "]"));
    return roots;
}

}  // namespace slidekit::platform
