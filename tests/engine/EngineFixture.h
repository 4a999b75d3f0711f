#pragma once

#include "support/EngineState.h"

#include <gtest/gtest.h>

// Every engine test starts and ends with an empty world, a clock at zero, no preferences and an
// empty console history.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ResetEngineState(); }
    void TearDown() override { testsupport::ResetEngineState(); }
};
