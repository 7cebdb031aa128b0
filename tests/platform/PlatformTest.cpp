/*
 * Checks the platform layer without a window: screen, application, device identity, locale and the
 * headless main loop. Most tests inject a value through a static setter and read it back, or read
 * what is derived from it, while bad input is judged by the number of log lines the fixture
 * counted. That state is shared by the whole process, so the tests rely on starting from the
 * defaults, such as a 1280 x 720 screen. The identifier tests write real files under a folder
 * named after the process, which is removed after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/App.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class PauseProbe : public Behaviour {
public:
    // One entry per call, in order, so a repeated notification shows up as an extra entry.
    std::vector<bool> pauses;
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
};
ENG_COMPONENT(PauseProbe, Behaviour);

class PlatformTest : public EngineTest {
protected:
    // Clears the folder but does not create it. A test that puts a file there first must make it,
    // while the identifier test leaves that to the device code. The process id keeps parallel runs
    // apart.
    fs::path TempDir(const std::string& leaf) {
        fs::path p = fs::temp_directory_path() / ("motocity_platform_" + std::to_string(::getpid())) / leaf;
        fs::remove_all(p);
        return p;
    }
    // Removes the parent of every TempDir leaf, and does nothing when the test made none.
    void TearDown() override {
        fs::remove_all(fs::temp_directory_path() / ("motocity_platform_" + std::to_string(::getpid())));
        EngineTest::TearDown();
    }
};

TEST_F(PlatformTest, HeadlessScreenIsLandscapeWithTheWholeScreenSafe) {
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1280, 720));
    // Orientation follows from the size: a screen taller than wide becomes portrait without being
    // told.
    Screen::SetResolution(720, 1280, false);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    Screen::SetSafeArea(Rect(0, 40, 720, 1200));
    EXPECT_EQ(Screen::safeArea(), Rect(0, 40, 720, 1200));
    Screen::SetDpi(320);
    EXPECT_EQ(Screen::dpi(), 320);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
}

TEST_F(PlatformTest, BadResolutionLogsAndKeepsTheSize) {
    Screen::SetResolution(0, 600, false);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Errors(), 1);
}

TEST_F(PlatformTest, OpenUrlRecordsOnlyWebAndMailAddresses) {
    std::vector<std::string> opened;
    // The opener stands in for the system's, so the list holds exactly what would have been
    // launched.
    Application::SetURLOpener([&](const std::string& u) { opened.push_back(u); });
    struct Case {
        std::string url;
        bool accepted;
    };
    for (const Case& c : std::vector<Case>{{"https://example.com/bike?a=1&b=2", true},
                                           {"HTTP://example.com", true},
                                           {"mailto:help@example.com", true},
                                           {"javascript:alert(1)", false},
                                           {"file:///etc/passwd", false},
                                           {"https://x.com/\n; rm -rf ~", false},
                                           {"", false}})
        EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(Application::openedURLs(), opened);
    // One error for each of the four refused addresses, the empty one included. The https address
    // with a line break is refused although its scheme is allowed.
    EXPECT_EQ(Errors(), 4);
}

TEST_F(PlatformTest, ReachabilityCanBeInjected) {
    for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                   NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Application::SetInternetReachability(r);
        EXPECT_EQ(Application::internetReachability(), r);
    }
}

TEST_F(PlatformTest, LocaleGivesLanguageRegionAndSystemLanguage) {
    struct Case {
        const char* locale;
        const char* language;
        const char* region;
        SystemLanguage system;
    };
    // Either _ or - splits language from region, and an encoding after the dot is dropped. The
    // plain C locale counts as English, while an unlisted code keeps its letters and only the
    // system language becomes Unknown.
    for (const Case& c : {Case{"pt_BR.UTF-8", "pt", "BR", SystemLanguage::Portuguese},
                          Case{"de-AT", "de", "AT", SystemLanguage::German}, Case{"es", "es", "", SystemLanguage::Spanish},
                          Case{"C", "en", "", SystemLanguage::English}, Case{"xx_YY", "xx", "YY", SystemLanguage::Unknown}}) {
        Device::SetLocale(c.locale);
        EXPECT_EQ(Device::language(), c.language) << c.locale;
        EXPECT_EQ(Device::region(), c.region) << c.locale;
        EXPECT_EQ(Application::systemLanguage(), c.system) << c.locale;
    }
}

TEST_F(PlatformTest, DeviceIdentifierIsKeptAcrossRuns) {
    fs::path dir = TempDir("id");
    Device::SetDataPath(dir.string());
    std::string first = Device::uniqueIdentifier();
    ASSERT_EQ(first.size(), 32u);
    // The reset drops what is held in memory, so the second read has to find the identifier in the
    // file.
    StaticReset::ResetAll();  // a new run of the game
    Device::SetDataPath(dir.string());
    EXPECT_EQ(Device::uniqueIdentifier(), first);
}

TEST_F(PlatformTest, DamagedIdentifierFileIsReplaced) {
    fs::path dir = TempDir("damaged");
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // device code reads it.
    std::ofstream(dir / "device_id") << "not-an-id\n";
    Device::SetDataPath(dir.string());
    std::string id = Device::uniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(Warnings(), 1);
    std::ifstream in(dir / "device_id");
    std::string stored;
    in >> stored;
    EXPECT_EQ(stored, id);
}

TEST_F(PlatformTest, IdentifierMayBeEmpty) {
    Device::SetUniqueIdentifier("");
    EXPECT_EQ(Device::uniqueIdentifier(), "");
    // No folder can be made under /proc, so there is nowhere to store an identifier, and the empty
    // one must stand.
    Device::SetDataPath("/proc/motocity-cannot-write-here");
    EXPECT_EQ(Device::uniqueIdentifier(), "");
}

TEST_F(PlatformTest, MobileFlagFollowsThePlatform) {
    EXPECT_FALSE(Application::isMobilePlatform());
    Application::SetPlatform(RuntimePlatform::Android);
    EXPECT_TRUE(Application::isMobilePlatform());
}

TEST_F(PlatformTest, PauseAndResumeReachBehavioursOncePerChange) {
    auto* probe = GameObject::Create("P")->AddComponent<PauseProbe>();
    Application::SetPaused(true);
    Application::SetPaused(true);
    Application::SetPaused(false);
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
}

TEST_F(PlatformTest, HeadlessAppRunsOnTheVirtualClockAtTheTargetRate) {
    const char* argv[] = {"motocity", "--headless"};
    AppOptions o = AppOptions::Parse(2, const_cast<char**>(argv));
    EXPECT_TRUE(o.headless);
    App app(o);
    app.Start();
    EXPECT_FALSE(app.hasWindow());
    ASSERT_TRUE(app.Step());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 30);
    // The new rate applies from the next Step: the virtual clock moves 1/60 s instead of the
    // default 1/30 s, however long the step really takes.
    Application::SetTargetFrameRate(60);
    ASSERT_TRUE(app.Step());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60);
    Application::Quit();
    EXPECT_FALSE(app.Step());
}

TEST_F(PlatformTest, AppRunStopsAfterTheGivenGameTime) {
    App app(AppOptions{.headless = true});
    app.Start();
    app.Run(1.0);
    // One second at the default 30 frames a second. Rounding in the sum of 1/30 s steps must not
    // add or lose a frame.
    EXPECT_EQ(Time::frameCount(), 30);
}

TEST_F(PlatformTest, BadSizeArgumentKeepsTheDefault) {
    const char* argv[] = {"motocity", "--size", "huge"};
    AppOptions o = AppOptions::Parse(3, const_cast<char**>(argv));
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(Errors(), 1);
}

}  // namespace
