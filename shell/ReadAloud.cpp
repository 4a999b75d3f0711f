/*
 * Turns a text into a WAV file and plays it through one audio source. Speak adds the interface
 * language and calls SpeakIn, which checks the stored switch, cleans the text, picks a voice and
 * synthesizes only when no file for that voice and text exists yet. The switch is read at the
 * start of each request, so changing it does not silence a text that is already playing; Stop does
 * that.
 */
#include "shell/ReadAloud.h"

#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "platform/SpeechSynth.h"
#include "shell/GameSetting.h"
#include "shell/LanguageManager.h"

#include <cctype>
#include <cstdio>
#include <functional>

bool ReadAloud::IsOn() { return engine::Preferences::GetInt(SwitchKey, 0) == 1; }

void ReadAloud::SetOn(bool on) {
    engine::Preferences::SetInt(SwitchKey, on ? 1 : 0);
    engine::Preferences::Save();
}

std::string ReadAloud::VoiceFor(LangType lang) {
    switch (lang) {
        case LangType::TraditionalChinese:
        case LangType::SimplifiedChinese: return "cmn";
        case LangType::Spanish: return "es";
        case LangType::Portuguese: return "pt";
        case LangType::Thai: return "th";
        case LangType::English: break;
    }
    return "en";
}

// Works in two passes: the first drops tags and turns breaks into blanks, the second joins blanks
// and trims both ends. "<b>Hi</b>~ you" becomes "Hi", two blanks and "you", then "Hi you".
std::string ReadAloud::SpeakableText(const std::string& text) {
    // Rich-text tags ("<b>", "</color>", "<color=#FF0000>") are not read; a '<' that opens no tag is.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' && i + 1 < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            const size_t close = text.find('>', i);
            // A tag needs a letter or '/' right after '<' and a '>' further on, so "3 < 5" is kept
            // whole.
            if (close != std::string::npos && (std::isalpha(next) || next == '/')) {
                i = close;
                continue;
            }
        }
        out.push_back(c == '\n' || c == '\r' || c == '\t' || c == '~' ? ' ' : c);
    }
    std::string joined;
    for (char c : out)
        if (c != ' ' || (!joined.empty() && joined.back() != ' ')) joined.push_back(c);
    while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    return joined;
}

void ReadAloud::Awake() {
    if (!voice) voice = GetComponent<engine::AudioSource>();
    if (!voice) voice = gameObject()->AddComponent<engine::AudioSource>();
}

bool ReadAloud::Speak(const std::string& text) {
    const auto* languages = engine::Singleton<LanguageManager>::Instance();
    return SpeakIn(text, languages ? languages->Lang() : GameSetting::Language());
}

bool ReadAloud::SpeakIn(const std::string& text, LangType lang) {
    if (!IsOn()) return false;
    const std::string said = SpeakableText(text);
    if (said.empty()) {
        QVLOG_Minor("nothing to read aloud", Log::Category::Sound);
        return false;
    }
    const std::string voiceName = VoiceFor(lang);
    char name[32];
    // The line break keeps voice and text apart in the hashed string; the cleaned text cannot
    // contain one itself.
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(voiceName + "\n" + said));
    const std::filesystem::path file = engine::Application::persistentDataPath() / "ReadAloud" / (voiceName + "-" + name + ".wav");
    std::error_code ec;
    // With an error code, exists returns false on failure instead of throwing, and the text is
    // then synthesized.
    if (!std::filesystem::exists(file, ec)) {
        const platform::SpeechSynth::Speech speech = platform::SpeechSynth::SpeakToWav(said, voiceName, file);
        if (!speech.ok) {
            QVLOG_Important("the text could not be read aloud: " + speech.error, Log::Category::Sound);
            return false;
        }
    }
    lastFile_ = file;
    engine::AudioSource* source = voice.get();
    if (!source) return false;
    source->Stop();
    source->clip = engine::AudioClip{file.filename().string(), file, 0};
    source->Play();
    QVLOG_Normal("reading aloud in \"" + voiceName + "\"", Log::Category::Sound);
    return true;
}

void ReadAloud::Stop() {
    if (engine::AudioSource* source = voice.get()) source->Stop();
}
