/*
 * Answers questions about the running application and its device from one shared State, which the
 * static methods of both classes read and write. Getters prefer an injected value and otherwise
 * work one out: the platform from the build target, reachability from the system's network
 * interfaces, the locale from the environment. The system language follows the device language
 * unless set apart. Locale and identifier are worked out on first use and then kept until a setter
 * or the static reset drops them. Pause and focus changes go on to Runtime, while quitting only
 * raises a flag to be polled.
 */
#include "engine/platform/Application.h"

#include <SDL2/SDL.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
// An empty optional means nothing was injected or cached, which differs from a stored empty or
// zero value.
struct State {
    std::vector<std::string> opened;
    std::function<void(const std::string&)> opener;
    bool systemUrls = false;
    std::optional<NetworkReachability> reachability;
    std::optional<RuntimePlatform> platform;
    bool paused = false, focused = true, quit = false;
    std::optional<std::string> identifier;
    std::string dataPath;
    std::string language, region;
    bool localeSet = false;
    std::optional<SystemLanguage> systemLanguage;
    ThreadPriority loadingPriority = ThreadPriority::Normal;
};
// Created on first use and never destroyed, so static initialisers and late static destructors can
// reach it in any order.
State& S() {
    static State* s = new State;
    return *s;
}
bool reg = StaticReset::Register([] {
    bool urls = S().systemUrls;  // belongs to the window, which outlives resets
    S() = State{};
    S().systemUrls = urls;
});

// Takes leading letters as the language and the letters after one '_' or '-' as the region,
// stopping at anything else: "pt_BR.UTF-8" gives "pt" and "BR". Case is normalised so that later
// table lookups match. "C.UTF-8" yields "c" and so falls back to "en" with no region.
void ParseLocale(std::string_view loc, std::string& lang, std::string& region) {
    lang.clear();
    region.clear();
    size_t i = 0;
    while (i < loc.size() && std::isalpha(static_cast<unsigned char>(loc[i])))
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(loc[i++])));
    if (i < loc.size() && (loc[i] == '_' || loc[i] == '-')) {
        ++i;
        while (i < loc.size() && std::isalpha(static_cast<unsigned char>(loc[i])))
            region += static_cast<char>(std::toupper(static_cast<unsigned char>(loc[i++])));
    }
    // "C" and "POSIX" are no language.
    if (lang == "c" || lang == "posix" || lang.size() < 2 || lang.size() > 3) { lang = "en"; region.clear(); }
}

// Reads the environment once; localeSet keeps later calls from overwriting the result or a locale
// given to SetLocale.
void EnsureLocale() {
    auto& s = S();
    if (s.localeSet) return;
    s.localeSet = true;
    // The first variable that is set and not empty decides, even if it names no language: LC_ALL=C
    // with LANG=de_DE gives "en", not "de".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            ParseLocale(v, s.language, s.region);
            return;
        }
    }
    s.language = "en";
    s.region.clear();
}

// Accepts exactly the shape uniqueIdentifier writes, 32 hex digits, so a cut or edited file is not
// taken for an identifier.
bool IsHexId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

bool Application::OpenURL(const std::string& url) {
    auto lower = url.substr(0, 8);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool schemeOk = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
    bool clean = true;
    for (unsigned char c : url) clean &= c >= 0x20 && c != 0x7f;
    if (!schemeOk || !clean || url.size() > 4096) {
        // An address with control characters is left out of the message, so it cannot break up the
        // log line.
        Log::ErrorF("Application.OpenURL: refused address \"{}\"", clean ? url : std::string("(control characters)"));
        return false;
    }
    auto& s = S();
    // Recorded before any handler runs. The result therefore means the address was accepted, not
    // that something opened it: a failing SDL_OpenURL is only logged.
    s.opened.push_back(url);
    if (s.opener) s.opener(url);
    else if (s.systemUrls && SDL_OpenURL(url.c_str()) != 0)
        Log::WarningF("Application.OpenURL: the system could not open \"{}\": {}", url, SDL_GetError());
    return true;
}
const std::vector<std::string>& Application::openedURLs() { return S().opened; }
void Application::SetURLOpener(std::function<void(const std::string&)> opener) { S().opener = std::move(opener); }
void Application::SetSystemURLsAllowed(bool on) { S().systemUrls = on; }

