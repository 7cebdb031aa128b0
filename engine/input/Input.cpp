/*
 * Turns SDL events and scripted input into a snapshot that game code polls. FeedEvent and the
 * scripted key, mouse and touch setters only fill queues and pending fields; Sample, run from the
 * registered system's OnInput, moves these into the current state, so key, pointer and touch polls
 * stay stable between two samples. Sample also computes the axes, from held keys, mouse movement
 * or a scripted override. Everything sits in one shared State without locks, so feeding, sampling
 * and polling must not overlap across threads.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/math/Mathf.h"
#include "engine/platform/Screen.h"

namespace eng {

namespace {

// Length of the per-key arrays, so Count has to stay above every real key value.
constexpr int kKeys = static_cast<int>(KeyCode::Count);

// One key change waiting for Sample, which replays the queue in arrival order.
struct KeyEvent {
    KeyCode key;
    bool pressed;
};
struct PendingTouch {
    int fingerId;
    TouchPhase phase;
    Vector2 position;
};

// Uses unscaled time, so axis smoothing keeps its speed when game time is slowed or paused.
class InputSystem final : public EngineSystem {
public:
    InputSystem() { order = -1000; }
    void OnInput() override { Input::Sample(Time::unscaledDeltaTime()); }
};

// Holds current values beside their pending twins; Sample is the point where pending becomes
// current. The down and up flags last for one sample, while held persists until a release. The
// system object is embedded here, so its address stays valid as long as the State does.
struct State {
    std::array<bool, kKeys> held{}, down{}, up{};
    std::vector<KeyEvent> queue;
    Vector2 mouse, pendingMouse;
    bool mouseSet = false;
    Vector2 mouseDelta, pendingMouseDelta;
    float wheel = 0, pendingWheel = 0;
    std::vector<InputAxis> axes;
    // Smoothed values carry over from one sample to the next. The transparent comparator allows
    // lookup by string_view without building a string.
    std::map<std::string, float, std::less<>> values, raw;
    std::map<std::string, float, std::less<>> scriptedAxes;
    std::set<std::string, std::less<>> warned;
    std::vector<Touch> touches;
    std::vector<PendingTouch> pendingTouches;
    std::map<long long, int> sdlFingers;  // SDL finger id -> our finger id
    Vector3 acceleration;
    bool touchSupported = false;
    bool registered = false;
    InputSystem system;
};

// Sets names and keys only; gravity, sensitivity, dead zone and snap keep the defaults of
// InputAxis.
InputAxis KeyAxis(std::string name, KeyCode neg, KeyCode pos, KeyCode altNeg, KeyCode altPos) {
    InputAxis a;
    a.name = std::move(name);
    a.negativeButton = neg;
    a.positiveButton = pos;
    a.altNegativeButton = altNeg;
    a.altPositiveButton = altPos;
    return a;
}
InputAxis Button(std::string name, KeyCode k, KeyCode alt) {
    InputAxis a = KeyAxis(std::move(name), KeyCode::None, k, KeyCode::None, alt);
    // Rates are per second, so a 0.016 s sample allows a step of 16 and the value goes from 0 to 1
    // in a single sample.
    a.gravity = 1000;
    a.sensitivity = 1000;
    a.snap = false;
    return a;
}
InputAxis MouseAxis(std::string name, int axis, float sensitivity) {
    InputAxis a;
    a.name = std::move(name);
    a.type = AxisType::MouseMovement;
    a.mouseAxis = axis;
    a.sensitivity = sensitivity;
    a.gravity = 0;
    // GetAxis applies the dead zone to mouse axes as well, so 0 is needed to let the smallest
    // movements through.
    a.dead = 0;
    a.snap = false;
    return a;
}

// KeyCode::None marks an unused slot; Valid filters it out wherever the keys are read.
std::vector<InputAxis> DefaultAxes() {
    return {KeyAxis("Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D),
            KeyAxis("Vertical", KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W),
            Button("Fire1", KeyCode::LeftControl, KeyCode::Mouse0),
            Button("Fire2", KeyCode::LeftAlt, KeyCode::Mouse1),
            Button("Fire3", KeyCode::LeftShift, KeyCode::Mouse2),
            Button("Jump", KeyCode::Space, KeyCode::None),
            MouseAxis("Mouse X", 0, 0.1f),
            MouseAxis("Mouse Y", 1, 0.1f),
            MouseAxis("Mouse ScrollWheel", 2, 0.1f),
            Button("Submit", KeyCode::Return, KeyCode::KeypadEnter),
            Button("Cancel", KeyCode::Escape, KeyCode::None)};
}

// Built on first use, so it works during static initialization whatever the order of source files.
// It is never deleted, which keeps it usable during static destruction too.
State& S() {
    static State* s = [] {
        auto* st = new State;
        st->axes = DefaultAxes();
        return st;
    }();
    return *s;
}

// Registered during static initialization. The reset also drops axes added or changed through
// SetAxis, and it removes the system and clears the flag together, so that the next EnsureSystem
// call adds it again.
bool resetRegistered = StaticReset::Register([] {
    auto& s = S();
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.queue.clear();
    s.mouse = s.pendingMouse = s.mouseDelta = s.pendingMouseDelta = {};
    s.mouseSet = false;
    s.wheel = s.pendingWheel = 0;
    s.axes = DefaultAxes();
    s.values.clear();
    s.raw.clear();
    s.scriptedAxes.clear();
    s.warned.clear();
    s.touches.clear();
    s.pendingTouches.clear();
    s.sdlFingers.clear();
    s.acceleration = {};
    s.touchSupported = false;
    Runtime::RemoveSystem(&s.system);
    s.registered = false;
});

// Must guard every array access by a caller's key: it rejects None, Count and anything outside
// them.
bool Valid(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
int Idx(KeyCode k) { return static_cast<int>(k); }
// Relies on five consecutive mouse codes starting at Mouse0. Other button numbers become None,
// which later checks ignore.
KeyCode MouseKey(int button) {
    return button >= 0 && button <= 4 ? static_cast<KeyCode>(Idx(KeyCode::Mouse0) + button) : KeyCode::None;
}

// Finds an axis for the polling methods and logs an unknown name once until the next reset, so
// polling every frame does not flood the log. The pointer goes into the axes vector: do not keep
// it across SetAxis, which may reallocate, or a reset.
const InputAxis* Axis(std::string_view name) {
    Input::EnsureSystem();
    for (auto& a : S().axes)
        if (a.name == name) return &a;
    auto& s = S();
    if (s.warned.emplace(name).second) Log::ErrorF("Input axis \"{}\" is not set up", name);
    return nullptr;
}

// Looks at keys alone, negative ones included, so a scripted axis value does not make GetButton
// true.
bool AnyOf(const InputAxis& a, const std::array<bool, kKeys>& keys) {
    for (KeyCode k : {a.positiveButton, a.altPositiveButton, a.negativeButton, a.altNegativeButton})
        if (Valid(k) && keys[Idx(k)]) return true;
    return false;
}

// A scripted value wins over the keys and is returned without inversion. Otherwise opposite keys
// cancel to 0, and two keys for the same side still count as 1.
float RawTarget(const InputAxis& a) {
    auto& s = S();
    if (auto it = s.scriptedAxes.find(a.name); it != s.scriptedAxes.end()) return it->second;
    auto on = [&](KeyCode k) { return Valid(k) && s.held[Idx(k)]; };
    float v = 0;
    if (on(a.positiveButton) || on(a.altPositiveButton)) v += 1;
    if (on(a.negativeButton) || on(a.altNegativeButton)) v -= 1;
    return a.invert ? -v : v;
}

// Scancodes name physical positions, so the mapping ignores the keyboard layout. The range
// arithmetic needs the same consecutive order in both enums. SDL puts 0 after 9 in both digit
// rows, so the zeros are handled in the switch. Unmapped keys give None and are dropped by
// FeedEvent.
KeyCode FromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<KeyCode>(Idx(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<KeyCode>(Idx(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<KeyCode>(Idx(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return static_cast<KeyCode>(Idx(KeyCode::Keypad1) + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_INSERT: return KeyCode::Insert;
        case SDL_SCANCODE_HOME: return KeyCode::Home;
        case SDL_SCANCODE_END: return KeyCode::End;
        case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_MINUS: return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
        case SDL_SCANCODE_COMMA: return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD: return KeyCode::Period;
        case SDL_SCANCODE_SLASH: return KeyCode::Slash;
        case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
        case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return KeyCode::Quote;
        case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
        default: return KeyCode::None;
    }
}

}  // namespace

const char* KeyName(KeyCode k) {
    // A negative value turns into a huge unsigned one, so this single comparison covers both ends.
    auto i = static_cast<size_t>(k);
    return i < EnumNames<KeyCode>::names.size() ? EnumNames<KeyCode>::names[i] : "None";
}

// Ignores case and tries the enum names first, then the short names, then a single digit: "5"
// becomes Alpha5. An unknown name gives None. The cast from index to key needs the name table to
// follow the enum values.
KeyCode KeyFromName(std::string_view name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < EnumNames<KeyCode>::names.size(); ++i) {
        std::string n;
        for (const char* p = EnumNames<KeyCode>::names[i]; *p; ++p) n += static_cast<char>(std::tolower(*p));
        if (n == lower) return static_cast<KeyCode>(i);
    }
    static const std::map<std::string, KeyCode, std::less<>> shortNames{
        {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow}, {"up", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow}, {"enter", KeyCode::Return}, {"left shift", KeyCode::LeftShift},
        {"right shift", KeyCode::RightShift}, {"left ctrl", KeyCode::LeftControl},
        {"right ctrl", KeyCode::RightControl}, {"left alt", KeyCode::LeftAlt}, {"right alt", KeyCode::RightAlt},
        {"esc", KeyCode::Escape}, {"mouse 0", KeyCode::Mouse0}, {"mouse 1", KeyCode::Mouse1},
        {"mouse 2", KeyCode::Mouse2}};
    if (auto it = shortNames.find(lower); it != shortNames.end()) return it->second;
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9')
        return static_cast<KeyCode>(Idx(KeyCode::Alpha0) + (lower[0] - '0'));
    return KeyCode::None;
}

void Input::EnsureSystem() {
    auto& s = S();
    if (s.registered) return;
    // Set before AddSystem, so a nested call would return early instead of adding the system
    // twice.
    s.registered = true;
    Runtime::AddSystem(&s.system);
}

// The key queries read the last sample, so an event fed since then is not visible yet. Mouse
// buttons go through the same three arrays.
bool Input::GetKey(KeyCode k) { EnsureSystem(); return Valid(k) && S().held[Idx(k)]; }
bool Input::GetKeyDown(KeyCode k) { EnsureSystem(); return Valid(k) && S().down[Idx(k)]; }
bool Input::GetKeyUp(KeyCode k) { EnsureSystem(); return Valid(k) && S().up[Idx(k)]; }
bool Input::GetMouseButton(int b) { return GetKey(MouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return GetKeyDown(MouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return GetKeyUp(MouseKey(b)); }
// Mouse buttons count as well, because they share the key array.
bool Input::anyKey() {
    EnsureSystem();
    return std::any_of(S().held.begin(), S().held.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() {
    EnsureSystem();
    return std::any_of(S().down.begin(), S().down.end(), [](bool b) { return b; });
}
Vector3 Input::mousePosition() { EnsureSystem(); return {S().mouse.x, S().mouse.y, 0}; }
Vector2 Input::mouseScrollDelta() { EnsureSystem(); return {0, S().wheel}; }

// Gives the smoothed value with the dead zone applied on reading; the stored value is untouched,
// so smoothing continues below the threshold. An axis added since the last sample reads 0.
float Input::GetAxis(std::string_view name) {
    const InputAxis* a = Axis(name);
    if (!a) return 0;
    auto it = S().values.find(name);
    float v = it == S().values.end() ? 0 : it->second;
    return Mathf::Abs(v) < a->dead ? 0 : v;
}

// Gives the target before smoothing, with no dead zone; for mouse axes it is the same number that
// Sample stores for GetAxis.
float Input::GetAxisRaw(std::string_view name) {
    const InputAxis* a = Axis(name);
    if (!a) return 0;
    auto it = S().raw.find(name);
    return it == S().raw.end() ? 0 : it->second;
}

bool Input::GetButton(std::string_view name) {
    const InputAxis* a = Axis(name);
    return a && AnyOf(*a, S().held);
}
bool Input::GetButtonDown(std::string_view name) {
    const InputAxis* a = Axis(name);
    return a && AnyOf(*a, S().down);
}
bool Input::GetButtonUp(std::string_view name) {
    const InputAxis* a = Axis(name);
    return a && AnyOf(*a, S().up);
}

int Input::touchCount() { EnsureSystem(); return static_cast<int>(S().touches.size()); }
// A bad index is logged and gives a default Touch, so callers should loop up to touchCount.
Touch Input::GetTouch(int index) {
    EnsureSystem();
    if (index < 0 || index >= touchCount()) {
        Log::ErrorF("Input.GetTouch: index {} out of range (touch count {})", index, touchCount());
        return {};
    }
    return S().touches[index];
}
// Refers to the live list, which Sample edits in place; copy it to keep touches beyond the current
// frame.
const std::vector<Touch>& Input::touches() { EnsureSystem(); return S().touches; }
bool Input::touchSupported() { return S().touchSupported; }
bool Input::multiTouchEnabled() { return true; }
Vector3 Input::acceleration() { EnsureSystem(); return S().acceleration; }

// Replaces the axis of the same name or appends a new one. A replaced axis keeps its smoothed
// value, which then moves on under the new settings.
void Input::SetAxis(const InputAxis& axis) {
    for (auto& a : S().axes)
        if (a.name == axis.name) { a = axis; return; }
    S().axes.push_back(axis);
}
// Unlike Axis, this neither logs a missing name nor registers the system.
const InputAxis* Input::FindAxis(std::string_view name) {
    for (auto& a : S().axes)
        if (a.name == name) return &a;
    return nullptr;
}

// Takes effect at the next Sample and stays held until a matching release, from a script or from
// the real key.
void Input::SetScriptedKey(KeyCode k, bool held) {
    EnsureSystem();
    if (Valid(k)) S().queue.push_back({k, held});
}
void Input::SetScriptedMouseButton(int button, bool held) { SetScriptedKey(MouseKey(button), held); }
void Input::SetScriptedMousePosition(Vector2 p) {
    EnsureSystem();
    S().pendingMouse = p;
    S().mouseSet = true;
}
// Adds up, so several calls before one Sample are summed with each other and with real mouse
// motion.
void Input::AddScriptedMouseDelta(Vector2 d, float wheel) {
    EnsureSystem();
    S().pendingMouseDelta = S().pendingMouseDelta + d;
    S().pendingWheel += wheel;
}
// Stays in force until cleared or reset, and replaces the axis result from the next Sample on. On
// a mouse axis it also bypasses sensitivity and inversion.
void Input::SetScriptedAxis(std::string_view name, float value) {
    if (!Axis(name)) return;
    S().scriptedAxes[std::string(name)] = Mathf::Clamp(value, -1.0f, 1.0f);
}
// A key axis then eases back from its current value toward whatever the held keys ask for.
void Input::ClearScriptedAxis(std::string_view name) {
    if (auto it = S().scriptedAxes.find(name); it != S().scriptedAxes.end()) S().scriptedAxes.erase(it);
}
// Works by pressing the real key behind the axis, so GetKey and any other axis on that key see it
// too. For "Submit" that is Return.
void Input::SetScriptedButton(std::string_view name, bool held) {
    const InputAxis* a = Axis(name);
    if (!a) return;
    KeyCode k = Valid(a->positiveButton) ? a->positiveButton : a->altPositiveButton;
    SetScriptedKey(k, held);
}
void Input::SetScriptedTouch(int fingerId, TouchPhase phase, Vector2 position) {
    EnsureSystem();
    S().pendingTouches.push_back({fingerId, phase, position});
}
// Stored directly, so it is readable at once without waiting for Sample.
void Input::SetScriptedAcceleration(const Vector3& g) { S().acceleration = g; }
void Input::SetTouchSupported(bool on) { S().touchSupported = on; }

// Only records what happened; call it for the pending events before Sample if they are to count in
// that frame.
void Input::FeedEvent(const SDL_Event& e) {
    auto& s = S();
    float h = static_cast<float>(Screen::height());
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat adds nothing, since held already lasts until the release.
            if (e.key.repeat) break;
            if (KeyCode k = FromScancode(e.key.keysym.scancode); k != KeyCode::None)
                s.queue.push_back({k, e.type == SDL_KEYDOWN});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL numbers left, middle, right; the game numbers left, right, middle.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2 : e.button.button - 1;
            if (KeyCode k = MouseKey(b); k != KeyCode::None) s.queue.push_back({k, e.type == SDL_MOUSEBUTTONDOWN});
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL measures y down from the top, the game up from the bottom: at height 600, y =
            // 100 becomes 500. The relative motion is negated to match.
            s.pendingMouse = {static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y)};
            s.mouseSet = true;
            s.pendingMouseDelta = s.pendingMouseDelta + Vector2{static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)};
            break;
        case SDL_MOUSEWHEEL:
            s.pendingWheel += e.wheel.preciseY;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            s.touchSupported = true;
            long long id = static_cast<long long>(e.tfinger.fingerId);
            // Gives a new finger the lowest number not in use: with 0 and 2 taken it gets 1. SDL
            // ids can be large and arbitrary, while these stay small.
            if (e.type == SDL_FINGERDOWN && !s.sdlFingers.count(id)) {
                int next = 0;
                for (bool used = true; used; ++next) {
                    used = false;
                    for (auto& [k, v] : s.sdlFingers) used |= v == next;
                    if (!used) break;
                }
                s.sdlFingers[id] = next;
            }
            auto it = s.sdlFingers.find(id);
            // Motion or release of a finger with no recorded press, for example one put down
            // before a reset, is ignored.
            if (it == s.sdlFingers.end()) break;
            // SDL finger positions run from 0 to 1, so they are scaled to the screen and y is
            // flipped: 0.25 at height 800 gives 600.
            Vector2 p{e.tfinger.x * Screen::width(), (1 - e.tfinger.y) * h};
            TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                            : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            s.pendingTouches.push_back({it->second, ph, p});
            if (e.type == SDL_FINGERUP) s.sdlFingers.erase(it);
            break;
        }
        default: break;
    }
}

// Advances input by one frame. Keys and mouse come before the axes, which read them. Each call
// clears the down and up flags, so a second call in the same frame would lose presses before the
// game sees them.
void Input::Sample(float dt) {
    auto& s = S();
    s.down.fill(false);
    s.up.fill(false);
    for (auto& ev : s.queue) {
        int i = Idx(ev.key);
        // Only real changes set a flag; a repeated press is ignored. A press and release within
        // one frame leave held false but set both down and up, so a quick tap still shows in
        // GetKeyDown.
        if (ev.pressed && !s.held[i]) { s.held[i] = true; s.down[i] = true; }
        else if (!ev.pressed && s.held[i]) { s.held[i] = false; s.up[i] = true; }
    }
    s.queue.clear();

    // Position persists when nothing moved, whereas the deltas below fall back to 0.
    if (s.mouseSet) s.mouse = s.pendingMouse;
    s.mouseSet = false;
    s.mouseDelta = s.pendingMouseDelta;
    s.wheel = s.pendingWheel;
    s.pendingMouseDelta = {};
    s.pendingWheel = 0;

    for (auto& a : s.axes) {
        // Map references stay valid while other axes are inserted. A new axis starts at 0.
        float& v = s.values[a.name];
        float& r = s.raw[a.name];
        if (a.type == AxisType::MouseMovement) {
            auto it = s.scriptedAxes.find(a.name);
            float d = a.mouseAxis == 0 ? s.mouseDelta.x : a.mouseAxis == 1 ? s.mouseDelta.y : s.wheel;
            // Mouse movement is already an amount per frame, so it is neither smoothed nor
            // multiplied by dt: 10 pixels at 0.1 give 1.
            v = r = it != s.scriptedAxes.end() ? it->second : d * a.sensitivity * (a.invert ? -1.0f : 1.0f);
            continue;
        }
        float target = RawTarget(a);
        r = target;
        // A small tolerance so that n equal steps land exactly on the target.
        auto toward = [&](float goal, float rate) {
            // With rate 3 and dt 0.1 the value goes 0.3, 0.6, 0.9 and then 1, since the last gap
            // is smaller than a step.
            float step = rate * dt;
            v = Mathf::Abs(goal - v) <= step + 1e-5f ? goal : v + (goal > v ? step : -step);
        };
        if (target != 0) {
            // On a change of direction, snap starts from 0 rather than first travelling back from
            // the old side.
            if (a.snap && v * target < 0) v = 0;
            toward(target, a.sensitivity);
        } else {
            toward(0, a.gravity);
        }
    }

    // Touches: one report of Ended/Canceled, then the finger is gone; untouched fingers read Stationary.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Reset before the pending reports are applied, so a finger with no news reads as still, with
    // no movement.
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = dt;
    }
    for (auto& p : s.pendingTouches) {
        auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == p.fingerId; });
        if (p.phase == TouchPhase::Began) {
            // A press for a finger already listed counts as movement. This also covers a release
            // and a new press under the same number within one frame.
            if (it != s.touches.end()) {
                it->deltaPosition = p.position - it->position;
                it->position = p.position;
                it->phase = TouchPhase::Moved;
            } else {
                Touch t;
                t.fingerId = p.fingerId;
                t.phase = TouchPhase::Began;
                t.position = p.position;
                t.deltaTime = dt;
                s.touches.push_back(t);
            }
            continue;
        }
        // Scripts can report a finger that was never pressed; it is logged and skipped rather than
        // created.
        if (it == s.touches.end()) {
            Log::WarningF("Input: touch {} is not down; ignoring {}", p.fingerId,
                          EnumNames<TouchPhase>::names[static_cast<int>(p.phase)]);
            continue;
        }
        // Summed over the frame: moves from 0 to 5 and then to 12 give a delta of 12, not 7.
        it->deltaPosition = it->deltaPosition + (p.position - it->position);
        it->position = p.position;
        // A finger that began this frame keeps Began until the next frame.
        if (it->phase != TouchPhase::Began || p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled)
            it->phase = p.phase;
    }
    s.pendingTouches.clear();
}

}  // namespace eng
