#pragma once
// Keys, mouse, touches, the accelerometer and named axes and buttons. State changes only at the
// start of a frame (the input phase), so every behaviour in one frame sees the same values.
// Sources: SDL events in the window, and the scripted source used by tests and the probe; both
// feed the same pending queue.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
template <> struct EnumNames<TouchPhase> {
    static constexpr std::array names{"Began", "Moved", "Stationary", "Ended", "Canceled"};
};

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;       ///< pixels, origin bottom-left
    Vector2 deltaPosition;  ///< movement since the previous frame
    float deltaTime = 0;    ///< seconds since the previous change
    int tapCount = 1;
};

enum class AxisType { KeyOrMouseButton, MouseMovement };

/// One named axis or button, as the input settings define it.
struct InputAxis {
    std::string name;
    KeyCode negativeButton = KeyCode::None, positiveButton = KeyCode::None;
    KeyCode altNegativeButton = KeyCode::None, altPositiveButton = KeyCode::None;
    float gravity = 3;      ///< units per second back to 0 with no button held
    float dead = 0.001f;    ///< below this the value reads 0
    float sensitivity = 3;  ///< units per second toward the target (a multiplier for mouse axes)
    bool snap = true;       ///< jumps to 0 when the opposite direction is pressed
    bool invert = false;
    AxisType type = AxisType::KeyOrMouseButton;
    int mouseAxis = 0;      ///< 0 x, 1 y, 2 scroll wheel
};

class Input {
public:
    // Keys and mouse buttons: held, pressed this frame, released this frame.
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool anyKey();
    static bool anyKeyDown();
    /// Pixels, origin bottom-left; z is 0.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();

    /// Smoothed axis value in -1..1 (mouse axes: movement times sensitivity). Unknown names log once and read 0.
    static float GetAxis(std::string_view name);
    /// The unsmoothed -1, 0 or 1 (mouse axes: as GetAxis).
    static float GetAxisRaw(std::string_view name);
    /// A named button: any of the axis' keys held / pressed / released.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    static int touchCount();
    /// Touch by index in 0..touchCount-1 (a default touch, with a log line, outside it).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported();
    static bool multiTouchEnabled();
    /// Device acceleration in g; zero on the desktop.
    static Vector3 acceleration();

    /// The axis table; starts with the defaults (Horizontal, Vertical, Mouse X/Y/ScrollWheel, Fire1-3, Jump,
    /// Submit, Cancel). Adding an axis with an existing name replaces it.
    static void SetAxis(const InputAxis& axis);
    static const InputAxis* FindAxis(std::string_view name);

    // Scripted source (tests, the probe, the headless runner). Takes effect at the next input phase.
    static void SetScriptedKey(KeyCode k, bool held);
    static void SetScriptedMouseButton(int button, bool held);
    static void SetScriptedMousePosition(Vector2 pixels);
    /// Mouse movement (pixels) and wheel for the next frame only.
    static void AddScriptedMouseDelta(Vector2 delta, float wheel = 0);
    /// Holds an axis at a raw value (-1..1) until cleared; GetAxis still smooths toward it.
    static void SetScriptedAxis(std::string_view name, float value);
    static void ClearScriptedAxis(std::string_view name);
    /// Holds a named button (its first key) down or up.
    static void SetScriptedButton(std::string_view name, bool held);
    /// A touch for the next frame: Began adds the finger, Moved/Stationary update it, Ended/Canceled
    /// report once and then remove it.
    static void SetScriptedTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void SetScriptedAcceleration(const Vector3& g);
    static void SetTouchSupported(bool on);

    /// Window events (keys, mouse, touch fingers).
    static void FeedEvent(const SDL_Event& e);
    /// The input phase: applies queued changes and advances axes by dt. Called by the input system.
    static void Sample(float dt);
    /// Registers the input system with the frame loop if it is not registered (done by every call above).
    static void EnsureSystem();
};

}  // namespace eng
