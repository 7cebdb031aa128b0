// Durability across a process that dies: killed at a random moment, or exiting without a Save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "PrefsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {

using eng::Log;
using eng::LogLevel;
using eng::Prefs;
using prefs_test::TempDir;

constexpr int kWrites = 1000;

std::string Key(int i) { return "n" + std::to_string(i); }

// The child: each round writes new keys and overwrites old ones, saves, then reports the round.
[[noreturn]] void WriteUntilKilled(const TempDir& dir, int reportFd) {
    if (!Prefs::Open(dir.path())) _exit(2);
    for (int i = 1; i <= kWrites; ++i) {
        Prefs::SetInt("saved", i);
        Prefs::SetInt(Key(i), i);
        Prefs::SetString("s" + std::to_string(i), std::string(i % 300, 'a' + i % 26));
        Prefs::SetFloat("f", i * 0.5f);
        if (!Prefs::Save()) _exit(3);
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    }
    _exit(0);
}

// Reads reports until the child reached `target` (or the pipe closed); returns the last one.
int ReadReports(int fd, int target) {
    int last = 0, n = 0;
    while (last < target && read(fd, &n, sizeof n) == sizeof n) last = n;
    return last;
}

TEST(PrefsKill, EverySavedValueSurvivesASigkillAtARandomMoment) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The first round kills before the child reports anything: during the file's creation or its first saves.
    for (int round = 0; round < 4; ++round) {
        const int target = round == 0 ? 0 : std::uniform_int_distribution<int>(1, kWrites - 1)(rng);
        const int delayUs = std::uniform_int_distribution<int>(0, 3000)(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ": kill after report " + std::to_string(target) + " + " +
                     std::to_string(delayUs) + " us");
        TempDir dir;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(dir, fds[1]);
        }
        close(fds[1]);
        int lastSaved = ReadReports(fds[0], target);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        lastSaved = std::max(lastSaved, ReadReports(fds[0], kWrites));  // reports written before the kill
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "child status " << status;

        if (std::filesystem::exists(dir.file())) {
            EXPECT_EQ(prefs_test::IntegrityCheck(dir.file()), "ok");
        }
        Log::ClearHistory();
        ASSERT_TRUE(Prefs::Open(dir.path()));
        EXPECT_EQ(Log::Count(LogLevel::Warning), 0) << "the store opens as it is, nothing moved aside";
        // The save after the last report may have committed too, but nothing later.
        const int saved = Prefs::GetInt("saved");
        EXPECT_TRUE(saved == lastSaved || saved == lastSaved + 1) << "saved " << saved << ", reported " << lastSaved;
        for (int i = 1; i <= saved; ++i) {
            ASSERT_EQ(Prefs::GetInt(Key(i), -1), i) << "key " << Key(i) << " of " << saved;
            ASSERT_EQ(Prefs::GetString("s" + std::to_string(i), "absent"), std::string(i % 300, 'a' + i % 26)) << i;
        }
        EXPECT_FALSE(Prefs::HasKey(Key(saved + 1)));
        if (saved > 0) {
            EXPECT_EQ(Prefs::GetFloat("f"), saved * 0.5f);
        }
        Prefs::OpenInMemory();
    }
}

TEST(PrefsKill, AnExitWithoutSaveStillWritesPendingValues) {
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!Prefs::Open(dir.path())) _exit(2);
        Prefs::SetInt("coins", 5000);
        Prefs::SetString("classCar", "D");
        std::exit(0);  // normal exit: atexit handlers run, no Save or Close was called
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_EQ(Prefs::GetInt("coins"), 5000);
    EXPECT_EQ(Prefs::GetString("classCar"), "D");
    Prefs::OpenInMemory();
}

}  // namespace
