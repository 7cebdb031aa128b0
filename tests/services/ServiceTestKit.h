/*
 * Base fixture that records each log entry with its unscaled time, so tests can ask when or how
 * often something was logged, and that scripts the outcomes of SDK calls. Derived fixtures must
 * call its SetUp before scripting anything, because it clears the script.
 */
#pragma once
// Shared helpers of the service tests: log lines with the unscaled time they were written at.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "EngineFixture.h"
#include "sdk/FaultScript.h"

struct TimedLine {
    double at;
    eng::LogLevel level;
    std::string text;
};

class ServiceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sdk::FaultScript::Clear();
        sinkId_ = eng::Log::AddSink([this](const eng::LogEntry& e) {
            lines.push_back({eng::Time::unscaledTime(), e.level, e.text});
        });
    }
    void TearDown() override {
        // The sink writes into this fixture through a captured pointer, so it has to go before the
        // fixture does.
        eng::Log::RemoveSink(sinkId_);
        EngineTest::TearDown();
    }
    /// Unscaled time of the first line containing `fragment`, or -1.
    double TimeOf(const std::string& fragment, int occurrence = 0) const {
        // The countdown runs only on matching lines, so occurrence 1 gives the second match.
        for (auto& l : lines)
            if (l.text.find(fragment) != std::string::npos && occurrence-- == 0) return l.at;
        return -1;
    }
    int CountOf(const std::string& fragment) const {
        int n = 0;
        // Counts lines, not hits: a fragment found twice in one line adds 1.
        for (auto& l : lines) n += l.text.find(fragment) != std::string::npos;
        return n;
    }
    static void Script(const std::string& call, sdk::Outcome o, float delay = 0, std::string error = "") {
        sdk::FaultScript::Set(call, {o, delay, std::move(error)});
    }
    std::string Dump() const {
        std::string s;
        for (auto& l : lines) s += fmt::format("{:.3f} {}\n", l.at, l.text);
        return s;
    }
    std::vector<TimedLine> lines;

private:
    int sinkId_ = 0;
};
