// The desktop permission service: everything granted unless its setting refuses it.

#include "platform/Permissions.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::AndroidPermission;
using platform::Permissions;

namespace {

// The permission state is static and so shared by the tests of one process. It is reset before and
// after each test, so that a refusal or setting file from one cannot change the answers in
// another.
class PermissionsTest : public ::testing::Test {
protected:
    void SetUp() override { Permissions::Reset(); }
    void TearDown() override { Permissions::Reset(); }

    // Tells which of the three callbacks ran. They write to a local variable, so this relies on
    // Request calling one before it returns; an empty string means that none was called.
    static std::string Answer(AndroidPermission p) {
        std::string answer;
        Permissions::Request(p, [&] { answer = "allowed"; }, [&] { answer = "refused"; }, [&] { answer = "never"; });
        return answer;
    }
};

TEST_F(PermissionsTest, EverythingIsGrantedUntilTheSettingRefusesIt) {
    for (const std::string& name : platform::AndroidPermissionNames()) {
        // Each name must convert to a permission and back to the same name, which catches a table
        // whose entries have shifted against the enumeration.
        auto p = platform::AndroidPermissionFromName(name);
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(platform::AndroidPermissionName(*p), name);
        EXPECT_TRUE(Permissions::IsGranted(*p)) << name;
    }
    EXPECT_EQ(platform::AndroidPermissionNames().size(), 24u);
    EXPECT_EQ(platform::AndroidPermissionNames().back(), "WRITE_EXTERNAL_STORAGE");
    // The lookup is case-sensitive: the upper-case form of this name is a valid one.
    EXPECT_FALSE(platform::AndroidPermissionFromName("write_external_storage"));

    Permissions::Refuse(AndroidPermission::CAMERA, Permissions::Refusal::Refuse);
    Permissions::Refuse(AndroidPermission::WRITE_EXTERNAL_STORAGE, Permissions::Refusal::NeverAskAgain);
    EXPECT_EQ(Answer(AndroidPermission::CAMERA), "refused");
    EXPECT_EQ(Answer(AndroidPermission::CAMERA), "refused");  // asking again is refused again
    EXPECT_EQ(Answer(AndroidPermission::WRITE_EXTERNAL_STORAGE), "never");
    EXPECT_EQ(Answer(AndroidPermission::RECORD_AUDIO), "allowed");
    EXPECT_FALSE(Permissions::IsGranted(AndroidPermission::CAMERA));
    Permissions::Grant(AndroidPermission::CAMERA);
    EXPECT_EQ(Answer(AndroidPermission::CAMERA), "allowed");
    // Requests are counted, not distinct permissions: camera three times, storage once and audio
    // once make five. The IsGranted calls add nothing.
    EXPECT_EQ(Permissions::requested().size(), 5u);
    EXPECT_FALSE(Permissions::OpenAppSettings());  // the desktop has no such page
    // The request is counted although the call returned false.
    EXPECT_EQ(Permissions::openSettingsRequests(), 1);
}

TEST_F(PermissionsTest, TheSettingFileIsCheckedAndFollowedWhileItChanges) {
    testsupport::TempDir dir("velmora-permissions");
    std::string error;
    EXPECT_FALSE(Permissions::UseSettingFile(dir / "missing.txt", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    // One path never reaches an end and the other is a directory. Both must come back with an
    // error and not hang.
    for (const std::filesystem::path& endless : {std::filesystem::path("/dev/zero"), dir.path()}) {
        EXPECT_FALSE(Permissions::UseSettingFile(endless, error)) << "read only up to its cap: " << endless;
        EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    }

    const std::pair<const char*, const char*> bad[] = {
        {"CAMERA\n", "line 1"}, {"# fine\nCAMERA deny\n", "line 2"}, {"PHOTOS refuse\n", "is no permission name"},
        {"CAMERA refuse now\n", "line 1"}};
    for (auto [text, why] : bad) {
        std::ofstream(dir / "bad.txt") << text;
        EXPECT_FALSE(Permissions::UseSettingFile(dir / "bad.txt", error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    // None of the failed calls may leave its file in use as the setting file.
    EXPECT_FALSE(Permissions::settingFile());

    // Covers an indented comment, an empty line, a comment after a setting and a CRLF line end.
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(dir / "p.txt") << "  # storage off\n\nWRITE_EXTERNAL_STORAGE never-ask-again  # forever\r\nCAMERA refuse\n";
    ASSERT_TRUE(Permissions::UseSettingFile(dir / "p.txt", error)) << error;
    EXPECT_EQ(Answer(AndroidPermission::WRITE_EXTERNAL_STORAGE), "never");
    EXPECT_EQ(Answer(AndroidPermission::CAMERA), "refused");
    std::ofstream(dir / "p.txt") << "CAMERA refuse\n";
    // The storage line is gone from the file, so the permission is granted again without another
    // call to UseSettingFile.
    EXPECT_TRUE(Permissions::IsGranted(AndroidPermission::WRITE_EXTERNAL_STORAGE));
    // A file broken later keeps what was read before.
    std::ofstream(dir / "p.txt") << "CAMERA sometimes\n";
    // The new text is invalid, so the camera refusal from the last good read still holds.
    EXPECT_FALSE(Permissions::IsGranted(AndroidPermission::CAMERA));
    std::filesystem::remove(dir / "p.txt");
    // A deleted file is treated like a broken one: the refusal stays.
    EXPECT_FALSE(Permissions::IsGranted(AndroidPermission::CAMERA));
}

}  // namespace
