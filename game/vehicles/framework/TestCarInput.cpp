/*
 * Answers the ICarControl questions on demand, either by polling the input axes or by returning
 * the stored fields, with no state carried between calls. Pitch and boost come from the fields in
 * both modes.
 */
#include "game/vehicles/framework/TestCarInput.h"

#include <algorithm>

#include "engine/input/Input.h"

ENG_COMPONENT(TestCarInput, eng::Behaviour);

void TestCarInput::Describe(eng::TypeBuilder<TestCarInput>& t) {
    using T = TestCarInput;
    t.Field("useAxes", &T::useAxes)
        .Field("throttleAxis", &T::throttleAxis)
        .Field("steerAxis", &T::steerAxis)
        .Field("handBrakeButton", &T::handBrakeButton)
        .Field("acceleration", &T::acceleration)
        .Field("brakeReverse", &T::brakeReverse)
        .Field("horizontal", &T::horizontal)
        .Field("pitch", &T::pitch)
        .Field("handBrake", &T::handBrake)
        .Field("boost", &T::boost);
}

// One signed axis serves both pedals: at -0.6 this returns 0 and BrakeReverse returns 0.6, so axis
// input never presses both together.
float TestCarInput::Acceleration() const { return useAxes ? std::max(0.0f, eng::Input::GetAxis(throttleAxis)) : acceleration; }
float TestCarInput::BrakeReverse() const { return useAxes ? std::max(0.0f, -eng::Input::GetAxis(throttleAxis)) : brakeReverse; }
float TestCarInput::Horizontal() const { return useAxes ? eng::Input::GetAxis(steerAxis) : horizontal; }
bool TestCarInput::HandBrake() const { return useAxes ? eng::Input::GetButton(handBrakeButton) : handBrake; }