NetworkReachability Application::internetReachability() {
    if (S().reachability) return *S().reachability;
    // On the desktop: any network interface other than loopback that is up counts as a local network.
    std::error_code ec;
    // With the error code, a missing directory gives an empty loop instead of an exception, and
    // the answer is NotReachable.
    for (auto& e : fs::directory_iterator("/sys/class/net", ec)) {
        if (e.path().filename() == "lo") continue;
        std::ifstream f(e.path() / "operstate");
        std::string state;
        if (f >> state; state == "up") return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}
void Application::SetInternetReachability(NetworkReachability r) { S().reachability = r; }
void Application::ClearInternetReachability() { S().reachability.reset(); }

void Application::SetSystemLanguage(SystemLanguage language) { S().systemLanguage = language; }
void Application::ClearSystemLanguage() { S().systemLanguage.reset(); }

SystemLanguage Application::systemLanguage() {
    if (S().systemLanguage) return *S().systemLanguage;
    // The keys are lowercase, as ParseLocale leaves the language. Both "nb" and "no" mean
    // Norwegian; a code not listed here gives Unknown.
    static const std::map<std::string, SystemLanguage, std::less<>> byCode{
        {"ar", SystemLanguage::Arabic}, {"zh", SystemLanguage::Chinese}, {"cs", SystemLanguage::Czech},
        {"da", SystemLanguage::Danish}, {"nl", SystemLanguage::Dutch}, {"en", SystemLanguage::English},
        {"fi", SystemLanguage::Finnish}, {"fr", SystemLanguage::French}, {"de", SystemLanguage::German},
        {"el", SystemLanguage::Greek}, {"he", SystemLanguage::Hebrew}, {"hu", SystemLanguage::Hungarian},
        {"id", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian}, {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean}, {"nb", SystemLanguage::Norwegian}, {"no", SystemLanguage::Norwegian},
        {"pl", SystemLanguage::Polish}, {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
        {"ru", SystemLanguage::Russian}, {"es", SystemLanguage::Spanish}, {"sv", SystemLanguage::Swedish},
        {"th", SystemLanguage::Thai}, {"tr", SystemLanguage::Turkish}, {"uk", SystemLanguage::Ukrainian},
        {"vi", SystemLanguage::Vietnamese}};
    auto it = byCode.find(Device::language());
    return it == byCode.end() ? SystemLanguage::Unknown : it->second;
}

RuntimePlatform Application::platform() {
    if (S().platform) return *S().platform;
#if defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}
bool Application::isMobilePlatform() {
    auto p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }

int Application::targetFrameRate() { return Time::targetFrameRate(); }
// Zero and every negative rate are stored as -1, so 0 becomes -1 while 60 stays 60.
void Application::SetTargetFrameRate(int fps) { Time::SetTargetFrameRate(fps <= 0 ? -1 : fps); }

void Application::SetPaused(bool paused) {
    if (S().paused == paused) return;
    // Stored before the message goes out, so a handler that asks isPaused sees the new state, and
    // setting the same state again from a handler does nothing.
    S().paused = paused;
    Runtime::SendApplicationPause(paused);
}
bool Application::isPaused() { return S().paused; }
bool Application::isFocused() { return S().focused; }
void Application::SetFocused(bool focused) {
    if (S().focused == focused) return;
    S().focused = focused;
    Runtime::SendApplicationFocus(focused);
}
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
ThreadPriority Application::backgroundLoadingPriority() { return S().loadingPriority; }
void Application::SetBackgroundLoadingPriority(ThreadPriority p) { S().loadingPriority = p; }

// The first non-empty source wins: the set path, MOTOCITY_DATA as it stands, then a motocity
// folder under XDG_DATA_HOME or HOME. Empty means there is no folder, which uniqueIdentifier must
// handle.
std::string Device::dataPath() {
    auto& s = S();
    if (!s.dataPath.empty()) return s.dataPath;
    if (const char* env = std::getenv("MOTOCITY_DATA"); env && *env) return env;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) return std::string(home) + "/motocity";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/motocity";
    return {};
}
void Device::SetDataPath(std::string dir) {
    S().dataPath = std::move(dir);
    // The cached identifier belongs to the old folder; dropping it makes the next request read or
    // create one in the new folder. This also drops an injected identifier.
    S().identifier.reset();
}

std::string Device::uniqueIdentifier() {
    auto& s = S();
    if (s.identifier) return *s.identifier;
    std::string dir = dataPath();
    if (dir.empty()) {
        // An empty string is cached too, so later calls return at once instead of trying again.
        s.identifier = std::string();
        return {};
    }
    fs::path file = fs::path(dir) / "device_id";
    std::string id;
    if (std::ifstream in(file); in) {
        in >> id;
        if (!IsHexId(id)) {
            Log::WarningF("Device: identifier file {} is damaged; making a new identifier", file.string());
            id.clear();
        }
    }
    if (id.empty()) {
        std::random_device rd;
        std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
        // Two 64-bit numbers, each padded to 16 digits, give the 32 that IsHexId demands. Without
        // the padding a small number would shorten the text, and the next run would reject it.
        id = fmt::format("{:016x}{:016x}", gen(), gen());
        std::error_code ec;
        fs::create_directories(dir, ec);
        fs::path tmp = file;
        tmp += ".tmp";
        bool ok = false;
        // Written beside the final file and renamed afterwards, so an interrupted write does not
        // leave half an identifier under the real name. The stream closes at the end of this
        // statement, before the rename.
        if (std::ofstream out(tmp, std::ios::trunc); out) ok = static_cast<bool>(out << id << "\n");
        if (ok) fs::rename(tmp, file, ec);
        if (!ok || ec) {
            Log::WarningF("Device: cannot keep the identifier in {}; it stays empty", dir);
            // An identifier that could not be stored would change on the next run, so none is
            // given out.
            id.clear();
        }
    }
    s.identifier = id;
    return id;
}
void Device::SetUniqueIdentifier(std::string id) { S().identifier = std::move(id); }

std::string Device::language() {
    EnsureLocale();
    return S().language;
}
std::string Device::region() {
    EnsureLocale();
    return S().region;
}
void Device::SetLocale(const std::string& locale) {
    if (locale.empty()) {
        // The old strings stay until the next language or region call, when EnsureLocale reads the
        // environment again.
        S().localeSet = false;
        return;
    }
    ParseLocale(locale, S().language, S().region);
    S().localeSet = true;
}
std::string Device::model() { return "Desktop"; }

}  // namespace eng
