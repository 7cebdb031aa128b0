/*
 * Generates the riders' share of the content as JSON: ragdoll-ready box models, avatars, suit
 * textures, the animator controller, the trick set and the setup asset that ties them together.
 * The bind pose constants are shared by Model, SeatFor and PoseTargets, so moving a joint changes
 * the body, where it sits and where its pose targets lie. Tricks() feeds both Controller and
 * TrickSet, which keeps their clip names in step. For a bike, SeatFor comes first; its Seat then
 * goes to PoseTargets and PlayerObject, which must agree on the first target id. AddFiles writes
 * everything that does not depend on a bike.
 */
#include "tools/contentgen/Riders.h"

#include <cmath>
#include <vector>

#include "tools/contentgen/BikeLooks.h"
#include "tools/contentgen/Sounds.h"

namespace contentgen::riders {
namespace {
using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Node;
using build::Ref;

// Degrees per radian, 180 / pi: std::atan2 gives radians while the transforms written here hold
// degrees.
constexpr double kDeg = 57.29577951308232;

V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Mul(const V3& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
double Len(const V3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
V3 Rv(const V3& a) { return {R(a[0]), R(a[1]), R(a[2])}; }

// The bind pose, model space (origin on the seat, x right, y up, z forward), left side; the right
// side mirrors x. Every bone keeps the identity rotation, so a hand or foot goal's rotation is the
// grip's or peg's own.
const V3 kPelvis{0, 0.1, 0}, kSpine{0, 0.18, 0.02}, kChest{0, 0.38, 0.12}, kNeck{0, 0.56, 0.2}, kHead{0, 0.66, 0.23};
// The shoulder, elbow and hand joints. kUpperArm also places the rider in SeatFor and the shoulder
// targets in PoseTargets, so it is more than a matter of looks.
const V3 kClavicle{-0.06, 0.53, 0.18}, kUpperArm{-0.19, 0.53, 0.18}, kForearm{-0.22, 0.36, 0.42}, kHand{-0.26, 0.24, 0.66};
const V3 kThigh{-0.1, 0.06, 0}, kCalf{-0.17, 0.02, 0.42}, kFoot{-0.17, -0.38, 0.3};
// The two lengths are sqrt(0.0874) = 0.2956 and sqrt(0.0736) = 0.2713, about 0.566 together.
// Nothing derives it, so work it out again when kUpperArm, kForearm or kHand moves, or SeatFor
// will seat the rider at the wrong reach.
constexpr double kArmLength = 0.566;  // upper arm + forearm of the bind pose
// Speed change is impulse / mass: an impulse of 72 for 72 km/h gives 72 / 3.6 = 20 m/s. This holds
// for each part on its own, so they need the same mass to leave together.
constexpr double kBodyMass = 3.6;     // the fall impulse (km/h) then gives each part the bike's speed in m/s

// The constants are the left side (x < 0): side -1 keeps them, +1 mirrors them to the right.
V3 Mirror(const V3& v, double side) { return {-v[0] * side, v[1], v[2]}; }

// StyleOf fills this by position, so a field added or moved here shifts the values of its whole
// table.
struct Style {
    std::string name;     // model name
    std::string suit, accent, skin, helmet, boots;
    std::string bodyTexture, helmetTexture;  // the template's own textures; empty: plain colours
    // Multiplies the joint offsets and the part sizes in Model. SeatFor and PoseTargets use the
    // bind pose unscaled, whichever style rides.
    double scale = 1;
    bool openHelmet = false;  // a cap instead of a full-face helmet
};

// A textured material is white so the tint leaves the texture's own colours alone. It follows that
// suit and accent come out the same for a style with a body texture; the two colours differ only
// when it is empty.
OJson Mat(const std::string& color, const std::string& texture) {
    OJson m{{"color", texture.empty() ? color : "#FFFFFF"}};
    if (!texture.empty()) m["textures"] = {{"_MainTex", "textures/" + texture + ".json"}};
    return m;
}

// A part to look at, hung on a bone: a primitive from a to b (a box along its z) in model space.
OJson Part(const std::string& name, const V3& boneAt, const V3& a, const V3& b, double w, double h, const OJson& mat) {
    // The box's z axis is turned onto a->b by pitch and yaw; roll stays 0. For the left thigh d =
    // (-0.07, -0.04, 0.42), which gives a pitch of about 5.4 (downward is positive) and a yaw of
    // about -9.5. If a equals b, both angles and the length are 0.
    V3 d = Sub(b, a);
    double len = Len(d);
    double pitch = -std::atan2(d[1], std::hypot(d[0], d[2])) * kDeg, yaw = std::atan2(d[0], d[2]) * kDeg;
    // The box is centred on the midpoint of a and b. Taking away boneAt is enough to make that
    // local to the bone because bones have no rotation in the bind pose.
    OJson o = Node(name, Rv(Sub(Mul(Add(a, b), 0.5), boneAt)));
    o["transform"]["rotation"] = V({R(pitch), R(yaw), 0});
    o["transform"]["scale"] = V({w, h, R(len)});
    AddComp(o, Comp("MeshFilter", {{"mesh", "box"}}));
    AddComp(o, Comp("MeshRenderer", {{"materials", OJson::array({mat})}}));
    return o;
}
// Unlike Part, the position is already local to the bone and the size is given per axis, with no
// rotation.
OJson Blob(const std::string& name, const std::string& mesh, const V3& localPos, const V3& size, const OJson& mat) {
    OJson o = Node(name, Rv(localPos));
    o["transform"]["scale"] = V(size);
    AddComp(o, Comp("MeshFilter", {{"mesh", mesh}}));
    AddComp(o, Comp("MeshRenderer", {{"materials", OJson::array({mat})}}));
    return o;
}

// A ragdoll part: a kinematic body (until a fall), a sphere collider off until then, and a hinge to
// the parent part.
void Ragdoll(OJson& bone, int id, double radius, const V3& center, int parentId, const V3& axis, double lo, double hi) {
    // The id is what joints, the inertia list and other references use to find this bone, so it
    // must be unique within the model.
    bone["id"] = id;
    AddComp(bone, Comp("Rigidbody", {{"mass", kBodyMass}, {"isKinematic", true}, {"drag", 0.05}, {"angularDrag", 0.5}}));
    OJson col = Comp("SphereCollider", {{"radius", R(radius)}, {"center", V(Rv(center))}});
    // Starts disabled so the ragdoll spheres do not collide with the bike or each other while the
    // rider is seated.
    col["enabled"] = false;
    AddComp(bone, col);
    // A parent id of 0 means no joint. The pelvis uses it as the root of the ragdoll; the other
    // parts hang from it directly or through their parent. The hinge sits at the bone's own
    // origin, and lo and hi are degrees about axis.
    if (parentId)
        AddComp(bone, Comp("HingeJoint", {{"connectedBody", Ref(parentId, "Rigidbody")},
                                          {"anchor", {0, 0, 0}},
                                          {"axis", V(axis)},
                                          {"useLimits", true},
                                          {"limits", {{"min", lo}, {"max", hi}}}}));
}

// Builds one rider as a nested object. Joints are given in model space and turned into
// parent-relative offsets by subtraction, which works only while every bone keeps the identity
// rotation.
OJson Model(const Style& st, int layer) {
    // Paired parts take two ids, the left at the base and the right at base + 1, so kArm covers 20
    // and 21. The arm renderers count up from 40 to 45. Keep new ids out of these ranges.
    enum : int { kRoot = 1, kPelvisId = 10, kChestId = 11, kHeadId = 12, kArm = 20, kFore = 22, kThighId = 30, kCalfId = 32,
                 kArmLook = 40 };
    const double k = st.scale;
    auto P = [&](const V3& v) { return Mul(v, k); };
    const OJson suit = Mat(st.suit, st.bodyTexture), accent = Mat(st.accent, st.bodyTexture), skin = Mat(st.skin, ""),
                helmet = Mat(st.helmet, st.helmetTexture), boots = Mat(st.boots, ""), visor = Mat("#101418", "");

    OJson root = Node(st.name, {0, 0, 0}, kRoot);
    // The layer goes on the root and on the bones that carry a collider. Joints without one, such
    // as the spine, neck, clavicles, hands and feet, are left without it.
    root["layer"] = layer;
    OJson bip = Node("Bip01", {0, 0, 0});
    OJson pelvis = Node("Bip01 Pelvis", Rv(P(kPelvis)));
    pelvis["layer"] = layer;
    Ragdoll(pelvis, kPelvisId, 0.13 * k, {0, 0, 0}, 0, {1, 0, 0}, 0, 0);
    AddChild(pelvis, Blob("Hips", "box", {0, 0, -0.01 * k}, {R(0.32 * k), R(0.17 * k), R(0.24 * k)}, suit));
    OJson spine = Node("Bip01 Spine", Rv(P(Sub(kSpine, kPelvis))));
    OJson chest = Node("Bip01 Spine1", Rv(P(Sub(kChest, kSpine))));
    chest["layer"] = layer;
    // The sphere is centred 45% of the way from chest to neck, at (0, 0.081, 0.036) for scale 1.
    // The spine between has no body, so the chest is hinged straight to the pelvis.
    Ragdoll(chest, kChestId, 0.16 * k, Mul(Sub(kNeck, kChest), 0.45 * k), kPelvisId, {1, 0, 0}, -20, 35);
    AddChild(spine, Part("Belly", P(kSpine), P(kSpine), P(kChest), R(0.3 * k), R(0.2 * k), suit));
    // The box's length runs up the back, so the two sizes here are the width across the shoulders
    // and the depth from front to back.
    AddChild(chest, Part("Torso", P(kChest), P(kChest), P(kNeck), R(0.38 * k), R(0.23 * k), suit));
    AddChild(chest, Part("TorsoStripe", P(kChest), Add(P(kChest), {0, 0.02, 0.1 * k}), Add(P(kNeck), {0, 0.0, 0.1 * k}),
                         R(0.08 * k), R(0.05 * k), accent));
    AddChild(chest, Part("Hump", P(kChest), Add(P(kChest), {0, 0.05, -0.1 * k}), Add(P(kNeck), {0, -0.05, -0.1 * k}),
                         R(0.2 * k), R(0.08 * k), accent));
    OJson neck = Node("Bip01 Neck", Rv(P(Sub(kNeck, kChest))));
    OJson head = Node("Bip01 Head", Rv(P(Sub(kHead, kNeck))));
    head["layer"] = layer;
    Ragdoll(head, kHeadId, 0.13 * k, {0, 0.03 * k, 0}, kChestId, {1, 0, 0}, -40, 40);
    AddChild(neck, Blob("Neck", "cylinder", {0, 0.04 * k, 0}, {R(0.1 * k), R(0.06 * k), R(0.1 * k)}, skin));
    // The open style shows a skin-coloured head with a flatter sphere set higher as the cap. The
    // full-face style hides the head altogether, so it makes no skin sphere and adds a visor.
    if (st.openHelmet) {
        AddChild(head, Blob("HeadSkin", "sphere", {0, 0.02 * k, 0.01 * k}, {R(0.2 * k), R(0.24 * k), R(0.22 * k)}, skin));
        AddChild(head, Blob("Helmet", "sphere", {0, 0.08 * k, -0.01 * k}, {R(0.24 * k), R(0.16 * k), R(0.26 * k)}, helmet));
    } else {
        AddChild(head, Blob("Helmet", "sphere", {0, 0.03 * k, 0}, {R(0.27 * k), R(0.28 * k), R(0.3 * k)}, helmet));
        AddChild(head, Blob("HelmetVisor", "box", {0, 0.04 * k, 0.13 * k}, {R(0.2 * k), R(0.09 * k), R(0.06 * k)}, visor));
    }
    std::vector<OJson> armLooks;  // the arm renderers, for the first-person parts
    // Numbers the arm renderers in the order they are made: upper arm, forearm and glove on the
    // left (40 to 42), then on the right (43 to 45). The first-person list below walks the same
    // run, so ids must be taken without gaps.
    int armLookId = kArmLook;
    // Left first, then right. sideIx turns the side into the 0 or 1 added to the paired ids.
    for (double side : {-1.0, 1.0}) {
        const char* s = side < 0 ? "L" : "R";
        const int sideIx = side < 0 ? 0 : 1;
        V3 cl = Mirror(kClavicle, side), ua = Mirror(kUpperArm, side), fa = Mirror(kForearm, side), hd = Mirror(kHand, side);
        OJson clav = Node(std::string("Bip01 ") + s + " Clavicle", Rv(P(Sub(cl, kChest))));
        OJson upper = Node(std::string("Bip01 ") + s + " UpperArm", Rv(P(Sub(ua, cl))));
        upper["layer"] = layer;
        // The clavicle has no body, so the upper arm is hinged to the chest instead.
        Ragdoll(upper, kArm + sideIx, 0.06 * k, Mul(Sub(fa, ua), 0.5 * k), kChestId, {1, 0, 0}, -90, 60);
        OJson ul = Part(std::string("UpperArm_") + s, P(ua), P(ua), P(fa), R(0.1 * k), R(0.1 * k), suit);
        ul["id"] = armLookId++;
        AddChild(upper, ul);
        OJson fore = Node(std::string("Bip01 ") + s + " Forearm", Rv(P(Sub(fa, ua))));
        fore["layer"] = layer;
        // The elbow folds only towards negative angles, the knee below only towards positive ones,
        // so a falling rider's joints do not bend backwards.
        Ragdoll(fore, kFore + sideIx, 0.05 * k, Mul(Sub(hd, fa), 0.5 * k), kArm + sideIx, {1, 0, 0}, -140, 0);
        OJson fl = Part(std::string("Forearm_") + s, P(fa), P(fa), P(hd), R(0.09 * k), R(0.09 * k), suit);
        fl["id"] = armLookId++;
        AddChild(fore, fl);
        OJson hand = Node(std::string("Bip01 ") + s + " Hand", Rv(P(Sub(hd, fa))));
        OJson glove = Blob(std::string("Glove_") + s, "box", {0, -0.01 * k, 0.04 * k}, {R(0.08 * k), R(0.08 * k), R(0.11 * k)}, boots);
        glove["id"] = armLookId++;
        AddChild(hand, glove);
        // Fingers curl round the grip: their middle, the fist's centre, lies on the bar.
        for (int f = 0; f < 3; ++f)
            AddChild(hand, Node(std::string("Bip01 ") + s + " Finger" + std::to_string(f),
                                Rv(P({side * (-0.02 + 0.02 * f), 0, 0.01}))));
        // Children are attached from the tip inwards, because each is moved into its parent. A
        // bone must be complete by then: changes made to the local afterwards would not reach the
        // tree.
        AddChild(fore, std::move(hand));
        AddChild(upper, std::move(fore));
        AddChild(clav, std::move(upper));
        AddChild(chest, std::move(clav));

        V3 th = Mirror(kThigh, side), ca = Mirror(kCalf, side), ft = Mirror(kFoot, side);
        OJson thigh = Node(std::string("Bip01 ") + s + " Thigh", Rv(P(Sub(th, kPelvis))));
        thigh["layer"] = layer;
        Ragdoll(thigh, kThighId + sideIx, 0.08 * k, Mul(Sub(ca, th), 0.5 * k), kPelvisId, {1, 0, 0}, -100, 40);
        AddChild(thigh, Part(std::string("Thigh_") + s, P(th), P(th), P(ca), R(0.15 * k), R(0.15 * k), suit));
        OJson calf = Node(std::string("Bip01 ") + s + " Calf", Rv(P(Sub(ca, th))));
        calf["layer"] = layer;
        Ragdoll(calf, kCalfId + sideIx, 0.06 * k, Mul(Sub(ft, ca), 0.5 * k), kThighId + sideIx, {1, 0, 0}, 0, 140);
        AddChild(calf, Part(std::string("Shin_") + s, P(ca), P(ca), P(ft), R(0.12 * k), R(0.12 * k), suit));
        OJson foot = Node(std::string("Bip01 ") + s + " Foot", Rv(P(Sub(ft, ca))));
        AddChild(foot, Blob(std::string("Boot_") + s, "box", {0, -0.02 * k, 0.06 * k}, {R(0.1 * k), R(0.1 * k), R(0.24 * k)}, boots));
        AddChild(calf, std::move(foot));
        AddChild(thigh, std::move(calf));
        AddChild(pelvis, std::move(thigh));
    }
    // The trunk is joined up only after the loop, since the loop still adds the clavicles to the
    // chest and the thighs to the pelvis.
    AddChild(neck, std::move(head));
    AddChild(chest, std::move(neck));
    AddChild(spine, std::move(chest));
    AddChild(pelvis, std::move(spine));
    AddChild(bip, std::move(pelvis));
    AddChild(root, std::move(bip));

    AddComp(root, Comp("FullBodyBipedIK"));
    OJson bodies = OJson::array();
    // Lists the eleven bodies made by Ragdoll above. A part given a new body must be added here by
    // hand. The casts bring the enumerators to int so the list has one element type.
    for (int id : {int(kPelvisId), int(kChestId), int(kHeadId), int(kArm), kArm + 1, int(kFore), kFore + 1, int(kThighId), kThighId + 1, int(kCalfId), kCalfId + 1})
        bodies.push_back(Ref(id, "Rigidbody"));
    AddComp(root, Comp("RagdollInertia", {{"rigidbodiesDelRagdoll", bodies}}));
    // In the first-person view only the arms stay: the arm parts are their own arms-only meshes.
    OJson arms = OJson::array(), full = OJson::array();
    // The lists are parallel: entry i of each mesh list belongs to renderer i. Every arm part is a
    // box in both views, so one list serves as the full and the arms-only meshes.
    for (int id = kArmLook; id < armLookId; ++id) {
        arms.push_back(Ref(id, "MeshRenderer"));
        full.push_back("box");
    }
    AddComp(root, Comp("RiderFirstPersonParts", {{"armRenderers", arms}, {"fullMeshes", full}, {"armsOnlyMeshes", full}}));
    return OJson{{"template", st.name}, {"object", std::move(root)}};
}

// A suit texture: the ground colour with a stripe down the middle and a band across.
OJson SuitTexture(const std::string& ground, const std::string& stripe, const std::string& band) {
    // The stripe covers x 26 to 38 of 64, centred on 32; the band runs the full width and is 8
    // high.
    return OJson{{"width", 64},
                 {"height", 64},
                 {"color", ground},
                 {"noise", OJson::array({OJson{{"cells", 16}, {"amount", 0.04}, {"seed", 7}}})},
                 {"rects", OJson::array({OJson{{"min", {26, 0}}, {"max", {38, 64}}, {"color", stripe}},
                                         OJson{{"min", {0, 44}}, {"max", {64, 52}}, {"color", band}}})}};
}

// The same mapping serves every style, since Model gives them all the same bone names.
OJson AvatarFile() {
    const char* roles[] = {"Hips", "Spine", "Chest", "Neck", "Head", "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm",
                           "RightLowerArm", "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg",
                           "RightLowerLeg", "RightFoot"};
    // Paired with roles by index, 17 entries each, so insert or remove in both at the same place.
    // The names must match the nodes made in Model.
    const char* bones[] = {"Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine1", "Bip01 Neck", "Bip01 Head", "Bip01 L UpperArm",
                           "Bip01 L Forearm", "Bip01 L Hand", "Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 R Hand",
                           "Bip01 L Thigh", "Bip01 L Calf", "Bip01 L Foot", "Bip01 R Thigh", "Bip01 R Calf", "Bip01 R Foot"};
    OJson r = OJson::array(), b = OJson::array();
    for (auto* x : roles) r.push_back(x);
    for (auto* x : bones) b.push_back(x);
    return OJson{{"type", "Avatar"}, {"fields", {{"roles", r}, {"boneNames", b}}}};
}

// One trick: its id's name, category, the hand and foot weights it holds, and the bone pose it strikes
// (weighted by "TrickPose", which its curves raise and lower).
struct TrickLook {
    const char* id;
    const char* category;
    // 1 keeps the limb on its grip or peg, 0 lets it go. AirSuperman, for one, holds both hands
    // and frees both feet.
    double leftHand, rightHand, leftFoot, rightFoot;
    std::vector<std::pair<std::string, V3>> euler;   // bone -> degrees
    std::vector<std::pair<std::string, V3>> offset;  // bone -> metres
    // Passed on to the trick set unchanged; BurnoutStand has 0, so it can start from a standstill.
    double minKmh;
};
// The single source for the tricks: each row becomes three animator states and one trick set
// entry. The table is built on the first call and then shared by reference.
const std::vector<TrickLook>& Tricks() {
    static const std::vector<TrickLook> t = {
        {"WheelieStand", "Wheelie", 1, 1, 1, 1, {{"Bip01 Spine1", {-12, 0, 0}}}, {{"Bip01 Pelvis", {0, 0.16, -0.02}}}, 20},
        {"WheelieHighChair", "Wheelie", 1, 1, 0, 0, {{"Bip01 L Thigh", {-55, 0, 0}}, {"Bip01 R Thigh", {-55, 0, 0}}, {"Bip01 Spine1", {-15, 0, 0}}},
         {{"Bip01 Pelvis", {0, 0.02, -0.12}}}, 20},
        {"AirSuperman", "Air", 1, 1, 0, 0, {{"Bip01 L Thigh", {-95, 0, 0}}, {"Bip01 R Thigh", {-95, 0, 0}}, {"Bip01 Spine1", {35, 0, 0}}},
         {{"Bip01 Pelvis", {0, 0.22, -0.2}}}, 35},
        {"WheelieTailStand", "Wheelie", 1, 1, 0, 0, {{"Bip01 Spine1", {20, 0, 0}}, {"Bip01 L Thigh", {-10, 0, 0}}, {"Bip01 R Thigh", {-10, 0, 0}}},
         {{"Bip01 Pelvis", {0, 0.32, -0.32}}}, 25},
        {"WheelieTankFoot", "Wheelie", 1, 1, 0, 1, {{"Bip01 L Thigh", {-60, 0, -10}}}, {}, 20},
        {"WheelieTailOneLeg", "Wheelie", 1, 1, 1, 0, {{"Bip01 R Thigh", {-70, 0, 20}}, {"Bip01 Spine1", {15, 0, 0}}},
         {{"Bip01 Pelvis", {0, 0.14, 0}}}, 25},
        {"BurnoutStand", "Burnout", 1, 1, 1, 1, {{"Bip01 Spine1", {-8, 0, 0}}}, {{"Bip01 Pelvis", {0, 0.17, -0.04}}}, 0}};
    return t;
}
// Seconds for the In and Out segments.
constexpr double kTrickIn = 0.4, kTrickOut = 0.4;

// Builds the animator: Ride and Jump swap on "grounded", Stand runs once into Ride, and each trick
// adds an In, Loop and Out state. Parameter names are plain strings, so a curve, weight or
// condition must spell them exactly as declared here.
OJson Controller() {
    OJson params = OJson::array();
    for (const char* f : {"speed", "right", "tuck", "lean"}) params.push_back({{"name", f}, {"type", "Float"}});
    // Scales the playback of the Out states, so it starts at 1 for normal speed; at 0 they would
    // never reach their exit.
    params.push_back({{"name", "trickOutSpeed"}, {"type", "Float"}, {"default", 1}});
    // The limb weights start at 1, so the rider is holding on before any curve has been applied.
    for (const char* f : {"IKW_LeftHand", "IKW_RightHand", "IKW_LeftFoot", "IKW_RightFoot"})
        params.push_back({{"name", f}, {"type", "Float"}, {"default", 1}});
    for (const char* f : {"TrickPose", "IKR_LeftHand", "IKR_RightHand"}) params.push_back({{"name", f}, {"type", "Float"}});
    // Starts true, or Ride would leave for Jump at once.
    params.push_back({{"name", "grounded"}, {"type", "Bool"}, {"default", true}});
    // Curves for a state that keeps its limb weights constant: each has the same value at both
    // keys. Only "TrickPose" may differ between start and end. Keys run from 0 to 1 whatever the
    // state's length in seconds.
    auto hold = [](double lh, double rh, double lf, double rf, double pose0, double pose1) {
        return OJson{{"IKW_LeftHand", {{0, lh}, {1, lh}}}, {"IKW_RightHand", {{0, rh}, {1, rh}}}, {"IKW_LeftFoot", {{0, lf}, {1, lf}}},
                     {"IKW_RightFoot", {{0, rf}, {1, rf}}}, {"TrickPose", {{0, pose0}, {1, pose1}}}, {"IKR_LeftHand", {{0, 0}, {1, 0}}},
                     {"IKR_RightHand", {{0, 0}, {1, 0}}}};
    };
    // A transition on "grounded" alone, without an exit time, so it can fire anywhere in the
    // looping state. Ride leaves on "IfNot", Jump returns on "If".
    auto when = [](const char* to, const char* mode) {
        return OJson{{"to", to}, {"duration", 0.2}, {"conditions", OJson::array({OJson{{"parameter", "grounded"}, {"mode", mode}}})}};
    };
    // Zero rotations and offsets are left out of the entry. A null weight leaves the pose without
    // a driving parameter, as in Jump, while "tuck" or "TrickPose" scales it.
    auto bone = [](const std::string& b, const V3& euler, const V3& offset, const char* weight) {
        OJson e{{"bone", b}};
        if (euler != V3{0, 0, 0}) e["euler"] = V(euler);
        if (offset != V3{0, 0, 0}) e["offset"] = V(offset);
        if (weight) e["weight"] = weight;
        return e;
    };
    // Riding: every limb on the bike; the tuck bends the back down behind the screen, the head up.
    OJson ride{{"name", "Ride"}, {"length", 1}, {"loop", true}, {"curves", hold(1, 1, 1, 1, 0, 0)},
               {"pose", OJson::array({bone("Bip01 Spine1", {28, 0, 0}, {0, 0, 0}, "tuck"), bone("Bip01 Neck", {-24, 0, 0}, {0, 0, 0}, "tuck"),
                                      bone("Bip01 Pelvis", {0, 0, 0}, {0, -0.03, 0.06}, "tuck")})},
               {"transitions", OJson::array({when("Jump", "IfNot")})}};
    OJson jump{{"name", "Jump"}, {"length", 1}, {"loop", true}, {"curves", hold(1, 1, 1, 1, 0, 0)},
               {"pose", OJson::array({bone("Bip01 Pelvis", {0, 0, 0}, {0, 0.08, 0}, nullptr)})},
               {"transitions", OJson::array({when("Ride", "If")})}};
    // Not looped: it plays its 0.5 s to the end and then blends into Ride over 0.2 s.
    OJson stand{{"name", "Stand"}, {"length", 0.5}, {"curves", hold(1, 1, 1, 1, 0, 0)},
                {"transitions", OJson::array({OJson{{"to", "Ride"}, {"hasExitTime", true}, {"exitTime", 1}, {"duration", 0.2}}})}};
    OJson states = OJson::array({ride, jump, stand});
    // Seven tricks make 21 states besides the three above. In runs on to Loop and Out to Ride by
    // themselves, but no transition enters In or leaves Loop; whatever plays the tricks makes
    // those two moves.
    for (const TrickLook& t : Tricks()) {
        std::string id = t.id;
        OJson pose = OJson::array();
        // The same pose goes into all three segments; how far it shows depends only on their
        // "TrickPose" curve.
        for (auto& [b, e] : t.euler) pose.push_back(bone(b, e, {0, 0, 0}, "TrickPose"));
        for (auto& [b, o] : t.offset) pose.push_back(bone(b, {0, 0, 0}, o, "TrickPose"));
        // The state name carries the "Tricks." prefix and the clip name does not:
        // "Tricks.AirSuperman_In" plays "AirSuperman_In". TrickSet lists the clip form, so the
        // suffixes must stay the same in both.
        auto state = [&](const std::string& seg, double length, OJson curves) {
            OJson st{{"name", "Tricks." + id + "_" + seg}, {"tag", "Trick"}, {"clip", id + "_" + seg}, {"length", length},
                     {"curves", std::move(curves)}, {"pose", pose}};
            return st;
        };
        // The in segment lets go and strikes the pose, the loop holds it, the out segment returns.
        OJson in = state("In", kTrickIn, OJson{{"IKW_LeftHand", {{0, 1}, {1, t.leftHand}}}, {"IKW_RightHand", {{0, 1}, {1, t.rightHand}}},
                                               {"IKW_LeftFoot", {{0, 1}, {1, t.leftFoot}}}, {"IKW_RightFoot", {{0, 1}, {1, t.rightFoot}}},
                                               {"TrickPose", {{0, 0}, {1, 1}}}});
        in["transitions"] = OJson::array({OJson{{"to", "Tricks." + id + "_Loop"}, {"hasExitTime", true}, {"exitTime", 1}, {"duration", 0.1}}});
        // The held values equal those at which In ends and Out begins, so limbs and pose do not
        // jump between segments.
        OJson loop = state("Loop", 1, hold(t.leftHand, t.rightHand, t.leftFoot, t.rightFoot, 1, 1));
        loop["loop"] = true;
        OJson out = state("Out", kTrickOut, OJson{{"IKW_LeftHand", {{0, t.leftHand}, {1, 1}}}, {"IKW_RightHand", {{0, t.rightHand}, {1, 1}}},
                                                  {"IKW_LeftFoot", {{0, t.leftFoot}, {1, 1}}}, {"IKW_RightFoot", {{0, t.rightFoot}, {1, 1}}},
                                                  {"TrickPose", {{0, 1}, {1, 0}}}});
        out["speedParameter"] = "trickOutSpeed";
        // Out ends with every limb weight at 1 and "TrickPose" at 0, which are the values Ride
        // holds, so the short blend has nothing left to correct.
        out["transitions"] = OJson::array({OJson{{"to", "Ride"}, {"hasExitTime", true}, {"exitTime", 1}, {"duration", 0.1}}});
        states.push_back(in);
        states.push_back(loop);
        states.push_back(out);
    }
    return OJson{{"name", "PlayerRider"},
                 {"parameters", params},
                 {"layers", OJson::array({OJson{{"name", "Base Layer"}, {"defaultState", "Ride"}, {"states", states}}})}};
}

// Describes the same tricks to the game side, naming the three clips by the suffixes Controller
// uses.
OJson TrickSet() {
    OJson tricks = OJson::array();
    for (const TrickLook& t : Tricks()) {
        std::string id = t.id;
        tricks.push_back(OJson{{"id", id}, {"category", t.category}, {"enabled", true}, {"inClip", id + "_In"}, {"loopClip", id + "_Loop"},
                               {"outClip", id + "_Out"}, {"holdSeconds", {1.6, 3}}, {"minKmh", t.minKmh}, {"enterFadeSeconds", 0.2}});
    }
    return OJson{{"type", "RiderTrickSet"}, {"fields", {{"tricksEnabled", true}, {"allowInChallenges", true}, {"tricks", tricks}}}};
}

// Valid for i from 0 to 4, the range AddFiles loops over. Each name must begin with "Rider", as
// AddFiles cuts those five letters off to name the avatar.
const Style& StyleOf(int i) {
    static const Style styles[] = {
        {"RiderMotoGP", "#2A2D33", "#C8C8C8", "#D9A88A", "#F2F2F2", "#111111", "rider_male_body_0", "rider_male_helmet_0", 1, false},
        {"RiderStreet", "#4A5560", "#2F3A8C", "#D9A88A", "#202020", "#3A2A1A", "", "", 1, true},
        {"RiderElegant", "#1C1C22", "#E8E8E8", "#C99A7A", "#101010", "#0A0A0A", "", "", 1, false},
        {"RiderHarley", "#4A3020", "#1A1A1A", "#C08A6A", "#151515", "#1A1208", "", "", 1.03, true},
        {"RiderFemaleMotoGP", "#2A2D33", "#C8C8C8", "#E0B49A", "#F2F2F2", "#111111", "rider_female_body_0", "rider_female_helmet_0",
         0.94, false}};
    return styles[i];
}

}  // namespace

// Works out where the rider sits so that the arms reach the bars. Kinds other than "scooter" and
// "chopper" get the default seat height and grip width; half matters only for the chopper's pegs.
Seat SeatFor(const std::string& kind, double half, const V3& handlebar) {
    bool scooter = kind == "scooter", chopper = kind == "chopper";
    double seatTop = scooter ? 0.31 : chopper ? 0.24 : 0.35;
    double gripX = chopper ? 0.38 : 0.3;
    Seat s;
    // Forward along the seat until the shoulders are 0.92 of an arm from the grips, so the hands
    // hold them at any lean of the pose targets.
    double dx = gripX - std::fabs(kUpperArm[0]), dy = seatTop + kUpperArm[1] - handlebar[1];
    // With the default seat and the bar at y 0.59, z 0.5: dx = 0.11, dy = 0.29 and reach = 0.521,
    // so dz is about 0.418 and the origin's z is 0.5 - 0.18 - 0.418 = -0.098. Stopping at 0.92
    // leaves the elbows some bend.
    double reach = 0.92 * kArmLength;
    // When the bars are further off sideways and vertically than the reach, the root would be of a
    // negative number. The clamp gives 0 instead, which puts the shoulders level with the bars
    // along z.
    double dz = std::sqrt(std::max(0.0, reach * reach - dx * dx - dy * dy));
    s.origin = Rv({0, seatTop, handlebar[2] - kUpperArm[2] - dz});
    // Grips are offsets from the handlebar point, as the reach above assumes, while the pegs below
    // are positions in the same space as the seat origin.
    s.leftGrip = {-gripX, 0, 0};
    s.rightGrip = {gripX, 0, 0};
    // A chopper's feet go halfway along half, wherever the seat is; on other kinds the pegs follow
    // the seat, 0.2 ahead of its origin.
    double pegY = chopper ? -0.12 : -0.2, pegZ = chopper ? half * 0.5 : s.origin[2] + 0.2;
    s.leftPeg = Rv({-0.17, pegY, pegZ});
    s.rightPeg = Rv({0.17, pegY, pegZ});
    return s;
}

OJson Grip(const std::string& name, const V3& at, int id) { return Node(name, Rv(at), id); }

// Both rider references use one id, so it must be the object from PlayerObject, which carries the
// Animator and the BikeAnimation together.
OJson Director(int bikeRoot, int rider) {
    return Comp("RiderTrickDirector", {{"bike", Ref(bikeRoot, "BikeControl")},
                                       {"bikeBody", Ref(bikeRoot, "Rigidbody")},
                                       {"bikeAnimation", Ref(rider, "BikeAnimation")},
                                       {"riderAnimator", Ref(rider, "Animator")},
                                       {"trickSet", {{"path", kTrickSetPath}}}});
}
OJson Peg(const std::string& name, const V3& at, int id) { return Node(name, Rv(at), id); }

// Makes nine nodes with consecutive ids from firstId to firstId + 8, so the caller must keep that
// whole run free.
std::vector<OJson> PoseTargets(const Seat& seat, int firstId) {
    // Rest, tucked behind the screen at speed, and up off the seat in the air: hips and shoulders.
    const V3 hips = Add(seat.origin, kPelvis), ls = Add(seat.origin, kUpperArm), rs = Add(seat.origin, Mirror(kUpperArm, 1));
    struct T {
        const char* name;
        V3 at;
    };
    // Shifts from the rest pose. In the tuck the shoulders drop 0.17 and move 0.13 forward while
    // the hips barely move, which folds the back; in the air hips and shoulders rise nearly
    // together.
    const V3 tuckHips{0, -0.02, 0.04}, tuckShoulders{0, -0.17, 0.13}, jumpHips{0, 0.12, 0.02}, jumpShoulders{0, 0.1, 0.04};
    // The order fixes the ids: PlayerObject finds each target by its position in this list.
    const T targets[] = {{"Normal_Root", hips},
                         {"Normal_LeftShoulder", ls},
                         {"Normal_RightShoulder", rs},
                         {"Speed_Root", Add(hips, tuckHips)},
                         {"Speed_LeftShoulder", Add(ls, tuckShoulders)},
                         {"Speed_RightShoulder", Add(rs, tuckShoulders)},
                         {"Jump_Root", Add(hips, jumpHips)},
                         {"Jump_LeftShoulder", Add(ls, jumpShoulders)},
                         {"Jump_RightShoulder", Add(rs, jumpShoulders)}};
    std::vector<OJson> out;
    int id = firstId;
    for (const T& t : targets) out.push_back(Node(t.name, Rv(t.at), id++));
    return out;
}

// Places the rider at the seat and wires it to the bike. It only writes ids, so objects with those
// ids must exist in the same scene, and ids.firstTarget must be the firstId given to PoseTargets.
OJson PlayerObject(const Seat& seat, const PlayerRefs& ids) {
    OJson o = Node("Player", seat.origin, ids.self);
    AddComp(o, Comp("Animator", {{"controller", kController}}));
    AddComp(o, Comp("AudioSource", {{"clip", sounds::kCrash}, {"playOnAwake", false}}));
    // Must keep the order of the targets in PoseTargets. Entry 4, "Speed_LeftShoulder", is linked
    // to firstTarget + 4; swapping two names in one list only would cross their targets without an
    // error.
    const char* names[] = {"Normal_Root", "Normal_LeftShoulder", "Normal_RightShoulder", "Speed_Root", "Speed_LeftShoulder",
                           "Speed_RightShoulder", "Jump_Root", "Jump_LeftShoulder", "Jump_RightShoulder"};
    OJson f{{"myBike", Ref(ids.bikeRoot)},
            {"player", Ref(ids.self)},
            {"RiderSetup", {{"path", kSetupPath}}},
            {"IKPoints", {{"rightHand", Ref(ids.rightGrip)}, {"leftHand", Ref(ids.leftGrip)}, {"rightFoot", Ref(ids.rightPeg)},
                          {"leftFoot", Ref(ids.leftPeg)}}},
            {"crashSound", Ref(ids.self, "AudioSource")},
            {"TestColl", Ref(ids.main, "TestCollision")},
            {"ikActive", true},
            // The trick animator drives the pose from its clips (and the tuck from "tuck").
            {"clipDrivenRiderPose", true}};
    for (int i = 0; i < 9; ++i) f[names[i]] = Ref(ids.firstTarget + i);
    AddComp(o, Comp("BikeAnimation", f));
    return o;
}

// layer turns a layer name into its number; only "Player" is asked for. Output is keyed by path,
// so a repeated path would replace the earlier file.
void AddFiles(ContentFiles& out, const std::function<int(const std::string&)>& layer) {
    for (int i = 0; i < 5; ++i) {
        const Style& st = StyleOf(i);
        out["riders/" + st.name + ".json"] = Model(st, layer("Player")).dump(1) + "\n";
        // "RiderMotoGP" becomes "riders/AvatarMotoGP.json". The setup asset below spells these
        // paths out by hand, so a renamed style must be changed there too.
        out["riders/Avatar" + st.name.substr(5) + ".json"] = AvatarFile().dump(1) + "\n";
    }
    // The loops below run to 3 for male and 2 for female suits; a further colour needs both its
    // ground and its stripe entry and a higher bound.
    const char* maleGround[] = {"#E8E8E8", "#1E3A8C", "#141414"}, *maleStripe[] = {"#C81E1E", "#F2C21B", "#2FBF4A"};
    const char* femaleGround[] = {"#F0F0F0", "#0F6E73"}, *femaleStripe[] = {"#E0408A", "#111111"};
    OJson maleBody = OJson::array(), maleHelmet = OJson::array(), femaleBody = OJson::array(), femaleHelmet = OJson::array();
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i);
        out["textures/rider_male_body_" + n + ".json"] = SuitTexture(maleGround[i], maleStripe[i], "#303030").dump(1) + "\n";
        // The helmet swaps the suit's colours: the stripe colour becomes its ground, and the
        // suit's ground its stripe and band, so a body and helmet of the same index match.
        out["textures/rider_male_helmet_" + n + ".json"] = SuitTexture(maleStripe[i], maleGround[i], maleGround[i]).dump(1) + "\n";
        // The lists grow in index order, so entry i of the body list and of the helmet list belong
        // together. Index 0 is also the texture StyleOf puts on the model.
        maleBody.push_back({{"path", "textures/rider_male_body_" + n + ".json"}});
        maleHelmet.push_back({{"path", "textures/rider_male_helmet_" + n + ".json"}});
    }
    for (int i = 0; i < 2; ++i) {
        std::string n = std::to_string(i);
        out["textures/rider_female_body_" + n + ".json"] = SuitTexture(femaleGround[i], femaleStripe[i], "#303030").dump(1) + "\n";
        out["textures/rider_female_helmet_" + n + ".json"] =
            SuitTexture(femaleStripe[i], femaleGround[i], femaleGround[i]).dump(1) + "\n";
        femaleBody.push_back({{"path", "textures/rider_female_body_" + n + ".json"}});
        femaleHelmet.push_back({{"path", "textures/rider_female_helmet_" + n + ".json"}});
    }
    // Prefabs and textures are objects with a "path", avatars plain strings. Prefab and avatar
    // paths leave off ".json", whereas the texture paths keep it.
    OJson fields{{"prefabMotoGP", {{"path", "riders/RiderMotoGP"}}},
                 {"prefabStreet", {{"path", "riders/RiderStreet"}}},
                 {"prefabElegant", {{"path", "riders/RiderElegant"}}},
                 {"prefabHarley", {{"path", "riders/RiderHarley"}}},
                 {"prefabFemaleMotoGP", {{"path", "riders/RiderFemaleMotoGP"}}},
                 {"avatarMotoGP", "riders/AvatarMotoGP"},
                 {"avatarStreet", "riders/AvatarStreet"},
                 {"avatarElegant", "riders/AvatarElegant"},
                 {"avatarHarley", "riders/AvatarHarley"},
                 {"avatarFemaleMotoGP", "riders/AvatarFemaleMotoGP"},
                 {"maleBody", maleBody},
                 {"maleHelmet", maleHelmet},
                 {"femaleBody", femaleBody},
                 {"femaleHelmet", femaleHelmet}};
    // kSetupPath and kTrickSetPath are used without an extension by the references in PlayerObject
    // and Director, so ".json" is added only here; kController is used as it is in both places.
    out[std::string(kSetupPath) + ".json"] = OJson{{"type", "RiderSetupAsset"}, {"fields", fields}}.dump(1) + "\n";
    out[kController] = Controller().dump(1) + "\n";
    out[std::string(kTrickSetPath) + ".json"] = TrickSet().dump(1) + "\n";
}

}  // namespace contentgen::riders
