#pragma once
// What the engine knows of the running game: its folders and identity.
// The program fills it before the launcher is created.
#include <string>
#include <vector>

namespace slidekit::platform {

struct ApplicationInfo {
    std::string gameFolder;           // the runnable game folder
    std::string resourcesPath;        // built-in resource store: gameFolder/Resources
    std::string streamingAssetsPath;  // packaged data folder, read-only: gameFolder/StreamingAssets
    std::string persistentDataPath;   // writable data folder of this game
    std::string sourceFolder;         // the game source gameFolder was packed from for this run; empty for a packed game
    std::string version = "0.0.0";
    std::string identifier = "com.slidekit.game";
    std::string platform = "Headless";
    std::string systemLanguage = "English";
    // Fonts (logical names) a text's characters are looked for in when its own font lacks them, in order.
    std::vector<std::string> fontFallbacks;
    std::string storeAddress = "https://play.google.com";  // scheme and host of the store's web pages

    static ApplicationInfo& Current();
    // Fills the folders from a game folder (persistentDataPath only when empty).
    static void SetGameFolder(const std::string& folder);
};

}  // namespace slidekit::platform
