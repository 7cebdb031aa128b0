#pragma once
// The running application and the device under it: URLs, network reachability, locale, the
// device identifier, pause and resume. Every value can be injected by tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/FieldCodec.h"

namespace eng {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
template <> struct EnumNames<NetworkReachability> {
    static constexpr std::array names{"NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork"};
};

enum class SystemLanguage {
    Unknown, Arabic, Chinese, Czech, Danish, Dutch, English, Finnish, French, German, Greek, Hebrew, Hungarian,
    Indonesian, Italian, Japanese, Korean, Norwegian, Polish, Portuguese, Romanian, Russian, Spanish, Swedish, Thai,
    Turkish, Ukrainian, Vietnamese
};
template <> struct EnumNames<SystemLanguage> {
    static constexpr std::array names{
        "Unknown", "Arabic", "Chinese", "Czech", "Danish", "Dutch", "English", "Finnish", "French", "German", "Greek",
        "Hebrew", "Hungarian", "Indonesian", "Italian", "Japanese", "Korean", "Norwegian", "Polish", "Portuguese",
        "Romanian", "Russian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese"};
};

/// How hard the device is pressed for memory; Critical is the highest level.
enum class ApplicationMemoryUsage { Unknown, Low, Medium, High, Critical };

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

class Application {
public:
    /// Opens a web or mail address in the system's handler (SDL, no shell). Only http, https and mailto
    /// addresses without control characters are opened; others are refused with a log line. Headless,
    /// or with a test opener set, the address is only recorded.
    static bool OpenURL(const std::string& url);
    /// Every address OpenURL accepted, oldest first.
    static const std::vector<std::string>& openedURLs();
    /// Replaces the system handler (tests); null restores it.
    static void SetURLOpener(std::function<void(const std::string&)> opener);
    /// Whether OpenURL may hand addresses to the system (the window turns this on).
    static void SetSystemURLsAllowed(bool on);

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability r);
    static void ClearInternetReachability();

    /// The language of the system's interface: from the device locale's language unless set apart.
    static SystemLanguage systemLanguage();
    /// Sets the system language apart from the device locale (a phone in English with a Portuguese region
    /// setting); ClearSystemLanguage returns to following the locale.
    static void SetSystemLanguage(SystemLanguage language);
    static void ClearSystemLanguage();
    static RuntimePlatform platform();
    static bool isMobilePlatform();
    static void SetPlatform(RuntimePlatform p);

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    /// Pause and resume (the window's minimise and restore); repeats of the same state are ignored.
    static void SetPaused(bool paused);
    static bool isPaused();
    static bool isFocused();
    static void SetFocused(bool focused);

    /// Priority given to background loads when they start (scene loads read it).
    static ThreadPriority backgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority p);
    /// Memory-usage level changes; the desktop never raises it, tests and the probe do.
    static inline Event<ApplicationMemoryUsage> memoryUsageChanged;

    /// Asks the main loop to end after this frame.
    static void Quit();
    static bool quitRequested();
};

class Device {
public:
    /// A stable identifier of this installation, kept in the data folder; empty when it cannot be kept
    /// or when a test injects an empty one.
    static std::string uniqueIdentifier();
    static void SetUniqueIdentifier(std::string id);
    /// Folder for the identifier file (default: $MOTOCITY_DATA, else the user's data folder).
    static void SetDataPath(std::string dir);
    static std::string dataPath();

    /// ISO 639-1 language ("en") and ISO 3166 region ("US") of the device locale; region may be empty.
    static std::string language();
    static std::string region();
    /// Overrides the locale, "pt_BR" or "pt-BR" or "pt"; an empty string restores the system's.
    static void SetLocale(const std::string& locale);
    static std::string model();
};

}  // namespace eng
