// A localisation table (the XML of one language) loaded from the resources, then every word it
// holds asked for, plain, with parameters and with parameters that are keys themselves.

#include "FuzzInput.h"

#include "engine/Application.h"
#include "shell/LanguageManager.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::filesystem::path Resources() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("velmora-fuzz-lang-" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "Localization");
        engine::Application::SetResourcesPath(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(Resources() / "Localization" / "LangString_en.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LanguageManager manager;
    if (!manager.LoadLanguageFile("Localization/LangString_en", LangType::English)) return 0;
    FUZZ_CHECK(manager.txtAssetContent.size() == size);
    std::vector<std::string> keys;
    for (const auto& [key, word] : manager.languagesSelection[LangType::English]) keys.push_back(key);
    for (size_t k = 0; k < keys.size() && k < 64; ++k) {
        const std::string& key = keys[k];
        (void)manager.GetWord(key);
        std::vector<std::string> params{"{1}", key, "{2}~"};
        (void)manager.GetWord(key, params, false);
        // Parameters that are keys (missing ones: a word as a parameter multiplies the output).
        std::vector<std::string> keyParams{"missing", "{1}"};
        (void)manager.GetWord(LangType::English, key, keyParams, true);
        (void)manager.GetWord(LangType::TraditionalChinese, key);
    }
    (void)manager.GetWord("no such key");
    return 0;
}
