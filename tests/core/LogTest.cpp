/*
 * Checks that logged messages are kept with their formatted text and can be counted by level and
 * by content.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

TEST(Log, KeepsExactTextsAndLevels) {
    eng::Log::SetConsole(false);
    eng::Log::ClearHistory();
    eng::Log::Info("SceneLoader: start");
    eng::Log::WarningF("speed {:.1f}", 12.345);
    eng::Log::Error("boom");
    ASSERT_EQ(eng::Log::History().size(), 3u);
    EXPECT_EQ(eng::Log::History()[1].text, "speed 12.3");
    // Counts this level and the more severe ones: the warning plus the error.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 2);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "SceneLoader"), 1);
}
