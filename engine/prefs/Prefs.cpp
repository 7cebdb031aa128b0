#include "engine/prefs/Prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/prefs/PrefsDatabase.h"

namespace eng {
namespace fs = std::filesystem;
namespace {

// Setters batch: they change the cache and mark the key pending, and Save writes all pending keys
// in one transaction. Writing through would cost a commit with an fsync per SetX in per-frame
// code, and a kill could land between two writes that belong together (coins paid, bike
// unlocked); a batch reaches the file whole or not at all. The game flushes explicitly after the
// writes that matter, and Close runs at exit.
struct State {
    std::mutex mutex;                   // SDK callback threads may read while the main thread writes
    bool open = false;                  // a store is open; otherwise the first use opens one
    std::unique_ptr<PrefsDatabase> db;  // the open store's database
    fs::path path;                      // its file; empty in memory
    PrefsMap values;                    // every key, as the getters see it
    PrefsChanges pending;               // keys changed since the last Save
    bool clearAll = false;              // DeleteAll since the last Save
    bool readOnly = false;              // the file could only be read: changes stay in memory
    bool lazyInMemory = false;          // set by the static reset, so a test never opens the player's store by itself
    bool exitHook = false;              // Close is registered to run at exit
};

State& S() {
    // Never destroyed: the exit hook and late static destructors may still use it.
    static State* s = new State;
    return *s;
}

std::string Where(const State& s) { return s.path.empty() ? std::string("the in-memory store") : s.path.string(); }

bool SaveLocked(State& s) {
    if (s.pending.empty() && !s.clearAll) return true;
    if (s.readOnly) return false;  // said once when the store was opened
    std::string error;
    if (!s.db || s.db->Write(s.clearAll, s.pending, error)) {
        s.pending.clear();
        s.clearAll = false;
        return true;
    }
    Log::ErrorF("Prefs: saving {} failed ({}); {} changes kept for the next save", Where(s), error,
                s.pending.size() + (s.clearAll ? 1 : 0));
    return false;
}

void CloseLocked(State& s) {
    if (!s.open) return;
    SaveLocked(s);
    s.db.reset();
    s.path.clear();
    s.values.clear();
    s.pending.clear();
    s.clearAll = false;
    s.readOnly = false;
    s.open = false;
}

void OpenMemoryLocked(State& s) {
    CloseLocked(s);
    PrefsMap values;
    auto opened = PrefsDatabase::Open(":memory:", values);
    if (!opened.db) Log::ErrorF("Prefs: cannot start an in-memory store ({}); values live in the cache only", opened.reason);
    s.db = std::move(opened.db);
    s.open = true;
}

void RegisterExitHook(State& s) {
    if (s.exitHook) return;
    s.exitHook = true;
    // Builds the log's state first: statics built before atexit registration are destroyed after the hook runs.
    Log::History();
    std::atexit([] { Prefs::Close(); });
}

// Renames a damaged store to prefs.sqlite3.corrupt-<UTC time>, with its WAL and journal beside it,
// so the player's data stays on disk whole for anyone who wants to recover it.
fs::path MoveAside(const fs::path& file, std::error_code& ec) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    fs::path base = file;
    base += ".corrupt-";
    base += stamp;
    fs::path aside = base;
    std::error_code probe;
    for (int n = 2; fs::exists(aside, probe); ++n) {
        aside = base;
        aside += "-" + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path from = file, to = aside;
        from += suffix;
        to += suffix;
        std::error_code e;
        if (fs::exists(from, e)) {
            fs::rename(from, to, e);
            if (e) fs::remove(from, e);
        }
    }
    return aside;
}

bool OpenDirLocked(State& s, const fs::path& dir) {
    CloseLocked(s);
    auto fallBack = [&s](const std::string& what, const std::string& why) {
        Log::ErrorF("Prefs: cannot {} ({}); saved values will not be kept this session", what, why);
        OpenMemoryLocked(s);
        return false;
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fallBack("create " + dir.string(), ec.message());

    const fs::path file = dir / Prefs::kFileName;
    PrefsMap values;
    auto opened = PrefsDatabase::Open(file.string(), values);
    if (opened.status == PrefsDatabase::Status::Corrupt) {
        values.clear();
        const fs::path aside = MoveAside(file, ec);
        if (ec) return fallBack("move aside the damaged " + file.string(), ec.message());
        Log::ErrorF("Prefs: {} is not a usable preferences store ({}); moved it to {} and started a fresh store",
                    file.string(), opened.reason, aside.string());
        opened = PrefsDatabase::Open(file.string(), values);
    }
    if (opened.status == PrefsDatabase::Status::Failed && fs::is_regular_file(file, ec)) {
        // A folder or file we may not write (a read-only mount, another owner): the saved game is
        // still the player's, so read it and keep this session's changes in memory.
        PrefsMap readable;
        auto ro = PrefsDatabase::Open(file.string(), readable, true);
        if (ro.status == PrefsDatabase::Status::Ok) {
            Log::ErrorF("Prefs: {} cannot be written ({}); saved values are read, and changes this session are kept in "
                        "memory only",
                        file.string(), opened.reason);
            s.db = std::move(ro.db);
            s.values = std::move(readable);
            s.path = file;
            s.readOnly = true;
            s.open = true;
            return false;
        }
    }
    if (opened.status != PrefsDatabase::Status::Ok) return fallBack("open " + file.string(), opened.reason);

    s.db = std::move(opened.db);
    s.values = std::move(values);
    s.path = file;
    s.open = true;
    RegisterExitHook(s);
    return true;
}

void EnsureOpen(State& s) {
    if (s.open) return;
    if (s.lazyInMemory) OpenMemoryLocked(s);
    else OpenDirLocked(s, Prefs::DefaultDirectory());
}

// Same type and same bits: a float re-set to NaN or -0 is no change either.
bool SameValue(const PrefsValue& a, const PrefsValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

void Set(std::string_view key, PrefsValue value) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        it = s.values.emplace(std::string(key), value).first;
    } else {
        // Code that re-sets the same value every frame leaves nothing for Save to do.
        if (SameValue(it->second, value)) return;
        it->second = value;
    }
    if (auto p = s.pending.find(key); p != s.pending.end()) p->second = std::move(value);
    else s.pending.emplace(it->first, std::move(value));
}

template <typename T, typename D>
T Get(std::string_view key, D def) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    if (auto it = s.values.find(key); it != s.values.end())
        if (auto* v = std::get_if<T>(&it->second)) return *v;
    return T(def);
}

