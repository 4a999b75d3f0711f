#pragma once

#include "engine/Math.h"
#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

// The fixed labels of the learning-centre level screen. The play-with-friends label is larger
// and lower in the languages whose words are short.
class LearningCenterLanguageManager : public LabelLocalizer {
public:
    static inline const std::vector<std::string> Keys = {WordKeys::Login,         WordKeys::PlayWithFriends,
                                                         WordKeys::Playground,    WordKeys::PlaygroundMessage,
                                                         WordKeys::SelectChapter, WordKeys::Username,
                                                         WordKeys::Password,      WordKeys::Go};
    engine::Vector3 chinesePlayWithFriendsVector{155.5f, 22, 0};
    int chinesePlayWithFriendsFontSize = 56;
    engine::Vector3 englishPlayWithFriendsVector{155.5f, 39, 0};
    int englishPlayWithFriendsFontSize = 40;

protected:
    std::vector<std::string> LabelKeys() const override { return Keys; }
    void AfterRefresh() override;
};
