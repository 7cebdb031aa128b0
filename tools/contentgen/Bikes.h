#pragma once
// The player bikes: the eighteen bike templates (bikes/Bike<i>.json, one per garage bike index)
// and the riding base scene's objects that spawn, relay and sound them (the spawner, "THE MANAGER"
// with the dash and touch buttons, the engine-sound set-ups, the camera rig and a light).
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::bikes {

constexpr int kBikeCount = 18;

/// One bike of the garage catalogue as the templates need it.
struct BikeEntry {
    std::string model;         ///< the real bike it stands for, for the reader of the files
    std::string kind;          ///< a key of Tuning::frames: "scooter", "sport", "naked", "cross", "chopper", "gp", "tourer"
    std::string classCode;     ///< the garage class ("D", "M", "C", "A", "ZV", "HR")
    double powerBar, speedBar; ///< the garage bars (full bars 60 and 1250)
    int soundSet;              ///< 0 Sport, 1 SuperSport, 2 Cross, 3 Chopped
    std::string color, accent; ///< "#RRGGBB"
};

/// The frame of one kind of bike.
struct Frame {
    double wheelbase;  ///< m
    double mass;       ///< kg
    double steer;      ///< handlebar lock, degrees
    double idleRPM;    ///< rpm
};

/// How the garage bars become the drivetrain of a template.
struct Drive {
    double dashSpeedPerSpeedBar;  ///< dash km/h of top speed per speed-bar point
    double topGearRPM;            ///< engine rpm in top gear at the top speed
    double shiftUpRPM, shiftDownRPM;
    std::vector<double> gearSteps;  ///< ratio of each gear (reverse first) / top-gear ratio
    double launchTorque;          ///< N m at the rear wheel at power bar 0
    double launchTorquePerBar;    ///< N m per power-bar point
    double wheelieTorqueFactor;   ///< shiftPower / bikePower
    double drag;                  ///< 1/s
    double tyreRadius;            ///< m
    double maxLaunchTorque;       ///< N m: the rear tyre's grip
    std::array<double, 5> forwardFriction, sidewaysFriction;  ///< extremum slip and value, asymptote slip and value, stiffness
    double offRoadSideGrip;       ///< sideways stiffness of the cross bikes
    double wheelDampingRate;      ///< N m per rad/s
};

/// Everything tools/map/bikes.json says.
struct Tuning {
    std::vector<BikeEntry> catalogue;  ///< by bike index, kBikeCount of them
    std::map<std::string, Frame> frames;
    Drive drive;
};

/// Reads and checks tools/map/bikes.json: unknown keys, figures without a unit, bad ranges, a
/// class or sound set that differs from the garage's fixed tables all fail with file and place.
Tuning LoadTuning(const Node& root);

/// The drivetrain a bike gets from its bars: top speed in dash km/h, gear ratios and engine power.
struct Drivetrain {
    double topSpeed;             ///< LimitForwardSpeed, dash km/h
    std::vector<double> gears;   ///< reverse first
    double bikePower, shiftPower;
};
Drivetrain DrivetrainOf(const Tuning& t, const BikeEntry& b);

/// Resource path of bike i's template, without extension.
std::string TemplatePath(int index);

/// The template file of bike i: {"template": "Player", "object": ...}.
OJson Template(const Tuning& tuning, int index, const V3& spawn, const std::function<int(const std::string&)>& layer);

/// The riding base scene's roots for the bikes, in scene order.
std::vector<OJson> RidingObjects(const std::function<int(const std::string&)>& layer);

/// Adds the template files and returns nothing else; `spawn` is where every bike starts.
void AddFiles(ContentFiles& out, const Tuning& tuning, const V3& spawn, const std::function<int(const std::string&)>& layer);

}  // namespace contentgen::bikes
