/*
 * Maps each tracker value to its event name through a table indexed by the enum's number. The
 * table and the enum must keep the same order: tap_stage is 17 in both.
 */
#include "telemetry/TrackerHelper.h"

#include <array>

const std::string& TrackerHelper::Name(Trackers tracker) {
    // A new tracker needs its name at the same position here and a larger TrackerCount. A missing
    // name would still compile and leave an empty string at the end. Being static, the strings
    // outlive the call, so returning a reference is valid.
    static const std::array<std::string, TrackerCount> names = {
        "tap_login",
        "trigger_login_success",
        "tap_gender_nickname_confirm",
        "tap_settings_open",
        "tap_settings_close",
        "tap_settings_music",
        "tap_settings_sound",
        "tap_settings_language_open",
        "tap_settings_language_close",
        "tap_settings_select_language",
        "tap_settings_about_us",
        "tap_settings_about_us_confirm",
        "tap_settings_about_us_cancel",
        "tap_settings_logout",
        "tap_settings_logout_confirm",
        "tap_settings_logout_cancel",
        "tap_settings_tnp",
        "tap_stage",
        "tap_back_to_level",
        "tap_mission",
        "tap_mission_close",
        "tap_mission_start",
        "tap_game_pause",
        "tap_game_resume",
        "tap_game_quit",
        "tap_game_reset",
        "tap_game_run_cmd",
        "tap_game_stop_cmd",
        "tap_game_dragged_cmd",
        "tap_game_function_open",
        "trigger_game_collect_item",
        "tap_game_function_close",
        "tap_game_result_quit",
        "tap_game_result_restart",
        "tap_game_result_next_level",
        "tap_tnp_continue",
        "tap_tnp_open",
        "tap_tnp_close",
    };
    static const std::string none;
    const int index = static_cast<int>(tracker);
    return index >= 0 && index < TrackerCount ? names[static_cast<size_t>(index)] : none;
}
