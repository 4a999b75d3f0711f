#pragma once

#include <string>

// The named tracker events the screens post through PLLogManager. The event name sent is the
// member's own name.
struct TrackerHelper {
    enum class Trackers : int {
        tap_login = 0,
        trigger_login_success,
        tap_gender_nickname_confirm,
        tap_settings_open,
        tap_settings_close,
        tap_settings_music,
        tap_settings_sound,
        tap_settings_language_open,
        tap_settings_language_close,
        tap_settings_select_language,
        tap_settings_about_us,
        tap_settings_about_us_confirm,
        tap_settings_about_us_cancel,
        tap_settings_logout,
        tap_settings_logout_confirm,
        tap_settings_logout_cancel,
        tap_settings_tnp,
        tap_stage,
        tap_back_to_level,
        tap_mission,
        tap_mission_close,
        tap_mission_start,
        tap_game_pause,
        tap_game_resume,
        tap_game_quit,
        tap_game_reset,
        tap_game_run_cmd,
        tap_game_stop_cmd,
        tap_game_dragged_cmd,
        tap_game_function_open,
        trigger_game_collect_item,
        tap_game_function_close,
        tap_game_result_quit,
        tap_game_result_restart,
        tap_game_result_next_level,
        tap_tnp_continue,
        tap_tnp_open,
        tap_tnp_close,  // 37
    };
    static constexpr int TrackerCount = 38;

    // The event name of a tracker; "" for a value that is not a tracker.
    static const std::string& Name(Trackers tracker);
};
