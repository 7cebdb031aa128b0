/*
 * Funnels releases of unused assets through one operation held in a shared static state. Engine
 * memory notifications pass through PressureStep, which turns them into a pending reason during a
 * scene load and otherwise spaces them by the interval. UnloadIfPending picks a pending reason up
 * later, and a release that really starts clears it, since that release answers it.
 */
#include "game/world/MemoryJanitor.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "game/world/SceneLoader.h"

namespace {
const bool g_reset = eng::StaticReset::Register([] { MemoryJanitor::ResetStaticState(); }, 10);
}

MemoryJanitor::State& MemoryJanitor::state() {
    // Minus infinity lets the first pressure release pass the interval test however early it
    // comes.
    static State s{nullptr, std::nullopt, -std::numeric_limits<double>::infinity(), {}, {}, false};
    return s;
}

void MemoryJanitor::ResetStaticState() {
    State& s = state();
    // The handlers come off while their subscriptions are still held; once those are cleared below
    // they could no longer be removed.
    if (s.subscribed) {
        eng::Resources::lowMemory.Unsubscribe(s.lowMemory);
        eng::Application::memoryUsageChanged.Unsubscribe(s.usage);
    }
    s.subscribed = false;
    s.lowMemory = s.usage = {};
    s.currentUnload.reset();
    s.pendingReason.reset();
    s.lastPressureUnloadTime = -std::numeric_limits<double>::infinity();
}

void MemoryJanitor::SubscribeMemoryNotifications() {
    State& s = state();
    if (s.subscribed) return;
    s.subscribed = true;
    s.lowMemory = eng::Resources::lowMemory.Subscribe([] { OnLowMemory(); });
    s.usage = eng::Application::memoryUsageChanged.Subscribe([](eng::ApplicationMemoryUsage l) { OnMemoryUsageChanged(l); });
}

std::shared_ptr<eng::UnloadAssetsOperation> MemoryJanitor::UnloadNow(const std::string& where) {
    State& s = state();
    // A finished operation stays in currentUnload, so isDone tells whether one is still running.
    // This early return leaves a pending reason in place.
    if (s.currentUnload && !s.currentUnload->isDone()) return s.currentUnload;
    s.pendingReason.reset();
    double start = eng::Time::realtimeSinceStartup();
    auto op = eng::Resources::UnloadUnusedAssets();
    s.currentUnload = op;
    // Captured by value, because the handler can run after this call has returned.
    op->OnCompleted([where, start](eng::AsyncOperation&) {
        double ms = (eng::Time::realtimeSinceStartup() - start) * 1000.0;
        eng::Log::Info(fmt::format("[MemoryJanitor] {}: assets sin uso liberados en {} ms", where,
                                   static_cast<long long>(std::llround(ms))));
    });
    return op;
}

std::shared_ptr<eng::UnloadAssetsOperation> MemoryJanitor::UnloadIfPending(const std::string& where) {
    State& s = state();
    if (!s.pendingReason) return nullptr;
    return UnloadNow(where + " (pendiente: " + *s.pendingReason + ")");
}

void MemoryJanitor::MarkPending(const std::string& reason) {
    if (!state().pendingReason) state().pendingReason = reason;
}

void MemoryJanitor::ClearPending() { state().pendingReason.reset(); }

void MemoryJanitor::PressureStep(const std::string& reason) {
    State& s = state();
    if (SceneLoader::IsLoading) {
        MarkPending(reason);
        return;
    }
    double now = eng::Time::realtimeSinceStartup();
    // After a pressure release at 100 s, others are dropped until 160 s, not marked pending.
    // Direct calls to UnloadNow do not move this clock.
    if (now - s.lastPressureUnloadTime < PressureIntervalSeconds) return;
    s.lastPressureUnloadTime = now;
    UnloadNow(reason);
}

void MemoryJanitor::OnMemoryUsageChanged(eng::ApplicationMemoryUsage level) {
    if (level == eng::ApplicationMemoryUsage::Critical) PressureStep("memoria crítica");
}
