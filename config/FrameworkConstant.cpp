/*
 * Builds three strings from what Application reports and returns references to them. Each is a
 * function-local static, so Application is asked at the first call, not during static
 * initialisation, and later calls repeat that first answer.
 */
#include "config/FrameworkConstant.h"

#include "engine/Application.h"

const std::string& FrameworkConstant::UserAgent() {
    using engine::Application;
    static const std::string value = Application::deviceType() + " " + Application::deviceModel() + " " +
                                     Application::operatingSystem() + " v" + Application::version();
    return value;
}

const std::string& FrameworkConstant::LocalJSONFileFolderPath() {
    static const std::string value = (engine::Application::persistentDataPath() / LocalJSONFileFolderName).string();
    return value;
}

const std::string& FrameworkConstant::TempFilePathBeforeUnzip() {
    static const std::string value = engine::Application::persistentDataPath().string() + "/Temp/file.zip";
    return value;
}
