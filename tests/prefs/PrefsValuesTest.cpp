// Values, types, keys and deletes, checked live and again after the file is reopened.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "PrefsTestSupport.h"
#include "engine/core/StaticReset.h"
#include "engine/prefs/Prefs.h"

namespace {

using eng::Prefs;
using prefs_test::FileStore;
using namespace std::string_literals;

using Value = std::variant<int, float, std::string>;

// The alternative held by the variant picks the setter, and with it the stored type: "42"s goes
// through SetString and never becomes an int.
void Store(const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int>(&v)) Prefs::SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&v)) Prefs::SetFloat(key, *f);
    else Prefs::SetString(key, std::get<std::string>(v));
}

// Compares bits because == calls -0.0f and 0.0f equal, which would hide a lost sign. Two NaNs
// match whatever their payload; a NaN against a number does not.
bool SameBits(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The value reads back as its own type and as the given default through the other two getters.
void ExpectStored(const std::string& key, const Value& v) {
    SCOPED_TRACE("key " + key);
    EXPECT_TRUE(Prefs::HasKey(key));
    // The defaults -7, -7.5f and "def" are not among the values the tests store, so getting one
    // back proves the getter refused the type. For the text "42", GetInt must give -7, not 42.
    if (auto* i = std::get_if<int>(&v)) EXPECT_EQ(Prefs::GetInt(key, -7), *i);
    else EXPECT_EQ(Prefs::GetInt(key, -7), -7);
    if (auto* f = std::get_if<float>(&v)) EXPECT_TRUE(SameBits(Prefs::GetFloat(key, -7.5f), *f)) << Prefs::GetFloat(key);
    else EXPECT_EQ(Prefs::GetFloat(key, -7.5f), -7.5f);
    // With "def" as the default, a stored empty string still reads as "" and can be told from a
    // missing key.
    if (auto* s = std::get_if<std::string>(&v)) EXPECT_EQ(Prefs::GetString(key, "def"), *s);
    else EXPECT_EQ(Prefs::GetString(key, "def"), "def");
}

// Uses no fixture and opens no store, so the first check also states the precondition: no earlier
// test may leave "coins" behind.
TEST(PrefsValues, AbsentKeysReadAsZeroOrTheGivenDefault) {
    EXPECT_FALSE(Prefs::HasKey("coins"));
    EXPECT_EQ(Prefs::GetInt("coins"), 0);
    EXPECT_EQ(Prefs::GetFloat("distance"), 0.0f);
    EXPECT_EQ(Prefs::GetString("classCar"), "");
    EXPECT_EQ(Prefs::GetInt("coins", 5000), 5000);
    EXPECT_EQ(Prefs::GetFloat("multiplerVolume", 0.5f), 0.5f);
    EXPECT_EQ(Prefs::GetString("classCar", "D"), "D");
    EXPECT_FALSE(Prefs::HasKey("coins")) << "a read with a default writes nothing";
}

// The key is set first so that its absence afterwards can only come from the reset. An empty path
// shows that no file backs the new store.
TEST(PrefsValues, EveryStaticResetStartsAnEmptyStoreInMemory) {
    Prefs::SetInt("coins", 5);
    eng::StaticReset::ResetAll();
    EXPECT_FALSE(Prefs::HasKey("coins"));
    EXPECT_TRUE(Prefs::Path().empty());
}

// Values whose type SQLite might be tempted to change: integral floats, numeric text, empty text.
const std::vector<std::pair<std::string, Value>> kValues = {
    {"int", 42},
    {"intMin", INT_MIN},
    {"intMax", INT_MAX},
    {"intZero", 0},
    {"floatIntegral", 3.0f},
    {"floatFraction", 0.1f},
    {"floatNegZero", -0.0f},
    {"floatInf", std::numeric_limits<float>::infinity()},
    {"floatMax", std::numeric_limits<float>::max()},
    {"floatDenorm", std::numeric_limits<float>::denorm_min()},
    {"floatNaN", std::numeric_limits<float>::quiet_NaN()},
    {"textNumeric", "42"s},
    {"textReal", "2.5"s},
    {"textEmpty", ""s},
    {"textQuotes", "it's \"quoted\"; DROP TABLE prefs; --"s},
    {"textNul", "a\0b"s},
    {"textUnicode", "Ñandú 日本語 🏍"s},
    {"textLong", std::string(200000, 'x')},
};

// All values are stored before the first is checked, so a key that disturbs another one shows up.
// The first pass reads unsaved values, the second what came back from the file.
TEST_F(FileStore, ValuesKeepTheirTypeLiveAndAfterReopen) {
    for (auto& [key, v] : kValues) Store(key, v);
    for (auto& [key, v] : kValues) ExpectStored(key, v);
    // SQLite turns a NaN bound as a double into NULL, so NaN is the value most likely to be
    // refused or come back changed.
    ASSERT_TRUE(Prefs::Save()) << "a NaN float must not fail the whole batch";
    Reopen();
    for (auto& [key, v] : kValues) ExpectStored(key, v);
}

TEST_F(FileStore, ASetReplacesTheKeysTypeAndTheLastValueWins) {
    Prefs::SetInt("k", 1);
    Prefs::SetString("k", "one");
    ExpectStored("k", "one"s);
    Prefs::SetFloat("k", 1.5f);
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("k", 2);  // pending over a saved float
    ExpectStored("k", 2);
    Reopen();  // Close saves what is pending
    ExpectStored("k", 2);
}

// Keys must match byte for byte. Cut at the NUL, "a", "a\0b" and "a\0c" would share one entry and
// all read 10 instead of 8, 9 and 10.
TEST_F(FileStore, AnyTextIsAKeyOfItsOwn) {
    const std::vector<std::string> keys = {
        "",
        "'",
        "\"",
        "it's",
        "a'; DROP TABLE prefs; --",
        "; ; ;",
        "%_*?",
        "a",
        "a\0b"s,
        "a\0c"s,
        "\0"s,
        "key with spaces ",
        "key with spaces",
        "Ñandú",
        "日本語のキー",
        "🏍️",
        "\xff\xfe not utf-8",
        std::string(100000, 'k'),
        std::string(100000, 'k') + "!",
    };
    // Values start at 1 because GetInt gives 0 for an absent key; with plain indexes a lost first
    // key would pass unnoticed.
    for (std::size_t i = 0; i < keys.size(); ++i) Prefs::SetInt(keys[i], static_cast<int>(i) + 1);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Prefs::GetInt(keys[i]), static_cast<int>(i) + 1) << "key #" << i;
    // Neither key was set. The first would be found if keys were cut at the NUL, the second if
    // case were ignored, since "a" exists.
    EXPECT_FALSE(Prefs::HasKey("a\0"s));
    EXPECT_FALSE(Prefs::HasKey("A"));
}

