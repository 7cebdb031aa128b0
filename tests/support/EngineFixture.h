#pragma once
// A clean engine per test: a fresh scene, quiet log with the lines kept for assertions.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::StaticReset::ResetAll();
        eng::Log::ClearHistory();
        scene = eng::Scenes::Create("Test");
    }
    void TearDown() override { eng::StaticReset::ResetAll(); }
    /// One frame of the virtual clock.
    static void Frame(float dt = 1.0f / 30.0f) { eng::Runtime::Tick(dt); }
    static int Errors() { return eng::Log::Count(eng::LogLevel::Error); }
    static int Warnings() { return eng::Log::Count(eng::LogLevel::Warning); }
    eng::Scene scene;
};
