#pragma once

class LoginManager;

// The login screen "Login": its logo, login form, gender-and-nickname form, version panel,
// error panel and no-access panel, wired to a LoginManager.
class LoginSceneBuilder {
public:
    static constexpr const char* kSceneName = "Login";
    static LoginManager* Build();
};
