// The parser of every outside JSON document against the library's own: the same document, or
// the same refusal, for every text within the nesting cap; the fault says where for syntax.

#include "FuzzInput.h"

#include "engine/JsonText.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    engine::JsonTextFault fault;
    auto ours = engine::ParseJsonText<nlohmann::ordered_json>(text, engine::kMaxJsonTextDepth, &fault);
    FUZZ_CHECK(ours.is_discarded() == (fault.kind != engine::JsonTextFault::Kind::None));
    FUZZ_CHECK(fault.message.size() <= 203);
    if (fault.kind == engine::JsonTextFault::Kind::TooDeep) return 0;  // the library would nest without bound
    // The library's own parser is quadratic in the members of one ordered object: compared on
    // texts of a size it parses quickly.
    if (size > 16 * 1024) return 0;
    auto theirs = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    FUZZ_CHECK(ours.is_discarded() == theirs.is_discarded());
    if (!ours.is_discarded()) {
        FUZZ_CHECK(ours == theirs);
        FUZZ_CHECK(ours.dump() == theirs.dump());  // member order too
    }
    auto unordered = engine::ParseJsonText<nlohmann::json>(text);
    FUZZ_CHECK(unordered.is_discarded() == ours.is_discarded());
    if (!unordered.is_discarded()) FUZZ_CHECK(unordered == nlohmann::json::parse(text.begin(), text.end(), nullptr, false));
    // Dropping keeps the document whenever refusing would not have refused.
    auto dropped = engine::ParseJsonText<nlohmann::ordered_json>(text, engine::kMaxJsonTextDepth, nullptr,
                                                                 engine::JsonDeepPolicy::Drop);
    if (!ours.is_discarded()) FUZZ_CHECK(dropped == ours);
    return 0;
}
