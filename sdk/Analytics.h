#pragma once
// Analytics stand-in: events with ordered parameters and user properties. Every event is kept in
// memory with a running index (the probe reads them); its delivery ("analytics.send" of the fault
// script: it may fail, be slow or never come) takes it to the sinks: a JSON-lines file and any
// test sink.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk {

struct AnalyticsParameter {
    std::string name;
    nlohmann::json value;  ///< text, integer or number
};

struct AnalyticsEvent {
    long index = 0;                          ///< running number since start (or the last reset)
    std::string name;
    std::vector<AnalyticsParameter> parameters;  ///< in the order they were given
    double time = 0;                         ///< unscaled seconds
};

class Analytics {
public:
    using Sink = std::function<void(const AnalyticsEvent&)>;

    static void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters = {});
    static void SetUserProperty(const std::string& name, const std::string& value);

    /// Every event since start or the last reset.
    static const std::vector<AnalyticsEvent>& Events();
    /// Events with an index at or after `index`.
    static std::vector<AnalyticsEvent> EventsSince(long index);
    static int Count(const std::string& name);
    static const std::map<std::string, std::string>& UserProperties();
    /// The property's value, empty when never set.
    static std::string UserProperty(const std::string& name);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// Appends every later event and user property to a JSON-lines file; false when it cannot open.
    static bool OpenFileSink(const std::string& path);
    /// The game's event file: "analytics_events.jsonl" in the save directory `dir`.
    static bool OpenGameFile(const std::string& dir);
    /// Events the delivery failed on or has not answered yet.
    static int Undelivered();
    static void CloseFileSink();

    /// The JSON form of one event (one line of the file).
    static nlohmann::json ToJson(const AnalyticsEvent& e);
};

/// Captures events for a test while it lives.
class AnalyticsTestSink {
public:
    AnalyticsTestSink();
    ~AnalyticsTestSink();
    AnalyticsTestSink(const AnalyticsTestSink&) = delete;
    AnalyticsTestSink& operator=(const AnalyticsTestSink&) = delete;
    std::vector<AnalyticsEvent> events;

private:
    int id_;
};

}  // namespace sdk
