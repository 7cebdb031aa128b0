/*
 * Checks JSON commands and applies them to the engine's static state, which outlives the call, so
 * one command's settings stay for the next. Handle picks the function by name; that function tests
 * the fields, changes the engine and builds its answer mostly by reading the engine back. A bad
 * field throws Refused, which nothing here catches, so the caller of Handle must. Except in
 * Pointer, fields are checked and applied in turn, so a refusal over a later field leaves earlier
 * ones applied. Leaving out the optional fields turns the screen, app, network and locale commands
 * into plain queries.
 */
#pragma once
// The probe's device controls: what a phone would change under the game. Screen size and
// density, pointer presses and drags at screen pixels (through input and the UI event system,
// as a finger would), pause/resume and focus, network reachability, and the device locale and
// system language. Each command answers with the state it leaves.
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UiBridge.h"
#include "engine/ui/EventSystem.h"
#include "sdk/Device.h"

namespace probe::device {

using Json = nlohmann::json;

/// A bad command: the probe answers {"ok": false, "error": message}.
struct Refused {
    std::string message;
};

/// One line per command for {"cmd":"help"} and --help.
inline const char* HelpText() {
    // The raw string ends at the first closing parenthesis directly followed by a double quote, so
    // the help text itself must never contain that pair.
    return R"(commands (one JSON object per line; every answer is {"ok":true,...} or {"ok":false,"error":...}):
  {"cmd":"help"}                                      this list
  {"cmd":"load","scene":S[,"world":W]}                load a scene (build index or name) alone, with an optional world scene beside it
  {"cmd":"load_additive","scene":S}                   load a scene beside the loaded ones
  {"cmd":"scenes"}                                    the loaded scenes
  {"cmd":"frames","n":N[,"dt":T]}  {"cmd":"seconds","t":T[,"dt":T]}   advance the virtual clock
  {"cmd":"axis","name":A,"value":V}  {"cmd":"key","name":K,"down":B}    hold an input axis or key
  {"cmd":"find","object":P}  {"cmd":"objects"}        one object, or every object path
  {"cmd":"get"|"set","object":P,"component":C,"field":F[,"value":V]}   read or write a serialised field
  {"cmd":"call","object":P,"component":C,"method":M[,"arg":A]}          call a bindable method
  {"cmd":"prefs_get","key":K[,"type":T]}  {"cmd":"prefs_set","key":K,"value":V[,"type":T]}   the saved game
  {"cmd":"log"[,"since":I]}  {"cmd":"events"[,"since":I]}               log lines, analytics events
  {"cmd":"raycast","from":[x,y,z],"dir":[x,y,z][,"max":M,"mask":L]}    nearest physics hit
  {"cmd":"spawn","template":"AI_Cars/C/CarAI1","position":[x,y,z][,"yaw":D]}  build a template there
  {"cmd":"switch_world","scene":S|"index":I}          switch the world scene beside the riding scene through the reloader
  {"cmd":"world_switches"}                            each world switch with its callbacks and success
  {"cmd":"timescale"[,"value":V]}  {"cmd":"quit"}
device controls:
  {"cmd":"screen"[,"width":W,"height":H][,"dpi":D]}   screen size in pixels (both > 0) and density (> 0); answers the screen
  {"cmd":"pointer","action":"press"|"drag"|"release","x":X,"y":Y[,"id":F]}
                                                      a finger F (default 0) at screen pixels (origin bottom left, y up):
                                                      press puts it down, drag moves it there, release lifts it there.
                                                      Runs one frame so that the UI event system sees it; answers the
                                                      object the UI finds under a pointer ("hovered"; "" for none, and
                                                      after the last finger is lifted)
  {"cmd":"app"[,"paused":B][,"focused":B]}            pause/resume and focus changes; behaviours hear them at once
  {"cmd":"network","reachable":B[,"via":"carrier"|"local"]}   internet reachability for the game and the online services
                                                      (via defaults to local); {"cmd":"network"} alone answers it
  {"cmd":"locale"[,"locale":L][,"systemLanguage":S]}  device locale ("pt_BR", "pt-BR" or "pt"; "" for the system's) and the
                                                      system language by name ("English", "Portuguese", ...; "" to follow
                                                      the locale); answers language, region and system language)";
}

// The key must be present: operator[] on a const Json does not insert a missing key, and reading
// one is undefined. Callers therefore test contains first. Numbers and strings are refused, so 1
// does not pass for true.
inline bool Bool(const Json& cmd, const char* key) {
    if (!cmd[key].is_boolean()) throw Refused{std::string("\"") + key + "\" must be true or false"};
    return cmd[key].get<bool>();
}

// Reads the values back from the engine, so the answer shows what is in force even when the
// command changed nothing.
inline Json ScreenState() {
    return {{"width", eng::Screen::width()}, {"height", eng::Screen::height()}, {"dpi", eng::Screen::dpi()}};
}

inline Json Screen(const Json& cmd) {
    bool w = cmd.contains("width"), h = cmd.contains("height");
    if (w != h) throw Refused{"\"width\" and \"height\" go together"};
    if (w) {
        const Json &jw = cmd["width"], &jh = cmd["height"];
        // The type test comes first because get on a non-number would throw a Json error instead
        // of Refused; 1080.0 is refused too, being stored as a float. The range is tested as long
        // long, before narrowing: 4294967297 could otherwise turn into 1 as an int and be
        // accepted.
        if (!jw.is_number_integer() || !jh.is_number_integer() || jw.get<long long>() <= 0 || jh.get<long long>() <= 0 ||
            jw.get<long long>() > 16384 || jh.get<long long>() > 16384)
            throw Refused{"\"width\" and \"height\" must be whole numbers of pixels from 1 to 16384"};
        // Passing the current full-screen flag back in changes the size without asking for another
        // window mode.
        eng::Screen::SetResolution(jw.get<int>(), jh.get<int>(), eng::Screen::fullScreen());
    }
    if (cmd.contains("dpi")) {
        const Json& d = cmd["dpi"];
        // Written as not-above-zero rather than at-most-zero so that a NaN would be refused as
        // well.
        if (!d.is_number() || !(d.get<double>() > 0) || d.get<double>() > 10000)
            throw Refused{"\"dpi\" must be a number of dots per inch above 0 and at most 10000"};
        eng::Screen::SetDpi(d.get<float>());
    }
    return ScreenState();
}

// Every field is checked before the input system is touched, so a refused pointer command moves no
// finger and runs no frame.
inline Json Pointer(const Json& cmd) {
    if (!cmd.contains("action") || !cmd["action"].is_string()) throw Refused{"\"action\" must be press, drag or release"};
    std::string action = cmd["action"].get<std::string>();
    eng::TouchPhase phase;
    if (action == "press") phase = eng::TouchPhase::Began;
    else if (action == "drag") phase = eng::TouchPhase::Moved;
    else if (action == "release") phase = eng::TouchPhase::Ended;
    else throw Refused{"\"action\" must be press, drag or release"};
    // Points off the screen, negative ones included, are accepted up to a million pixels either
    // way. The finite test is needed beside the limit because a NaN compares false with 1e6 and
    // would slip through.
    for (const char* k : {"x", "y"})
        if (!cmd.contains(k) || !cmd[k].is_number() || !std::isfinite(cmd[k].get<double>()) ||
            std::fabs(cmd[k].get<double>()) > 1e6)
            throw Refused{"\"x\" and \"y\" must be screen pixels"};
    int id = 0;
    // Separate ids let a script hold several fingers at once; without one the command acts on
    // finger 0.
    if (cmd.contains("id")) {
        if (!cmd["id"].is_number_integer() || cmd["id"].get<long long>() < 0 || cmd["id"].get<long long>() > 9)
            throw Refused{"\"id\" must be a finger number from 0 to 9"};
        id = cmd["id"].get<int>();
    }
    eng::Vector2 at{cmd["x"].get<float>(), cmd["y"].get<float>()};
    // Touch support and the UI bridge are set up before the touch is scripted, so both are in
    // place when the frame below runs.
    eng::Input::SetTouchSupported(true);
    eng::UiBridge::Ensure();
    eng::Input::SetScriptedTouch(id, phase, at);
    // Each pointer command costs 1/30 s of game time: a press, one drag and a release take three
    // frames, or 0.1 s. Scripts that count frames must include these.
    eng::Runtime::AdvanceFrames(1, 1.0f / 30.0f);
    // Read only after the frame, since before it the event system has not yet handled this touch.
    // Null means nothing is under a pointer and is answered as an empty name.
    eng::GameObject* over = eng::ui::EventSystem::hovered();
    return {{"action", action}, {"id", id}, {"x", at.x}, {"y", at.y}, {"hovered", over ? over->name() : ""},
            {"frame", eng::Time::frameCount()}};
}

inline Json App(const Json& cmd) {
    if (cmd.contains("paused")) eng::Application::SetPaused(Bool(cmd, "paused"));
    if (cmd.contains("focused")) eng::Application::SetFocused(Bool(cmd, "focused"));
    return {{"paused", eng::Application::isPaused()}, {"focused", eng::Application::isFocused()}};
}

inline Json Network(const Json& cmd) {
    if (cmd.contains("reachable")) {
        bool on = Bool(cmd, "reachable");
        std::string via = cmd.contains("via") && cmd["via"].is_string() ? cmd["via"].get<std::string>() : "local";
        if (via != "local" && via != "carrier") throw Refused{"\"via\" must be carrier or local"};
        // "reachable" outweighs "via": false with "carrier" gives NotReachable, though a "via"
        // text must still be one of the two known words.
        eng::NetworkReachability r = !on               ? eng::NetworkReachability::NotReachable
                                     : via == "carrier" ? eng::NetworkReachability::ReachableViaCarrierDataNetwork
                                                        : eng::NetworkReachability::ReachableViaLocalAreaNetwork;
        eng::Application::SetInternetReachability(r);
        // The sdk keeps its own reachability with its own enum, so the same choice is made again
        // here. A new kind of connection must be added to both, or the game and the online
        // services would disagree.
        sdk::Device::SetInternetReachability(!on               ? sdk::Reachability::NotReachable
                                             : via == "carrier" ? sdk::Reachability::ViaCarrierDataNetwork
                                                                : sdk::Reachability::ViaLocalAreaNetwork);
    } else if (cmd.contains("via")) {
        throw Refused{"\"via\" needs \"reachable\""};
    }
    // The answer comes from the engine's side alone. Its enum value indexes the names table, so
    // the names must stand in enumerator order, counting from 0.
    auto r = eng::Application::internetReachability();
    return {{"reachable", r != eng::NetworkReachability::NotReachable},
            {"reachability", eng::EnumNames<eng::NetworkReachability>::names[static_cast<size_t>(r)]}};
}

inline Json Locale(const Json& cmd) {
    if (cmd.contains("locale")) {
        // The limit counts bytes, and an empty text passes. Only type and length are tested here,
        // not whether the locale exists.
        if (!cmd["locale"].is_string() || cmd["locale"].get<std::string>().size() > 32)
            throw Refused{"\"locale\" must be a locale text such as \"pt_BR\""};
        eng::Device::SetLocale(cmd["locale"].get<std::string>());
    }
    if (cmd.contains("systemLanguage")) {
        if (!cmd["systemLanguage"].is_string()) throw Refused{"\"systemLanguage\" must be a language name"};
        std::string name = cmd["systemLanguage"].get<std::string>();
        if (name.empty()) {
            eng::Application::ClearSystemLanguage();
        } else {
            const auto& names = eng::EnumNames<eng::SystemLanguage>::names;
            // An exact, case-sensitive search, so "english" does not match "English". The position
            // found becomes the enum value, which holds only while names follow the enumerators
            // from 0; ending at names.size() means no match.
            size_t i = 0;
            while (i < names.size() && name != names[i]) ++i;
            if (i == names.size()) throw Refused{"unknown system language \"" + name + "\""};
            eng::Application::SetSystemLanguage(static_cast<eng::SystemLanguage>(i));
        }
    }
    // Fetched after both changes, because a system language that follows the locale depends on the
    // locale just set.
    auto sys = eng::Application::systemLanguage();
    return {{"language", eng::Device::language()}, {"region", eng::Device::region()},
            {"systemLanguage", eng::EnumNames<eng::SystemLanguage>::names[static_cast<size_t>(sys)]}};
}

/// Answers a device command, or returns false when `name` is none of them.
inline bool Handle(const std::string& name, const Json& cmd, Json& answer) {
    // The answer is assigned only once the command has returned, so a thrown Refused or an unknown
    // name leaves the caller's answer untouched. No "ok" field is added here.
    if (name == "screen") answer = Screen(cmd);
    else if (name == "pointer") answer = Pointer(cmd);
    else if (name == "app") answer = App(cmd);
    else if (name == "network") answer = Network(cmd);
    else if (name == "locale") answer = Locale(cmd);
    else if (name == "help") answer = {{"help", HelpText()}};
    else return false;
    return true;
}

}  // namespace probe::device
