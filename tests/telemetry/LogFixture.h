#pragma once

#include "support/EngineState.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

// The log lives for the whole process: every case starts from an empty log, no listener,
// storing (not console) mode and a clock at zero.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        testsupport::ResetEngineState();
        Log& log = Log::Instance();
        Log::SetListener(nullptr);
        log.SetConsole(false);
        log.SetIntercept(true);
        log.Clear();
        log.current.clear();
        log.watches.clear();
    }

    static Log& log() { return Log::Instance(); }
};