[[maybe_unused]] const bool kResetRegistered = StaticReset::Register([] {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.lazyInMemory = true;
    OpenMemoryLocked(s);
});

}  // namespace

int Prefs::GetInt(std::string_view key, int def) { return Get<int>(key, def); }
float Prefs::GetFloat(std::string_view key, float def) { return Get<float>(key, def); }
std::string Prefs::GetString(std::string_view key, std::string_view def) { return Get<std::string>(key, def); }

void Prefs::SetInt(std::string_view key, int value) { Set(key, PrefsValue(value)); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, PrefsValue(value)); }
void Prefs::SetString(std::string_view key, std::string_view value) { Set(key, PrefsValue(std::string(value))); }

bool Prefs::HasKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    return s.values.find(key) != s.values.end();
}

void Prefs::DeleteKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    if (auto p = s.pending.find(key); p != s.pending.end()) p->second.reset();
    else s.pending.emplace(std::string(key), std::nullopt);
}

void Prefs::DeleteAll() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    s.values.clear();
    s.pending.clear();
    s.clearAll = true;
}

bool Prefs::Save() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return SaveLocked(s);
}

bool Prefs::Open(const fs::path& dir) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return OpenDirLocked(s, dir);
}

void Prefs::OpenInMemory() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    OpenMemoryLocked(s);
}

void Prefs::Close() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
}

fs::path Prefs::Path() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.path;
}

fs::path Prefs::DefaultDirectory() {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    if (auto dir = env("MOTOCITY_PREFS_DIR"); !dir.empty()) return dir;
    // As the XDG rules say, an empty or relative value is ignored.
    if (auto dir = env("XDG_DATA_HOME"); !dir.empty() && fs::path(dir).is_absolute()) return fs::path(dir) / "motocity";
    std::string home = env("HOME");
    if (home.empty())
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    if (home.empty()) home = ".";
    return fs::path(home) / ".local" / "share" / "motocity";
}

}  // namespace eng
