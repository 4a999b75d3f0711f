// The answer forms read back from the server, the collaboration socket and the trial records.
// Whatever is read must write and read back to the same value, and must stay within the
// nesting the reader allows.

#include "FuzzInput.h"

#include "model/AnswerJSON.h"
#include "model/CollaborationAnswerJson.h"
#include "model/CommandNotation.h"
#include "model/ResultTrialsJSON.h"

namespace {

int Depth(const std::vector<AnswerJSON>& list) {
    int deepest = 0;
    for (const auto& block : list) deepest = std::max(deepest, 1 + Depth(block.child));
    return deepest;
}

template <class T>
void RoundTrip(const std::optional<T>& value) {
    if (!value) return;
    auto again = T::FromJsonText(value->ToJsonText());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);

    auto answer = EntireAnswerJSON::FromJsonText(text);
    RoundTrip(answer);
    if (answer) {
        FUZZ_CHECK(Depth(answer->answer) <= kMaxAnswerDepth);
        (void)FormatCommandNotation(answer->answer);
    }

    auto collab = CollaborationAnswerJson::FromJsonText(text);
    RoundTrip(collab);
    if (collab)
        for (const auto& player : collab->playerCommands) FUZZ_CHECK(Depth(player.answers) <= kMaxAnswerDepth);

    auto trials = ResultTrialsJSON::FromJsonText(text);
    RoundTrip(trials);
    if (trials) {
        int best = trials->GetMaxStarCollected();
        for (const auto& trial : trials->trialsList) FUZZ_CHECK(trial.starCollected <= best);
    }
    return 0;
}
