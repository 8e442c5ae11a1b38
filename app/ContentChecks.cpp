/*
 * Reads a game's templates and sprite descriptions ahead of use, so that a broken one shows up as
 * an error. The component kinds are registered first, since templates name them; then the files
 * below the folder are gathered, sorted and read one by one. A reader's exception passes straight
 * through to the caller and ends the check.
 */
#include "ContentChecks.h"

#include <algorithm>
#include <vector>

#include "platform/scene/TemplateReader.h"
#include "platform/store/ResourceStore.h"
#include "platform/store/StoreAssets.h"
#include "script/LuaBehaviour.h"
#include "services/LogViewer.h"
#include "services/OpenPanel.h"
#include "ui/EventHandler.h"
#include "ui/InfiniteScroll.h"

namespace slidekit::app {

namespace fs = std::filesystem;

void RegisterComponentKinds() {
    script::LuaBehaviour::RegisterKind();
    ui::EventHandler::RegisterKind();
    ui::InfiniteScroll::RegisterKind();
    services::OpenPanel::RegisterKind();
    services::LogViewer::RegisterKind();
}

void CheckTemplatesAndSprites(const fs::path& resources) {
    std::error_code ec;
    // A game without this folder has nothing to check and passes.
    if (!fs::is_directory(resources, ec)) return;
    RegisterComponentKinds();
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(resources, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // In path order, so the error reported is the same on every machine.
    std::sort(files.begin(), files.end());
    platform::ResourceStore store(resources.string());
    for (const auto& file : files) {
        if (file.extension() == platform::TEMPLATE_EXTENSION) {
            platform::ReadTemplateFile(file.string());
        } else if (file.extension() == ".sprite") {
            // The store takes paths below its root without the extension: resources/UI/Star.sprite
            // is loaded as "UI/Star".
            fs::path storePath = fs::relative(file, resources).replace_extension();
            store.Load<platform::Sprite>(storePath.generic_string());
        }
    }
}

}  // namespace slidekit::app
