#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Facts about the running application and its folders.
//  - resources:  read-only assets loaded by path ("assets/resources")
//  - streaming:  content packaged with the app (the one the build made, else "assets/streaming")
//  - persistent: the writable data folder, chosen by the executable (--data-dir)
class Application {
public:
    static const std::filesystem::path& resourcesPath();
    static const std::filesystem::path& streamingAssetsPath();
    static const std::filesystem::path& persistentDataPath();
    static void SetResourcesPath(const std::filesystem::path& p);
    static void SetStreamingAssetsPath(const std::filesystem::path& p);
    static void SetPersistentDataPath(const std::filesystem::path& p);

    static const std::string& version();          // the app version, e.g. "0.1.0"
    static const std::string& identifier();       // the package identifier
    static bool isDebugBuild();                    // a development build (the configuration form is shown)
    static void SetDebugBuild(bool debug);
    static std::string platformName();             // e.g. "Linux"
    static std::string deviceModel();
    static std::string deviceType();               // "Desktop" or "Handheld"
    static std::string operatingSystem();          // a description of the operating system
    static bool isQuitting();
    static void SetQuitting(bool quitting);

    // Whether the application has the focus (its window is the one the user works in); true at
    // start. A change calls OnApplicationFocus on every active and enabled component, in the
    // order they were added; setting the value it already has calls nobody.
    static bool isFocused();
    static void SetFocus(bool focused);
    // Focused again without telling anyone (Engine::Reset).
    static void ResetFocus();
};

}  // namespace engine
