// The store's file: where it lives, damaged and foreign files, files edited by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "PrefsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/prefs/Prefs.h"

namespace {

using eng::Log;
using eng::LogLevel;
using eng::Prefs;
using prefs_test::FileStore;
using prefs_test::TempDir;
namespace fs = std::filesystem;

TEST_F(FileStore, ReopenKeepsSavedValuesAndCloseSavesPendingOnes) {
    EXPECT_EQ(Prefs::Path(), dir.file());
    Prefs::SetInt("coins", 5000);
    Prefs::SetFloat("distance", 12.25f);
    Prefs::SetString("classCar", "D");
    ASSERT_TRUE(Prefs::Save());
    // The value reaches the file through the close inside Reopen, not through a call to Save.
    Prefs::SetInt("CarSelected", 3);  // not saved before Close
    Reopen();
    EXPECT_EQ(Prefs::GetInt("coins"), 5000);
    EXPECT_EQ(Prefs::GetFloat("distance"), 12.25f);
    EXPECT_EQ(Prefs::GetString("classCar"), "D");
    EXPECT_EQ(Prefs::GetInt("CarSelected"), 3);
    EXPECT_EQ(prefs_test::IntegrityCheck(dir.file()), "ok");
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
}

// Environment variables set for one case and put back afterwards.
class EnvGuard {
public:
    // Copies each value into a string, because the pointer from getenv may go stale once the
    // variable is changed. A variable that was unset is kept as nullopt, apart from one that was
    // set but empty.
    explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (auto& n : names_) {
            const char* v = std::getenv(n.c_str());
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Runs on an early return from a failed assertion too, so later tests in the process see the
    // environment as it was.
    ~EnvGuard() {
        for (std::size_t i = 0; i < names_.size(); ++i) Set(names_[i], saved_[i]);
    }
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }

private:
    // names_ and saved_ run in parallel: saved_[i] is the former value of names_[i].
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

TEST(PrefsDirectory, DefaultDirectoryFollowsTheEnvironment) {
    struct Case {
        std::optional<std::string> prefsDir, xdg, home;
        std::string expected;
    };
    // The first usable variable wins. The prefs folder is taken as it stands, while the other two
    // get a subfolder added. An empty value counts as unset, and a relative XDG path is passed
    // over in favour of HOME.
    const std::vector<Case> cases = {
        {"/p", "/x", "/h", "/p"},
        {std::nullopt, "/x", "/h", "/x/motocity"},
        {"", "/x", "/h", "/x/motocity"},
        {std::nullopt, std::nullopt, "/h", "/h/.local/share/motocity"},
        {std::nullopt, "", "/h", "/h/.local/share/motocity"},
        {std::nullopt, "relative/dir", "/h", "/h/.local/share/motocity"},
    };
    EnvGuard guard({"MOTOCITY_PREFS_DIR", "XDG_DATA_HOME", "HOME"});
    for (auto& c : cases) {
        EnvGuard::Set("MOTOCITY_PREFS_DIR", c.prefsDir);
        EnvGuard::Set("XDG_DATA_HOME", c.xdg);
        EnvGuard::Set("HOME", c.home);
        EXPECT_EQ(Prefs::DefaultDirectory(), fs::path(c.expected))
            << "MOTOCITY_PREFS_DIR=" << c.prefsDir.value_or("(unset)") << " XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
    }
}

TEST(PrefsDirectory, TestsNeverOpenTheDefaultStoreEvenAfterClose) {
    TempDir home;
    EnvGuard guard({"MOTOCITY_PREFS_DIR", "XDG_DATA_HOME", "HOME"});
    // All three variables point inside the temporary home, so whichever one a default store
    // followed, its file would show up there and fail the emptiness check at the end.
    EnvGuard::Set("MOTOCITY_PREFS_DIR", (home.path() / "prefs").string());
    EnvGuard::Set("XDG_DATA_HOME", (home.path() / "xdg").string());
    EnvGuard::Set("HOME", home.path().string());
    eng::StaticReset::ResetAll();
    Prefs::Close();  // nothing open now: the next use opens a store lazily
    Prefs::SetInt("coins", 7);
    EXPECT_EQ(Prefs::GetInt("coins"), 7);
    EXPECT_TRUE(Prefs::Save());
    // An empty path means the store lives in memory. Save still reports success there.
    EXPECT_TRUE(Prefs::Path().empty());
    EXPECT_TRUE(fs::is_empty(home.path()));
}

// Ways a file can be there and still not be a store of ours.
struct DamagedCase {
    const char* name;
    // Puts the bad file at the store's path before the store is opened.
    std::function<void(const TempDir&)> make;
};

std::string Garbage(std::size_t n) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

const std::vector<DamagedCase> kDamaged = {
    {"garbage bytes", [](const TempDir& d) { prefs_test::WriteBytes(d.file(), Garbage(8192)); }},
    {"a text file", [](const TempDir& d) { prefs_test::WriteBytes(d.file(), "coins=5000\nclassCar=D\n"); }},
    {"another program's database",
     [](const TempDir& d) { prefs_test::RunSql(d.file(), "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('a', 1);"); }},
    {"a prefs table of another form",
     [](const TempDir& d) { prefs_test::RunSql(d.file(), "CREATE TABLE prefs(name TEXT PRIMARY KEY, kind INT, data);"); }},
    {"a prefs table whose columns have other types",
     [](const TempDir& d) {
         // Column affinity would turn the text "0042" into the number 42 on the way in and out.
         prefs_test::RunSql(d.file(), "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER); "
                                      "INSERT INTO prefs VALUES('key1', '0042');");
     }},
    {"a store with a damaged page",
     [](const TempDir& d) {
         // A fatal assertion leaves just this lambda, not the test that called it. That test
         // therefore looks for a fatal failure right after calling make.
         ASSERT_TRUE(Prefs::Open(d.path()));
         // 2000 values of 40 characters are at least 80,000 bytes, so the table is sure to spread
         // over more than the three pages needed below.
         for (int i = 0; i < 2000; ++i) Prefs::SetString("key" + std::to_string(i), std::string(40, 'v'));
         // Switching to memory closes the file and writes out pending values, so the bytes read
         // next are the complete store.
         Prefs::OpenInMemory();
         std::string bytes = prefs_test::ReadBytes(d.file());
         ASSERT_GT(bytes.size(), 3 * 4096u);
         const std::string junk = Garbage(4096);
         // Overwrites bytes 8192 to 12287. The first page with the file header stays good, so the
         // damage cannot be noticed from the header alone.
         bytes.replace(2 * 4096, 4096, junk);  // the third page: inside the table's b-tree
         prefs_test::WriteBytes(d.file(), bytes);
     }},
};

TEST(PrefsDamagedFile, IsMovedAsideWithALogLineAndAFreshStoreWorks) {
    for (auto& c : kDamaged) {
        SCOPED_TRACE(c.name);
        TempDir d;
        c.make(d);
        if (testing::Test::HasFatalFailure()) return;
        const std::string original = prefs_test::ReadBytes(d.file());
        // The damaged page case has used the store already; clearing the log makes the count below
        // cover this one Open.
        Log::ClearHistory();

        ASSERT_TRUE(Prefs::Open(d.path()));
        EXPECT_EQ(Log::Count(LogLevel::Error, "is not a usable preferences store"), 1);
        const auto aside = prefs_test::MovedAside(d.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(prefs_test::ReadBytes(aside[0]) == original) << "moved as it was found";
        // Two of the cases did hold a key1, so this shows that nothing is carried over from the
        // damaged file.
        EXPECT_FALSE(Prefs::HasKey("key1"));

        Prefs::SetInt("coins", 5000);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Close();
        Log::ClearHistory();
        ASSERT_TRUE(Prefs::Open(d.path()));
        EXPECT_EQ(Prefs::GetInt("coins"), 5000);
        EXPECT_EQ(Log::Count(LogLevel::Warning), 0) << "the fresh store is not moved again";
        // Lets go of the file before the integrity check opens it by itself.
        Prefs::OpenInMemory();
        EXPECT_EQ(prefs_test::IntegrityCheck(d.file()), "ok");
    }
}

TEST(PrefsDamagedFile, ASecondDamagedFileInTheSameSecondDoesNotReplaceTheFirstCopy) {
    TempDir d;
    for (int round = 0; round < 2; ++round) {
        // In the second round this overwrites the fresh store left by the first, so the same path
        // is damaged twice, normally within one second. A name for the copy made from the time
        // alone would then clash.
        prefs_test::WriteBytes(d.file(), "damaged #" + std::to_string(round));
        ASSERT_TRUE(Prefs::Open(d.path()));
        Prefs::OpenInMemory();
    }
    std::vector<std::string> copies;
    for (auto& p : prefs_test::MovedAside(d.path())) copies.push_back(prefs_test::ReadBytes(p));
    // The order in which the copies are listed is not part of the check.
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{"damaged #0", "damaged #1"}));
}

TEST(PrefsDamagedFile, AnEmptyFileIsAnEmptyStoreNotDamage) {
    // What a kill right after the file was created leaves.
    TempDir d;
    prefs_test::WriteBytes(d.file(), "");
    // SQLite itself treats a file of zero bytes as a new, empty database.
    ASSERT_TRUE(Prefs::Open(d.path()));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
    EXPECT_TRUE(prefs_test::MovedAside(d.path()).empty());
    Prefs::SetInt("coins", 1);
    EXPECT_TRUE(Prefs::Save());
    Prefs::OpenInMemory();
}

TEST(PrefsUnusableDirectory, FallsBackToMemoryAndSaysSoWithoutMovingAnything) {
    struct Case {
        const char* name;
        std::function<fs::path(const TempDir&)> make;  // returns the directory to open
    };
    const std::vector<Case> cases = {
        {"the directory is a file",
         [](const TempDir& d) {
             prefs_test::WriteBytes(d.path() / "plain", "x");
             return d.path() / "plain";
         }},
        {"the store's name is taken by a directory",
         [](const TempDir& d) {
             fs::create_directory(d.file());
             return d.path();
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const fs::path target = c.make(d);
        Log::ClearHistory();
        // False means the values will not last, not that the store is unusable: the calls below
        // still work.
        EXPECT_FALSE(Prefs::Open(target));
        EXPECT_EQ(Log::Count(LogLevel::Error, "saved values will not be kept this session"), 1);
        EXPECT_TRUE(Prefs::Path().empty());
        EXPECT_TRUE(prefs_test::MovedAside(d.path()).empty());
        Prefs::SetInt("coins", 3);  // the session goes on in memory
        EXPECT_EQ(Prefs::GetInt("coins"), 3);
        EXPECT_TRUE(Prefs::Save());
    }
}

// Runs `body` in a child process that cannot write `dir` (as nobody, when the tests run as root)
// and returns its exit code; the child's checks report through it.
int InAReadOnlyFolder(const fs::path& dir, const std::function<int()>& body) {
    // Read and execute for everyone lets the child enter the folder and read its files, but not
    // create any, such as SQLite's side files.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    pid_t pid = fork();
    if (pid == 0) {
        // Root ignores permission bits, so the child gives up root. The group goes first, because
        // after setuid the process may no longer change it. Code 90 tells a failed switch from a
        // failed check.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        // _exit ends the child without running the exit handlers and buffered output it inherited
        // from the parent.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Put back so that the parent can write the store again and the folder can be deleted.
    fs::permissions(dir, fs::perms::owner_all);
    // 99 stands for a child that did not exit by itself, for example one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(PrefsReadOnlyFolder, SavedValuesAreReadAndChangesStayInMemory) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "after a kill (the write-ahead log still beside the file)" : "after a clean close");
        TempDir d;
        // The store is written in a process of its own, so that it can end without closing the
        // store, which the test process could not do and carry on.
        pid_t writer = fork();
        if (writer == 0) {
            Prefs::Open(d.path());
            Prefs::SetInt("coins", 5000);
            Prefs::SetString("classCar", "D");
            if (!Prefs::Save()) _exit(1);
            if (!killed) Prefs::Close();
            _exit(0);  // no exit hooks: a kill leaves the log as it is
        }
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // SQLite folds the write-ahead log into the file and deletes it when the last connection
        // closes cleanly. This makes sure that the two rounds really start from different files.
        ASSERT_EQ(fs::exists(fs::path(d.file().string() + "-wal")), killed);

        // Failed expectations inside the child would be lost with it, so each check has its own
        // exit code, and the number reported tells which one failed.
        int code = InAReadOnlyFolder(d.path(), [&] {
            Log::ClearHistory();
            if (Prefs::Open(d.path())) return 1;  // it cannot be written: Open says so
            if (Log::Count(LogLevel::Error, "changes this session are kept in memory only") != 1) return 2;
            if (Prefs::GetInt("coins") != 5000 || Prefs::GetString("classCar") != "D") return 3;
            Prefs::SetInt("coins", 4000);
            if (Prefs::GetInt("coins") != 4000) return 4;
            // Unlike a store that lives wholly in memory, this one has a file that it cannot
            // update, so Save must say no.
            if (Prefs::Save()) return 5;  // not on disk
            if (Log::Count(LogLevel::Error) != 1) return 6;  // one line, not one per save
            return 0;
        });
        EXPECT_EQ(code, 0);
        // Back in the parent the folder can be written, so Open succeeds. The 4000 set by the
        // child must not have reached the file.
        ASSERT_TRUE(Prefs::Open(d.path()));
        EXPECT_EQ(Prefs::GetInt("coins"), 5000) << "the file is as it was";
        Prefs::OpenInMemory();
    }
}

TEST_F(FileStore, RowsEditedByHandReadBackAndAreReplacedCleanly) {
    // Closed first, so that the rows are added behind the store's back and have to be read from
    // the file on the next Open.
    Prefs::Close();
    // As typed into the sqlite3 shell: a TEXT key, an integer beyond int, a BLOB value.
    prefs_test::RunSql(dir.file(),
                       "INSERT INTO prefs VALUES('coins', 99999);"
                       "INSERT INTO prefs VALUES('huge', 10000000000);"
                       "INSERT INTO prefs VALUES('name', X'4869');");
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_EQ(Prefs::GetInt("coins"), 99999);
    // 10000000000 is above 2147483647, the largest int. The row is left out with a warning, not
    // cut down to fit.
    EXPECT_FALSE(Prefs::HasKey("huge"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "outside the int range"), 1);
    // The blob's bytes 48 and 69 hex are the letters H and i, taken over as text.
    EXPECT_EQ(Prefs::GetString("name"), "Hi");

    Prefs::SetInt("coins", 5);
    // SQLite never treats a TEXT and a BLOB as equal, so a key column can hold the same letters
    // once as each. Saving has to replace the typed row, not add a second one beside it.
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("coins"), 5);
    Prefs::DeleteKey("coins");
    // Reading the file afresh shows that the deletion got there and did not merely hide the key in
    // memory.
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("coins")) << "no second 'coins' row left to come back";
}

}  // namespace
