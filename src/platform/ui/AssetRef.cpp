/*
 * Turns asset names into loaded objects for the components that refer to them. One replaceable
 * resolver serves the whole program, and the resource store is used while none is set.
 */
#include "platform/ui/AssetRef.h"

#include <exception>

#include "platform/LogConsole.h"
#include "platform/store/ResourceStore.h"

namespace slidekit::platform {

void LogMissingAsset(std::string_view kind, std::string_view name, std::string_view user) {
    Log::ErrorFormat("{0} '{1}' not found (object '{2}')", {std::string(kind), std::string(name), std::string(user)});
}

namespace {
AssetResolver& Resolver() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static AssetResolver resolver;
    return resolver;
}
}  // namespace

void SetAssetResolver(AssetResolver resolver) { Resolver() = std::move(resolver); }

std::shared_ptr<EngineObject> ResolveAsset(std::string_view name, const AssetType& type) {
    // An empty name means no asset was chosen, so it gives null without logging.
    if (name.empty()) return nullptr;
    try {
        if (auto& resolver = Resolver()) return resolver(name, type);
        return ResourceStore::Instance().Load(name, type);
    } catch (const std::exception& e) {
        // Only failures derived from std::exception become null; anything else thrown passes
        // through to the caller.
        Log::ErrorFormat("asset '{0}': {1}", {std::string(name), std::string(e.what())});
        return nullptr;
    }
}

}  // namespace slidekit::platform
