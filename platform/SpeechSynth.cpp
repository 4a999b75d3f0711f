#include "platform/SpeechSynth.h"

#include "platform/Files.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// The library's rate once it is set up; 0 when it could not be (no voice data).
int Initialised() {
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    return rate > 0 ? rate : 0;
}

int Collect(short* wav, int count, espeak_EVENT* events) {
    if (wav && count > 0 && events && events->user_data) {
        auto* samples = static_cast<std::vector<int16_t>*>(events->user_data);
        samples->insert(samples->end(), wav, wav + count);
    }
    return 0;  // go on
}

void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

bool SpeechSynth::HasVoice(const std::string& voice) {
    std::lock_guard guard(Lock());
    return Initialised() > 0 && espeak_SetVoiceByName(voice.c_str()) == EE_OK;
}

SpeechSynth::Speech SpeechSynth::Speak(const std::string& utf8Text, const std::string& voice) {
    Speech speech;
    std::lock_guard guard(Lock());
    speech.sampleRate = Initialised();
    if (speech.sampleRate == 0) {
        speech.error = "espeak-ng could not be set up (its voice data is missing)";
        return speech;
    }
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        speech.error = "espeak-ng has no voice \"" + voice + "\"";
        return speech;
    }
    espeak_SetSynthCallback(&Collect);
    const espeak_ERROR said = espeak_Synth(utf8Text.c_str(), utf8Text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                           nullptr, &speech.samples);
    espeak_Synchronize();
    if (said != EE_OK) {
        speech.error = "espeak-ng could not speak the text (error " + std::to_string(static_cast<int>(said)) + ")";
        speech.samples.clear();
        return speech;
    }
    speech.ok = true;
    return speech;
}

SpeechSynth::Speech SpeechSynth::SpeakToWav(const std::string& utf8Text, const std::string& voice,
                                            const std::filesystem::path& wav) {
    Speech speech = Speak(utf8Text, voice);
    if (!speech.ok) return speech;
    std::string error;
    if (!Files::WriteAtomic(wav, WavBytes(speech.samples, speech.sampleRate), &error)) {
        speech.ok = false;
        speech.error = "the spoken text could not be written: " + error;
    }
    return speech;
}

std::string SpeechSynth::WavBytes(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, 1, 2);  // mono
    PutLE(out, static_cast<uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<uint32_t>(sampleRate) * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out += "data";
    PutLE(out, dataBytes, 4);
    for (int16_t s : samples) PutLE(out, static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace platform
