// A preferences file as found on the device (possibly torn or edited): opened, read, changed,
// written and opened again. What was read must survive the write.

#include "FuzzInput.h"

#include "engine/Preferences.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::filesystem::path File() {
    // The process id keeps parallel fuzzing processes from overwriting each other's file, and the
    // static creates the directory once per process.
    static const std::filesystem::path file = [] {
        auto dir = std::filesystem::temp_directory_path() / ("velmora-fuzz-prefs-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir / "prefs.json";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::Preferences;
    {
        // The inner scope closes the stream, so the bytes are flushed before Open() reads the
        // file.
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Preferences::Open(File());
    std::string s = Preferences::GetString("key");
    int i = Preferences::GetInt("count", -1);
    float f = Preferences::GetFloat("volume", -1);
    // Presence is recorded apart from the values, since a stored -1 looks the same as the default
    // for a missing key.
    bool hasS = Preferences::HasKey("key"), hasI = Preferences::HasKey("count"), hasF = Preferences::HasKey("volume");
    Preferences::SetString("written", "yes");
    Preferences::Save();
    Preferences::Close();

    // Reopening after Close() makes the checks below test what Save() wrote.
    Preferences::Open(File());
    FUZZ_CHECK(Preferences::GetString("written") == "yes");
    FUZZ_CHECK(Preferences::HasKey("key") == hasS && Preferences::GetString("key") == s);
    FUZZ_CHECK(Preferences::HasKey("count") == hasI && Preferences::GetInt("count", -1) == i);
    FUZZ_CHECK(Preferences::HasKey("volume") == hasF);
    float again = Preferences::GetFloat("volume", -1);
    // NaN never equals itself, so a value that was NaN both times counts as preserved.
    FUZZ_CHECK(again == f || (again != again && f != f));
    Preferences::DeleteAll();
    Preferences::Close();
    return 0;
}
