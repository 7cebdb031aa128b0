// Component contract of the garage (game types and their fields):
//   GarageShowcase "models"; GarageBike "paint", "wheelPaint", "neon", "neonMaterial", "standardLivery";
//   GarageRider "suit", "helmet", "suitColors", "helmetColors"; CameraController "views",
//   "transitionSpeed"; CameraRotate "targetObject"; ManagerMenu and ChangeCar their links by
//   {"ref": id[, "component"]}; MotoCustomization "BikeShowcase", "PC", "C"; MotoCustomCity "PC", "C",
//   "NColor", "vinilos", "Mat_moto", "Mat_Wheel_moto", "Neon_Mat", "TexturaM", "m_Normal";
//   PanelSwitch (Show, Hide); Animator "controller".
#include "tools/contentgen/Garage.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "tools/contentgen/BikeLooks.h"

namespace contentgen::garage {
namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Ref;

// std::atan2 answers in radians while the rotations written here are in degrees.
constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr const char* kMatCap = "Mobile/MatCapNormal_Opaque";
// The three controller paths serve twice, as the reference in the Animator components and as the
// file key in AddFiles, so an edit here moves both. They already carry the ".json" ending.
constexpr const char* kFadeController = "anim/GarageFade.json";
constexpr const char* kBuyController = "anim/GarageBuy.json";
constexpr const char* kBlockController = "anim/GarageBlock.json";
// Sizes the suit table in RiderModel, the rider files and the showcase list together. Raising it
// without adding a suit colour would leave a null pointer in that table.
constexpr int kRiders = 8;
constexpr int kRiderVariants = 4;

std::string PaintName(int i) { return fmt::format("MotoPaint{}", i); }
// Livery and vinyl paths include ".json" and are used as file keys as they are; the model and
// rider paths below do not, and AddFiles appends the ending for the file while the showcases refer
// to the bare path.
std::string LiveryPath(int i) { return fmt::format("textures/livery_{}.json", i); }
// Vinyls count from 1 to 15, unlike bikes, liveries and riders, which count from 0.
std::string VinylPath(int i) { return fmt::format("textures/vinyl_{}.json", i); }
std::string ModelPath(int i) { return fmt::format("garage/GarageBike{}", i); }
std::string RiderPath(int i) { return fmt::format("garage/GarageRider{}", i); }

// The same definition goes into the dressed bike, the GarageBike component and the riding scene's
// list. Name, shader and colour therefore agree in all three places, which is why they are built
// here and nowhere else.
OJson PaintMaterial(int i, const bikes::BikeEntry& b) {
    return OJson{{"name", PaintName(i)}, {"shader", kMatCap}, {"color", b.color}};
}
OJson WheelMaterial(int i, const bikes::BikeEntry& b) {
    return OJson{{"name", fmt::format("MotoWheel{}", i)}, {"shader", kMatCap}, {"color", b.accent}};
}
// The neon starts in the same cyan for each bike, and only the name differs. DressBike gives its
// projector that same colour.
OJson NeonMaterial(int i) {
    return OJson{{"name", fmt::format("MotoNeon{}", i)}, {"shader", "Unlit/Color"}, {"color", "#00E5FF"}};
}

// Reads a list of colour strings and insists on exactly n of them, since other code picks colours
// by index. A bad entry is reported at that entry, a wrong count at the list. `Node` is the
// description reader here; the object builder of the same name is written build::Node in this
// namespace.
std::vector<std::string> Colours(const Node& list, size_t n) {
    std::vector<std::string> out;
    for (auto& c : list.Items()) {
        std::string s = c.Str();
        if (s.size() != 7 || s[0] != '#') c.Fail("expected a colour \"#RRGGBB\"");
        out.push_back(s);
    }
    if (out.size() != n) list.Fail(fmt::format("expected {} colours, found {}", n, out.size()));
    return out;
}

struct Palettes {
    std::vector<std::string> paint, rims, neon;
};
// The counts are fixed: 30 paints, 15 rim colours and 8 neons. The menu and RidingTailor both read
// through this function, so an index picked in the garage names the same colour in the riding
// scene.
Palettes ReadPalettes(const Node& desc) {
    return {Colours(desc["paint"], 30), Colours(desc["rims"], 15), Colours(desc["neon"], 8)};
}

// ---- UI pieces (reference resolution 1280 x 720)

struct Ui {
    // Hands out scene ids for the UI and the 3D side alike. Where ids must be consecutive (views,
    // badges, locks), the code takes `next` as the first one and then moves it on by the size of
    // the block; an Id() call in between would break that block.
    int layer;
    int next = 5000;  // above the menu frame's own ids
    int Id() { return next++; }
};

OJson Vec2(double x, double y) { return OJson::array({R(x), R(y)}); }
// Both anchors are the same point, so sizeDelta is the real size and the position is an offset
// from that point. With a centred pivot, anchor {1, 0}, position {-200, 90} and size {300, 84}
// cover x 930 to 1230 and y 48 to 132 on the 1280 x 720 reference.
OJson Rect(std::array<double, 2> anchor, std::array<double, 2> pos, std::array<double, 2> size) {
    return Comp("RectTransform", {{"anchorMin", Vec2(anchor[0], anchor[1])},
                                  {"anchorMax", Vec2(anchor[0], anchor[1])},
                                  {"anchoredPosition", Vec2(pos[0], pos[1])},
                                  {"sizeDelta", Vec2(size[0], size[1])}});
}
// With the anchors on opposite corners, sizeDelta is the difference from the parent's size, so
// zero means exactly as large as the parent.
OJson FillRect() {
    return Comp("RectTransform", {{"anchorMin", Vec2(0, 0)}, {"anchorMax", Vec2(1, 1)},
                                  {"anchoredPosition", Vec2(0, 0)}, {"sizeDelta", Vec2(0, 0)}});
}
// Builds a UI object with a fixed layout: the RectTransform is component 0 and `comps` follow in
// their given order, which later edits by index depend on. An id of 0 means no id is written, and
// "active" appears only when false. The children array is present even when empty, so callers can
// append at once.
OJson El(Ui& ui, const std::string& name, OJson rect, std::vector<OJson> comps = {}, bool active = true, int id = 0) {
    OJson o{{"name", name}, {"layer", ui.layer}};
    if (id) o["id"] = id;
    if (!active) o["active"] = false;
    o["components"] = OJson::array({std::move(rect)});
    for (auto& c : comps) o["components"].push_back(std::move(c));
    o["children"] = OJson::array();
    return o;
}
// Pass false for decoration such as bars and hints, so that it does not catch clicks meant for
// what lies under it.
OJson Img(const std::string& color, bool raycast = true) {
    OJson f{{"color", color}};
    if (!raycast) f["raycastTarget"] = false;
    return Comp("Image", f);
}
// Text never takes raycasts, so a caption lying over its button leaves the click to the button's
// own image.
OJson Txt(const std::string& text, double size, const std::string& color = "#FFFFFF", const char* align = "MiddleCenter") {
    return Comp("Text", {{"text", text}, {"fontSize", size}, {"alignment", align}, {"color", color}, {"raycastTarget", false}});
}
// Describes one call of a component method on the object with id `target`. A null argument is left
// out, so the method is called without one; SelectChallengeLevel is the case here that passes a
// number.
OJson Call(int target, const char* component, const char* method, OJson arg = nullptr) {
    OJson b{{"target", {{"ref", target}, {"component", component}}}, {"method", method}};
    if (!arg.is_null()) b["argument"] = std::move(arg);
    return b;
}
// The calls run in list order, and some buttons depend on that, such as those that raise a
// ChangeCar event before ManagerMenu opens the panel. An empty list still gives a Button, with
// nothing bound to it here.
OJson Click(std::vector<OJson> calls) {
    OJson list = OJson::array();
    for (auto& c : calls) list.push_back(std::move(c));
    return Comp("Button", {{"onClick", list}});
}
OJson Anim(const char* controller) { return Comp("Animator", {{"controller", controller}}); }
/// A button with a caption child "Label".
OJson ButtonEl(Ui& ui, const std::string& name, std::array<double, 2> anchor, std::array<double, 2> pos,
               std::array<double, 2> size, const std::string& color, const std::string& caption, std::vector<OJson> calls,
               int id = 0, bool active = true) {
    // The component order is RectTransform, Image, Button, which puts the Button at index 2, where
    // AddToMenu later replaces onClick. The label is the first child, so children added
    // afterwards, such as the lock veil, are drawn over it.
    OJson b = El(ui, name, Rect(anchor, pos, size), {Img(color), Click(std::move(calls))}, active, id);
    b["children"].push_back(El(ui, "Label", FillRect(), {Txt(caption, 26)}));
    return b;
}
/// A modal notice with a title, a body and a close button; `extra` are more children.
OJson Notice(Ui& ui, const std::string& name, int id, const std::string& title, const std::string& body,
             const std::string& close, std::vector<OJson> extra = {}) {
    // Starts inactive. The close button calls Hide on this same object's PanelSwitch, so `id` must
    // be a real id and not 0. The children are Title, Body, CloseButton and then the extras;
    // AddToMenu reaches the close button as child 2.
    OJson n = El(ui, name, Rect({0.5, 0.5}, {0, 0}, {700, 320}), {Img("#1C2833F2"), Comp("PanelSwitch")}, false, id);
    n["children"].push_back(El(ui, "Title", Rect({0.5, 0.5}, {0, 110}, {660, 60}), {Txt(title, 34)}));
    n["children"].push_back(El(ui, "Body", Rect({0.5, 0.5}, {0, 20}, {660, 100}), {Txt(body, 22)}));
    // Alone, the close button is centred. With extras it moves to -150, and callers put their own
    // button at +150: at 240 wide the two cover -270 to -30 and 30 to 270.
    n["children"].push_back(ButtonEl(ui, "CloseButton", {0.5, 0.5}, {extra.empty() ? 0.0 : -150.0, -105}, {240, 64},
                                     "#5D6D7E", close, {Call(id, "PanelSwitch", "Hide")}));
    for (auto& e : extra) n["children"].push_back(std::move(e));
    return n;
}

// ---- 3D pieces

/// Yaw and pitch (degrees) that look from `from` at `to`.
V3 LookAt(const V3& from, const V3& to) {
    // Zero yaw looks along +z, hence atan2(dx, dz), and a positive pitch looks down, hence the
    // minus. From {0, 4.2, -7.5} to {0, 0.6, 0} the drop is 3.6 over 7.5, which gives a pitch of
    // about 25.6 degrees and a yaw of 0. Two equal points give no rotation.
    double dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
    double yaw = std::atan2(dx, dz) * kDeg, pitch = -std::atan2(dy, std::hypot(dx, dz)) * kDeg;
    return {R(pitch), R(yaw), 0};
}

OJson Solid(const std::string& name, const V3& pos, const V3& size, const std::string& color, const std::string& mesh = "box") {
    OJson o = bikes::Look(name, mesh, pos, size, color);
    return o;
}

// Where each part of the stand is.
const V3 kTarget{0, 0.6, 0};
// The bike model has its axles 0.1 below its root and tyres of radius 0.3, so from y 0.5 the tyres
// reach down to y 0.1.
const V3 kShowcase{0, 0.5, 0};
// The rider model has its feet at its root, so this height is where the feet stand. The plinth in
// the set takes its x and z from here.
const V3 kRiderStand{1.9, 0.1, 0.6};

/// The nine view poses: the garage view sits exactly `averageDistance` (5 m) from the orbit target
/// along its line of sight, so the orbit camera takes over without a jump.
std::vector<std::pair<V3, V3>> Views() {
    // Normalises the direction and walks `dist` along it from the target, so the distance holds
    // whatever the length of `dir`.
    auto along = [](V3 dir, double dist) {
        double l = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        return V3{R(kTarget[0] + dir[0] / l * dist), R(kTarget[1] + dir[1] / l * dist), R(kTarget[2] + dir[2] / l * dist)};
    };
    // The direction is about 1.185 long, so 5 m along it gives roughly (-2.32, 1.95, -4.22).
    // Changing only the direction keeps the distance the orbit camera expects.
    V3 garage = along({-0.55, 0.32, -1}, 5);
    // The position in this list is the view number: AddToMenu turns entry i into "View" i and
    // lists the references in the same order. Insert or reorder entries only together with
    // whatever selects views by number.
    return {
        {{4.2, 1.9, -6.2}, {1.2, 0.9, 0}},    // 0 main menu: the bike off to one side
        {garage, kTarget},                     // 1 garage
        {{0, 4.2, -7.5}, kTarget},             // 2 above the set, out of any blind spot
        {{-2.6, 1.3, -3.2}, {0.2, 0.6, 0}},   // 3 customisation hub
        {{1.5, 0.55, -1.6}, {0, 0.35, 0.7}},  // 4 rims: the front wheel
        {{-1.5, 0.55, -1.3}, {0, 0.35, -0.7}},// 5 rim paint: the rear wheel
        {{0, 0.35, -3.4}, {0, 0.1, 0}},       // 6 nitro colour: the neon underneath
        {{0.3, 1.7, -2.6}, {0, 0.9, -0.6}},   // 7 spoiler
        {{6.5, 2.2, -5}, {9, 1.8, 2}},        // 8 settings: the wall beside the set
    };
}

}  // namespace

