#pragma once

#include "config/LangType.h"
#include "engine/AudioSource.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <filesystem>
#include <string>

// Reads texts aloud for children who cannot read yet: the goal card, the briefing and the
// tutorial texts, in the voice of the interface language, through the game's own audio. One per
// process (reached through engine::Singleton); off until switched on in the settings panel.
//
// A text is spoken into a WAV file in the data folder ("ReadAloud/", one file per voice and
// text, so a text read again is not spoken again) and played by this object's audio source.
class ReadAloud : public Quorvane::LogableMonoBahaviour {
public:
    static inline const std::string SwitchKey = "SETTING_READ_ALOUD";  // 1 on, 0 or missing off

    static bool IsOn();
    static void SetOn(bool on);
    // The espeak-ng voice of a language ("en", "cmn", "es", "pt", "th").
    static std::string VoiceFor(LangType lang);
    // The text as it is spoken: rich-text tags and line breaks (also the tables' "~") taken out,
    // blanks joined.
    static std::string SpeakableText(const std::string& text);

    engine::Ref<engine::AudioSource> voice;

    void Awake() override;

    // Speaks the text in the interface language when the switch is on; true when it plays. What
    // went wrong (no voice, nothing to say) is logged.
    bool Speak(const std::string& text);
    bool SpeakIn(const std::string& text, LangType lang);
    void Stop();

    // The file the last spoken text was played from (empty before any).
    const std::filesystem::path& lastFile() const { return lastFile_; }

private:
    std::filesystem::path lastFile_;
};
