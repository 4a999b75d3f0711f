#pragma once

#include "engine/Preferences.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace configtest {

// What the process-wide set-up stored before anything used the shared constants.
inline const std::string kFirstBaseURL = "http://first-api.velmora.test";
inline const std::string kFirstPLLogURL = "http://first-log.velmora.test";

using testsupport::SourceDir;
std::filesystem::path ShippedEnvironmentsFile();
// A folder of this test process (made by mkdtemp), removed when the process ends.
const std::filesystem::path& ProcessDir();
std::filesystem::path PersistentDir();
std::filesystem::path StreamingDir();

// Whether the console received an error that contains the text.
bool ErrorLogged(const std::string& text);

void WriteFile(const std::filesystem::path& file, const std::string& content);

}  // namespace configtest

// Every case gets an empty world and its own preferences file.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path prefsFile;
};
