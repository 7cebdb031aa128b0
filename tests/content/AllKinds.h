/*
 * Gives the content tests one component and one asset that together cover the field kinds of scene
 * and asset files. Each type's Describe pairs a name with a member, and this name is the key used
 * in the JSON. The component's methods record what bound calls passed to them, so a test can see
 * which object was called and with what.
 */
#pragma once
// Component and settings types with every field kind.
#include <string>
#include <vector>

#include "engine/content/ContentFields.h"
#include "engine/core/GameObject.h"
#include "engine/content/Resources.h"
#include "engine/core/TypeRegistry.h"

enum class RideMode { Walk, Ride, Race };
// The names stand in the order of the enumerators, since the position links them: "Race" is third,
// like RideMode::Race. A new mode needs its name at the same place.
template <> struct eng::EnumNames<RideMode> { static constexpr std::array names{"Walk", "Ride", "Race"}; };

class TrackSettings : public eng::Asset {
public:
    // A default stays when the file leaves the field out; a file with just topSpeed and laps keeps
    // the title "Race".
    float topSpeed = 120;
    int laps = 3;
    std::string title = "Race";
    std::vector<float> gears;
    eng::AssetRef<eng::TextAsset> notes;
    static void Describe(eng::AssetBuilder<TrackSettings>& t) {
        t.Field("topSpeed", &TrackSettings::topSpeed).Field("laps", &TrackSettings::laps)
            .Field("title", &TrackSettings::title).Field("gears", &TrackSettings::gears).Field("notes", &TrackSettings::notes);
    }
};

class AllKinds : public eng::Behaviour {
public:
    int i = 1;
    float f = 2;
    bool b = false;
    RideMode mode = RideMode::Walk;
    std::string s = "s";
    eng::Vector2 v2;
    eng::Vector3 v3;
    eng::Vector4 v4;
    eng::Quaternion q = eng::Quaternion::identity;
    eng::Color c;
    std::vector<int> ints;
    std::vector<std::string> names;
    eng::Handle<eng::GameObject> other;
    eng::Handle<AllKinds> peer;
    std::vector<eng::Handle<eng::GameObject>> others;
    eng::AssetRef<TrackSettings> settings;
    eng::AssetRef<eng::Template> templ;
    eng::ResourceRef resource;
    eng::MethodBinding onClick;
    std::vector<eng::MethodBinding> onHold;

    // These results are left out of Describe, so they are not content fields and a built copy
    // starts with them at their defaults.
    int added = 0;
    std::string label;
    float scaled = 0;
    int pings = 0;
    // Adds up instead of storing, so a binding called twice with 5 shows as 10.
    void Add(int n) { added += n; }
    void SetLabel(const std::string& t) { label = t; }
    void Scale(float x) { scaled = x; }
    void Ping() { ++pings; }

    static void Describe(eng::TypeBuilder<AllKinds>& t) {
        t.Field("i", &AllKinds::i).Field("f", &AllKinds::f).Field("b", &AllKinds::b).Field("mode", &AllKinds::mode)
            .Field("s", &AllKinds::s).Field("v2", &AllKinds::v2).Field("v3", &AllKinds::v3).Field("v4", &AllKinds::v4)
            .Field("q", &AllKinds::q).Field("c", &AllKinds::c).Field("ints", &AllKinds::ints)
            .Field("names", &AllKinds::names).Field("other", &AllKinds::other).Field("peer", &AllKinds::peer)
            .Field("others", &AllKinds::others).Field("settings", &AllKinds::settings).Field("templ", &AllKinds::templ)
            .Field("resource", &AllKinds::resource).Field("onClick", &AllKinds::onClick)
            .Field("onHold", &AllKinds::onHold);
        // The four methods cover the argument kinds of a binding: whole number, text, decimal
        // number and none.
        t.Method("Add", &AllKinds::Add).Method("SetLabel", &AllKinds::SetLabel).Method("Scale", &AllKinds::Scale)
            .Method("Ping", &AllKinds::Ping);
    }
};

