/*
 * Turns each message into an entry that is numbered, stored in the history, echoed to the console
 * and handed to the sinks, in that order. One static state holds the history, the sinks and the
 * counters. The three level shortcuts go through Write, and Count searches what it stored.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

#include "engine/core/GameObjectName.h"

namespace eng {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::vector<LogEntry> history;
    int nextSink = 1;
    long nextIndex = 0;
    bool console = true;
};
LogState& S() {
    static LogState s;
    return s;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Info(std::string_view t, const GameObject* c) { Write(LogLevel::Info, t, c); }
void Log::Warning(std::string_view t, const GameObject* c) { Write(LogLevel::Warning, t, c); }
void Log::Error(std::string_view t, const GameObject* c) { Write(LogLevel::Error, t, c); }

void Log::Write(LogLevel level, std::string_view text, const GameObject* context) {
    LogEntry e;
    e.level = level;
    e.text = std::string(text);
    // Keeps the name rather than the pointer, so the entry stays readable after the object is
    // gone.
    if (context) e.context = detail::NameOf(context);
    std::vector<Sink> sinks;
    {
        // Off-thread SDK callbacks may log; the history and sink list stay consistent.
        std::lock_guard lock(S().mutex);
        // Taken under the same lock as the push, so index order matches history order.
        e.index = S().nextIndex++;
        S().history.push_back(e);
        for (auto& [id, s] : S().sinks) sinks.push_back(s);
    }
    if (S().console) {
        FILE* out = level == LogLevel::Info ? stdout : stderr;
        if (e.context.empty()) std::fprintf(out, "[%s] %s\n", ToString(level), e.text.c_str());
        else std::fprintf(out, "[%s] %s (%s)\n", ToString(level), e.text.c_str(), e.context.c_str());
    }
    // Runs on the copies after the lock is released, so a sink may call AddSink or RemoveSink
    // without deadlock; one removed meanwhile still gets this entry.
    for (auto& s : sinks) s(e);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(S().mutex);
    int id = S().nextSink++;
    S().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(S().mutex);
    auto& v = S().sinks;
    std::erase_if(v, [id](auto& p) { return p.first == id; });
}

void Log::SetConsole(bool on) { S().console = on; }

const std::vector<LogEntry>& Log::History() { return S().history; }

// Numbering goes on from where it was, and the sinks stay.
void Log::ClearHistory() {
    std::lock_guard lock(S().mutex);
    S().history.clear();
}

int Log::Count(LogLevel atLeast, std::string_view fragment) {
    std::lock_guard lock(S().mutex);
    int n = 0;
    // Relies on the enum order Info, Warning, Error: asking for Warning counts errors as well.
    for (auto& e : S().history)
        if (static_cast<int>(e.level) >= static_cast<int>(atLeast) &&
            (fragment.empty() || e.text.find(fragment) != std::string::npos))
            ++n;
    return n;
}

}  // namespace eng