// Replaces the plain colours of a finished bike with this bike's named paint and wheel materials,
// then adds the neon projector. Run it after the wheels are attached, because only objects already
// in the tree are visited. The projector becomes the last child, which GarageModel relies on.
void DressBike(OJson& looks, int index, const bikes::BikeEntry& b) {
    const OJson paint = PaintMaterial(index, b), wheel = WheelMaterial(index, b);
    // Held in a std::function because the lambda has to call itself for the children.
    std::function<void(OJson&)> walk = [&](OJson& o) {
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c.value("type", "") == "MeshRenderer") {
                    auto& mats = c["fields"]["materials"];
                    for (auto& m : mats) {
                        // Entries that are not inline objects, and materials that already have a
                        // name, are left alone, so a material named on purpose is not overwritten.
                        if (!m.is_object() || m.contains("name")) continue;
                        // The rim test comes first, so a rim becomes the wheel material even when
                        // its colour equals the bike's paint. Other parts are recognised by colour
                        // alone: a part painted exactly b.color is bodywork, and the remaining
                        // ones keep their look.
                        if (o.value("name", "") == "Rim") m = wheel;
                        else if (m.value("color", "") == b.color) m = paint;
                    }
                }
        if (o.contains("children"))
            for (auto& ch : o["children"]) walk(ch);
    };
    walk(looks);
    // Added after the walk, so it is not searched for paint. At -0.38 the thin plate lies just
    // above the lowest point of the tyres, which is -0.4 in the garage model.
    OJson neon = bikes::Look("Neon_Proyector", "box", {0, -0.38, 0}, {0.8, 0.01, 1.6}, "#00E5FF");
    // Index 1 is taken to be the renderer in what Look builds; RiderModel relies on the same
    // order.
    neon["components"][1]["fields"]["materials"] = OJson::array({NeonMaterial(index)});
    neon["components"][1]["fields"]["shadowCastingMode"] = "Off";
    AddChild(looks, std::move(neon));
}