TEST_F(FileStore, DeletesAreVisibleAtOnceAndDurable) {
    Prefs::SetInt("keep", 1);
    Prefs::SetInt("gone", 2);
    Prefs::SetString("neverSaved", "x");
    // Puts all three keys in the file, "neverSaved" included, so the deletes below have to remove
    // saved rows and not just pending values.
    ASSERT_TRUE(Prefs::Save());

    Prefs::DeleteKey("gone");
    Prefs::DeleteKey("neverSaved");
    Prefs::DeleteKey("absent");
    EXPECT_FALSE(Prefs::HasKey("gone"));
    EXPECT_EQ(Prefs::GetInt("gone", -1), -1);
    Prefs::SetInt("back", 3);
    Prefs::DeleteKey("back");
    Prefs::SetInt("back", 4);  // a set after a pending delete wins
    // No Save comes before this, so the deletes and the last value of "back" reach the file only
    // through the Close inside Reopen.
    Reopen();
    EXPECT_TRUE(Prefs::HasKey("keep"));
    EXPECT_FALSE(Prefs::HasKey("gone"));
    EXPECT_FALSE(Prefs::HasKey("neverSaved"));
    EXPECT_EQ(Prefs::GetInt("back"), 4);

    // Has to hide "keep" and "back", which are in the file by now, without touching the later
    // "afterAll".
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("keep"));
    Prefs::SetInt("afterAll", 5);  // a set after DeleteAll survives it
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("keep"));
    EXPECT_FALSE(Prefs::HasKey("back"));
    EXPECT_EQ(Prefs::GetInt("afterAll"), 5);
}

// Takes the size of the write-ahead log as the sign of a write: a commit that changes pages
// appends frames to it, so an unchanged size means nothing was written.
TEST_F(FileStore, ReSettingTheSameValuesLeavesNothingToWrite) {
    Prefs::SetInt("coins", 10);
    Prefs::SetFloat("distance", std::numeric_limits<float>::quiet_NaN());
    Prefs::SetString("classCar", "D");
    ASSERT_TRUE(Prefs::Save());
    const auto wal = dir.path() / "prefs.sqlite3-wal";
    ASSERT_TRUE(std::filesystem::exists(wal));
    const auto before = std::filesystem::file_size(wal);

    for (int frame = 0; frame < 3; ++frame) {
        Prefs::SetInt("coins", 10);
        // NaN differs from itself under ==, so a plain comparison with the stored value would see
        // a change in each round and grow the log.
        Prefs::SetFloat("distance", std::numeric_limits<float>::quiet_NaN());
        Prefs::SetString("classCar", "D");
        Prefs::DeleteKey("absent");
        ASSERT_TRUE(Prefs::Save());
    }
    EXPECT_EQ(std::filesystem::file_size(wal), before);

    Prefs::SetInt("coins", 11);  // and a real change does reach the file
    ASSERT_TRUE(Prefs::Save());
    // Shows that the measure reacts to a write; without this the equality above could pass on a
    // log that never grows.
    EXPECT_GT(std::filesystem::file_size(wal), before);
}

// An SDK callback thread reads while the main thread writes, deletes and saves.
TEST_F(FileStore, ReadsFromAnotherThreadWhileTheMainThreadWrites) {
    std::atomic<bool> stop{false};
    std::atomic<long> bad{0};
    std::thread reader([&] {
        while (!stop) {
            // Gives -1 before the first write and after a DeleteAll. Then n % 500 is -1 too, and
            // the key "s-1" reads as an empty string, which the check accepts.
            const int n = Prefs::GetInt("n", -1);
            const std::string s = Prefs::GetString("s" + std::to_string(n % 500));
            if (n < -1 || !(s.empty() || s.rfind("value ", 0) == 0)) ++bad;
            // The result is ignored because either answer is right: the writer sets "n" before the
            // matching "k" key, and DeleteAll may come in between.
            Prefs::HasKey("k" + std::to_string(n));
        }
    });
    for (int i = 0; i < 20000; ++i) {
        Prefs::SetInt("n", i);
        Prefs::SetInt("k" + std::to_string(i), i);
        Prefs::SetString("s" + std::to_string(i % 500), "value " + std::to_string(i));
        // Falls on i = 4999, 9999, 14999 and 19999. The first three are followed by a Save in the
        // next pass, which then carries the delete together with newer values.
        if (i % 5000 == 4999) Prefs::DeleteAll();
        if (i % 1000 == 0) Prefs::Save();
    }
    // Must come before the join, as the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
