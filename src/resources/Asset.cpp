/*
 * Counts the holders of an asset and delivers its completion callback. Require and Dequire keep
 * one list entry per counted object, and Update, which has to be called repeatedly, uncounts
 * objects that have gone.
 */
#include "resources/Asset.h"

#include <algorithm>
#include <exception>

#include "platform/LogConsole.h"

namespace slidekit::resources {

Asset::Asset(AssetTypeHandle type, std::shared_ptr<platform::EngineObject> loaded)
    : assetType(type), object(std::move(loaded)) {}

void Asset::Require(platform::EngineObject* target) {
    if (!requires_) requires_.emplace();
    requires_->emplace_back(target);
    ++refCount;
}

void Asset::Dequire(platform::EngineObject* target) {
    if (!requires_) return;
    // The count drops only when an entry is found, so an unmatched Dequire changes nothing.
    auto it = std::find_if(requires_->begin(), requires_->end(), [target](auto& r) { return r.Is(target); });
    if (it == requires_->end()) return;
    requires_->erase(it);
    --refCount;
}

bool Asset::Update() {
    if (requires_) {
        auto before = requires_->size();
        std::erase_if(*requires_, [](auto& r) { return !r; });
        // With three entries of which two are gone, the count falls by 2.
        refCount -= static_cast<std::int32_t>(before - requires_->size());
        if (requires_->empty()) requires_.reset();
    }
    if (IsDone()) {
        // Cleared before the call's outcome matters, so it runs at most once.
        auto callback = std::move(completed);
        // Reset before the call, so a callback that sets a new one keeps it for the next Update.
        completed = AssetCompleted();
        if (callback) {
            try {
                callback(this);
            } catch (const std::exception& e) {
                platform::Log::Error(e.what());
            } catch (...) {
                platform::Log::Error("unknown exception in an asset's completion callback");
            }
        }
    }
    return !IsDone();
}

}  // namespace slidekit::resources
