#pragma once

#include <string>

class VerifyAppData;

// The start-up screens "VerifyAppData" (learning centre) and "VerifyAppData_RYX" (Kestrin): the
// logo, the content update's progress line, the version panel and the error panel, wired to a
// VerifyAppData. The Kestrin screen ends in "LevelMap".
class VerifyAppDataSceneBuilder {
public:
    static VerifyAppData* Build(const std::string& sceneName);
};
