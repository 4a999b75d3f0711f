#pragma once

#include "telemetry/LogableMonoBahaviour.h"

#include <string>

// Where a deep link handed over by another app arrives, in any scene (one per process, reached
// through engine::Singleton, surviving scene changes). A link "velmorazuda://?token=..." leaves
// its token waiting in memory (GameDataCtx::ZUDAAppCallAppToken) for the login screen, or logs
// in with it at once on the login screen; with another account stored the player is asked
// first. The token is never logged nor stored.
class AppCallAppLoginPort : public Quorvane::LogableMonoBahaviour {
public:
    static inline const std::string DEEPLINK_PREFIX_STR = "velmorazuda://?token=";

    void onDeeplink(const std::string& deeplink);
};
