#pragma once
// Helpers for the preferences tests: a scratch directory and a fixture with a file-backed store in it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"

namespace prefs_test {

namespace fs = std::filesystem;

/// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path file() const { return path_ / eng::Prefs::kFileName; }

private:
    fs::path path_;
};

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Runs SQL on a file with a connection of the test's own, as an outside tool would.
inline void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in: " << sql;
    sqlite3_free(err);
    sqlite3_close(db);
}

/// The result of PRAGMA integrity_check through an independent connection.
inline std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    // Read-write, as the game opens it: a read-only connection cannot recover the write-ahead log
    // a killed writer left behind and answers "busy" instead of checking.
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_busy_timeout(db, 5000);
    std::string result;
    int rc = sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &result, nullptr);
    if (rc != SQLITE_OK) result = std::string("check failed: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return result;
}

/// The copies of damaged stores moved aside in `dir`, without their -wal, -shm and -journal files.
inline std::vector<fs::path> MovedAside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        auto endsWith = [&name](const std::string& s) {
            return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
        };
        if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0 && !endsWith("-wal") && !endsWith("-shm") && !endsWith("-journal"))
            out.push_back(e.path());
    }
    return out;
}

/// A store opened on a scratch directory; back to memory before the directory goes.
class FileStore : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(eng::Prefs::Open(dir.path())); }
    void TearDown() override { eng::Prefs::OpenInMemory(); }
    /// Closes and opens the same directory again, as a restart of the game would.
    void Reopen() {
        eng::Prefs::Close();
        ASSERT_TRUE(eng::Prefs::Open(dir.path()));
    }
    TempDir dir;
};

}  // namespace prefs_test
