#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The runtime permissions of the mobile platform, by their platform names, in this order.
enum class AndroidPermission : int {
    ACCESS_COARSE_LOCATION,
    ACCESS_FINE_LOCATION,
    ADD_VOICEMAIL,
    BODY_SENSORS,
    CALL_PHONE,
    CAMERA,
    GET_ACCOUNTS,
    PROCESS_OUTGOING_CALLS,
    READ_CALENDAR,
    READ_CALL_LOG,
    READ_CONTACTS,
    READ_EXTERNAL_STORAGE,
    READ_PHONE_STATE,
    READ_SMS,
    RECEIVE_MMS,
    RECEIVE_SMS,
    RECEIVE_WAP_PUSH,
    RECORD_AUDIO,
    SEND_SMS,
    USE_SIP,
    WRITE_CALENDAR,
    WRITE_CALL_LOG,
    WRITE_CONTACTS,
    WRITE_EXTERNAL_STORAGE,
};

const std::vector<std::string>& AndroidPermissionNames();
std::string AndroidPermissionName(AndroidPermission permission);
std::optional<AndroidPermission> AndroidPermissionFromName(const std::string& name);

// The permission service of the desktop: every permission is granted, except those a setting
// refuses. A refusal is either plain (asking again is refused again) or "never ask again".
//
// The setting comes from the command line (Refuse) or from a file of lines
//     WRITE_EXTERNAL_STORAGE refuse
//     CAMERA never-ask-again
// ('#' starts a comment). The file is read again at every check, so editing it while the game
// runs is this platform's way of changing the permissions in the system settings.
class Permissions {
public:
    enum class Answer { Allowed, Refused, RefusedNeverAskAgain };
    enum class Refusal { Refuse, NeverAskAgain };

    static bool IsGranted(AndroidPermission permission);
    // Asks for one permission. The desktop has no dialog: the answer comes at once, by the setting.
    static void Request(AndroidPermission permission, const std::function<void()>& onAllowed,
                        const std::function<void()>& onRefused, const std::function<void()>& onRefusedNeverAskAgain);
    static Answer AnswerFor(AndroidPermission permission);
    // The permissions asked for with Request, in order, since the last Reset.
    static std::vector<AndroidPermission> requested();

    // Opening the app's page in the system settings. The desktop has no such page: the request
    // is counted and logged with where the setting lives, and false says nothing was opened.
    static bool OpenAppSettings();
    static int openSettingsRequests();

    // The setting.
    static void Refuse(AndroidPermission permission, Refusal how);
    // Drops a refusal given by Refuse (a setting file's refusals follow the file).
    static void Grant(AndroidPermission permission);
    // Reads a setting file (kept and read again at every check). False with the reason when
    // the file cannot be read or holds a line that is not "NAME refuse" or "NAME never-ask-again".
    static bool UseSettingFile(const std::filesystem::path& file, std::string& error);
    static const std::optional<std::filesystem::path>& settingFile();
    // Every permission granted, no file, no requests counted.
    static void Reset();

    // Parses the text of a setting file into the refusals it names.
    static bool ParseSetting(const std::string& text, std::vector<std::pair<AndroidPermission, Refusal>>& refusals,
                             std::string& error);
};

}  // namespace platform
