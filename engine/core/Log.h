#pragma once
// The engine's log: three levels, exact texts, sinks for the console and for tests.
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;

enum class LogLevel { Info, Warning, Error };

/// One line of the log as sinks and tests see it.
struct LogEntry {
    LogLevel level = LogLevel::Info;  ///< severity
    std::string text;                 ///< the message exactly as given
    std::string context;              ///< name of the context object, empty if none
    long index = 0;                   ///< running number since start (or the last reset)
};

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Info(std::string_view text, const GameObject* context = nullptr);
    static void Warning(std::string_view text, const GameObject* context = nullptr);
    static void Error(std::string_view text, const GameObject* context = nullptr);
    static void Write(LogLevel level, std::string_view text, const GameObject* context = nullptr);

    /// fmt-formatted variants: Log::InfoF("speed {:.1f}", v)
    template <typename... A> static void InfoF(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A> static void WarningF(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A> static void ErrorF(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

    /// Adds a sink; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// Console echo on or off (on by default; tests turn it off).
    static void SetConsole(bool on);
    /// Every line since start or the last ClearHistory, for the probe and tests.
    static const std::vector<LogEntry>& History();
    static void ClearHistory();
    /// Lines at or above a level whose text contains the fragment.
    static int Count(LogLevel atLeast, std::string_view fragment = {});
};

const char* ToString(LogLevel level);

}  // namespace eng
