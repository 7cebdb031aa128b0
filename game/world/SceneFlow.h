#pragma once
// Process start of the game's scene flow: every static service back to its start state, and the
// scene manager's loaded-scene notifications routed to the scene-load gate and, once the first
// scene is in, the memory janitor's memory handlers.
class SceneFlow {
public:
    /// Call once before the first scene loads (tests get it from every static reset).
    static void StartProcess();
    /// Routes scene-loaded notifications; safe to call again.
    static void Install();
};
