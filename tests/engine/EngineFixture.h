#pragma once

#include "engine/Engine.h"

#include <gtest/gtest.h>

// Every engine test starts and ends with an empty world and a clock at zero.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
};
