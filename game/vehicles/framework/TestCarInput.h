#pragma once
// A driver for framework vehicles in test scenes and benchmarks: the input axes (or, with `useAxes`
// off, the values written into its fields) as throttle, brake, steering and hand brake.
#include <string>

#include "game/vehicles/framework/CarController.h"

class TestCarInput : public eng::Behaviour, public ICarControl {
public:
    bool useAxes = true;
    std::string throttleAxis = "Vertical";     ///< up: throttle, down: brake / reverse
    std::string steerAxis = "Horizontal";
    std::string handBrakeButton = "Jump";
    // Used as they are when useAxes is off.
    float acceleration = 0, brakeReverse = 0, horizontal = 0, pitch = 0;
    bool handBrake = false, boost = false;

    static void Describe(eng::TypeBuilder<TestCarInput>& t);

    float Acceleration() const override;
    float BrakeReverse() const override;
    float Horizontal() const override;
    float Pitch() const override { return pitch; }
    bool HandBrake() const override;
    bool Boost() const override { return boost; }
};
