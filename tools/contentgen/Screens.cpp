// Component contract of the screens (engine and game types):
//   RectTransform  "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" [x, y]
//   Canvas "sortingOrder"; CanvasScaler "referenceResolution", "matchWidthOrHeight"; CanvasGroup "alpha"
//   Image "color", "type" ("Filled"), "fillMethod" ("Horizontal"), "fillAmount"; Text "text", "fontSize", "alignment"
//   Button "onClick": [{"target": {"ref", "component"}, "method", "argument"}]
//   LoadingManager, ChangeScene, FirebaseInit, AdmobUMP, RefundManager: their links by {"ref": id[, "component"]}
//   ManagerCoins (finds "TextCoins"), SoundsEffects with AudioSource "playOnAwake", "spatialBlend"
#include "tools/contentgen/Screens.h"

#include <string>

namespace contentgen::screens {

namespace {

// Carries the layer stamped on every element and the id counter through the building of one scene.
// Boot and Menu each start their own, so ids are unique within a scene but repeat between the two:
// 1 is the LoadingManager object in Boot and the ChangeScene object in Menu.
struct Ui {
    int layer;
    int nextId = 1;
    // Returns the old value and then steps, so ids run 1, 2, 3 in call order and 0 is not handed
    // out.
    int Id() { return nextId++; }
};

using build::Comp;

OJson Vec2(double x, double y) { return OJson::array({R(x), R(y)}); }

/// A rectangle anchored to a point (or stretched between two) of its parent.
OJson Rect(std::array<double, 2> anchorMin, std::array<double, 2> anchorMax, std::array<double, 2> position,
           std::array<double, 2> size) {
    // Where both anchors are the same point, sizeDelta is the plain width and height. Where they
    // differ, it is added to the stretched span of the parent. The pivot is not written, so it
    // stays at the component's default.
    return Comp("RectTransform", {{"anchorMin", Vec2(anchorMin[0], anchorMin[1])},
                                  {"anchorMax", Vec2(anchorMax[0], anchorMax[1])},
                                  {"anchoredPosition", Vec2(position[0], position[1])},
                                  {"sizeDelta", Vec2(size[0], size[1])}});
}
// Anchors at the parent's opposite corners with no offset and no extra size, so the element
// follows its parent at any resolution.
OJson Fill() { return Rect({0, 0}, {1, 1}, {0, 0}, {0, 0}); }
OJson Centered(double x, double y, double w, double h) { return Rect({0.5, 0.5}, {0.5, 0.5}, {x, y}, {w, h}); }

// Builds the common shape of a UI object, with the rectangle first in its component list and an
// empty child list ready for push_back. It sets no id; a caller whose element is the target of a
// link adds "id" afterwards, using a number reserved from the same Ui.
OJson Element(Ui& ui, const std::string& name, OJson rect, std::vector<OJson> components = {}, bool active = true) {
    OJson o{{"name", name}, {"layer", ui.layer}};
    // Written only for hidden elements; the others leave the key out and rely on objects being
    // active by default.
    if (!active) o["active"] = false;
    OJson comps = OJson::array({std::move(rect)});
    for (auto& c : components) comps.push_back(std::move(c));
    o["components"] = std::move(comps);
    o["children"] = OJson::array();
    return o;
}

OJson Image(const std::string& color) { return Comp("Image", {{"color", color}}); }
// Leaves colour and raycastTarget at their defaults. Captions inside buttons spell out their Text
// component instead, because they need raycastTarget off.
OJson Label(const std::string& text, double size) {
    return Comp("Text", {{"text", text}, {"fontSize", size}, {"alignment", "MiddleCenter"}});
}
// Describes one call made on a click: the method of a component on the object with the given id.
// The target may be built later, as only its number is stored here.
OJson Binding(int target, const char* component, const char* method, OJson argument = nullptr) {
    OJson b{{"target", {{"ref", target}, {"component", component}}}, {"method", method}};
    // Only null means no argument, so 0 or an empty string would still be written.
    if (!argument.is_null()) b["argument"] = std::move(argument);
    return b;
}
// onClick is a list even for a single call, hence the explicit array around the one binding.
OJson ButtonTo(OJson binding) { return Comp("Button", {{"onClick", OJson::array({std::move(binding)})}}); }

OJson RootCanvas(Ui& ui, const std::string& name, const Node& desc, int sortingOrder) {
    // Both scenes read the same top-level key, so their layouts are scaled from the same base
    // size. The 0.5 below weighs width and height equally when the screen's shape differs from it.
    auto res = desc["referenceResolution"].Vec2();
    OJson o = Element(ui, name, Fill(),
                      {Comp("Canvas", {{"sortingOrder", sortingOrder}}),
                       Comp("CanvasScaler", {{"referenceResolution", Vec2(res[0], res[1])}, {"matchWidthOrHeight", 0.5}})});
    return o;
}

/// The camera that keeps the picture at 16:9 with black bars.
OJson LetterboxCamera() {
    // The black background colour is what fills the bars. No id is given, since no link in these
    // scenes points at the camera.
    return OJson{{"name", "Main Camera"},
                 {"tag", "MainCamera"},
                 {"transform", {{"position", OJson::array({0, 1, -10})}}},
                 {"components", OJson::array({Comp("Camera", {{"backgroundColor", "#000000"}}), Comp("changeAspectRatio")})}};
}

// Buttons in a Unity-style UI receive clicks through an event system, so both scenes add this
// object beside their canvas.
OJson EventSystemObject() { return OJson{{"name", "EventSystem"}, {"components", OJson::array({Comp("EventSystem")})}}; }

}  // namespace

// Builds the first scene in three steps: reserve ids, build the canvas tree and the objects that
// refer to it, then list the root objects. Texts, the link and the loading time come from the
// description; positions, sizes and colours are fixed here.
std::vector<OJson> Boot(const Node& desc, int uiLayer) {
    // "menu" is accepted here although Boot does not read it, because Menu takes its texts from
    // the same description.
    desc.Only({"referenceResolution", "privacyPolicyUrl", "loadingSeconds", "privacy", "menu"});
    Node privacy = desc["privacy"];
    privacy.Only({"title", "body", "accept", "link"});
    std::string url = desc["privacyPolicyUrl"].Str();
    // rfind with start position 0 can only match at the beginning, so this is a prefix test. It is
    // case-sensitive, and a scheme in capitals is refused.
    if (url.rfind("https://", 0) != 0) desc["privacyPolicyUrl"].Fail("expected an https:// address");
    double seconds = desc["loadingSeconds"].Positive();

    Ui ui{uiLayer};
    // All ids are reserved before anything is built because the links run both ways: the accept
    // button calls the manager, which is built last, while the manager points back at the button.
    // Each id must then be set on exactly one object.
    const int manager = ui.Id(), banner = ui.Id(), interstitial = ui.Id(), rewarded = ui.Id(), services = ui.Id();
    const int panel = ui.Id(), glow = ui.Id(), accept = ui.Id(), loading = ui.Id(), bar = ui.Id(),
              percent = ui.Id(), icon = ui.Id();

    // Privacy notice: hidden and transparent until the boot controller fades it in.
    OJson notice = Element(ui, "PrivacyPolicy", Centered(0, 0, 760, 420),
                           {Image("#1C2833"), Comp("CanvasGroup", {{"alpha", 0}})}, false);
    // The manager links to this id twice, once as the object and once for its CanvasGroup, so both
    // the active flag and the alpha are within its reach.
    notice["id"] = panel;
    notice["children"].push_back(Element(ui, "Title", Centered(0, 150, 700, 60), {Label(privacy["title"].Str(), 36)}));
    notice["children"].push_back(Element(ui, "Body", Centered(0, 40, 700, 140), {Label(privacy["body"].Str(), 20)}));
    // The notice is 420 high, so its lower edge lies at -210. This button covers -125 to -55 and
    // the link below it -190 to -150, which leaves both inside the panel without touching.
    OJson button = Element(ui, "AceptButton", Centered(0, -90, 620, 70),
                           {Image("#F39C12"), ButtonTo(Binding(manager, "LoadingManager", "AceptPrivacy")),
                            Comp("RectMask2D")});
    button["id"] = accept;
    // The button is 620 wide, so x = -310 centres this 40-wide strip on its left edge. The
    // button's RectMask2D cuts off whatever lies outside, and with raycastTarget off the strip
    // does not catch clicks meant for the button.
    OJson glowObject = Element(ui, "ButtonResplandor", Rect({0.5, 0.5}, {0.5, 0.5}, {-310, 0}, {40, 70}),
                               {Comp("Image", {{"color", "#FFFFFF59"}, {"raycastTarget", false}})});
    glowObject["id"] = glow;
    // push_back copies the object, so its id and contents have to be complete before this line.
    // The same holds for every child and root added below.
    button["children"].push_back(glowObject);
    button["children"].push_back(Element(ui, "Label", Fill(), {Comp("Text", {{"text", privacy["accept"].Str()},
                                                                             {"fontSize", 28},
                                                                             {"alignment", "MiddleCenter"},
                                                                             {"raycastTarget", false}})}));
    notice["children"].push_back(button);
    notice["children"].push_back(Element(ui, "PrivacyLink", Centered(0, -170, 400, 40),
                                         {Comp("Text", {{"text", privacy["link"].Str()},
                                                        {"fontSize", 20},
                                                        {"alignment", "MiddleCenter"},
                                                        {"color", "#5DADE2"}}),
                                          ButtonTo(Binding(manager, "LoadingManager", "OpenURL", url))}));

    // Loading bar with its percentage and the spinning wheel; hidden until the load starts.
    OJson bars = Element(ui, "LoadingParent", Fill(), {}, false);
    // The whole group is switched through this one object, so its children need no active flag of
    // their own.
    bars["id"] = loading;
    bars["children"].push_back(Element(ui, "LoadingBarBack", Rect({0.5, 0}, {0.5, 0}, {0, 80}, {820, 26}),
                                       {Image("#2C3E50")}));
    // Same anchor and position as the back plate but 8 units smaller each way, 812 x 18 against
    // 820 x 26, so a 4-unit rim shows on every side. A horizontal fill of 0 starts the bar empty.
    OJson fill = Element(ui, "LoadingBar", Rect({0.5, 0}, {0.5, 0}, {0, 80}, {812, 18}),
                         {Comp("Image", {{"color", "#F39C12"}, {"type", "Filled"}, {"fillMethod", "Horizontal"},
                                         {"fillAmount", 0}})});
    fill["id"] = bar;
    bars["children"].push_back(fill);
    OJson label = Element(ui, "LoadingPercentage", Rect({0.5, 0}, {0.5, 0}, {0, 120}, {200, 40}), {Label("0%", 26)});
    label["id"] = percent;
    bars["children"].push_back(label);
    // Anchored to the bottom right corner, 80 units in and 80 up, level with the bar at any screen
    // width.
    OJson wheel = Element(ui, "LoadingIcon", Rect({1, 0}, {1, 0}, {-80, 80}, {64, 64}), {Image("#FFFFFF")});
    wheel["id"] = icon;
    bars["children"].push_back(wheel);

    // The canvas is the root of the loading group, so on the first run it becomes the loading cover.
    OJson canvas = RootCanvas(ui, "Canvas", desc, 0);
    // Later children are drawn over earlier ones in a Unity-style canvas, so the background goes
    // in first and the notice last, above the loading group.
    canvas["children"].push_back(Element(ui, "Background", Fill(), {Image("#0B0F14")}));
    canvas["children"].push_back(bars);
    canvas["children"].push_back(notice);

    OJson controller{{"name", "LoadingManager"}, {"id", manager}};
    // A link with only "ref" names the whole object, as for the notice and the loading group; one
    // with "component" names a part on it. The keys are the component's own field names and must
    // keep their spelling.
    controller["components"] = OJson::array({Comp(
        "LoadingManager", {{"PrivacyPolicy", {{"ref", panel}}},
                           {"PrivacyPolicyCanvasGroup", {{"ref", panel}, {"component", "CanvasGroup"}}},
                           {"ButtonResplandor", {{"ref", glow}, {"component", "RectTransform"}}},
                           {"AceptButton", {{"ref", accept}, {"component", "Button"}}},
                           {"LoadingParent", {{"ref", loading}}},
                           {"Slider", {{"ref", bar}, {"component", "Image"}}},
                           {"LoadingPercentage", {{"ref", percent}, {"component", "Text"}}},
                           {"loadingIcon", {{"ref", icon}, {"component", "RectTransform"}}},
                           {"duracionCarga", seconds},
                           {"Firebase", {{"ref", services}, {"component", "FirebaseInit"}}},
                           {"Interstitial", {{"ref", interstitial}, {"component", "AdmobManagerInterstitial"}}}})});

    // Kept across loads: the ad managers (later scenes find them by name) and the online services,
    // whose start-up chain and consent flow outlive this scene.
    auto kept = [](const char* name, int id, std::vector<OJson> comps) {
        // These objects take no part in the UI, so they carry neither a layer nor a rectangle. The
        // component list starts as an explicit empty array so that push_back has something to
        // append to.
        OJson o{{"name", name}, {"id", id}, {"components", OJson::array()}};
        for (auto& c : comps) o["components"].push_back(std::move(c));
        return o;
    };
    std::vector<OJson> roots;
    roots.push_back(LetterboxCamera());
    roots.push_back(EventSystemObject());
    roots.push_back(canvas);
    roots.push_back(controller);
    // Each kept object gets its own numbered DontDestroyOnLoad component; the four are separate
    // types and are not interchangeable.
    roots.push_back(kept("AdmobBanner", banner, {Comp("AdmobManagerBanner"), Comp("DontDestroyOnLoad1")}));
    roots.push_back(kept("AdmobInterstitial", interstitial, {Comp("AdmobManagerInterstitial"), Comp("DontDestroyOnLoad2")}));
    roots.push_back(kept("Rewarded", rewarded, {Comp("AdmobManagerRewarded"), Comp("DontDestroyOnLoad3")}));
    // Both service components sit on one object. FirebaseInit links to the banner object, and
    // AdmobUMP links to FirebaseInit through the id of the object it is itself on.
    roots.push_back(kept("Firebase", services,
                         {Comp("FirebaseInit", {{"admob", {{"ref", banner}, {"component", "AdmobManagerBanner"}}}}),
                          Comp("AdmobUMP", {{"Firebase", {{"ref", services}, {"component", "FirebaseInit"}}}}),
                          Comp("DontDestroyOnLoad4")}));
    return roots;
}

// Builds the menu scene the same way as Boot: reserved ids, one canvas, then the objects that
// drive it. It checks the keys of "menu" and "refund" only; the top-level keys are checked in
// Boot.
std::vector<OJson> Menu(const Node& desc, int uiLayer) {
    Node menu = desc["menu"];
    menu.Only({"title", "drive", "loading", "refund"});
    Node refund = menu["refund"];
    refund.Only({"title", "body", "close"});
    Ui ui{uiLayer};
    // The drive and close buttons need the ids of ChangeScene and RefundManager, which are created
    // after the canvas.
    const int changer = ui.Id(), screen = ui.Id(), refunds = ui.Id(), popup = ui.Id();
    OJson canvas = RootCanvas(ui, "MenuCanvas", desc, 0);
    canvas["children"].push_back(Element(ui, "Background", Fill(), {Image("#14202B")}));
    canvas["children"].push_back(Element(ui, "Title", Centered(0, 180, 800, 100), {Label(menu["title"].Str(), 64)}));
    OJson drive = Element(ui, "DriveButton", Centered(0, -40, 320, 90),
                          {Image("#F39C12"), ButtonTo(Binding(changer, "ChangeScene", "LevelLoader", 2))});
    drive["children"].push_back(Element(ui, "Label", Fill(), {Comp("Text", {{"text", menu["drive"].Str()},
                                                                            {"fontSize", 34},
                                                                            {"alignment", "MiddleCenter"},
                                                                            {"raycastTarget", false}})}));
    canvas["children"].push_back(drive);
    // The wallet's balance, top right; the wallet finds it by name.
    canvas["children"].push_back(Element(ui, "TextCoins", Rect({1, 1}, {1, 1}, {-170, -50}, {300, 60}),
                                         {Comp("Text", {{"text", "$ 0"},
                                                        {"fontSize", 36},
                                                        {"alignment", "MiddleRight"},
                                                        {"color", "#F1C40F"},
                                                        {"raycastTarget", false}})}));

    // The refund notice: hidden until the migration pays something.
    OJson notice = Element(ui, "RefundPopup", Centered(0, 0, 900, 320), {Image("#1C2833")}, false);
    // Set while the popup is still a local value, so the copy in the canvas carries the id that
    // RefundManager's popupPanel refers to.
    notice["id"] = popup;
    notice["children"].push_back(Element(ui, "Title", Centered(0, 100, 860, 60), {Label(refund["title"].Str(), 36)}));
    notice["children"].push_back(Element(ui, "Body", Centered(0, 10, 860, 110), {Label(refund["body"].Str(), 18)}));
    // The popup's lower edge is at -160 and this button reaches down to -137, leaving 23 units
    // below it. The click goes to RefundManager, which also holds the link to the popup.
    OJson close = Element(ui, "CloseButton", Centered(0, -105, 260, 64),
                          {Image("#F39C12"), ButtonTo(Binding(refunds, "RefundManager", "ClosePopup"))});
    close["children"].push_back(Element(ui, "Label", Fill(), {Comp("Text", {{"text", refund["close"].Str()},
                                                                            {"fontSize", 28},
                                                                            {"alignment", "MiddleCenter"},
                                                                            {"raycastTarget", false}})}));
    notice["children"].push_back(close);
    canvas["children"].push_back(notice);

    // An opaque cover added as the last child, so once shown it lies over the title, the buttons
    // and the refund popup.
    OJson loading = Element(ui, "LoadingScreen", Fill(), {Image("#000000")}, false);
    loading["id"] = screen;
    loading["children"].push_back(Element(ui, "Label", Centered(0, 0, 600, 60), {Label(menu["loading"].Str(), 32)}));
    canvas["children"].push_back(loading);

    // The other half of the drive button's link: the click reaches this id, and the component
    // reaches the cover through LoadingScreen.
    OJson change{{"name", "ChangeScene"}, {"id", changer},
                 {"components", OJson::array({Comp("ChangeScene", {{"LoadingScreen", {{"ref", screen}}}})})}};
    // The wallet comes before the migration: on a fresh install its first-run grant marks the
    // migration done before the migration's first frame.
    OJson wallet{{"name", "ManagerCoins"}, {"components", OJson::array({Comp("ManagerCoins")})}};
    OJson migration{{"name", "RefundManager"}, {"id", refunds},
                    {"components", OJson::array({Comp("RefundManager", {{"popupPanel", {{"ref", popup}}}})})}};
    // The order of this list is the order of the scene's root objects, and it is what places the
    // wallet ahead of the migration. Keep that pair in order when adding objects.
    return {LetterboxCamera(), EventSystemObject(), canvas, change, wallet, migration, SoundPlayer()};
}

// Playback on load is off, so entering a scene makes no sound by itself. A spatialBlend of 0 keeps
// the source flat, with the same loudness wherever the listener is.
OJson SoundPlayer() {
    return OJson{{"name", "SoundsEffects"},
                 {"components", OJson::array({Comp("AudioSource", {{"playOnAwake", false}, {"spatialBlend", 0}}),
                                              Comp("SoundsEffects")})}};
}

}  // namespace contentgen::screens
