#pragma once

#include "model/AnswerJSON.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One player's moves in a collaborative run.
struct CollaborationPlayerCommands {
    int amsID = 0;                    // the player's account id
    std::vector<AnswerJSON> answers;  // that player's moves in order

    bool operator==(const CollaborationPlayerCommands&) const = default;
};

// The shared program of a collaborative run, as the socket delivers it.
struct CollaborationAnswerJson {
    std::vector<CollaborationPlayerCommands> playerCommands;

    std::string ToJsonText() const;
    // Empty unless the text is a JSON object.
    static std::optional<CollaborationAnswerJson> FromJsonText(std::string_view text);

    bool operator==(const CollaborationAnswerJson&) const = default;
};

void to_json(nlohmann::ordered_json& j, const CollaborationPlayerCommands& v);
void from_json(const nlohmann::ordered_json& j, CollaborationPlayerCommands& v);
void to_json(nlohmann::ordered_json& j, const CollaborationAnswerJson& v);
void from_json(const nlohmann::ordered_json& j, CollaborationAnswerJson& v);
