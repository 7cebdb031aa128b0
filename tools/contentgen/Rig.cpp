// Component contract of the rig content: Kadrel_Camera ("pivot", mode flags, "occlusionLayerMask"),
// Kadrel_WheelCamera, Animator ("controller", a path under the content folder), Kadrel_UIDrag,
// Kadrel_MobileButtons (ChangeCamera); FirstPersonBikeCamera; CameraSwitch (ToggleCamera); the Kadrel_Settings asset ("changeCameraKB", "KadrelLayer",
// "units"); UI: RectTransform, Image, Button ("onClick"), Text.
#include "tools/contentgen/Rig.h"

#include <cmath>

namespace contentgen::rig {
namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Node;
using build::Ref;

// Object ids of the rig and its HUD controls, beside the bike objects' ids.
constexpr int kRigIds = 9000300;
constexpr int kRig = kRigIds, kPivot = kRigIds + 1, kCamera = kRigIds + 2, kChangeButton = kRigIds + 10,
              kFirstPersonButton = kRigIds + 11;
constexpr const char* kWheelController = "anim/WheelCamera.json";


}  // namespace

OJson CameraRig(const std::function<int(const std::string&)>& layer) {
    // Only solid scenery pulls the camera in; the bike, traffic and triggers do not.
    int mask = 0;
    for (const char* n : {"Default", "Obstacle", "RacingProps", "Buildings", "Ramp"}) mask |= 1 << layer(n);
    OJson rig = Node("KadrelCamera", {170, 7, -108}, kRig);
    AddComp(rig, Comp("Kadrel_Camera", {{"pivot", OJson{{"ref", kPivot}}},
                                        {"useHoodCameraMode", false},
                                        {"useWheelCameraMode", true},
                                        {"useOrbitInTPSCameraMode", true},
                                        {"useOcclusion", true},
                                        {"occlusionLayerMask", mask}}));
    // The first-person camera waits disabled; the switch enables exactly one of the two.
    OJson fpv = Comp("FirstPersonBikeCamera");
    fpv["enabled"] = false;
    AddComp(rig, std::move(fpv));
    AddComp(rig, Comp("CameraSwitch", {{"startWithKadrel", true}, {"fpvButtonName", "ButtonCamera"}}));
    OJson pivot = Node("Pivot", {0, 0, 0}, kPivot);
    OJson cam = Node("Camera", {0, 0, 0}, kCamera);
    cam["tag"] = "MainCamera";
    AddComp(cam, Comp("Camera", {{"fieldOfView", 60}, {"nearClipPlane", 0.1}, {"farClipPlane", 1500}}));
    AddComp(cam, Comp("AudioListener"));
    AddChild(pivot, std::move(cam));
    AddChild(rig, std::move(pivot));
    return rig;
}

OJson WheelCamera(double wheelbase) {
    // Low beside the front wheel, turned toward the middle of the bike.
    V3 at{1.6, 0.6, R(wheelbase / 2 + 0.6)};
    double yaw = std::atan2(-at[0], -at[2]) * 180 / M_PI;
    double pitch = std::atan2(at[1] - 0.5, std::hypot(at[0], at[2])) * 180 / M_PI;
    OJson o = Node("WheelCamera", at);
    o["transform"]["rotation"] = V({R(pitch), R(yaw), 0});
    AddComp(o, Comp("Kadrel_WheelCamera"));
    AddComp(o, Comp("Animator", {{"controller", kWheelController}}));
    return o;
}

std::vector<OJson> HudControls() {
    std::vector<OJson> out;
    OJson drag{{"name", "KadrelDrag"}};
    AddComp(drag, Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}));
    AddComp(drag, Comp("Image", {{"color", "#FFFFFF00"}}));
    AddComp(drag, Comp("Kadrel_UIDrag"));
    out.push_back(std::move(drag));

    // The two camera buttons in the top right corner, alike but for place, caption and press.
    auto cornerButton = [&](const char* name, int id, int x, const char* caption, OJson onClick, bool package) {
        OJson button{{"name", name}, {"id", id}};
        AddComp(button, Comp("RectTransform", {{"anchorMin", {1, 1}},
                                               {"anchorMax", {1, 1}},
                                               {"pivot", {0.5, 0.5}},
                                               {"anchoredPosition", {x, -70}},
                                               {"sizeDelta", {110, 70}}}));
        AddComp(button, Comp("Image", {{"color", "#12161CB4"}}));
        if (package) AddComp(button, Comp("Kadrel_MobileButtons"));
        AddComp(button, Comp("Button", {{"onClick", OJson::array({std::move(onClick)})}}));
        OJson label{{"name", "Label"}};
        AddComp(label, Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}));
        AddComp(label, Comp("Text", {{"text", caption}, {"fontSize", 22}, {"alignment", "MiddleCenter"}, {"raycastTarget", false}}));
        AddChild(button, std::move(label));
        out.push_back(std::move(button));
    };
    cornerButton("ButtonChangeCamera", kChangeButton, -80, "CAM",
                 OJson{{"target", Ref(kChangeButton, "Kadrel_MobileButtons")}, {"method", "ChangeCamera"}}, true);
    cornerButton("ButtonCamera", kFirstPersonButton, -200, "FPV",
                 OJson{{"target", Ref(kRig, "CameraSwitch")}, {"method", "ToggleCamera"}}, false);
    return out;
}

void AddFiles(ContentFiles& out) {
    OJson round{{"name", "WheelCamera"},
                {"layers", OJson::array({OJson{{"name", "Base Layer"},
                                               {"defaultState", "Idle"},
                                               {"states", OJson::array({OJson{{"name", "Idle"}, {"length", 1}, {"loop", true}},
                                                                        OJson{{"name", "AnimationRound"}, {"length", 4}}})}}})}};
    out[kWheelController] = round.dump(1) + "\n";
}

}  // namespace contentgen::rig
