// The headless runner and probe: runs scenes on the virtual clock without a window and answers
// JSON-lines commands on stdin with one JSON line each on stdout.
//
//   build/app/probe --content content [--prefs DIR] [--seed N]
//   {"cmd":"load","scene":"Garage","world":"City"}   {"cmd":"frames","n":30}   {"cmd":"quit"}
//   {"cmd":"switch_world","scene":"Port-New-V2"} (or "index") starts a world-scene switch;
//   {"cmd":"world_switches"} lists each one's callbacks, success and frame.
//
// Every answer is {"ok":true,...} or {"ok":false,"error":"..."}; bad input never stops the probe.
// Log lines go to stderr only with MOTOCITY_LOG=1, so stdout carries answers alone.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fmt/format.h>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "app/probe/ChallengeCommands.h"
#include "app/probe/DeviceCommands.h"
#include "app/probe/Fixture.h"
#include "app/probe/WorldSwitch.h"
#include "engine/prefs/Prefs.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Layers.h"
#include "sdk/Analytics.h"
#include <filesystem>
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Random.h"
#include "engine/scene/SceneManager.h"
#include "game/world/SceneFlow.h"

using eng::Json;

namespace probe {

ENG_COMPONENT(ProbeFixture, eng::Behaviour);

// Thrown by Fail and turned into the {"ok":false,"error":...} answer in Answer. It does not derive
// from std::exception, so Answer needs its own catch clause for it.
struct Failure {
    std::string message;
};
// Being noreturn, it may end a function that has to return a value, as at the end of Handle, and
// the code after a failed check can rely on what was checked.
[[noreturn]] void Fail(std::string message) { throw Failure{std::move(message)}; }

// "ok" is written last, so a field of that name passed in by a caller is overwritten. Without
// fields the answer is just {"ok":true}.
Json Ok(Json fields = Json::object()) {
    fields["ok"] = true;
    return fields;
}

/// A whole number from `lo` to `hi`; anything else (text, fractions, 1e30, 2^32 + 1) is refused.
long long RequireInt(const Json& v, const char* what, long long lo, long long hi) {
    // An unsigned value above INT64_MAX has to be caught before get<long long>, which would wrap
    // it: 18446744073709551615 would read as -1 and pass a range that includes -1. Numbers written
    // with a point or an exponent are parsed as floats, so even 5.0 is refused here.
    bool whole = v.is_number_integer() && !(v.is_number_unsigned() && v.get<unsigned long long>() > INT64_MAX);
    if (!whole || v.get<long long>() < lo || v.get<long long>() > hi)
        Fail(fmt::format("\"{}\" must be a whole number from {} to {}", what, lo, hi));
    return v.get<long long>();
}

/// A finite number within what a float holds.
float RequireFloat(const Json& v, const char* what) {
    // The comparison is negated so that NaN, for which every comparison is false, is refused too.
    // The bound lies just under the largest float (about 3.4028e38), so the cast below cannot
    // overflow.
    if (!v.is_number() || !(std::fabs(v.get<double>()) <= 3.4e38)) Fail(fmt::format("\"{}\" must be a number", what));
    return static_cast<float>(v.get<double>());
}

// ---- things other parts of the engine will provide -------------------------------------------

Json Vec(const eng::Vector3& v);
// Both conversions are defined further down, next to the field commands; Raycast and Spawn need
// the declarations here.
eng::Vector3 ToVec(const Json& v, const char* what);

/// Nearest hit of a ray: point, distance, object, layer, tag.
Json Raycast(const Json& cmd) {
    if (!cmd.contains("from") || !cmd.contains("dir")) Fail("\"from\" and \"dir\" are required");
    eng::Vector3 from = ToVec(cmd["from"], "from");
    eng::Vector3 dir = ToVec(cmd["dir"], "dir");
    // The squared length is compared, so this refuses directions shorter than about 1e-6:
    // [0.0000001, 0, 0] has a squared length of 1e-14 and fails.
    if (dir.sqrMagnitude() < 1e-12f) Fail("\"dir\" must not be zero");
    float max = cmd.contains("max") ? RequireFloat(cmd["max"], "max") : 1000.0f;
    // The range takes in the signed and the unsigned way to write the same 32 bits: -1 and
    // 4294967295 both end up as a mask with every bit set.
    int mask = cmd.contains("mask") ? static_cast<int>(RequireInt(cmd["mask"], "mask", INT32_MIN, UINT32_MAX))
                                    : eng::Physics::kDefaultRaycastLayers;
    eng::RaycastHit hit;
    // A miss is a good answer with "hit" false and no other fields, so a script must look at "hit"
    // before it reads "point" or "distance".
    if (!eng::Physics::Raycast(from, dir, hit, max, mask)) return Ok({{"hit", false}});
    // A hit that carries no collider still answers, with empty names and tag and layer 0.
    eng::GameObject* go = hit.collider ? hit.collider->gameObject() : nullptr;
    return Ok({{"hit", true}, {"point", Vec(hit.point)}, {"normal", Vec(hit.normal)}, {"distance", hit.distance},
               {"object", go ? go->name() : ""}, {"layer", go ? go->layer() : 0},
               {"layerName", go ? eng::Layers::LayerToName(go->layer()) : ""}, {"tag", go ? go->tag() : ""}});
}

/// Analytics events from index `since` on, with their ordered parameters.
Json AnalyticsEvents(long since) {
    // Made an array from the start, so that no events gives [] and not null; the same holds for
    // each event's parameters.
    Json out = Json::array();
    for (const auto& e : sdk::Analytics::EventsSince(since)) {
        Json params = Json::array();
        for (const auto& p : e.parameters) params.push_back({{"name", p.name}, {"value", p.value}});
        out.push_back({{"index", e.index}, {"name", e.name}, {"parameters", params}, {"time", e.time}});
    }
    return out;
}

// ---- objects and components -------------------------------------------------------------------

std::string PathOf(const eng::GameObject* go) {
    // Grows from the object up to its root by putting each parent in front: "Wheel", then
    // "Bike/Wheel", then "City/Bike/Wheel". FindObject accepts the result, but siblings that share
    // a name share a path, so a path does not always lead back to the same object.
    std::string p = go->name();
    for (auto* t = go->transform()->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
    return p;
}

// The scene of objects that outlive scene loads is appended last. Searches that take the first
// match therefore prefer an object in a loaded scene over one of the same name kept across loads.
std::vector<eng::Scene> AllScenes() {
    auto scenes = eng::Scenes::Loaded();
    scenes.push_back(eng::Scenes::DontDestroyOnLoad());
    return scenes;
}

// Depth first, with the parent before its children. This order decides which object counts as the
// first match in FindObject and RequireComponent.
void Walk(eng::GameObject* go, const std::function<void(eng::GameObject*)>& fn) {
    fn(go);
    for (auto* c : go->transform()->children()) Walk(c->gameObject(), fn);
}

// Nothing here looks at the active state, so the callers choose what to do with inactive objects.
// The walk has no early exit either; a caller that has its answer lets the remaining calls do
// nothing.
void ForEachObject(const std::function<void(eng::GameObject*)>& fn) {
    for (auto s : AllScenes())
        for (auto* r : s.GetRootGameObjects()) Walk(r, fn);
}

/// An object by name or path "A/B/C", inactive ones too; active ones win.
eng::GameObject* FindObject(const std::string& path) {
    // The loop below runs one step past the last character, so the final segment is stored without
    // needing a slash after it: "A/B" gives "A" and "B". An empty path gives one empty segment,
    // which matches only an object with an empty name.
    std::vector<std::string> segs;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            segs.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    eng::GameObject *active = nullptr, *inactive = nullptr;
    ForEachObject([&](eng::GameObject* go) {
        const eng::GameObject* g = go;
        // Compares from the last segment upwards while climbing the parents, so a path need not
        // start at a root: "Bike/Wheel" also finds "City/Bike/Wheel".
        for (size_t i = segs.size(); i-- > 0;) {
            // `g` is null when the path has more segments than the object has ancestors, which is
            // no match.
            if (!g || g->name() != segs[i]) return;
            auto* p = g->transform()->parent();
            g = p ? p->gameObject() : nullptr;
        }
        // The first active match in walk order is kept. An inactive one is only remembered for the
        // case that no active match turns up anywhere, so the walk has to go through all scenes.
        if (go->activeInHierarchy()) {
            if (!active) active = go;
        } else if (!inactive) {
            inactive = go;
        }
    });
    return active ? active : inactive;
}

// The object named by the command's "object", never null: a missing key, a value that is not text
// and an unknown path each end in Fail.
eng::GameObject* RequireObject(const Json& cmd) {
    if (!cmd.contains("object") || !cmd["object"].is_string()) Fail("\"object\" must be an object name or path");
    std::string path = cmd["object"].get<std::string>();
    eng::GameObject* go = FindObject(path);
    if (!go) Fail("no object \"" + path + "\"");
    return go;
}

std::string RequireString(const Json& cmd, const char* key) {
    if (!cmd.contains(key) || !cmd[key].is_string()) Fail(std::string("\"") + key + "\" must be a string");
    return cmd[key].get<std::string>();
}

/// Builds a content template at a pose, as a mission spawns its cars: {"template", "position"[, "yaw"]}.
Json Spawn(const Json& cmd) {
    // All arguments are checked before anything is built, so a refused command leaves the scenes
    // as they were.
    std::string path = RequireString(cmd, "template");
    if (!cmd.contains("position")) Fail("\"position\" is required");
    eng::Vector3 at = ToVec(cmd["position"], "position");
    float yaw = cmd.contains("yaw") ? RequireFloat(cmd["yaw"], "yaw") : 0.0f;
    auto t = eng::Resources::Load<eng::Template>(path);
    if (!t) Fail("no template \"" + path + "\"");
    // The yaw is the middle of the three Euler angles, a turn about the vertical y axis; the other
    // two stay zero, so the object is built upright.
    eng::GameObject* go = eng::Instantiate(*t, at, eng::Quaternion::Euler(0, yaw, 0));
    if (!go) Fail("template \"" + path + "\" could not be built");
    // Only the name is returned, not a path. When several objects carry it, a later command using
    // that name gets the first active one in walk order.
    return Ok({{"object", go->name()}});
}


/// The component named in the command: on the given object, or the first of its type anywhere.
eng::Component* RequireComponent(const Json& cmd) {
    // IsA also accepts derived types, so a base type finds whatever component derives from it.
    // Components without type information are passed over, which is why callers may use c->type()
    // on the result without a check.
    std::string type = RequireString(cmd, "component");
    const eng::TypeInfo* ti = eng::TypeRegistry::Find(type);
    if (!ti) Fail("unknown component type \"" + type + "\"");
    if (cmd.contains("object")) {
        eng::GameObject* go = RequireObject(cmd);
        for (auto& c : go->components())
            if (c->type() && c->type()->IsA(ti)) return c.get();
        // A given object that lacks the component is an error; the search does not go on to other
        // objects.
        Fail("\"" + PathOf(go) + "\" has no " + type);
    }
    // The walk cannot be stopped, so once `found` is set the callback returns at once for every
    // further object. Unlike FindObject, this search gives active objects no preference: the first
    // in walk order wins, inactive or not.
    eng::Component* found = nullptr;
    ForEachObject([&](eng::GameObject* go) {
        if (found) return;
        for (auto& c : go->components())
            if (c->type() && c->type()->IsA(ti)) {
                found = c.get();
                return;
            }
    });
    if (!found) Fail("no " + type + " in the loaded scenes");
    return found;
}

// Saves references as {"object": path, "component": type} in place of file ids. A reference
// printed by "get" can thus be passed back to "set", where ToFileValue reads the same form.
class Writer : public eng::SaveContext {
public:
    Json RefOf(const eng::Object* target) override {
        if (!target) return nullptr;
        auto* comp = dynamic_cast<const eng::Component*>(target);
        // A component is named through the object it sits on, with its type added below; a plain
        // game object has no "component" key. A target that is neither of the two has no path and
        // is written as null.
        auto* go = comp ? comp->gameObject() : dynamic_cast<const eng::GameObject*>(target);
        if (!go) return nullptr;
        Json r{{"object", PathOf(go)}};
        if (comp && comp->type()) r["component"] = comp->type()->name;
        return r;
    }
};

// The counterpart for loading: it resolves the {"ext": [slot, generation]} pairs that ToFileValue
// makes, by way of the handle table and without ids from a scene file.
class Reader : public eng::LoadContext {
public:
    // This name opens the text of load errors; Set looks for "probe: /" to cut it off again, so
    // the two must change together.
    Reader() { file = "probe"; }
    eng::Object* Resolve(const Json& ref) override {
        // Checks sign and size before the narrowing get<uint32_t> below, which would otherwise cut
        // a larger number down to some other valid slot.
        auto u32 = [](const Json& n) { return n.is_number_unsigned() && n.get<unsigned long long>() <= UINT32_MAX; };
        const Json e = ref.contains("ext") ? ref["ext"] : Json();
        if (e.is_array() && e.size() == 2 && u32(e[0]) && u32(e[1]))
            return eng::HandleTable::Get(e[0].get<uint32_t>(), e[1].get<uint32_t>());
        // The message names the form a user types, not the "ext" form, because ToFileValue has
        // already replaced every reference that was written correctly.
        Error("expected {\"object\": path}");
        return nullptr;
    }
};

/// References in probe values are {"object": path[, "component": type]}; files use ids, so turn
/// them into direct references before the field codec sees them.
Json ToFileValue(const Json& v) {
    // Arrays are converted element by element, at any depth, so a list of references can be set in
    // one command. Values that are not references come back unchanged.
    if (v.is_array()) {
        Json out = Json::array();
        for (auto& e : v) out.push_back(ToFileValue(e));
        return out;
    }
    if (!v.is_object() || !v.contains("object") || !v["object"].is_string()) return v;
    // The path is looked up now, so a reference to an unknown object fails before the field codec
    // is called.
    eng::GameObject* go = FindObject(v["object"].get<std::string>());
    if (!go) Fail("no object \"" + v["object"].get<std::string>() + "\"");
    const eng::Object* target = go;
    if (v.contains("component")) {
        // RequireComponent reads its target from a command, so a small one is built with just the
        // two keys it needs.
        Json pick{{"component", v["component"]}, {"object", v["object"]}};
        target = RequireComponent(pick);
    }
    // A slot and a generation identify the live object directly. As an example, {"object":"Bike"}
    // becomes {"ext":[12,3]} if that object has slot 12 and generation 3.
    return Json{{"ext", Json::array({target->handleSlot(), target->handleGeneration()})}};
}

Json Vec(const eng::Vector3& v) { return Json::array({v.x, v.y, v.z}); }

eng::Vector3 ToVec(const Json& v, const char* what) {
    // The shape is tested first, so [1,"a",2] gets the "[x, y, z]" message. RequireFloat then adds
    // the range test for each number, which refuses [1e39,0,0].
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        Fail(std::string(what) + " must be [x, y, z]");
    return {RequireFloat(v[0], what), RequireFloat(v[1], what), RequireFloat(v[2], what)};
}

// Transform values the probe reads and writes besides serialised fields.
bool TransformGet(eng::Transform* t, const std::string& field, Json& out) {
    // Rotations are given as Euler angles, never as a quaternion, and each has two accepted names.
    // False means that the name is unknown and `out` is untouched; Get turns that into an error.
    if (field == "position") out = Vec(t->position());
    else if (field == "rotation" || field == "eulerAngles") out = Vec(t->eulerAngles());
    else if (field == "localPosition") out = Vec(t->localPosition());
    else if (field == "localRotation" || field == "localEulerAngles") out = Vec(t->localEulerAngles());
    else if (field == "localScale") out = Vec(t->localScale());
    else return false;
    return true;
}

// Accepts the same names as TransformGet. Set relies on this, since it answers by reading the same
// field back; a name added to one belongs in the other.
bool TransformSet(eng::Transform* t, const std::string& field, const Json& v) {
    if (field == "position") t->SetPosition(ToVec(v, "position"));
    else if (field == "rotation" || field == "eulerAngles") t->SetEulerAngles(ToVec(v, "rotation"));
    else if (field == "localPosition") t->SetLocalPosition(ToVec(v, "localPosition"));
    else if (field == "localRotation" || field == "localEulerAngles") t->SetLocalEulerAngles(ToVec(v, "localRotation"));
    else if (field == "localScale") t->SetLocalScale(ToVec(v, "localScale"));
    else return false;
    return true;
}

// Expects a component from RequireComponent, whose type is known to be present. The error names
// the component's real type, which may be derived from the one asked for.
const eng::FieldInfo& RequireField(eng::Component* c, const std::string& field) {
    const eng::FieldInfo* f = c->type()->FindField(field);
    if (!f) Fail(c->type()->name + " has no field \"" + field + "\"");
    return *f;
}

// ---- commands ---------------------------------------------------------------------------------

Json SceneList() {
    // Also the answer of the load commands, so a script sees at once which scenes its load left
    // behind. "active" is empty text when there is no valid active scene.
    Json list = Json::array();
    eng::Scene active = eng::SceneManager::GetActiveScene();
    for (int i = 0; i < eng::SceneManager::sceneCount(); ++i) {
        eng::Scene s = eng::SceneManager::GetSceneAt(i);
        list.push_back({{"name", s.name()}, {"buildIndex", s.buildIndex()}, {"loaded", s.isLoaded()},
                        {"active", s == active}, {"roots", s.GetRootGameObjects().size()}});
    }
    return Ok({{"scenes", list}, {"active", active.IsValid() ? active.name() : ""}});
}

// Loads a scene by build index or name and returns once the load has been carried out; a failed
// load throws. `before` is one past the newest log entry: if that has index 41, only entries from
// 42 on are blamed on this load.
void RequestLoad(const Json& which, eng::LoadSceneMode mode) {
    // The load's own line says whether it failed; other errors (a bad field in the scene) do not.
    long before = eng::Log::History().empty() ? 0 : eng::Log::History().back().index + 1;
    if (which.is_number_integer()) {
        // RequireInt comes before the cast, so an index such as 4294967296 is refused and not
        // narrowed to scene 0.
        eng::SceneManager::LoadScene(static_cast<int>(RequireInt(which, "scene", 0, INT32_MAX)), mode);
    } else if (which.is_string()) {
        eng::SceneManager::LoadScene(which.get<std::string>(), mode);
    } else {
        Fail("a scene is a build index or a name");
    }
    // Carries out the requested load now and not in a later frame. Without it the log search below
    // would run too early, and the scene list in the answer would not show the new scene.
    eng::SceneManager::FlushPendingLoads();
    for (const auto& e : eng::Log::History())
        if (e.index >= before && e.level == eng::LogLevel::Error && e.text.find("couldn't be loaded") != std::string::npos) Fail(e.text);
}

// Runs frames of the virtual clock, counted by "n" or, with `seconds` set, by the game time "t".
// "dt" is the length of one frame and defaults to a thirtieth of a second.
Json Advance(const Json& cmd, bool seconds) {
    // One command runs at most this many frames, however its time is split.
    constexpr long long kMaxFrames = 10'000'000;
    float dt = 1.0f / 30.0f;
    if (cmd.contains("dt")) {
        if (!cmd["dt"].is_number() || !(cmd["dt"].get<double>() >= 1e-6) || cmd["dt"].get<double>() > 1)
            Fail("\"dt\" must be a number of seconds from 0.000001 to 1");
        dt = cmd["dt"].get<float>();
    }
    if (seconds) {
        if (!cmd.contains("t") || !cmd["t"].is_number() || !(cmd["t"].get<double>() >= 0) || cmd["t"].get<double>() > 86400)
            Fail("\"t\" must be a number of seconds from 0 to 86400");
        // Both values can be in range and still ask for far too much: 86400 seconds at a "dt" of
        // 0.000001 is 86.4 billion frames. At the default step the same day is about 2.6 million
        // frames and passes.
        if (cmd["t"].get<double>() / dt > static_cast<double>(kMaxFrames))
            Fail(fmt::format("\"t\" / \"dt\" is more than {} frames", kMaxFrames));
        eng::Runtime::AdvanceSeconds(cmd["t"].get<float>(), dt);
    } else {
        if (!cmd.contains("n")) Fail("\"n\" is missing");
        eng::Runtime::AdvanceFrames(static_cast<int>(RequireInt(cmd["n"], "n", 0, kMaxFrames)), dt);
    }
    // Both clocks are reported because the "timescale" command can make them run apart.
    return Ok({{"time", eng::Time::time()}, {"unscaledTime", eng::Time::unscaledTime()},
               {"frame", eng::Time::frameCount()}});
}

// An object that is not there is a good answer with "exists" false, so a script can ask again and
// again until something appears. Only a missing or non-text "object" is an error.
Json Find(const Json& cmd) {
    std::string path = RequireString(cmd, "object");
    eng::GameObject* go = FindObject(path);
    if (!go) return Ok({{"exists", false}});
    return Ok({{"exists", true}, {"path", PathOf(go)}, {"active", go->activeInHierarchy()},
               {"activeSelf", go->activeSelf()}, {"position", Vec(go->transform()->position())},
               {"rotation", Vec(go->transform()->eulerAngles())}, {"layer", go->layer()},
               {"layerName", eng::Layers::LayerToName(go->layer())}, {"tag", go->tag()},
               {"scene", go->scene().name()}});
}

// Rigid-body state the probe reads and writes besides serialised fields.
bool BodyGet(eng::Rigidbody* b, const std::string& field, Json& out) {
    // These names are tried before the serialised fields, so they win over a field of the same
    // name. On false `out` is untouched and Get goes on to the field table.
    if (field == "position") out = Vec(b->position());
    else if (field == "rotation") out = Vec(b->rotation().eulerAngles());
    else if (field == "velocity") out = Vec(b->velocity());
    else if (field == "angularVelocity") out = Vec(b->angularVelocity());
    else return false;
    return true;
}

bool BodySet(eng::Rigidbody* b, const std::string& field, const Json& v) {
    // These go through the body's own setters and not through its transform. A rotation is turned
    // from Euler angles into a quaternion, so reading it back may give other numbers for the same
    // turn, such as 270 for -90.
    if (field == "position") b->SetPosition(ToVec(v, "position"));
    else if (field == "rotation") b->SetRotation(eng::Quaternion::Euler(ToVec(v, "rotation")));
    else if (field == "velocity") b->SetVelocity(ToVec(v, "velocity"));
    else if (field == "angularVelocity") b->SetAngularVelocity(ToVec(v, "angularVelocity"));
    else return false;
    return true;
}

// Reads in three ways: a Transform by the names in TransformGet alone, a Rigidbody by BodyGet
// first, and everything else, other Rigidbody fields included, through the type's field table.
Json Get(const Json& cmd) {
    std::string field = RequireString(cmd, "field");
    eng::Component* c = RequireComponent(cmd);
    Json out;
    if (auto* t = dynamic_cast<eng::Transform*>(c)) {
        // No fallback to the field table here: for a Transform, the names in TransformGet are all
        // there is.
        if (!TransformGet(t, field, out)) Fail("Transform has no field \"" + field + "\"");
    } else if (auto* b = dynamic_cast<eng::Rigidbody*>(c); b && BodyGet(b, field, out)) {
    } else {
        // The Writer turns object references into paths, so the value can be read by a person and
        // given back to "set".
        Writer w;
        out = RequireField(c, field).save(c, w);
    }
    return Ok({{"object", PathOf(c->gameObject())}, {"component", c->type()->name}, {"field", field}, {"value", out}});
}

// Each successful way out ends in Get, so the answer shows what the component holds afterwards,
// which need not be the value that was sent.
Json Set(const Json& cmd) {
    std::string field = RequireString(cmd, "field");
    if (!cmd.contains("value")) Fail("\"value\" is missing");
    eng::Component* c = RequireComponent(cmd);
    const Json& value = cmd["value"];
    if (auto* t = dynamic_cast<eng::Transform*>(c)) {
        if (!TransformSet(t, field, value)) Fail("Transform has no field \"" + field + "\"");
        return Get(cmd);
    }
    // The setter runs inside the condition: true means the value has been stored. With false
    // nothing was changed, and the field table below gets its turn.
    if (auto* b = dynamic_cast<eng::Rigidbody*>(c); b && BodySet(b, field, value)) return Get(cmd);
    const eng::FieldInfo& f = RequireField(c, field);
    Writer w;
    // Taken before the load so that a failed one can be undone. ToFileValue also comes before the
    // load, so an unknown object in the value throws while the field is still untouched.
    Json before = f.save(c, w);
    Json fileValue = ToFileValue(value);
    Reader r;
    // Marks where this load's log entries begin, so that the search below does not pick up an
    // older error.
    size_t logBefore = eng::Log::History().size();
    {
        eng::LoadContext::PathScope s(r, field);
        f.load(c, fileValue, r);
    }
    // Resolving references can add errors of its own, so `errors` is read only after this call.
    r.RunFixups();
    if (r.errors) {
        std::string msg = "bad value";
        for (size_t i = logBefore; i < eng::Log::History().size(); ++i)
            if (eng::Log::History()[i].level == eng::LogLevel::Error) {
                msg = eng::Log::History()[i].text;
                // Cuts the eight characters of "probe: /" so that the type name can go in front:
                // "probe: /speed: bad number" on a type Bike is answered as "Bike.speed: bad
                // number". A text that starts differently is kept whole.
                if (msg.rfind("probe: /", 0) == 0) msg = msg.substr(8);
                break;
            }
        // Put the old value back: a list may have been half filled.
        Reader undo;
        // `before` was saved in the probe's own form with paths, so it needs the same conversion
        // as the user's value. A fresh Reader keeps the errors and fixups of the failed load out
        // of this one.
        f.load(c, ToFileValue(before), undo);
        undo.RunFixups();
        Fail(c->type()->name + "." + msg);
    }
    return Get(cmd);
}

Json Call(const Json& cmd) {
    std::string method = RequireString(cmd, "method");
    eng::Component* c = RequireComponent(cmd);
    const eng::MethodInfo* m = c->type()->FindMethod(method);
    if (!m) Fail(c->type()->name + " has no bindable method \"" + method + "\"");
    // A missing "arg" becomes null, which each kind other than None refuses with its own message.
    const Json arg = cmd.contains("arg") ? cmd["arg"] : Json();
    eng::CallArg a;
    switch (m->arg) {
        // A method without a parameter ignores an "arg" that was sent along.
        case eng::ArgKind::None: break;
        case eng::ArgKind::Int:
            // The unsigned test stops values that would wrap in get<long long>, as
            // 18446744073709551615 would to -1. Floats are taken when they are whole, so 3.0 is
            // passed as 3 while 3.5 is refused.
            if (arg.is_number_integer() && arg.get<long long>() >= INT32_MIN && arg.get<long long>() <= INT32_MAX &&
                !(arg.is_number_unsigned() && arg.get<unsigned long long>() > INT32_MAX))
                a = arg.get<int>();
            else if (arg.is_number_float() && std::floor(arg.get<double>()) == arg.get<double>() &&
                     std::fabs(arg.get<double>()) <= INT32_MAX)
                a = static_cast<int>(arg.get<double>());
            else Fail(method + " takes an int \"arg\" from -2147483648 to 2147483647");
            break;
        case eng::ArgKind::Float:
            a = RequireFloat(arg, "arg");
            break;
        case eng::ArgKind::String:
            if (!arg.is_string()) Fail(method + " takes a string \"arg\"");
            a = arg.get<std::string>();
            break;
        case eng::ArgKind::Bool:
            if (!arg.is_boolean()) Fail(method + " takes a boolean \"arg\"");
            a = arg.get<bool>();
            break;
    }
    // Runs at once, between frames. The answer only says what was called; the effect has to be
    // read with other commands, and what the method starts over time needs "frames" or "seconds"
    // to go on.
    m->Call(c, a);
    return Ok({{"object", PathOf(c->gameObject())}, {"component", c->type()->name}, {"method", method}});
}

Json PrefsGet(const Json& cmd) {
    std::string key = RequireString(cmd, "key");
    // "exists" tells a stored value from the default that the getters give for an unknown key.
    Json out{{"key", key}, {"exists", eng::Prefs::HasKey(key)}};
    std::string type = cmd.contains("type") ? RequireString(cmd, "type") : std::string();
    if (type == "int") out["value"] = eng::Prefs::GetInt(key);
    else if (type == "float") out["value"] = eng::Prefs::GetFloat(key);
    else if (type == "string") out["value"] = eng::Prefs::GetString(key);
    else if (type.empty()) {
        // Without a "type" all three readings are returned, for the caller to pick the one that
        // fits. An empty "type" counts as none.
        out["int"] = eng::Prefs::GetInt(key);
        out["float"] = eng::Prefs::GetFloat(key);
        out["string"] = eng::Prefs::GetString(key);
    } else {
        Fail("\"type\" must be int, float or string");
    }
    return Ok(out);
}

Json PrefsSet(const Json& cmd) {
    std::string key = RequireString(cmd, "key");
    if (!cmd.contains("value")) Fail("\"value\" is missing");
    const Json& v = cmd["value"];
    std::string type = cmd.contains("type") ? RequireString(cmd, "type") : std::string();
    // Without a "type" the JSON form decides: 5 is stored as an int, 5.0 as a float. With
    // "type":"float" the 5 skips this branch and is stored as a float by the next one.
    if ((type.empty() || type == "int") && v.is_number_integer()) {
        // A whole number outside 32 bits is an error and does not fall through to float:
        // 3000000000 is refused unless "type" is "float".
        eng::Prefs::SetInt(key, static_cast<int>(RequireInt(v, "value", INT32_MIN, INT32_MAX)));
    } else if ((type.empty() || type == "float") && v.is_number()) {
        eng::Prefs::SetFloat(key, RequireFloat(v, "value"));
    } else if ((type.empty() || type == "string") && v.is_string()) {
        eng::Prefs::SetString(key, v.get<std::string>());
    } else {
        Fail("\"value\" must be an int, a float or a string (matching \"type\" if given)");
    }
    // The value is kept for the session either way; the answer says whether it reached the disk.
    if (!eng::Prefs::Save()) Fail("the preferences could not be saved; \"" + key + "\" is kept in memory only");
    return Ok({{"key", key}});
}

Json LogSince(const Json& cmd) {
    long since = cmd.contains("since") ? static_cast<long>(RequireInt(cmd["since"], "since", 0, INT64_MAX)) : 0;
    Json lines = Json::array();
    // "next" is what to send as "since" the next time. After entries 10 and 11 it is 12; with
    // nothing new it stays at the value sent, so no entry is skipped or repeated.
    long next = since;
    for (auto& e : eng::Log::History()) {
        if (e.index < since) continue;
        lines.push_back({{"index", e.index}, {"level", eng::ToString(e.level)}, {"text", e.text}});
        next = e.index + 1;
    }
    return Ok({{"lines", lines}, {"next", next}});
}

Json Objects(const Json& cmd) {
    Json list = Json::array();
    // Lists inactive objects too, as well as those kept across scene loads. "active" takes the
    // parents into account, so an enabled object under a disabled one shows false.
    ForEachObject([&](eng::GameObject* go) {
        list.push_back({{"path", PathOf(go)}, {"active", go->activeInHierarchy()}, {"scene", go->scene().name()}});
    });
    return Ok({{"objects", list}});
}

// Picks the command by name and returns its answer; every refusal leaves as an exception for
// Answer to catch. `quit` is set by the "quit" command alone and otherwise left as it was.
Json Handle(const Json& cmd, bool& quit) {
    if (!cmd.is_object()) Fail("a command is a JSON object");
    if (!cmd.contains("cmd") || !cmd["cmd"].is_string()) Fail("\"cmd\" is missing");
    std::string name = cmd["cmd"].get<std::string>();
    if (name == "load") {
        if (!cmd.contains("scene")) Fail("\"scene\" is missing");
        RequestLoad(cmd["scene"], eng::LoadSceneMode::Single);
        // The first load is complete before this one begins, so the world is added to the new
        // scene and not to the old ones. If it fails, the command answers with an error but the
        // first scene stays loaded.
        if (cmd.contains("world") && !cmd["world"].is_null()) RequestLoad(cmd["world"], eng::LoadSceneMode::Additive);
        return SceneList();
    }
    if (name == "load_additive") {
        if (!cmd.contains("scene")) Fail("\"scene\" is missing");
        RequestLoad(cmd["scene"], eng::LoadSceneMode::Additive);
        return SceneList();
    }
    if (name == "scenes") return SceneList();
    if (name == "frames") return Advance(cmd, false);
    if (name == "seconds") return Advance(cmd, true);
    if (name == "axis") {
        std::string axis = RequireString(cmd, "name");
        if (!cmd.contains("value")) Fail("\"value\" must be a number");
        float v = RequireFloat(cmd["value"], "value");
        if (!(v >= -1 && v <= 1)) Fail("\"value\" must be from -1 to 1");
        // Checked here so that a misspelt axis is reported to the script.
        if (!eng::Input::FindAxis(axis)) Fail("unknown axis \"" + axis + "\"");
        eng::Input::SetScriptedAxis(axis, v);
        return Ok({{"name", axis}, {"value", v}});
    }
    if (name == "key") {
        std::string key = RequireString(cmd, "name");
        if (!cmd.contains("down") || !cmd["down"].is_boolean()) Fail("\"down\" must be true or false");
        bool down = cmd["down"].get<bool>();
        // A key by its code name ("X", "G", "Space") or a named button ("Jump").
        eng::KeyCode code = eng::KeyFromName(key);
        // A key code is tried first, so a name that is both a key and a button sets the key.
        if (code != eng::KeyCode::None) eng::Input::SetScriptedKey(code, down);
        else if (eng::Input::FindAxis(key)) eng::Input::SetScriptedButton(key, down);
        else Fail("unknown key or button \"" + key + "\"");
        return Ok({{"name", key}, {"down", down}});
    }
    if (name == "help") return Ok({{"help", std::string(device::HelpText()) + "\n" + challenge::HelpText()}});
    // These two groups come before the commands below, so a name they accept hides one of the same
    // name further down. Device commands refuse by throwing device::Refused, which Answer catches.
    if (Json answer; device::Handle(name, cmd, answer)) return Ok(answer);
    {
        Json answer;
        std::string error;
        // Challenge commands refuse through `error` and still return true; this turns the text
        // into the exception that the other commands use.
        if (challenge::Handle(name, cmd, answer, error)) {
            if (!error.empty()) Fail(error);
            return Ok(answer);
        }
    }
    if (name == "find") return Find(cmd);
    if (name == "objects") return Objects(cmd);
    if (name == "get") return Get(cmd);
    if (name == "set") return Set(cmd);
    if (name == "call") return Call(cmd);
    if (name == "prefs_get") return PrefsGet(cmd);
    if (name == "prefs_set") return PrefsSet(cmd);
    if (name == "log") return LogSince(cmd);
    if (name == "events") {
        long since = cmd.contains("since") ? static_cast<long>(RequireInt(cmd["since"], "since", 0, INT32_MAX)) : 0;
        Json events = AnalyticsEvents(since);
        // "next" is found by counting, which relies on event indices running on without gaps from
        // `since`: three events from 5 on give 8.
        return Ok({{"events", events}, {"next", since + static_cast<long>(events.size())}});
    }
    if (name == "raycast") return Raycast(cmd);
    if (name == "spawn") return Spawn(cmd);
    if (name == "switch_world") {
        std::string error;
        // An id of 0 means that no switch was started, and `error` then says why.
        int id = WorldSwitches::Start(cmd, error);
        if (!id) Fail(error);
        return Ok({{"id", id}});
    }
    if (name == "world_switches") return Ok({{"switches", WorldSwitches::Report()}});
    if (name == "timescale") {
        // The value is optional: without it the command only reads the scale. Zero is allowed.
        if (cmd.contains("value")) {
            if (!cmd["value"].is_number() || !(cmd["value"].get<double>() >= 0) || cmd["value"].get<double>() > 100)
                Fail("\"value\" must be a number from 0 to 100");
            eng::Time::SetTimeScale(cmd["value"].get<float>());
        }
        return Ok({{"timeScale", eng::Time::timeScale()}});
    }
    if (name == "quit") {
        // Only sets the flag. The command is still answered, and the loop in main stops after that
        // line has been written.
        quit = true;
        return Ok();
    }
    Fail("unknown command \"" + name + "\"");
}

/// The one-line answer to one command line; never throws.
std::string Answer(const std::string& line, bool& quit) {
    // The catch clauses go from special to general: a parse error is also a std::exception, so it
    // has to come first to get its "bad JSON" text.
    Json answer;
    try {
        Json cmd = Json::parse(line);
        answer = Handle(cmd, quit);
    } catch (const Failure& f) {
        answer = {{"ok", false}, {"error", f.message}};
    } catch (const device::Refused& f) {
        answer = {{"ok", false}, {"error", f.message}};
    } catch (const Json::parse_error& e) {
        answer = {{"ok", false}, {"error", std::string("bad JSON: ") + e.what()}};
    } catch (const std::exception& e) {
        answer = {{"ok", false}, {"error", e.what()}};
    }
    // Indent -1 keeps the answer on one line, and line breaks inside texts are escaped. Broken
    // UTF-8, from an object name for instance, is replaced instead of making dump throw, which
    // would happen outside the try.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Returns the exit code, so that main can print the reason and leave in one statement.
int Usage(const char* why) {
    std::fprintf(stderr, "probe: %s\nusage: probe [--content DIR] [--prefs DIR] [--seed N]\n", why);
    return 2;
}

}  // namespace probe

// The fuzz target drives Answer itself.
#ifndef MOTOCITY_PROBE_NO_MAIN
int main(int argc, char** argv) {
    using namespace probe;
    std::string content, prefs;
    long long seed = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on to the value, so the loop does not read it as an option afterwards. At the
        // end of the arguments it gives null, which is reported as a missing value.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--content" || a == "--prefs" || a == "--seed") {
            const char* v = value();
            if (!v) return Usage(("missing value after " + a).c_str());
            if (a == "--content") content = v;
            else if (a == "--prefs") prefs = v;
            else {
                char* end = nullptr;
                seed = std::strtoll(v, &end, 10);
                // The whole text must be digits that fit 32 bits without a sign, so "12x" and an
                // empty value are refused. strtoll clamps a number that is too long to the largest
                // long long, which the upper bound catches. The initial -1 can then only mean that
                // no seed was given.
                if (!*v || *end || seed < 0 || seed > 0xFFFFFFFFLL) return Usage("--seed takes a whole number");
            }
        } else if (a == "--help" || a == "-h") {
            std::fprintf(stderr, "probe: runs scenes headless and answers JSON-lines commands\n"
                                 "usage: probe [--content DIR] [--prefs DIR] [--seed N]\n%s\n%s\n", device::HelpText(),
                         challenge::HelpText());
            return 0;
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }

    // Answers own stdout; the log goes to stderr when asked for.
    eng::Log::SetConsole(false);
    // Unset, empty and "0" all leave the log off.
    if (const char* l = std::getenv("MOTOCITY_LOG"); l && *l && std::string(l) != "0")
        eng::Log::AddSink([](const eng::LogEntry& e) { std::fprintf(stderr, "[%s] %s\n", eng::ToString(e.level), e.text.c_str()); });
    // Root and seed are set before StartProcess, so that whatever the services load or draw at
    // random already uses them.
    if (!content.empty()) eng::Resources::SetRoot(content);
    if (seed >= 0) eng::Random::InitState(static_cast<uint32_t>(seed));
    // --prefs DIR, else the environment's or the user's data directory.
    eng::Prefs::Open(prefs.empty() ? eng::Prefs::DefaultDirectory() : std::filesystem::path(prefs));
    // The game's static services start as in the game, and scene loads reach the load gate.
    SceneFlow::StartProcess();

    std::string line;
    bool quit = false;
    // Ends on "quit" or when stdin closes; both ways pass through the save and the clean-up below.
    while (!quit && std::getline(std::cin, line)) {
        // Blank lines, also the lone "\r" of Windows line ends, get no answer, so answers match
        // the commands that were sent one to one.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Flushed for each answer: a script on a pipe waits for it before sending its next
        // command, and a buffered answer would leave both sides waiting.
        std::cout << Answer(line, quit) << '\n' << std::flush;
    }
    // Saves what the game itself changed during the run; "prefs_set" has already saved its own
    // values.
    eng::Prefs::Save();
    eng::Runtime::Reset();  // frees the loaded scenes and running routines
    return 0;
}
#endif
