/*
 * Drives espeak-ng through function pointers bound at run time and gathers its sound in memory.
 * Speak sets the library up on first use, selects the voice and starts the synthesis, during which
 * Collect appends each block of samples to the result. SpeakToWav then wraps those samples in a
 * WAV header and writes the file. One mutex guards the use of the library, as the selected voice
 * and the callback are global to it.
 */
#include "platform/SpeechSynth.h"

#include "platform/Files.h"
#include "platform/SharedLibrary.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// espeak-ng and its audio libraries are opened by the first read-aloud, not at the start.
struct Espeak {
    // decltype takes each pointer's type from the library's header, so the calls are type-checked
    // although the functions are looked up by name.
    decltype(&espeak_Initialize) Initialize = nullptr;
    decltype(&espeak_SetVoiceByName) SetVoiceByName = nullptr;
    decltype(&espeak_SetSynthCallback) SetSynthCallback = nullptr;
    decltype(&espeak_Synth) Synth = nullptr;
    decltype(&espeak_Synchronize) Synchronize = nullptr;
};
// Null when it is not there, with the reason in `why`.
const Espeak* Library(std::string* why = nullptr) {
    return LoadOnce<Espeak>(
        "libespeak-ng.so.1",
        [](SharedLibrary& lib, Espeak& a, std::string&) {
            // The chain succeeds only when all five functions are bound, so callers needn't test
            // single pointers.
            return lib.Bind(a.Initialize, "espeak_Initialize") && lib.Bind(a.SetVoiceByName, "espeak_SetVoiceByName") &&
                   lib.Bind(a.SetSynthCallback, "espeak_SetSynthCallback") && lib.Bind(a.Synth, "espeak_Synth") &&
                   lib.Bind(a.Synchronize, "espeak_Synchronize");
        },
        why);
}

// The library's rate once it is set up; 0 when it could not be (not installed, no voice data).
int Initialised() {
    // The static makes this run once per process, so a failure is remembered too. Synchronous
    // output hands the samples to the callback instead of playing them, and DONT_EXIT keeps the
    // library from ending the process when its data is missing.
    static const int rate =
        Library() ? Library()->Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) : 0;
    return rate > 0 ? rate : 0;
}

int Collect(short* wav, int count, espeak_EVENT* events) {
    // The library calls with a null wav when the synthesis is finished. user_data is the vector
    // that Speak passed to Synth, and count is in samples, not bytes.
    if (wav && count > 0 && events && events->user_data) {
        auto* samples = static_cast<std::vector<int16_t>*>(events->user_data);
        samples->insert(samples->end(), wav, wav + count);
    }
    return 0;  // go on
}

void PutLE(std::string& out, uint32_t value, int bytes) {
    // Lowest byte first whatever the machine's byte order: 300 in two bytes gives 0x2c, 0x01.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

bool SpeechSynth::HasVoice(const std::string& voice) {
    std::lock_guard guard(Lock());
    // This leaves the voice selected, which does no harm because Speak selects its own under the
    // same lock.
    return Initialised() > 0 && Library()->SetVoiceByName(voice.c_str()) == EE_OK;
}

SpeechSynth::Speech SpeechSynth::Speak(const std::string& utf8Text, const std::string& voice) {
    Speech speech;
    std::lock_guard guard(Lock());
    speech.sampleRate = Initialised();
    if (speech.sampleRate == 0) {
        std::string why;
        speech.error = Library(&why) ? "espeak-ng could not be set up (its voice data is missing)"
                                     : "espeak-ng could not be set up (" + why + ")";
        return speech;
    }
    // Can't be null here: a rate above 0 means that Library() was found.
    const Espeak& library = *Library();
    if (library.SetVoiceByName(voice.c_str()) != EE_OK) {
        speech.error = "espeak-ng has no voice \"" + voice + "\"";
        return speech;
    }
    library.SetSynthCallback(&Collect);
    // The size counts the terminating zero, and an end position of 0 means no end limit. The last
    // argument reaches Collect as user_data, so speech must outlive the synthesis.
    const espeak_ERROR said = library.Synth(utf8Text.c_str(), utf8Text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                            nullptr, &speech.samples);
    library.Synchronize();
    if (said != EE_OK) {
        speech.error = "espeak-ng could not speak the text (error " + std::to_string(static_cast<int>(said)) + ")";
        // Drops samples collected before the error, so a failed result carries no partial sound.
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
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header. Example: 22050 samples
    // are 44100 data bytes, the field says 44136 and the file has 44144.
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, 1, 2);  // mono
    PutLE(out, static_cast<uint32_t>(sampleRate), 4);
    // Bytes per second, then bytes per sample frame (2) and bits per sample (16); these follow
    // from mono 16-bit sound and must change together.
    PutLE(out, static_cast<uint32_t>(sampleRate) * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out += "data";
    PutLE(out, dataBytes, 4);
    for (int16_t s : samples) PutLE(out, static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace platform
