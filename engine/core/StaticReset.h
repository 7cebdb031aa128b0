#pragma once
// Every piece of static state registers a reset here; tests run them all between cases.
#include <functional>

namespace eng {

class StaticReset {
public:
    /// Registers a reset; returns true so it can initialise a static: `static bool r = StaticReset::Register(...)`.
    static bool Register(std::function<void()> reset, int order = 0);
    /// Runs every registered reset, lower order first.
    static void ResetAll();
};

}  // namespace eng
