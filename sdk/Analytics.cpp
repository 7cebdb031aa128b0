/*
 * Stores each logged event in memory under a running index, then passes it to the registered sinks
 * and an optional file once the scripted send succeeds. Storing comes first, so the list in memory
 * also holds events whose delivery is late or failed. All calls share one state; a static reset
 * empties it, closes the file and restarts the indexes at 0.
 */
#include "sdk/Analytics.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "sdk/FaultScript.h"

namespace sdk {
namespace {
struct State {
    std::vector<AnalyticsEvent> events;
    std::map<std::string, std::string> properties;
    std::vector<std::pair<int, Analytics::Sink>> sinks;
    int nextSink = 1;
    long nextIndex = 0;
    std::unique_ptr<std::ofstream> file;
    int pending = 0;       // sent, not answered yet
    int failed = 0;        // the delivery failed
    bool toldFailure = false;
};
State& S() {
    static State s;
    static bool reset = eng::StaticReset::Register([] { s = State{}; });
    (void)reset;
    return s;
}
void WriteLine(const nlohmann::json& j) {
    auto& s = S();
    // Without an open file the line is dropped, not kept for later.
    if (!s.file) return;
    *s.file << j.dump() << '\n';
    s.file->flush();
}
void Deliver(const AnalyticsEvent& e) {
    WriteLine(Analytics::ToJson(e));
    // Loops over a copy, since a sink may add or remove sinks while it runs. One removed meanwhile
    // still gets this event.
    auto sinks = S().sinks;
    for (auto& [id, sink] : sinks) sink(e);
}
}  // namespace

nlohmann::json Analytics::ToJson(const AnalyticsEvent& e) {
    // Parameters as a list of pairs: their order is part of the event.
    nlohmann::json params = nlohmann::json::array();
    // level=3, then mode="easy" gives [["level",3],["mode","easy"]]; an object would sort the
    // names and merge duplicates.
    for (auto& p : e.parameters) params.push_back(nlohmann::json::array({p.name, p.value}));
    return {{"index", e.index}, {"time", e.time}, {"event", e.name}, {"parameters", params}};
}

void Analytics::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    auto& s = S();
    AnalyticsEvent e{s.nextIndex++, name, std::move(parameters), eng::Time::unscaledTime()};
    s.events.push_back(e);
    // A working service takes the event at once, so the file and the sinks keep the game's order.
    if (FaultScript::Get("analytics.send").outcome == Outcome::Success) {
        Deliver(e);
        return;
    }
    ++s.pending;
    // Captures the event by value, as the answer may come after LogEvent has returned. A late
    // event can land in the file behind newer ones; its index still tells the order.
    FaultScript::Run("analytics.send", [e](bool ok, const CallScript& cs) {
        auto& st = S();
        --st.pending;
        if (!ok) {
            ++st.failed;
            // One line for the session, not one per event.
            if (!st.toldFailure) eng::Log::WarningF("Analytics: events are not delivered: {}", cs.error.empty() ? "error" : cs.error);
            st.toldFailure = true;
            return;
        }
        Deliver(e);
    });
}

// Failed events are not sent again, so they count until a reset.
int Analytics::Undelivered() { return S().pending + S().failed; }

bool Analytics::OpenGameFile(const std::string& dir) {
    std::error_code ec;
    // With the error code a failure does not throw; it surfaces when the file cannot be opened.
    std::filesystem::create_directories(dir, ec);
    return OpenFileSink((std::filesystem::path(dir) / "analytics_events.jsonl").string());
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
    auto& s = S();
    s.properties[name] = value;
    // Goes straight to the file, past the fault script and the sinks.
    WriteLine({{"time", eng::Time::unscaledTime()}, {"userProperty", name}, {"value", value}});
}

const std::vector<AnalyticsEvent>& Analytics::Events() { return S().events; }

std::vector<AnalyticsEvent> Analytics::EventsSince(long index) {
    std::vector<AnalyticsEvent> out;
    for (auto& e : S().events)
        if (e.index >= index) out.push_back(e);
    return out;
}

int Analytics::Count(const std::string& name) {
    int n = 0;
    for (auto& e : S().events) n += e.name == name;
    return n;
}

const std::map<std::string, std::string>& Analytics::UserProperties() { return S().properties; }

std::string Analytics::UserProperty(const std::string& name) {
    auto& p = S().properties;
    auto it = p.find(name);
    return it == p.end() ? std::string() : it->second;
}

int Analytics::AddSink(Sink sink) {
    auto& s = S();
    int id = s.nextSink++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Analytics::RemoveSink(int id) {
    auto& v = S().sinks;
    std::erase_if(v, [id](auto& e) { return e.first == id; });
}

bool Analytics::OpenFileSink(const std::string& path) {
    auto f = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*f) {
        eng::Log::Error("Analytics: cannot open " + path);
        return false;
    }
    // The old file is replaced only once the new one is open, so a failed call leaves it in use.
    S().file = std::move(f);
    return true;
}

void Analytics::CloseFileSink() { S().file.reset(); }

AnalyticsTestSink::AnalyticsTestSink()
    : id_(Analytics::AddSink([this](const AnalyticsEvent& e) { events.push_back(e); })) {}
// The registered lambda holds this object's address, so it must go first.
AnalyticsTestSink::~AnalyticsTestSink() { Analytics::RemoveSink(id_); }

}  // namespace sdk