namespace {

// Assembles one garage bike: body without rider, handlebar, two wheels, then the materials and the
// GarageBike component that names them. The bike's kind selects the frame, and the frame's
// wheelbase places the wheels.
OJson GarageModel(const bikes::Tuning& tuning, int index) {
    const auto& b = tuning.catalogue.at(index);
    const auto& f = tuning.frames.at(b.kind);
    double half = f.wheelbase / 2;
    // These ids live inside the template, so they can repeat from bike to bike without clashing.
    enum : int { kRoot = 1, kNeon = 2 };
    OJson root = build::Node(fmt::format("GarageBike{}", index), {0, 0, 0}, kRoot);
    OJson body = build::Node("MainBody", {0, 0.25, 0});
    bikes::AddBodyLooks(body, b.kind, b.color, b.accent, half);
    // The rider stands on his own stand in the garage.
    OJson parts = OJson::array();
    // Copies the parts to keep into a new list instead of erasing while looping, which would upset
    // the iteration.
    for (auto& c : body["children"]) {
        std::string n = c.value("name", "");
        bool rider = false;
        // rfind(p, 0) == 0 tests for a prefix, so any name that begins with "Thigh" goes, whatever
        // follows. A new bike part whose name starts with one of these words would vanish from the
        // garage as well.
        for (const char* p : {"Torso", "Helmet", "Visor", "UpperArm", "Forearm", "Glove", "Thigh", "Shin", "Boot"})
            rider = rider || n.rfind(p, 0) == 0;
        if (!rider) parts.push_back(c);
    }
    body["children"] = parts;
    // The bar sits at 60 percent of the way from the middle to the front axle: a wheelbase of 1.4
    // gives half = 0.7 and z = 0.42. The chopper gets a higher and wider bar.
    OJson steer = build::Node("Handlebar", {0, b.kind == "chopper" ? 0.62 : 0.52, R(half * 0.6)});
    AddChild(steer, bikes::Look("Bar", "box", {0, 0, 0}, {b.kind == "chopper" ? 0.85 : 0.66, 0.04, 0.04}, "#202020"));
    AddChild(body, std::move(steer));
    AddChild(root, std::move(body));
    // Front is +z. Axle and wheel are separate nested objects, and the axle carries the position,
    // so the wheel turns about its own centre.
    for (auto [side, z] : {std::pair{"Front", half}, std::pair{"Back", -half}}) {
        OJson axle = build::Node(std::string("Axle") + side, {0, -0.1, R(z)});
        OJson wheel = build::Node(std::string("Wheel") + side, {0, 0, 0});
        AddChild(wheel, bikes::Look("Tyre", "cylinder", {0, 0, 0}, {0.6, 0.13, 0.6}, "#141414", {0, 0, 90}));
        // The rim is a little wider than the tyre, 0.15 against 0.13, so it shows on both sides.
        // The object must be called exactly "Rim" for DressBike to give it the wheel material.
        AddChild(wheel, bikes::Look("Rim", "cylinder", {0, 0, 0}, {0.38, 0.15, 0.38}, b.accent, {0, 0, 90}));
        AddChild(axle, std::move(wheel));
        AddChild(root, std::move(axle));
    }
    // Has to come after the wheels are attached and before the two lines that treat the last child
    // as the projector.
    DressBike(root, index, b);
    root["children"].back()["id"] = kNeon;  // the projector DressBike added last
    root["children"].back()["active"] = false;  // shown when a neon colour is bought
    // The materials carry the same names as those DressBike put on the parts, which ties the
    // component's fields to the visible surfaces.
    AddComp(root, Comp("GarageBike", {{"paint", PaintMaterial(index, b)},
                                      {"wheelPaint", WheelMaterial(index, b)},
                                      {"neon", Ref(kNeon)},
                                      {"neonMaterial", NeonMaterial(index)},
                                      {"standardLivery", {{"path", LiveryPath(index)}}}}));
    return OJson{{"template", fmt::format("GarageBike{}", index)}, {"object", std::move(root)}};
}

// `index` must lie in 0 to kRiders - 1, because it reads the suit table directly. Riders differ
// only in suit colour; the figure, the helmet colour and the list of variants are the same.
OJson RiderModel(int index) {
    static const char* suits[kRiders] = {"#C0392B", "#2E86C1", "#27AE60", "#F39C12", "#8E44AD", "#17202A", "#ECF0F1", "#D35400"};
    OJson suit{{"name", fmt::format("RiderSuit{}", index)}, {"shader", "Standard"}, {"color", suits[index]}};
    OJson helmet{{"name", fmt::format("RiderHelmet{}", index)}, {"shader", "Standard"}, {"color", "#F4F6F7"}};
    OJson root = build::Node(fmt::format("GarageRider{}", index), {0, 0, 0});
    // The white passed to Look is only a placeholder: the whole material list is replaced on the
    // next line, so the parts of one suit share a single named material.
    auto part = [&](const char* name, const char* mesh, V3 pos, V3 size, const OJson& mat) {
        OJson o = bikes::Look(name, mesh, pos, size, "#FFFFFF");
        o["components"][1]["fields"]["materials"] = OJson::array({mat});
        AddChild(root, std::move(o));
    };
    // The parts stack up from the feet at 0: legs to 0.9, torso from 0.89 to 1.51, helmet from
    // 1.51 to 1.85. Change one height and its neighbours have to follow, or a gap opens.
    part("LegLeft", "box", {-0.11, 0.45, 0}, {0.16, 0.9, 0.18}, suit);
    part("LegRight", "box", {0.11, 0.45, 0}, {0.16, 0.9, 0.18}, suit);
    part("Torso", "box", {0, 1.2, 0}, {0.46, 0.62, 0.26}, suit);
    part("ArmLeft", "box", {-0.31, 1.15, 0}, {0.13, 0.6, 0.14}, suit);
    part("ArmRight", "box", {0.31, 1.15, 0}, {0.13, 0.6, 0.14}, suit);
    part("Helmet", "sphere", {0, 1.68, 0}, {0.32, 0.34, 0.34}, helmet);
    // The variant numbers must match the texture files AddFiles writes; kRiderVariants bounds both
    // loops. The riders share one set of files.
    OJson suitVariants = OJson::array(), helmetVariants = OJson::array();
    for (int v = 0; v < kRiderVariants; ++v) {
        suitVariants.push_back(OJson{{"path", fmt::format("textures/suit_variant_{}.json", v)}});
        helmetVariants.push_back(OJson{{"path", fmt::format("textures/helmet_variant_{}.json", v)}});
    }
    AddComp(root, Comp("GarageRider", {{"suit", suit}, {"helmet", helmet}, {"suitColors", suitVariants}, {"helmetColors", helmetVariants}}));
    return OJson{{"template", fmt::format("GarageRider{}", index)}, {"object", std::move(root)}};
}

OJson ColourList(const std::vector<std::string>& c) {
    OJson a = OJson::array();
    for (auto& s : c) a.push_back(s);
    return a;
}

// The first state is the default one, so `states` must not be empty and the resting state has to
// come first. Each state lasts 0.5, and no transitions are written, so a change of state has to be
// asked for by name.
OJson Controller(const char* name, std::vector<std::string> states) {
    OJson list = OJson::array();
    for (auto& s : states) list.push_back(OJson{{"name", s}, {"length", 0.5}});
    return OJson{{"name", name}, {"layers", OJson::array({OJson{{"name", "Base Layer"}, {"defaultState", states.front()}, {"states", list}}})}};
}

}  // namespace

