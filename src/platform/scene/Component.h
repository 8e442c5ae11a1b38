#pragma once
// Components sit on scene objects; behaviours are components with code that the
// engine notifies through their life (see SceneManager.h for the order).
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/EngineObject.h"

namespace slidekit::platform {

class SceneObject;
class ComponentFields;
class ComponentFieldWriter;

class Component : public EngineObject {
public:
    Component() = default;
    Component(const Component& other) : EngineObject(other) {}

    // The object the component sits on; null once that object is gone.
    SceneObject* GetSceneObject() const { return owner; }
    // The kind name the registry knows this component by ("Transform", "Image", ...).
    std::string_view KindName() const;

    // A copy with the same values, not yet on any object (instantiate uses it).
    virtual std::shared_ptr<Component> Clone() const = 0;
    // Takes the component's values from a template; unknown fields are refused
    // by the reader, so read every field the kind has.
    virtual void ReadFields(ComponentFields& fields) { (void)fields; }
    // Gives back every field ReadFields reads, so a written template reads back
    // to the same component.
    virtual void WriteFields(ComponentFieldWriter& fields) const { (void)fields; }

protected:
    // When the component is destroyed, alone or with its object, whether or not
    // it was ever active (unlike a behaviour's OnDestroy); after the notifications.
    virtual void OnRemoved() {}

private:
    friend class SceneObject;
    SceneObject* owner = nullptr;
};

// Supplies Clone() as a copy of Derived; Base is Component or a component kind.
template <typename Derived, typename Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::shared_ptr<Component> Clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), enabled(other.enabled) {}

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, on an object that is active in the hierarchy of a loaded scene.
    bool IsActiveAndEnabled() const;

protected:
    // Once, when the object is first active in a scene (or at once when added to one).
    virtual void OnCreate() {}
    // Each time the behaviour becomes enabled on an active object.
    virtual void OnEnable() {}
    // Once, before the first frame tick.
    virtual void OnStart() {}
    // Most kinds have no code for these two: the bodies here mark the behaviour
    // so that the frame loop stops calling them (an override never calls them).
    virtual void OnFrame() { noFrameCode = true; }
    virtual void OnAfterFrame() { noAfterFrameCode = true; }
    virtual void OnDisable() {}
    // Once, when the behaviour or its object is destroyed, if OnCreate ran.
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class SceneManager;
    bool enabled = true;
    bool created = false;
    bool enableNotified = false;
    bool started = false;
    bool destroyNotified = false;
    bool noFrameCode = false;       // OnFrame is the empty one above
    bool noAfterFrameCode = false;  // OnAfterFrame is
};

}  // namespace slidekit::platform
