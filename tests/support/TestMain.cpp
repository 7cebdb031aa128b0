// Shared test entry point: quiet console, and every static reset between cases.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace {
class ResetStatics : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        eng::StaticReset::ResetAll();
        eng::Log::ClearHistory();
    }
    void OnTestEnd(const testing::TestInfo&) override { eng::StaticReset::ResetAll(); }
};
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    eng::Log::SetConsole(getenv("MOTOCITY_LOG") != nullptr);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetStatics);
    return RUN_ALL_TESTS();
}
