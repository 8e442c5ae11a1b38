#include "platform/scene/EngineObject.h"

#include <mutex>
#include <unordered_map>

namespace slidekit::platform {

namespace {

// Assets may be made on loader threads, so the id table has a lock.
struct IdTable {
    std::mutex lock;  // guards live and next
    std::unordered_map<std::int32_t, EngineObject*> live;
    std::int32_t next = 1;
};

IdTable& Ids() {
    static IdTable table;
    return table;
}

std::int32_t Allocate(EngineObject* object) {
    auto& ids = Ids();
    std::lock_guard guard(ids.lock);
    // Skip 0 and every id still in use, so ids stay unique even after wrapping.
    for (;;) {
        std::int32_t id = ids.next;
        ids.next = ids.next == INT32_MAX ? 1 : ids.next + 1;
        if (id != 0 && !ids.live.contains(id)) {
            ids.live.emplace(id, object);
            return id;
        }
    }
}

}  // namespace

EngineObject::EngineObject() : instanceId(Allocate(this)) {}

EngineObject::EngineObject(std::string name) : instanceId(Allocate(this)), name(std::move(name)) {}

EngineObject::EngineObject(const EngineObject& other)
    : std::enable_shared_from_this<EngineObject>(), instanceId(Allocate(this)), name(other.name) {}

EngineObject::~EngineObject() {
    auto& ids = Ids();
    std::lock_guard guard(ids.lock);
    ids.live.erase(instanceId);
}

std::size_t EngineObject::LiveCount() {
    auto& ids = Ids();
    std::lock_guard guard(ids.lock);
    return ids.live.size();
}

EngineObject* EngineObject::FindById(std::int32_t id) {
    auto& ids = Ids();
    std::lock_guard guard(ids.lock);
    auto it = ids.live.find(id);
    return it == ids.live.end() || it->second->IsDestroyed() ? nullptr : it->second;
}

}  // namespace slidekit::platform