// Turns the plain menu scene into the garage menu. `roots` must already hold a "ChangeScene"
// object with an id and a "MenuCanvas" with a "TextCoins" label. Ids are drawn first so that
// objects can refer to others created later, then the camera, set, stands and panels are built,
// and the two components that steer them come near the end.
void AddToMenu(std::vector<OJson>& roots, const Node& desc, const bikes::Tuning& tuning, int uiLayer) {
    desc.Only({"storeUrl", "carPaintShader", "carPaintLightShader", "paint", "rims", "neon", "vinyls"});
    // Reads and checks the three palettes, though only paint and rims are written into this scene;
    // the neon list goes to the riding scene.
    const Palettes pal = ReadPalettes(desc);
    std::string store = desc["storeUrl"].Str();
    if (store.rfind("https://", 0) != 0) desc["storeUrl"].Fail("expected an https:// address");
    Ui ui{uiLayer};
    int sceneChanger = 0;
    // Id 0 stands for "not found", so a ChangeScene object without an id fails the same way as a
    // missing one. If several match, the last one counts.
    for (auto& r : roots)
        if (r.value("name", "") == "ChangeScene") sceneChanger = r.value("id", 0);
    if (!sceneChanger) desc.Fail("the menu scene has no \"ChangeScene\" object with an id");

    // ids of the 3D side
    const int camera = ui.Id(), target = ui.Id(), showcase = ui.Id(), riders = ui.Id(), frame = ui.Id(), custom = ui.Id();
    // The nine views need consecutive ids, since the camera's list is written as firstView + i
    // before the view objects exist. Six ids were drawn from 5000 on, so the views take 5006 to
    // 5014.
    const int firstView = ui.next;
    ui.next += 9;

    // ---- the camera: the view mover on, the orbit off; a small trigger for the blind spots
    for (auto& r : roots) {
        if (r.value("name", "") != "Main Camera") continue;
        // The camera starts in the pose of view 0, so the main menu is framed from the start
        // without a move.
        auto view0 = Views()[0];
        r["id"] = camera;
        r["transform"] = {{"position", V(view0.first)}, {"rotation", V(LookAt(view0.first, view0.second))}};
        OJson views = OJson::array();
        for (int i = 0; i < 9; ++i) views.push_back(Ref(firstView + i));
        r["components"].push_back(Comp("CameraController", {{"views", views}, {"transitionSpeed", 2.5}}));
        // Written by hand instead of through Comp because the entry needs "enabled": false next to
        // its type; two active movers would fight over the same transform.
        r["components"].push_back(OJson{{"type", "CameraRotate"}, {"enabled", false}, {"fields", {{"targetObject", Ref(target)}}}});
        // In Unity a trigger reports contacts only when one side has a Rigidbody, and the blind
        // spots have none. Kinematic and without gravity, it gives the camera that role without
        // letting physics move it.
        r["components"].push_back(Comp("Rigidbody", {{"isKinematic", true}, {"useGravity", false}}));
        r["components"].push_back(Comp("SphereCollider", {{"radius", 0.25}, {"isTrigger", true}}));
    }
    OJson viewGroup = emit::Group("GarageViews");
    auto views = Views();
    for (int i = 0; i < 9; ++i) {
        // The loop gives the objects the ids that the camera's view list already names, so its
        // order has to match Views().
        OJson v = build::Node(fmt::format("View{}", i), views[i].first, firstView + i);
        v["transform"]["rotation"] = V(LookAt(views[i].first, views[i].second));
        AddChild(viewGroup, std::move(v));
    }
    roots.push_back(std::move(viewGroup));
    roots.push_back(build::Node("GarageTarget", kTarget, target));

    // ---- the set: floor, back walls, the turntable, lamps
    OJson set = emit::Group("GarageSet");
    // Centred at -0.05 and 0.1 thick, so the walking surface is at y 0 and the heights of the set
    // count from there.
    AddChild(set, Solid("Floor", {0, -0.05, 0}, {24, 0.1, 24}, "#3A3F44"));
    AddChild(set, Solid("Turntable", {0, 0.05, 0}, {3.6, 0.05, 3.6}, "#22262A", "cylinder"));
    AddChild(set, Solid("TurntableRim", {0, 0.03, 0}, {3.8, 0.03, 3.8}, "#F39C12", "cylinder"));
    AddChild(set, Solid("BackWall", {0, 3, 6}, {24, 6, 0.3}, "#4A5058"));
    AddChild(set, Solid("SideWall", {9, 3, 0}, {0.3, 6, 24}, "#555B63"));
    AddChild(set, Solid("Shelf", {-4, 1.2, 5.5}, {4, 0.1, 0.8}, "#7B6A55"));
    AddChild(set, Solid("Pillar", {-6, 3, 2}, {0.6, 6, 0.6}, "#6C737C"));
    AddChild(set, Solid("RiderPlinth", {kRiderStand[0], 0.05, kRiderStand[2]}, {0.9, 0.1, 0.9}, "#22262A", "cylinder"));
    OJson lamp = build::Node("GarageLight", {0, 8, 0});
    // A directional light depends on its rotation alone; the position only keeps the object out of
    // the way.
    lamp["transform"]["rotation"] = V({55, -35, 0});
    AddComp(lamp, Comp("Light", {{"type", "Directional"}, {"intensity", 1.1}}));
    AddChild(set, std::move(lamp));
    roots.push_back(std::move(set));

    // Blind spots: where the orbit would put the camera inside the walls or behind the pillar.
    OJson blind = emit::Group("BlindSpots");
    // An invisible box that the camera recognises by its tag, so a new blind spot needs nothing
    // more than another call here.
    auto spot = [](const std::string& name, V3 c, V3 s) {
        OJson o = build::Node(name, c);
        o["tag"] = "PuntoCiego";
        // Solid, not a trigger: the camera's own trigger sees solids only, and nothing else moves here.
        AddComp(o, Comp("BoxCollider", {{"size", V(s)}}));
        return o;
    };
    // Each zone reaches out in front of the thing it guards. The back one spans z 4.4 to 6 while
    // the wall's face is at 5.85, and the pillar's zone leaves 0.6 around a 0.6 wide pillar. That
    // warns the camera before it touches the surface.
    AddChild(blind, spot("PuntoCiegoBack", {0, 3, 5.2}, {24, 6, 1.6}));
    AddChild(blind, spot("PuntoCiegoSide", {8.2, 3, 0}, {1.6, 6, 24}));
    AddChild(blind, spot("PuntoCiegoPillar", {-6, 3, 2}, {1.8, 6, 1.8}));
    roots.push_back(std::move(blind));

    // ---- the stands
    OJson bikeStand = build::Node("BikeShowcase", kShowcase, showcase);
    OJson models = OJson::array();
    // The list position is the bike's catalogue index, and the same index names the model file, so
    // the showcase and the files written by AddFiles stay aligned. The guid pads to two digits, as
    // in "garage-bike-07".
    for (int i = 0; i < bikes::kBikeCount; ++i) models.push_back(OJson{{"assetGuid", fmt::format("garage-bike-{:02}", i)}, {"path", ModelPath(i)}});
    AddComp(bikeStand, Comp("GarageShowcase", {{"models", models}}));
    // Speed 0 keeps the stand still until something sets another speed.
    AddComp(bikeStand, Comp("RotationGift", {{"speed", 0}}));
    roots.push_back(std::move(bikeStand));
    OJson riderStand = build::Node("RiderShowcase", kRiderStand, riders);
    // A yaw of 200 turns the figure's +z side mostly towards -z, the side the garage views look
    // from.
    riderStand["transform"]["rotation"] = V({0, 200, 0});
    OJson riderModels = OJson::array();
    for (int i = 0; i < kRiders; ++i) riderModels.push_back(OJson{{"path", RiderPath(i)}});
    AddComp(riderStand, Comp("GarageShowcase", {{"models", riderModels}}));
    roots.push_back(std::move(riderStand));

    // ---- the panels
    OJson* canvas = nullptr;
    for (auto& r : roots)
        if (r.value("name", "") == "MenuCanvas") canvas = &r;
    if (!canvas) desc.Fail("the menu scene has no \"MenuCanvas\"");
    int coinsLabel = 0;
    // The label already exists in the scene, so it only gets an id here, which lets ChangeCar
    // refer to it. As above, 0 means it was not found.
    for (auto& c : canvas->at("children"))
        if (c.value("name", "") == "TextCoins") c["id"] = coinsLabel = ui.Id();
    if (!coinsLabel) desc.Fail("the menu scene has no \"TextCoins\" label");
    // The ids are drawn before any panel is built because buttons and components refer to each
    // other in both directions. The order of the draws has no meaning, but each id must end up on
    // exactly one object.
    const int menuPanel = ui.Id(), garagePanel = ui.Id(), textMenu = ui.Id(), textGarage = ui.Id(), back = ui.Id(),
              settings = ui.Id(), bGaraje = ui.Id(), bHistoria = ui.Id(), bRecompensa = ui.Id(), newMain = ui.Id(),
              reviewMenu = ui.Id(), nextBottom = ui.Id(), backBottom = ui.Id(), nextButton = ui.Id(), prevButton = ui.Id(),
              nextHint = ui.Id(), prevHint = ui.Id(), powerImg = ui.Id(), speedImg = ui.Id(), buy = ui.Id(), price = ui.Id(),
              drive = ui.Id(), customize = ui.Id(), characters = ui.Id(), goalPanel = ui.Id(), distanceText = ui.Id(),
              bundleText = ui.Id(), fill = ui.Id(), unlockText = ui.Id(), blockComment = ui.Id(), commentText = ui.Id(),
              newSecond = ui.Id(), confirm = ui.Id(), confirmBuy = ui.Id(), noMoney = ui.Id(), askReview = ui.Id(),
              thanks = ui.Id(), noInternet = ui.Id(), fade = ui.Id(), top = ui.Id(), showcaseCam = ui.Id(), hint = ui.Id();
    // Reserves seven consecutive ids for the class badges, in the order of the two arrays below.
    const int badge0 = ui.next;
    ui.next += 7;
    // These strings are both the badge objects' names and the names of the ManagerMenu fields that
    // refer to them, so renaming one renames the field. badgeText must keep the same order.
    const char* badges[7] = {"ClassD", "ClassM", "ClassC", "ClassB", "ClassA", "ClassS", "ClassZ"};
    const char* badgeText[7] = {"D", "M", "C", "B", "A", "S", "Z"};

    // Main menu: the frame's title and drive button move into it; the garage set is the backdrop.
    OJson menu = El(ui, "MenuPrincipal", FillRect(), {}, true, menuPanel);
    AddComp(menu, Anim(kFadeController));
    {
        // Sorts the existing canvas children into three groups: the title and drive button move
        // into the new menu panel, the flat background is dropped so the 3D set shows through, and
        // the others stay where they were.
        auto& kids = canvas->at("children");
        OJson kept = OJson::array();
        for (auto& c : kids) {
            std::string n = c.value("name", "");
            if (n == "DriveButton")  // the ride goes through the menu: an interstitial, then the countdown
                for (auto& comp : c["components"])
                    if (comp.value("type", "") == "Button") comp["fields"]["onClick"] = OJson::array({Call(frame, "ManagerMenu", "ClickDrive")});
            if (n == "Title" || n == "DriveButton") menu["children"].push_back(c);
            else if (n != "Background") kept.push_back(c);
        }
        kids = kept;
    }
    // The three buttons stand 100 apart and are 80 tall, which leaves a gap of 20. A fourth needs
    // the next step down, -220.
    menu["children"].push_back(ButtonEl(ui, "BGaraje", {0, 0.5}, {200, 80}, {300, 80}, "#2E86C1", "GARAJE",
                                        {Call(frame, "ManagerMenu", "ClickGarage")}, bGaraje));
    // The animator is added to the button pushed just before, so this line has to follow its push
    // directly.
    menu["children"].back()["components"].push_back(Anim(kFadeController));
    menu["children"].push_back(ButtonEl(ui, "BHistoria", {0, 0.5}, {200, -20}, {300, 80}, "#5D6D7E", "HISTORIA",
                                        {Call(frame, "ManagerMenu", "ClickChallenges")}, bHistoria));
    menu["children"].back()["components"].push_back(Anim(kFadeController));
    menu["children"].push_back(ButtonEl(ui, "BRecompesado", {0, 0.5}, {200, -120}, {300, 80}, "#5D6D7E", "VIDEO", {}, bRecompensa));
    menu["children"].back()["components"].push_back(Anim(kFadeController));
    // A small hidden badge over the upper right corner of the garage button, which ends at x 350
    // and y 120. Its calls are ordered: the selector handles the new bike first, then the menu
    // opens the garage.
    menu["children"].push_back(ButtonEl(ui, "NewBikeMain", {0, 0.5}, {390, 110}, {120, 44}, "#E74C3C", "NUEVA",
                                        {Call(frame, "ChangeCar", "NuevoCoche"), Call(frame, "ManagerMenu", "ClickGarage")},
                                        newMain, false));
    menu["children"].push_back(ButtonEl(ui, "ReviewButton", {1, 0}, {-120, 60}, {200, 60}, "#27AE60", "VALORAR",
                                        {Call(frame, "ChangeCar", "inMenuReview"), Call(frame, "ChangeCar", "reviewFinish")},
                                        reviewMenu));
    canvas->at("children").push_back(std::move(menu));
    // The menu, garage and customisation headings share this place at the top, and only this one
    // starts active. Showing two at once would print them over each other.
    OJson textMenuEl = El(ui, "TextMenu", Rect({0.5, 1}, {0, -60}, {600, 80}), {Txt("MENU", 44)}, true, textMenu);
    AddComp(textMenuEl, Anim(kFadeController));
    canvas->at("children").push_back(std::move(textMenuEl));
    OJson settingsButton = ButtonEl(ui, "BSettings", {1, 1}, {-60, -130}, {80, 80}, "#5D6D7E", "···", {Call(frame, "ManagerMenu", "ClickSettings")}, settings);
    settingsButton["components"].push_back(Anim(kFadeController));
    canvas->at("children").push_back(std::move(settingsButton));

    // Garage
    OJson garage = El(ui, "PanelGaraje", FillRect(), {}, false, garagePanel);
    AddComp(garage, Anim(kFadeController));
    // Builds one selector arrow. The sign of x picks the screen edge, so -90 is measured from the
    // right and 90 from the left. Holder, button and hint get an id each because ChangeCar refers
    // to the three separately.
    auto arrow = [&](const char* name, int id, int buttonId, int hintId, const char* button, double x, const char* caption,
                     const char* method) {
        OJson holder = El(ui, name, Rect({x < 0 ? 1.0 : 0.0, 0.5}, {x, 0}, {110, 140}), {}, true, id);
        holder["children"].push_back(ButtonEl(ui, button, {0.5, 0.5}, {0, 0}, {100, 120}, "#1C2833CC", caption,
                                              {Call(frame, "ChangeCar", method)}, buttonId));
        holder["children"].push_back(El(ui, std::string(button) + "Hint", Rect({0.5, 0.5}, {0, -80}, {60, 10}),
                                        {Img("#F39C12", false)}, true, hintId));
        return holder;
    };
    garage["children"].push_back(arrow("NextBottom", nextBottom, nextButton, nextHint, "BNextCar", -90, "›", "NextCar"));
    garage["children"].push_back(arrow("BackBottom", backBottom, prevButton, prevHint, "BBackCar", 90, "‹", "BackCar"));
    // Bars, bottom left
    auto bar = [&](const char* name, const char* caption, int id, double y) {
        // The caption lies to the left of the bar: the bar starts 140 from the screen's edge and
        // the caption takes 10 to 130.
        OJson back = El(ui, name, Rect({0, 0}, {300, y}, {320, 22}), {Img("#1C2833CC", false)});
        back["children"].push_back(El(ui, "Caption", Rect({0, 0.5}, {-70, 0}, {120, 30}), {Txt(caption, 18)}));
        // The id goes on the fill and not on the bar, since ChangeCar drives this Image's fill
        // amount. It starts at 0, and the "Filled" type is what makes the amount visible.
        back["children"].push_back(El(ui, "Fill", FillRect(),
                                      {Comp("Image", {{"color", "#F39C12"}, {"type", "Filled"}, {"fillMethod", "Horizontal"},
                                                      {"fillAmount", 0}, {"raycastTarget", false}})},
                                      true, id));
        return back;
    };
    garage["children"].push_back(bar("PowerBar", "POTENCIA", powerImg, 150));
    garage["children"].push_back(bar("SpeedBar", "VELOCIDAD", speedImg, 110));
    // Buy, drive, customise, rider: bottom right
    OJson buyButton = El(ui, "BuyButton", Rect({1, 0}, {-200, 90}, {300, 84}), {Img("#F39C12"), Comp("Button"), Anim(kBuyController)},
                         false, buy);
    buyButton["children"].push_back(El(ui, "PriceText", FillRect(), {Txt("$ 0", 32, "#1C2833")}, true, price));
    garage["children"].push_back(std::move(buyButton));
    // Takes the same rectangle as BuyButton, which starts hidden, so the two are meant to be shown
    // in turn: buy for a bike not yet owned, drive otherwise.
    garage["children"].push_back(ButtonEl(ui, "BDriveGarage", {1, 0}, {-200, 90}, {300, 84}, "#27AE60", "CONDUCIR",
                                          {Call(frame, "ManagerMenu", "ClickDrive")}, drive));
    garage["children"].push_back(ButtonEl(ui, "BCustomize", {1, 0}, {-200, 190}, {300, 70}, "#2E86C1", "PERSONALIZAR",
                                          {Call(frame, "ManagerMenu", "ClickCustomize")}, customize));
    garage["children"].back()["components"].push_back(Anim(kFadeController));
    garage["children"].push_back(ButtonEl(ui, "BCharacters", {1, 0}, {-200, 270}, {300, 70}, "#8E44AD", "PILOTO", {}, characters));
    // Goal lock with the progress labels, the unlock label, the review block, the new-bike badge
    OJson goal = El(ui, "PanelDistance", Rect({0.5, 0}, {0, 200}, {520, 110}), {Img("#1C2833E6"), Anim(kBlockController)}, false, goalPanel);
    // This label and the next share one rectangle, and the second starts hidden, so only one of
    // them should be on at a time.
    goal["children"].push_back(El(ui, "DistanceText", Rect({0.5, 0.5}, {0, 22}, {500, 40}), {Txt("", 24)}, true, distanceText));
    goal["children"].push_back(El(ui, "RecompensasText", Rect({0.5, 0.5}, {0, 22}, {500, 40}), {Txt("", 24)}, false, bundleText));
    OJson fillBack = El(ui, "FillBack", Rect({0.5, 0.5}, {0, -25}, {460, 18}), {Img("#2C3E50", false)});
    fillBack["children"].push_back(El(ui, "FillDistance", FillRect(),
                                      {Comp("Image", {{"color", "#27AE60"}, {"type", "Filled"}, {"fillMethod", "Horizontal"},
                                                      {"fillAmount", 0}, {"raycastTarget", false}})},
                                      true, fill));
    goal["children"].push_back(std::move(fillBack));
    garage["children"].push_back(std::move(goal));
    garage["children"].push_back(El(ui, "DesbloquearText", Rect({0.5, 0}, {0, 320}, {600, 40}), {Txt("DESBLOQUEA", 26, "#F1C40F")},
                                    false, unlockText));
    // Sits in the same place as PanelDistance; both start hidden, and one replaces the other as
    // the reason why a bike is locked.
    OJson block = El(ui, "BlockComment", Rect({0.5, 0}, {0, 200}, {560, 100}), {Img("#1C2833E6")}, false, blockComment);
    block["children"].push_back(El(ui, "CommentText", FillRect(), {Txt("VALORA EL JUEGO", 24)}, true, commentText));
    garage["children"].push_back(std::move(block));
    garage["children"].push_back(El(ui, "NewBikeSecond", Rect({1, 1}, {-150, -190}, {120, 44}), {Img("#E74C3C"), Txt("NUEVA", 22)},
                                    false, newSecond));
    // The seven badges share one spot and start hidden, so whoever shows one must hide the one
    // before it.
    for (int i = 0; i < 7; ++i)
        garage["children"].push_back(El(ui, badges[i], Rect({0, 1}, {90, -190}, {80, 80}), {Img("#F39C12"), Txt(badgeText[i], 48, "#1C2833")},
                                        false, badge0 + i));
    canvas->at("children").push_back(std::move(garage));

    OJson textGarageEl = El(ui, "TextGarage", Rect({0.5, 1}, {0, -60}, {600, 80}), {Txt("GARAJE", 44), Anim(kFadeController)}, false, textGarage);
    canvas->at("children").push_back(std::move(textGarageEl));
    OJson backButton = ButtonEl(ui, "BBack", {0, 1}, {80, -60}, {120, 70}, "#5D6D7E", "‹", {Call(frame, "ManagerMenu", "ClickBack")}, back, false);
    backButton["components"].push_back(Anim(kFadeController));
    canvas->at("children").push_back(std::move(backButton));

    // Modal notices
    canvas->at("children").push_back(Notice(ui, "confirmarCompraCoche", confirm, "COMPRAR MOTO", "¿Seguro que quieres comprar esta moto?",
                                            "NO", {ButtonEl(ui, "ConfirmBuyButton", {0.5, 0.5}, {150, -105}, {240, 64}, "#27AE60", "SÍ", {}, confirmBuy)}));
    canvas->at("children").push_back(Notice(ui, "noMoneyCompraCoche", noMoney, "SIN MONEDAS", "No tienes monedas suficientes.", "OK"));
    canvas->at("children").push_back(Notice(ui, "panelComment", askReview, "¿TE GUSTA?", "Valóranos y llévate una moto.", "AHORA NO",
                                            {ButtonEl(ui, "ReviewButton", {0.5, 0.5}, {150, -105}, {240, 64}, "#27AE60", "VALORAR",
                                                      {Call(frame, "ChangeCar", "reviewFinish")})}));
    // The close of the review request also records that it was answered.
    canvas->at("children").back()["children"][2]["components"][2]["fields"]["onClick"] =
        OJson::array({Call(frame, "ChangeCar", "closePanelComment")});
    canvas->at("children").push_back(Notice(ui, "panelThanksComment", thanks, "¡GRACIAS!", "Tu moto te espera en el garaje.", "OK"));
    // Child 2 is the close button and component 2 its Button, by the fixed layouts of Notice and
    // ButtonEl. The new list replaces the Hide call, so hiding this panel is now up to
    // confirmComment.
    canvas->at("children").back()["children"][2]["components"][2]["fields"]["onClick"] =
        OJson::array({Call(frame, "ChangeCar", "confirmComment")});
    canvas->at("children").push_back(Notice(ui, "panelNoInternet", noInternet, "SIN CONEXIÓN", "Comprueba tu conexión a internet.", "OK"));

    // The new-bike showcase: a fade over everything, the camera's showcase object and the hint
    canvas->at("children").push_back(El(ui, "ShowcaseTop", Rect({0.5, 1}, {0, -20}, {10, 10}), {}, true, top));
    canvas->at("children").push_back(El(ui, "DoubleTapHint", Rect({0.5, 0}, {0, 60}, {700, 50}), {Txt("TOCA DOS VECES PARA SALTAR", 26)},
                                        false, hint));
    // Starts fully transparent and ignores raycasts, so that it cannot swallow clicks while it
    // lies over the whole screen.
    canvas->at("children").push_back(El(ui, "Fade", FillRect(), {Img("#00000000", false), Anim(kFadeController)}, false, fade));
    OJson showcaseCamera = build::Node("ShowcaseCamera", {0, 0, 0}, showcaseCam);
    showcaseCamera["active"] = false;
    AddComp(showcaseCamera, Comp("RotationGift", {{"speed", 20}, {"ForwardY", true}}));
    roots.push_back(std::move(showcaseCamera));

    // ---- the customisation hub, its six panels, settings, game types and the ladder
    const int hub = ui.Id(), rims = ui.Id(), paintPanel = ui.Id(), rimPaint = ui.Id(), vinyl = ui.Id(), nitro = ui.Id(),
              spoiler = ui.Id(), settingsPanel = ui.Id(), games = ui.Id(), types = ui.Id(), ladder = ui.Id(), textCustom = ui.Id(),
              locks = ui.Id();
    // Reserves five consecutive ids for the lock veils: 0 spoiler, 1 paint, 2 vinyls, 3 rims, 4
    // rim paint. The component below and the `lock` numbers in the entries table both use this
    // order.
    const int lock0 = ui.next;
    ui.next += 5;
    OJson hubPanel = El(ui, "PanelCustomize", FillRect(), {Anim(kFadeController)}, false, hub);
    AddComp(hubPanel, Comp("BloqueoAleron", {{"changeCar", Ref(frame, "ChangeCar")},
                                             {"BloqueAleron", Ref(lock0)},
                                             {"BloquePintura", Ref(lock0 + 1)},
                                             {"BloqueVinilos", Ref(lock0 + 2)},
                                             {"BloqueLlantas", Ref(lock0 + 3)},
                                             {"BloquePintarLlantas", Ref(lock0 + 4)}}));
    (void)locks;
    struct Entry {
        const char* name;
        const char* caption;
        const char* open;
        const char* event;
        int lock;
    };
    // The table's order is the order on screen, which is not the order of the lock numbers. A lock
    // of -1 means the button gets no veil, as with the nitro colour.
    const Entry entries[] = {{"BPintura", "PINTURA", "ClickPintura", "EventPaint", 1},
                             {"BDiseno", "VINILOS", "ClickDiseño", "EventVinilo", 2},
                             {"BLlantas", "LLANTAS", "ClickLlantas", "EventLlanta", 3},
                             {"BPintarLlantas", "COLOR LLANTAS", "ClickLlantasPintura", "EventPintarLlanta", 4},
                             {"BAleron", "ALERÓN", "ClickAleron", "EventAleron", 0},
                             {"BColorNitro", "NITRO", "ClickColorNitro", "EventColorNitro", -1}};
    double y = 200;
    for (const auto& e : entries) {
        // The ChangeCar event comes first, then ManagerMenu opens the matching panel. With y from
        // 200 in steps of 85, the 70 tall buttons keep a gap of 15 and the sixth lands at -225.
        OJson b = ButtonEl(ui, e.name, {0, 0.5}, {190, y}, {300, 70}, "#2E86C1", e.caption,
                           {Call(frame, "ChangeCar", e.event), Call(frame, "ManagerMenu", e.open)});
        // The veil fills the button and is drawn over its caption. It starts hidden, and
        // BloqueoAleron holds the reference through which it can be shown.
        if (e.lock >= 0)
            b["children"].push_back(El(ui, "Lock", FillRect(), {Img("#000000B3"), Txt("BLOQUEADO", 20, "#BBBBBB")}, false, lock0 + e.lock));
        hubPanel["children"].push_back(std::move(b));
        y -= 85;
    }
    canvas->at("children").push_back(std::move(hubPanel));
    // Makes a hidden full-screen panel with an animator and a title but no background image, so
    // the bike stays in view behind it.
    auto subPanel = [&](const char* name, int id, const char* title) {
        OJson p = El(ui, name, FillRect(), {Anim(kFadeController)}, false, id);
        p["children"].push_back(El(ui, "Title", Rect({0, 1}, {250, -150}, {400, 50}), {Txt(title, 30)}));
        return p;
    };
    canvas->at("children").push_back(subPanel("PanelLlantas", rims, "LLANTAS"));
    canvas->at("children").push_back(subPanel("PanelPintura", paintPanel, "PINTURA"));
    canvas->at("children").push_back(subPanel("PanelPinturaLlantas", rimPaint, "COLOR LLANTAS"));
    canvas->at("children").push_back(subPanel("PanelDiseño", vinyl, "VINILOS"));
    canvas->at("children").push_back(subPanel("PanelNitroColor", nitro, "NITRO"));
    canvas->at("children").push_back(subPanel("PanelAleron", spoiler, "ALERÓN"));
    canvas->at("children").push_back(El(ui, "TextCustomizacion", Rect({0.5, 1}, {0, -60}, {700, 80}),
                                        {Txt("PERSONALIZACIÓN", 44), Anim(kFadeController)}, false, textCustom));
    canvas->at("children").push_back(subPanel("PanelAjustes", settingsPanel, "AJUSTES"));
    OJson gamesPanel = subPanel("PanelJuegos", games, "MODOS");
    canvas->at("children").push_back(std::move(gamesPanel));
    OJson typesPanel = El(ui, "PanelTipos", FillRect(), {Anim(kFadeController)}, false, types);
    typesPanel["children"].push_back(ButtonEl(ui, "BDesafios", {0.5, 0.5}, {0, 0}, {360, 90}, "#8E44AD", "DESAFÍOS",
                                              {Call(frame, "ManagerMenu", "ClickChallenges")}));
    canvas->at("children").push_back(std::move(typesPanel));
    OJson ladderPanel = El(ui, "PanelChallengeLevels", FillRect(), {Img("#1C2833E6"), Anim(kFadeController)}, false, ladder);
    for (int level = 1; level <= 10; ++level) {
        // Ten levels in two rows of five: level 7 gives column 1 and row 1, which puts it at x
        // -180 and y -80. The button passes the level itself, counted from 1, not the column or
        // row.
        int col = (level - 1) % 5, row = (level - 1) / 5;
        ladderPanel["children"].push_back(ButtonEl(ui, fmt::format("Level{}", level), {0.5, 0.5}, {-360.0 + col * 180, 80.0 - row * 160},
                                                   {150, 130}, "#F39C12", std::to_string(level),
                                                   {Call(frame, "ManagerMenu", "SelectChallengeLevel", level)}));
    }
    canvas->at("children").push_back(std::move(ladderPanel));
    // The back button and the notices stay above every panel.
    {
        auto& kids = canvas->at("children");
        // Siblings on a canvas are drawn in order, the last on top. The split keeps the relative
        // order inside both groups, so "Fade", the last of the front ones to be added, also covers
        // the notices. A new notice has to be named in the test below, or the panels would hide
        // it.
        OJson front = OJson::array(), rest = OJson::array();
        for (auto& c : kids) {
            std::string n = c.value("name", "");
            bool top = n == "BBack" || n == "confirmarCompraCoche" || n == "noMoneyCompraCoche" || n == "panelComment" ||
                       n == "panelThanksComment" || n == "panelNoInternet" || n == "Fade" || n == "DoubleTapHint" ||
                       n == "RefundPopup" || n == "LoadingScreen";
            (top ? front : rest).push_back(c);
        }
        for (auto& c : front) rest.push_back(c);
        kids = rest;
    }

    // ---- the frame: the menu's state machine and the bike selector share one object
    OJson frameObject{{"name", "ManagerMenu"}, {"id", frame}, {"components", OJson::array()}};
    // Connects ManagerMenu's fields to the ids drawn above. Ref(id) gives the object and Ref(id,
    // type) one of its components, so the form has to fit the field. ChangeCar sits on this same
    // object, which is why it is reached through `frame`.
    OJson menuFields{{"Camera", Ref(camera)},
                     {"MenuPrincipal", Ref(menuPanel)},
                     {"PanelGaraje", Ref(garagePanel)},
                     {"TextMenu", Ref(textMenu)},
                     {"TextGarage", Ref(textGarage)},
                     {"BBack", Ref(back)},
                     {"BSettings", Ref(settings)},
                     {"BGaraje", Ref(bGaraje)},
                     {"BHistoria", Ref(bHistoria)},
                     {"BRecompesado", Ref(bRecompensa)},
                     {"BCustomize", Ref(customize)},
                     {"BNextCar", Ref(nextBottom)},
                     {"BBackCar", Ref(backBottom)},
                     {"changeCar", Ref(frame, "ChangeCar")},
                     {"CustomScript", Ref(custom, "MotoCustomization")},
                     {"sceneChange", Ref(sceneChanger, "ChangeScene")},
                     {"BDriveGarage", Ref(drive, "Button")},
                     {"PanelCustomize", Ref(hub)},
                     {"PanelLlantas", Ref(rims)},
                     {"PanelPintura", Ref(paintPanel)},
                     {"PanelPinturaLlantas", Ref(rimPaint)},
                     {"PanelDiseño", Ref(vinyl)},
                     {"PanelNitroColor", Ref(nitro)},
                     {"PanelAleron", Ref(spoiler)},
                     {"PanelAjustes", Ref(settingsPanel)},
                     {"PanelJuegos", Ref(games)},
                     {"PanelTipos", Ref(types)},
                     {"PanelChallengeLevels", Ref(ladder)},
                     {"TextCustomizacion", Ref(textCustom)},
                     {"confirmarCompraCoche", Ref(confirm)},
                     {"noMoneyCompraCoche", Ref(noMoney)},
                     {"panelThanksComment", Ref(thanks)},
                     {"panelNoInternet", Ref(noInternet)}};
    // Adds the badge fields by name, in step with the ids given to the badge objects.
    for (int i = 0; i < 7; ++i) menuFields[badges[i]] = Ref(badge0 + i);
    frameObject["components"].push_back(Comp("ManagerMenu", menuFields));
    // Some parts of the UI are passed in more than one form: for an arrow, the Button component,
    // its holder and its hint are separate fields, and `frame` buttons call back into this
    // component by method name. A renamed method or field must be changed in the Call lines too.
    frameObject["components"].push_back(Comp("ChangeCar", {{"storeUrl", store},
                                                           {"BikeShowcase", Ref(showcase, "GarageShowcase")},
                                                           {"CustomScript", Ref(custom, "MotoCustomization")},
                                                           {"BuyButton", Ref(buy, "Button")},
                                                           {"ConfirmBuyButton", Ref(confirmBuy, "Button")},
                                                           {"CustomizeButton", Ref(customize, "Button")},
                                                           {"DriveButton", Ref(drive, "Button")},
                                                           {"BCharacters", Ref(characters, "Button")},
                                                           {"BNextCar", Ref(nextButton, "Button")},
                                                           {"BPrevCar", Ref(prevButton, "Button")},
                                                           {"NextBottom", Ref(nextBottom)},
                                                           {"BackBottom", Ref(backBottom)},
                                                           {"NextCarAnim", Ref(nextHint)},
                                                           {"PrevCarAnim", Ref(prevHint)},
                                                           {"PowerImg", Ref(powerImg, "Image")},
                                                           {"SpeedImg", Ref(speedImg, "Image")},
                                                           {"fillDistance", Ref(fill, "Image")},
                                                           {"priceText", Ref(price, "Text")},
                                                           {"commentText", Ref(commentText, "Text")},
                                                           {"distanceText", Ref(distanceText, "Text")},
                                                           {"RecompensasText", Ref(bundleText, "Text")},
                                                           {"desbloquearText", Ref(unlockText, "Text")},
                                                           {"TextCoins", Ref(coinsLabel, "Text")},
                                                           {"panelConfirm", Ref(confirm)},
                                                           {"panelNoMoney", Ref(noMoney)},
                                                           {"panelDistance", Ref(goalPanel)},
                                                           {"blockComment", Ref(blockComment)},
                                                           {"panelComment", Ref(askReview)},
                                                           {"panelThanksComment", Ref(thanks)},
                                                           {"PanelInternet", Ref(noInternet)},
                                                           {"NewBikeMain", Ref(newMain)},
                                                           {"NewBikeSecond", Ref(newSecond)},
                                                           {"PanelGaraje", Ref(garagePanel)},
                                                           {"PanelTop", Ref(top)},
                                                           {"ShowcaseCamera", Ref(showcaseCam)},
                                                           {"DoubleTapHint", Ref(hint)},
                                                           {"Fade", Ref(fade)},
                                                           {"fakeLoading", {{"path", "garage/FakeLoading"}}},
                                                           {"reviewMenuB", Ref(reviewMenu)}}));
    roots.push_back(std::move(frameObject));

    // A separate object whose id was drawn at the start, because ManagerMenu and ChangeCar both
    // refer to it.
    OJson customObject{{"name", "CustomScript"}, {"id", custom}, {"components", OJson::array()}};
    customObject["components"].push_back(Comp("MotoCustomization", {{"BikeShowcase", Ref(showcase, "GarageShowcase")},
                                                                    {"PC", ColourList(pal.paint)},
                                                                    {"C", ColourList(pal.rims)}}));
    // The first-run defaults are written when the menu is created, before anything reads them.
    roots.insert(roots.begin(), OJson{{"name", "MotoScript"}, {"components", OJson::array({Comp("MotoScript")})}});
    roots.push_back(std::move(customObject));
}

