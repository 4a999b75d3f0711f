// The command notation typed by a developer or given to velmora-cli. A text that is read must
// write back to a text that reads as the same program; a refused text names a column in it.

#include "FuzzInput.h"

#include "model/CommandNotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    CommandNotationResult first = ParseCommandNotation(text);
    if (!first.ok()) {
        FUZZ_CHECK(first.errorColumn >= 1 && static_cast<size_t>(first.errorColumn) <= text.size() + 1);
        FUZZ_CHECK(first.commands.empty());
        return 0;
    }
    std::string written = FormatCommandNotation(first.commands);
    CommandNotationResult second = ParseCommandNotation(written);
    FUZZ_CHECK(second.ok());
    FUZZ_CHECK(second.commands == first.commands);
    FUZZ_CHECK(FormatCommandNotation(second.commands) == written);
    return 0;
}
