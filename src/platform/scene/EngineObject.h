#pragma once
// The root of everything the engine owns and hands out: scene objects, their
// components and the assets of the resource store. Each carries a 32-bit
// instance id unique among live objects and a destroyed flag; `Ref<T>` is the
// handle to keep one across frames, and it reads as absent once the object is
// destroyed or gone.
#include <cstdint>
#include <memory>
#include <string>

namespace slidekit::platform {

class EngineObject : public std::enable_shared_from_this<EngineObject> {
public:
    EngineObject();
    explicit EngineObject(std::string name);
    // A copy is a new object: a fresh id, not destroyed, the same name.
    EngineObject(const EngineObject& other);
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject();

    std::int32_t InstanceId() const { return instanceId; }
    const std::string& Name() const { return name; }
    virtual void SetName(std::string value) { name = std::move(value); }
    bool IsDestroyed() const { return destroyed; }

    // The live object with that id, or null.
    static EngineObject* FindById(std::int32_t id);
    // Engine objects alive now (any thread).
    static std::size_t LiveCount();

protected:
    void MarkDestroyed() { destroyed = true; }

private:
    friend class SceneObject;
    friend class SceneManager;
    std::int32_t instanceId;
    std::string name;
    bool destroyed = false;
};

// True when `object` is present: not null and not destroyed.
inline bool IsAlive(const EngineObject* object) { return object && !object->IsDestroyed(); }

// A weak handle: Get() is null once the object is destroyed or freed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& object) : target(object) {}
    // From an object made by the engine (always owned by a shared pointer).
    Ref(T* object) {
        if (object) target = std::static_pointer_cast<T>(static_cast<EngineObject*>(object)->shared_from_this());
    }

    T* Get() const {
        auto locked = target.lock();
        if (!locked || locked->IsDestroyed()) return nullptr;
        return locked.get();
    }
    std::shared_ptr<T> Lock() const {
        auto locked = target.lock();
        if (!locked || locked->IsDestroyed()) return nullptr;
        return locked;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Same object, whether or not it is still alive.
    bool Is(const EngineObject* object) const {
        auto locked = target.lock();
        return locked && static_cast<const EngineObject*>(locked.get()) == object;
    }

private:
    std::weak_ptr<T> target;
};

}  // namespace slidekit::platform