// Builds the riding scene's counterpart of the garage: the same palettes, materials and liveries,
// indexed the same way, so that choices stored by number can be applied to the ridden bike.
OJson RidingTailor(const Node& desc, const bikes::Tuning& tuning) {
    const Palettes pal = ReadPalettes(desc);
    OJson vinyls = OJson::array(), paint = OJson::array(), wheel = OJson::array(), neon = OJson::array(), liveries = OJson::array();
    // Counts from 1, as the vinyl files do, so list position 0 holds vinyl 1.
    for (int v = 1; v <= 15; ++v) vinyls.push_back(OJson{{"path", VinylPath(v)}});
    // Runs one step past the last bike on purpose: the three material lists get a closing null
    // entry, while the livery list ends with the last bike and is one shorter.
    for (int i = 0; i <= bikes::kBikeCount; ++i) {
        if (i < bikes::kBikeCount) {
            const auto& b = tuning.catalogue.at(i);
            paint.push_back(PaintMaterial(i, b));
            wheel.push_back(WheelMaterial(i, b));
            neon.push_back(NeonMaterial(i));
            liveries.push_back(LiveryPath(i));
        } else {
            paint.push_back(nullptr), wheel.push_back(nullptr), neon.push_back(nullptr);  // bike 18: none
        }
    }
    OJson o{{"name", "MotoCustomCity"}};
    AddComp(o, Comp("MotoCustomCity", {{"PC", ColourList(pal.paint)},
                                       {"C", ColourList(pal.rims)},
                                       {"NColor", ColourList(pal.neon)},
                                       {"vinilos", vinyls},
                                       {"Mat_moto", paint},
                                       {"Mat_Wheel_moto", wheel},
                                       {"Neon_Mat", neon},
                                       {"TexturaM", liveries},
                                       {"m_Normal", "textures/matcap_normal.json"},
                                       {"carPaintLightShader", desc["carPaintLightShader"].Str()}}));
    return o;
}

