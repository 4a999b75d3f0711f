#pragma once

#include "shell/LabelLocalizer.h"
#include "shell/WordKeys.h"

// The words of the login screen, in label order; labels 1 and 5 keep their scene text (an
// empty key gives them the language's font only).
class LoginLanguageManager : public LabelLocalizer {
protected:
    std::vector<std::string> LabelKeys() const override {
        return {WordKeys::ZudaPass,     "",
                WordKeys::Username,     WordKeys::Password,
                WordKeys::BtnLogin,     "",
                WordKeys::TypeNickname, WordKeys::Male,
                WordKeys::Female,       WordKeys::Next,
                WordKeys::NicknameCannotBeBlank, WordKeys::NewVersionAvailable,
                WordKeys::UpdateVersionText,     WordKeys::Update,
                WordKeys::Skip,         WordKeys::ErrorMessage,
                WordKeys::LoginNoSchoolPermission, WordKeys::Close,
                WordKeys::IncorrectLogin, WordKeys::ServerConnectionFailed,
                WordKeys::PlayAsGuest,  WordKeys::TryAgain};
    }
};
