#pragma once
// The one place that asks the resource store to release unused assets. One release at a time;
// releases wanted by memory pressure during a scene load wait for the load's end (under its cover),
// and outside loads they happen at most once a minute.
#include <memory>
#include <optional>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Event.h"
#include "engine/platform/Application.h"

class MemoryJanitor {
public:
    static constexpr double PressureIntervalSeconds = 60.0;

    /// Starts a release labelled `where`, or hands back the one in flight (then nothing else happens).
    static std::shared_ptr<eng::UnloadAssetsOperation> UnloadNow(const std::string& where);
    /// A release labelled `where` + " (pendiente: <reason>)" when a reason is pending; else none.
    static std::shared_ptr<eng::UnloadAssetsOperation> UnloadIfPending(const std::string& where);
    /// Keeps the first reason only.
    static void MarkPending(const std::string& reason);
    static void ClearPending();
    static bool HasPending() { return state().pendingReason.has_value(); }
    static std::optional<std::string> pendingReason() { return state().pendingReason; }

    /// Start-of-process state: no release, nothing pending, handlers off.
    static void ResetStaticState();
    /// Once the first scene has loaded: listens to the engine's memory notifications (once).
    static void SubscribeMemoryNotifications();

private:
    static void PressureStep(const std::string& reason);
    static void OnLowMemory() { PressureStep("aviso de memoria baja"); }
    static void OnMemoryUsageChanged(eng::ApplicationMemoryUsage level);

    struct State {
        std::shared_ptr<eng::UnloadAssetsOperation> currentUnload;
        std::optional<std::string> pendingReason;
        double lastPressureUnloadTime;
        eng::Subscription lowMemory, usage;
        bool subscribed = false;
    };
    static State& state();
};