// Writes the files that the menu and the riding scene name by path. The same path helpers are used
// on both sides, so a reference and its file cannot be spelt differently.
void AddFiles(ContentFiles& out, const Node& desc, const bikes::Tuning& tuning) {
    for (int i = 0; i < bikes::kBikeCount; ++i) out[ModelPath(i) + ".json"] = GarageModel(tuning, i).dump(1) + "\n";
    for (int i = 0; i < kRiders; ++i) out[RiderPath(i) + ".json"] = RiderModel(i).dump(1) + "\n";
    // Liveries: the bike's own near-white base, so its paint colour shows true.
    for (int i = 0; i < bikes::kBikeCount; ++i)
        out[LiveryPath(i)] =
            OJson{{"width", 64}, {"height", 64}, {"color", "#FFFFFF"}, {"noise", OJson::array({OJson{{"cells", 8}, {"amount", 0.03}, {"seed", 100 + i}}})}}
                .dump(1) + "\n";
    // Starts at 1 to match VinylPath; after the loop it is one more than the number of files
    // written.
    int v = 1;
    for (auto& vinyl : desc["vinyls"].Items()) {
        vinyl.Only({"stripe", "stripes", "width"});
        // The stripe count is checked because it becomes the repeat count of the rectangle below.
        int n = vinyl["stripes"].Int(), w = vinyl["width"].Int();
        if (n < 1 || n > 8) vinyl["stripes"].Fail("expected 1 to 8 stripes");
        // One full-width stripe centred on y 28 and repeated n times along y. With w = 8 it spans
        // 24 to 32 and the step is 2 * 8 + 4 = 20, so the second covers 44 to 52. The halves are
        // integer divisions, so w = 5 spans 26 to 30.
        OJson rects = OJson::array({OJson{{"min", {0, 28 - w / 2}}, {"max", {128, 28 + w / 2}}, {"color", vinyl["stripe"].Str()},
                                         {"repeat", {1, n}}, {"step", {0, 2 * w + 4}}}});
        out[VinylPath(v)] = OJson{{"width", 128}, {"height", 128}, {"color", "#FFFFFF"}, {"rects", rects}}.dump(1) + "\n";
        ++v;
    }
    // v began at 1, so 16 means exactly 15 vinyls, the number RidingTailor lists; fewer or more
    // are rejected.
    if (v != 16) desc["vinyls"].Fail("expected 15 vinyls");
    out["textures/matcap_normal.json"] = OJson{{"width", 32}, {"height", 32}, {"color", "#BFC5CC"}}.dump(1) + "\n";
    static const char* variants[kRiderVariants] = {"#FFFFFF", "#F1C40F", "#7F8C8D", "#1ABC9C"};
    // Suit and helmet variants use the same four colours by index, so variant 1 of a suit matches
    // variant 1 of a helmet.
    for (int i = 0; i < kRiderVariants; ++i) {
        out[fmt::format("textures/suit_variant_{}.json", i)] = OJson{{"width", 16}, {"height", 16}, {"color", variants[i]}}.dump(1) + "\n";
        out[fmt::format("textures/helmet_variant_{}.json", i)] = OJson{{"width", 16}, {"height", 16}, {"color", variants[i]}}.dump(1) + "\n";
    }
    // "Idle" comes first in the three lists because Controller makes the first state the default,
    // so nothing fades or pulses until a state is asked for.
    out[kFadeController] = Controller("GarageFade", {"Idle", "DegradadoNegativo", "DegradadoPositivo", "_2DegradadoPositivo"}).dump(1) + "\n";
    out[kBuyController] = Controller("GarageBuy", {"Idle", "Dynamic_2 Buy"}).dump(1) + "\n";
    out[kBlockController] = Controller("GarageBlock", {"Idle", "BlockAnim"}).dump(1) + "\n";
    // The fake-loading overlay: a dark veil with a label that goes away by itself.
    OJson overlay{{"name", "FakeLoading"}, {"layer", 5}};
    // Assembled by hand because the overlay is a template of its own and needs no ids from the
    // menu. The rectangle comes first, as in El, and the FakeLoading component sits on the root
    // with the veil, so the label goes with it.
    overlay["components"] = OJson::array({FillRect(), Img("#000000B0"), Comp("FakeLoading")});
    overlay["children"] = OJson::array({OJson{{"name", "Label"}, {"layer", 5}, {"components", OJson::array({FillRect(), Txt("CARGANDO...", 32)})}}});
    out["garage/FakeLoading.json"] = OJson{{"template", "FakeLoading"}, {"object", overlay}}.dump(1) + "\n";
}

}  // namespace contentgen::garage
