#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Speaks text into sound with the espeak-ng library: mono 16-bit samples at the library's rate,
// kept in memory or written as a WAV file. One synthesis at a time (the library keeps global
// state); the call returns when the whole text is spoken.
class SpeechSynth {
public:
    struct Speech {
        bool ok = false;
        std::string error;            // what went wrong when not ok
        int sampleRate = 0;
        std::vector<int16_t> samples;
        float seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0; }
    };

    // Whether espeak-ng has a voice of that name ("en", "th", "cmn", ...).
    static bool HasVoice(const std::string& voice);
    static Speech Speak(const std::string& utf8Text, const std::string& voice);
    // Speaks and writes the WAV file (written to a temporary name, then renamed over the file).
    static Speech SpeakToWav(const std::string& utf8Text, const std::string& voice, const std::filesystem::path& wav);
    // The bytes of a mono 16-bit WAV file of the samples.
    static std::string WavBytes(const std::vector<int16_t>& samples, int sampleRate);
};

}  // namespace platform
