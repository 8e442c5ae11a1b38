/*
 * Registers the manifest type with the serializer unless it is already known there.
 */
#include "resources/bundles/AssetsManifest.h"

namespace slidekit::resources {

void AssetsManifest::Register() {
    if (!core::DataAssetSerializer::IsRegistered(TYPE_NAME)) core::DataAssetSerializer::RegisterType<AssetsManifest>();
}

}  // namespace slidekit::resources
