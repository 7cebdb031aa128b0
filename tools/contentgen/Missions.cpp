// Component contract of the missions' content (game types): DisableUI, FadeOff, GhostPlayer,
// DetectCollision, Kadrel_Demo, DesafioSelector, InterstitialStartChallenge, CreateRaces (its
// template slots "Race1".., "RadarChallenge1".., "Parkour1"..), DirectionCheckpoint "rotationDir";
// UI: RectTransform, Image, Text, Button, CanvasGroup "alpha", Animator "controller".
#include "tools/contentgen/Missions.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "game/missions/MissionHud.h"

namespace contentgen::missions {
namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Ref;
using missionhud::Kind;

// An object of the shared list gets kIds plus its index, so the third entry is 8000002. The ids of
// Own start 500 higher, which means the list has to stay within 500 entries or the two ranges
// collide.
constexpr int kIds = 8000000;        // ids of the HUD objects: kIds + index in the shared list
constexpr int kOwnIds = 8000500;     // the supervisor, fades and helpers
constexpr int kManagerId = 9000000;  // "THE MANAGER", from the bike's HUD
constexpr const char* kFadeController = "anim/HudFade.json";
constexpr int kUiLayer = 5;

// Values run on from kGhost, so an entry inserted in the middle renumbers those after it. Objects
// and the references to them both use these names and stay in step, but an id copied as a number
// elsewhere would not.
enum Own : int {
    kGhost = kOwnIds, kDetect, kJumpTime, kJumpReward, kRewardButton, kRewardImage, kRewardText, kDemo, kFadeRestart,
    kSelector, kInterstitial, kPause, kRacePause, kPausePanel, kSettings, kDistanceReward, kAdPause, kAdPauseTimer,
    kRestartBike, kRewardedNotice, kRewardedTimer, kChristmas, kRewardCoin, kQuestion, kExit,
};

using A2 = std::array<double, 2>;

// Both anchors are the same point, so `size` is the real size and `pos` runs from that point to
// the object's centre. Anchor {1, 1} with pos {-60, -150} puts the centre 60 left of and 150 below
// the parent's top right corner.
OJson Rect(A2 anchor, A2 pos, A2 size) {
    return Comp("RectTransform", {{"anchorMin", {anchor[0], anchor[1]}}, {"anchorMax", {anchor[0], anchor[1]}},
                                  {"pivot", {0.5, 0.5}}, {"anchoredPosition", {pos[0], pos[1]}}, {"sizeDelta", {size[0], size[1]}}});
}
// Anchors on opposite corners with no extra size make the object follow its parent's whole area.
OJson Stretch() {
    return Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
}

// An id of 0 leaves the key out, which suits objects that nothing refers to. The rectangle goes in
// first and so is component 0; FillSupervisorPanels replaces it by that index, and the other fixed
// indices in this code count from it.
OJson Node(const std::string& name, int id, OJson rect, bool active = true) {
    OJson o{{"name", name}, {"layer", kUiLayer}};
    if (id) o["id"] = id;
    if (!active) o["active"] = false;
    AddComp(o, std::move(rect));
    return o;
}
// Text never takes the pointer, so a caption lying on a button does not catch the click meant for
// the button's image.
OJson TextComp(const std::string& text, double size, const char* color = "#FFFFFF") {
    return Comp("Text", {{"text", text}, {"fontSize", size}, {"alignment", "MiddleCenter"}, {"color", color}, {"raycastTarget", false}});
}
// `hits` decides whether the image catches the pointer. Buttons need it to be clickable, and
// panels such as PanelPause set it so that clicks do not go through to what lies behind.
OJson ImageComp(const char* color, bool hits = false) { return Comp("Image", {{"color", color}, {"raycastTarget", hits}}); }
// Keep this order, CanvasGroup and then Animator: HudObject reaches the Animator of FadeOff by its
// index.
OJson Fades(double alpha = 1, const char* controller = kFadeController) {
    return OJson::array({Comp("CanvasGroup", {{"alpha", alpha}}), Comp("Animator", {{"controller", controller}})});
}
OJson Label(const std::string& name, int id, A2 anchor, A2 pos, A2 size, const std::string& text, double fontSize) {
    OJson o = Node(name, id, Rect(anchor, pos, size));
    AddComp(o, TextComp(text, fontSize));
    return o;
}
// The components come out as RectTransform, Image, Button, at indices 0, 1 and 2, and the caption
// is a child with no id. FillSupervisorPanels relies on index 2 being the Button.
OJson ButtonNode(const std::string& name, int id, A2 anchor, A2 pos, A2 size, const std::string& caption, bool active = true) {
    OJson o = Node(name, id, Rect(anchor, pos, size), active);
    AddComp(o, ImageComp("#1E2A38E0", true));
    AddComp(o, Comp("Button"));
    AddChild(o, Label("Label", 0, {0.5, 0.5}, {0, 0}, size, caption, 22));
    return o;
}

// The defaults are what an object absent from the table below gets: centred in its parent, 300 by
// 40, without text.
struct Place {
    A2 anchor{0.5, 0.5}, pos{0, 0}, size{300, 40};
    std::string text;
};

/// Where each HUD object of the shared list sits and what it says; unlisted ones are centred.
const std::map<std::string, Place, std::less<>>& Places() {
    // Positions are relative to the parent chosen in Parents(), not to the screen. TextContinue at
    // {0, 0} is therefore centred on ButtonSiguientePrueba, and moving PanelFinish carries its
    // contents along. Changing an object's parent usually means giving it new numbers here too.
    static const std::map<std::string, Place, std::less<>> p{
        {"FondoInicial", {{0.5, 0.5}, {0, 0}, {1280, 720}, ""}},
        {"TextCountdown", {{0.5, 0.5}, {0, 60}, {300, 140}, "3"}},
        {"InfoRace", {{0.5, 1}, {0, -50}, {420, 80}, ""}},
        {"TextTimer", {{0.5, 1}, {0, -40}, {260, 44}, "00:00"}},
        {"TextTimeObjetivo", {{0.5, 1}, {0, -82}, {260, 30}, ""}},
        {"TextCheckpoints", {{0, 1}, {110, -40}, {120, 44}, "0"}},
        {"TextCheckpointsTotal", {{0, 1}, {200, -40}, {120, 44}, ""}},
        {"WrongWay", {{0.5, 0.5}, {0, 150}, {500, 60}, "WRONG WAY"}},
        {"CheckpointPassed", {{0.5, 0.5}, {0, 200}, {420, 50}, ""}},
        {"TextObjetivoRace", {{0.5, 1}, {0, -120}, {700, 36}, ""}},
        {"TextObjetivoRadar", {{0.5, 1}, {0, -120}, {700, 36}, ""}},
        {"TextObjetivoParkour", {{0.5, 1}, {0, -120}, {700, 36}, ""}},
        {"PanelRadar", {{0, 0.5}, {130, 0}, {220, 220}, ""}},
        {"SliderRadar", {{0.5, 0.5}, {0, -20}, {200, 16}, ""}},
        {"TextSpeed", {{0.5, 0.5}, {0, 80}, {200, 36}, ""}},
        {"TextMySpeed", {{0.5, 0.5}, {0, 30}, {200, 36}, ""}},
        {"PanelActualSpeed", {{0.5, 0.5}, {0, -70}, {200, 44}, ""}},
        {"TextActualSpeed", {{0.5, 0.5}, {0, -70}, {200, 36}, ""}},
        {"PanelFinish", {{0.5, 0.5}, {0, 0}, {640, 460}, ""}},
        {"Primero", {{0.5, 0.5}, {0, 180}, {560, 56}, "WINNER"}},
        {"Ultimo", {{0.5, 0.5}, {0, 180}, {560, 56}, "FAILED"}},
        {"MisionCompletada", {{0.5, 0.5}, {0, 130}, {560, 40}, "MISSION COMPLETE"}},
        {"BienHecho", {{0.5, 0.5}, {0, 90}, {560, 36}, "WELL DONE"}},
        {"TextFinalTime", {{0.5, 0.5}, {0, 40}, {560, 40}, ""}},
        {"TextFinalSpeed", {{0.5, 0.5}, {0, 40}, {560, 40}, ""}},
        {"TextReward", {{0.5, 0.5}, {0, -10}, {560, 40}, "REWARD"}},
        {"TextContinue", {{0.5, 0.5}, {0, 0}, {220, 40}, "CONTINUE"}},
        {"TextLeave", {{0.5, 0.5}, {0, 0}, {220, 40}, "LEAVE"}},
        {"PanelX2", {{0.5, 0.5}, {0, 0}, {420, 200}, ""}},
        {"BConfirmarReward", {{0.5, 0.5}, {0, -40}, {240, 56}, "COLLECT x2"}},
        {"PanelGiftChallenge", {{0.5, 0.5}, {0, 0}, {480, 260}, ""}},
        {"ButtonContinuarDesafio5", {{0.5, 0.5}, {-120, -80}, {220, 56}, "TAKE THE BIKE"}},
        {"ButtonSiguientePrueba5", {{0.5, 0.5}, {120, -80}, {220, 56}, "NEXT"}},
        {"TextPosition", {{1, 1}, {-260, -40}, {120, 44}, ""}},
        {"TextLaps", {{0, 1}, {110, -90}, {120, 44}, ""}},
        {"TextLaps /3", {{0, 1}, {200, -40}, {120, 44}, ""}},
        {"TextVUELTA", {{0, 1}, {40, -90}, {100, 44}, "LAP"}},
        {"InfoLap", {{0.5, 0.5}, {0, 120}, {400, 44}, "LAST LAP"}},
        {"TextCoins", {{0.5, 0.5}, {0, -50}, {560, 40}, "0"}},
        {"BCollect", {{0.5, 0.5}, {-130, -120}, {220, 56}, "COLLECT"}},
        {"BCollect_new", {{0.5, 0.5}, {-130, -120}, {220, 56}, "COLLECT"}},
        {"BCollectx2", {{0.5, 0.5}, {130, -120}, {220, 56}, "COLLECT x2"}},
        {"BCollectx2_new", {{0.5, 0.5}, {130, -120}, {220, 56}, "COLLECT x2"}},
        {"ButtonRestart", {{0.5, 0.5}, {-130, -190}, {220, 50}, "RETRY"}},
        {"ButtonSiguientePrueba", {{0.5, 0.5}, {130, -190}, {220, 50}, ""}},
        {"ButtonContinuarDesafio", {{0.5, 0.5}, {130, -190}, {220, 50}, "NEXT"}},
        {"ButtonGoToGarage", {{0.5, 0.5}, {0, -250}, {220, 44}, "GARAGE"}},
        {"PanelSuperior", {{1, 1}, {-410, -40}, {240, 50}, ""}},
        {"TextCoinsSuperior", {{0.5, 0.5}, {0, 0}, {240, 44}, "$ 0"}},
        {"ButtonRetryCheckpoint", {{1, 0.5}, {-110, 120}, {180, 50}, "RETRY"}},
        {"ButtonMinimap", {{0, 1}, {80, -140}, {120, 40}, "MAP"}},
        {"MapCanvas", {{0, 1}, {110, -250}, {200, 200}, ""}},
        {"FadeOff", {{0.5, 0.5}, {0, 0}, {0, 0}, ""}},
    };
    return p;
}

OJson HudObject(const missionhud::Entry& e, int id) {
    std::string name(e.name);
    Place p;
    if (auto it = Places().find(name); it != Places().end()) p = it->second;
    // Buttons leave here with their image, Button and caption, so neither the stretching, the
    // hidden start nor the switch below applies to them.
    if (e.kind == Kind::Button) return ButtonNode(name, id, p.anchor, p.pos, p.size, p.text);
    // InfoRace and RaceUI have to span their parent because their children are anchored to its
    // edges: TextTimer hangs 40 below the top edge and TextLaps starts from the top left corner.
    // With a small rectangle those children would gather around the panel instead.
    const bool full = name == "FadeOff" || name == "FondoInicial" || name == "Flash" || name == "InfoRace" || name == "RaceUI";
    OJson o = Node(name, id, full ? Stretch() : Rect(p.anchor, p.pos, p.size));
    // Panels only the speed trap shows start hidden; the missions find their HUD hidden or not.
    if (name == "PanelRadar" || name == "PanelPursuit" || name == "PanelGiftChallenge" || name == "PanelX2") o["active"] = false;
    // A kind without a case of its own stays a bare node with just its rectangle.
    switch (e.kind) {
        case Kind::Text: AddComp(o, TextComp(p.text, name == "TextCountdown" ? 110 : 30)); break;
        case Kind::Image:
            AddComp(o, ImageComp(name == "FondoInicial" ? "#00000030" : name == "Flash" ? "#FFFFFF00" : "#12161CB0"));
            break;
        case Kind::Panel:
            // Panels can be faded through their CanvasGroup. FadeOff gets a controller of its own
            // and starts at alpha 0, because its resting state is clear while that of the other
            // panels is fully shown.
            for (auto& c : name == "FadeOff" ? Fades(0, "anim/FadeOff.json") : Fades()) AddComp(o, std::move(c));
            // Index 2 is the Animator: the rectangle is 0 and the CanvasGroup 1. A component added
            // ahead of them would make this switch off the wrong one.
            if (name == "FadeOff") o["components"][2]["enabled"] = false;  // held off for the scene's first second
            // As a panel, CheckpointPassed carries a text in place of a background, so the message
            // itself fades. MapCanvas and Controller Buttons get no background either, which
            // leaves them from covering what is behind them.
            if (name == "CheckpointPassed") AddComp(o, TextComp("", 34, "#7CE07C"));
            else if (name != "MapCanvas" && name != "Controller Buttons") AddComp(o, ImageComp(name == "FadeOff" ? "#000000" : "#12161CE0"));
            break;
        default: break;
    }
    // The slider cannot be dragged by the player; with a range of 0 to 1 it serves as a gauge, and
    // its value has to be given as a fraction.
    if (name == "SliderRadar") {
        AddComp(o, Comp("Slider", {{"minValue", 0}, {"maxValue", 1}, {"interactable", false}}));
        AddChild(o, Node("Handle Slide Area", 0, Stretch()));
    }
    return o;
}

/// The HUD panels the switcher links besides the shared list.
void AddSwitcherPanels(OJson& m) {
    // These objects have fixed ids from Own because DisableUIComp links to them. Removing one
    // here, or giving it another id, leaves that link without a target. The two pause buttons
    // share one spot and are linked separately, as NormalPause and RacePause.
    AddChild(m, ButtonNode("ButtonPause", kPause, {1, 1}, {-60, -150}, {80, 50}, "II"));
    AddChild(m, ButtonNode("ButtonPauseRace", kRacePause, {1, 1}, {-60, -150}, {80, 50}, "II"));
    // PanelPause is also the parent of ButtonReiniciarP and ButtonSalirP from the shared list, so
    // it has to be in the manager before that list is attached.
    OJson pause = Node("PanelPause", kPausePanel, Rect({0.5, 0.5}, {0, 0}, {600, 400}));
    AddComp(pause, ImageComp("#12161CE0", true));
    AddChild(m, std::move(pause));
    OJson settings = Node("PanelSettings", kSettings, Rect({0.5, 0.5}, {0, 0}, {10, 10}));
    AddChild(m, std::move(settings));
    OJson distance = Node("DistanceReward", kDistanceReward, Rect({1, 1}, {-230, -40}, {200, 40}));
    // DisableUIComp asks for this object's CanvasGroup and not for the object itself, so the
    // component has to be present.
    AddComp(distance, Comp("CanvasGroup"));
    AddChild(m, std::move(distance));
    // Starts hidden. Once shown, the stretched image takes the pointer over the parent's whole
    // area, so the controls behind it cannot be pressed. The timer label needs its own id, since
    // DisableUI is given its Text.
    OJson ad = Node("PanelPausaPublicitaria", kAdPause, Stretch(), false);
    AddComp(ad, ImageComp("#000000C0", true));
    AddChild(ad, Label("TimerPausaPublicitaria", kAdPauseTimer, {0.5, 0.5}, {0, 0}, {500, 80}, "", 40));
    AddChild(m, std::move(ad));
    OJson restart = Node("PanelRestartBike", kRestartBike, Rect({0.5, 0.5}, {0, 0}, {420, 160}), false);
    AddComp(restart, ImageComp("#12161CE0", true));
    AddChild(restart, ButtonNode("ButtonRestartBike", 0, {0.5, 0.5}, {0, 0}, {320, 80}, "REINICIAR MOTO"));  // hooked by the ads
    AddChild(m, std::move(restart));
    OJson rewarded = Node("PanelRewardedInterstitial", kRewardedNotice, Rect({0.5, 0.5}, {0, 0}, {420, 160}), false);
    AddComp(rewarded, ImageComp("#12161CE0", true));
    AddChild(rewarded, Label("TimerRewardedInterstitial", kRewardedTimer, {0.5, 0.5}, {0, 0}, {400, 60}, "", 34));
    AddChild(m, std::move(rewarded));
    OJson christmas = Node("PanelChristmas", kChristmas, Rect({0.5, 1}, {0, -160}, {400, 60}), false);
    AddComp(christmas, ImageComp("#B0202080"));
    AddChild(m, std::move(christmas));
    AddChild(m, ButtonNode("BRewardCoin", kRewardCoin, {1, 0.5}, {-110, 40}, {180, 50}, "x2 $", false));
    OJson question = Node("QuestionTutorial", kQuestion, Rect({0.5, 0.5}, {0, 0}, {500, 220}), false);
    AddComp(question, ImageComp("#12161CE0", true));
    AddChild(m, std::move(question));
    AddChild(m, ButtonNode("BTExit", kExit, {1, 1}, {-190, -40}, {100, 50}, "EXIT", false));
}

/// The air-time panel and the goal-bike offer of the free-roam supervisor.
void FillSupervisorPanels(OJson& jumps, OJson& reward) {
    // Both panels arrive from HudObject with the default rectangle, which is replaced here through
    // component index 0. The rest is appended, so the order of the AddChild calls decides the
    // child indices used below.
    jumps["active"] = false;
    jumps["components"][0] = Rect({0.5, 1}, {0, -120}, {320, 110});
    AddChild(jumps, Label("TimeInAir", kJumpTime, {0.5, 0.5}, {0, 22}, {300, 44}, "0.00s", 36));
    AddChild(jumps, Label("RewardInAir", kJumpReward, {0.5, 0.5}, {0, -26}, {300, 44}, "+ $0", 34));
    // Child 1 is RewardInAir and its component 1 is the Text, after the rectangle. This recolours
    // the amount green and leaves the time white; a child added before it would shift the index.
    jumps["children"][1]["components"][1]["fields"]["color"] = "#7CE07C";
    reward["active"] = false;
    reward["components"][0] = Rect({0.5, 0.5}, {0, 0}, {520, 320});
    OJson img = Node("ImgMoto", kRewardImage, Rect({0.5, 0.5}, {0, 50}, {320, 160}));
    AddComp(img, ImageComp("#FFFFFF"));
    AddChild(reward, std::move(img));
    AddChild(reward, Label("TextoDesbloqueado", kRewardText, {0.5, 0.5}, {0, -60}, {500, 40}, "", 28));
    AddChild(reward, ButtonNode("DesbloquearMoto", kRewardButton, {0.5, 0.5}, {0, -120}, {240, 56}, "UNLOCK"));
    // Child 2 is the unlock button, after the picture and the text, and its component 2 is the
    // Button. The target is named by id, so it does not matter that AddToRiding creates
    // GhostPlayer only later.
    reward["children"][2]["components"][2]["fields"]["onClick"] =
        OJson::array({{{"target", Ref(kGhost, "GhostPlayer")}, {"method", "DesbloquearMotoButton"}}});
}

/// HUD objects that sit inside another one, so that hiding the panel hides them too.
const std::map<std::string, std::string, std::less<>>& Parents() {
    // Maps a child to its parent, and chains build up deeper nesting: TextContinue goes under
    // ButtonSiguientePrueba, that under PanelFinish, and that under RaceUI, so hiding RaceUI hides
    // all four levels. A parent has to be attached before its children, which for objects of the
    // shared list means standing earlier in it.
    static const std::map<std::string, std::string, std::less<>> p = [] {
        std::map<std::string, std::string, std::less<>> m;
        for (const char* c : {"TextTimer", "TextTimeObjetivo", "TextCheckpointsTotal", "TextLaps", "TextLaps /3", "TextVUELTA", "TextPosition"})
            m[c] = "InfoRace";
        for (const char* c : {"Primero", "Ultimo", "MisionCompletada", "BienHecho", "TextFinalTime", "TextFinalSpeed", "TextReward",
                              "TextCoins", "BCollect", "BCollect_new", "BCollectx2_Resplandor", "BCollectx2", "BCollectx2_new",
                              "PanelX2", "ButtonRestart", "ButtonSiguientePrueba", "BlockRedText",
                              "ButtonGoToGarage", "ButtonContinuarDesafio", "PanelGiftChallenge"})
            m[c] = "PanelFinish";
        m["BConfirmarReward"] = "PanelX2";
        m["TextContinue"] = m["TextLeave"] = "ButtonSiguientePrueba";
        m["ButtonContinuarDesafio5"] = m["ButtonSiguientePrueba5"] = "PanelGiftChallenge";
        for (const char* c : {"SliderRadar", "PanelActualSpeed", "TextActualSpeed", "TextSpeed", "TextMySpeed"}) m[c] = "PanelRadar";
        m["TextCoinsSuperior"] = "PanelSuperior";
        for (const char* c : {"TextObjetivoRace", "TextObjetivoRadar", "TextObjetivoParkour", "TextObjetivoEntrega"}) m[c] = "FondoInicial";
        // The parent here is not from the shared list but is made by AddSwitcherPanels.
        m["ButtonReiniciarP"] = m["ButtonSalirP"] = "PanelPause";
        // The mission HUD's root: the end of a mission hides it whole.
        for (const char* c : {"TextCountdown", "InfoRace", "TextCheckpoints", "InfoLap", "CheckpointPassed", "WrongWay", "Flash",
                              "TextObjetivoPursuit", "PanelPursuit", "PanelRadar", "PanelFinish"})
            m[c] = "RaceUI";
        m["ButtonSalirPT"] = "TutorialPanel";
        return m;
    }();
    return p;
}

/// Puts `child` under the object named `parent` somewhere below `root`; false when there is none.
bool AttachUnder(OJson& root, const std::string& parent, OJson& child) {
    // Searches depth first and takes the first match by name, so a duplicate name further on is
    // never reached. `root` itself is not compared. The child is moved from only when a parent is
    // found; after a false result the caller still holds it intact.
    if (!root.contains("children")) return false;
    for (auto& c : root["children"]) {
        if (c.value("name", "") == parent) {
            AddChild(c, std::move(child));
            return true;
        }
        if (c.contains("children") && AttachUnder(c, parent, child)) return true;
    }
    return false;
}

// Has to give the same number that AddToRiding assigns while walking the list, kIds plus index.
// Since both derive it from the position, reordering the list is harmless to the links. An unknown
// name throws, so a misspelt link stops the generation.
int IdOf(std::string_view name) {
    for (size_t i = 0; i < missionhud::kObjects.size(); ++i)
        if (missionhud::kObjects[i].name == name) return kIds + static_cast<int>(i);
    throw std::logic_error("no HUD object " + std::string(name));
}

OJson DisableUIComp() {
    // Links the object as a whole. Fields that need one of its components pass the type to Ref
    // themselves, as TextCountdown does with "Text".
    auto obj = [](std::string_view n) { return Ref(IdOf(n)); };
    // The keys are the component's field names and often differ from the object names: FinalPos1
    // points at Primero and InfoCarreraObj at InfoRace. Renaming an object in the shared list
    // means changing the right-hand side only.
    return Comp("DisableUI", {
        {"FinalPos1", obj("Primero")}, {"FinalPosUltimo", obj("Ultimo")}, {"Collectx2", obj("BCollectx2")},
        {"Collect", obj("BCollect")}, {"Restart", obj("ButtonRestart")}, {"WrongWay", obj("WrongWay")},
        {"LastLap", obj("InfoLap")}, {"InfoCarreraObj", obj("InfoRace")}, {"PanelFinish", obj("PanelFinish")},
        {"TextCountdown", Ref(IdOf("TextCountdown"), "Text")}, {"FondoInicial", obj("FondoInicial")},
        {"MoneyCount", obj("SoundCountMoney")}, {"ButtonNextPrueba", obj("ButtonSiguientePrueba")},
        {"PanelSuperior", obj("PanelSuperior")}, {"TextCheckpoints", obj("TextCheckpoints")},
        {"TutorialPanel", obj("TutorialPanel")}, {"SoundCountdown", obj("SoundCountdown")},
        {"BrujulasMisiones", obj("BrujulasMisiones")}, {"MarcasMisiones", obj("MarcasMisiones")},
        {"MisionSuperedaText", obj("MisionCompletada")}, {"BienHecho", obj("BienHecho")}, {"PanelX2", obj("PanelX2")},
        {"TextObjetivoPursuit", obj("TextObjetivoPursuit")}, {"PanelPursuit", obj("PanelPursuit")},
        {"ButtonRetryCheckpoint", obj("ButtonRetryCheckpoint")}, {"PanelRadar", obj("PanelRadar")},
        {"NormalPause", Ref(kPause)}, {"RacePause", Ref(kRacePause)}, {"PanelPause", Ref(kPausePanel)},
        {"QuestionTutorial", Ref(kQuestion)}, {"BTExit", Ref(kExit)}, {"MapCanvas", obj("MapCanvas")},
        {"PanelSettings", Ref(kSettings)}, {"DistanceReward", Ref(kDistanceReward, "CanvasGroup")},
        {"PanelPausapublicitaria", Ref(kAdPause)}, {"PanelRestartBike", Ref(kRestartBike)},
        {"TimerPausaPublicitaria", Ref(kAdPauseTimer, "Text")}, {"PanelRewardedInterstitial", Ref(kRewardedNotice)},
        {"TimerRewardedInterstitial", Ref(kRewardedTimer, "Text")}, {"PanelChristmas", Ref(kChristmas)},
        {"BRewardCoin", Ref(kRewardCoin)},
    });
}

// The pointer goes into the vector, so it is valid only until the next push_back. It is never
// null, because a missing root throws.
OJson* FindRoot(std::vector<OJson>& roots, const std::string& name) {
    for (auto& r : roots)
        if (r.value("name", "") == name) return &r;
    throw std::logic_error("the riding scene has no \"" + name + "\"");
}

/// One older mission: its family, its gates in riding order (x, z on the ground at height y) and its rules.
struct MissionDesc {
    // The slot is used twice: as the field name on CreateRaces and, through TemplatePath, as the
    // file name. It therefore has to be unique.
    const char* slot;        // the spawner's slot: "Race1", "RadarChallenge2", "Parkour3"
    // Written out as the type of the mission component, so it has to be spelt exactly like that
    // type. It also selects which rule fields MissionTemplate emits.
    const char* family;      // "Contrarreloj", "Parkour", "RadarChallenge"
    std::vector<std::array<double, 2>> gates;
    double y = 3.5;          // the city plateau's top
    double timeToBeat = 0;   // seconds (time trial, parkour)
    // The two counts together give the laps: RadarChallenge5 has 5 gates per lap and 15 in all, so
    // three laps. MissionTemplate copies both without comparing them with `gates`, so an added
    // gate means updating them by hand.
    int gatesPerLap = 0;     // speed trap
    int totalGates = 0;      // speed trap: gates of the whole run
    double target = 0;       // speed trap: km/h
};

// The city blocks round the spawn avenue: x 170 and 450, z -150 and 90, streets clear of buildings.
const std::vector<MissionDesc>& Missions() {
    // Every mission runs clockwise round the blocks: north on x 170, east on z 90, south on x 450, west on z -150.
    static const std::vector<MissionDesc> m{
        {"Race1", "Contrarreloj", {{170, -40}, {170, 40}, {230, 90}, {330, 90}, {420, 90}, {450, 20}, {450, -70}, {450, -130}}, 3.5, 45},
        {"Race2", "Contrarreloj", {{260, 90}, {360, 90}, {450, 50}, {450, -40}, {450, -130}, {380, -150}, {280, -150}, {190, -150}}, 3.5, 47},
        {"Race3", "Contrarreloj", {{450, 40}, {450, -60}, {430, -150}, {330, -150}, {230, -150}, {170, -120}, {170, -30}, {170, 60}, {230, 90}, {330, 90}}, 3.5, 58},
        {"Race4", "Contrarreloj", {{350, -150}, {250, -150}, {170, -120}, {170, -30}, {170, 60}, {230, 90}, {330, 90}, {430, 90}, {450, 20}, {450, -70}}, 3.5, 58},
        {"Race5", "Contrarreloj", {{170, -60}, {170, 30}, {220, 90}, {320, 90}, {420, 90}, {450, 20}, {450, -70}, {440, -150}, {340, -150}, {240, -150}}, 3.5, 60},
        {"Race6", "Contrarreloj", {{170, 0}, {190, 90}, {290, 90}, {390, 90}, {450, 60}, {450, -30}, {450, -120}, {390, -150}, {290, -150}, {200, -150}, {170, -110}, {170, -30}}, 3.5, 70},
        {"RadarChallenge1", "RadarChallenge", {{170, -30}, {310, 90}, {450, -30}, {310, -150}}, 3.5, 0, 4, 8, 60},
        {"RadarChallenge2", "RadarChallenge", {{170, 0}, {350, 90}, {450, -60}, {270, -150}}, 3.5, 0, 4, 8, 65},
        {"RadarChallenge3", "RadarChallenge", {{170, -30}, {260, 90}, {360, 90}, {450, -30}, {310, -150}}, 3.5, 0, 5, 10, 70},
        {"RadarChallenge4", "RadarChallenge", {{170, -60}, {170, 30}, {310, 90}, {450, -30}, {310, -150}}, 3.5, 0, 5, 10, 75},
        {"RadarChallenge5", "RadarChallenge", {{170, -30}, {310, 90}, {450, 0}, {450, -90}, {310, -150}}, 3.5, 0, 5, 15, 80},
        {"Parkour1", "Parkour", {{170, -40}, {170, 40}, {250, 90}, {350, 90}, {450, 40}, {450, -50}}, 3.5, 42},
        {"Parkour2", "Parkour", {{300, -150}, {200, -150}, {170, -70}, {170, 20}, {250, 90}, {350, 90}}, 3.5, 43},
        {"Parkour3", "Parkour", {{450, 0}, {450, -90}, {380, -150}, {280, -150}, {190, -150}, {170, -70}, {170, 20}}, 3.5, 44},
    };
    return m;
}

constexpr double kRad = std::numbers::pi / 180;

/// Yaw in degrees of riding clockwise round the blocks at `p`, by the street it lies on.
double StreetYaw(const std::array<double, 2>& p) {
    // Yaw 0 looks along +z and 90 along +x. The first matching street wins, so a gate right on the
    // corner (170, 90) would count as northbound. For (430, -150) the first three tests fail and
    // the fourth gives 270, west. A gate must lie less than 1 m from a street's line, or
    // generation stops.
    if (std::abs(p[0] - 170) < 1) return 0;
    if (std::abs(p[1] - 90) < 1) return 90;
    if (std::abs(p[0] - 450) < 1) return 180;
    if (std::abs(p[1] + 150) < 1) return 270;
    throw std::logic_error(fmt::format("mission gate ({}, {}) is on none of the four streets", p[0], p[1]));
}

OJson Material(const char* name, const char* color) {
    return OJson{{"name", name}, {"shader", "Standard"}, {"color", color}};
}

// The yaw is written twice, as the object's rotation and as the component's rotationDir; both come
// from one argument so that they agree.
OJson Marker(const std::string& name, int id, const std::array<double, 2>& at, double y, double yaw) {
    OJson o{{"name", name}, {"id", id}, {"transform", {{"position", {R(at[0]), R(y), R(at[1])}}, {"rotation", {0, yaw, 0}}}}};
    AddComp(o, Comp("DirectionCheckpoint", {{"rotationDir", yaw}}));
    return o;
}

/// A mission template: root at the origin, the start marker, the path points, and the gate with
/// the mission on it (a tall trigger with a banner and two posts).
OJson MissionTemplate(const MissionDesc& m) {
    // These ids repeat in every mission file and are unique only within one, unlike the HUD ids.
    // Path points count up from 10 and so stay clear of the first three; the 12 gates of Race6
    // take 10 to 21.
    constexpr int kRoot = 1, kStart = 2, kGate = 3, kPaths = 10;
    const bool trap = std::string(m.family) == "RadarChallenge";
    // Only speed traps carry their slot as the root name. Time trials all share "Carrera" and
    // parkours "Parkour", so the name inside the file does not identify a mission; its path does.
    const std::string rootName = trap ? std::string(m.slot) : std::string(m.family) == "Parkour" ? "Parkour" : "Carrera";
    OJson root{{"name", rootName}, {"id", kRoot}};
    // The start: 30 m before the first gate, facing it.
    const auto& g0 = m.gates[0];
    double yaw0 = StreetYaw(g0);
    // Sine goes with x and cosine with z because yaw is measured from +z. Race4 opens at (350,
    // -150) heading west, yaw 270: the sine is -1, so the start is at x 380, east of the gate, and
    // the rider travels towards it.
    std::array<double, 2> start{g0[0] - 30 * std::sin(yaw0 * kRad), g0[1] - 30 * std::cos(yaw0 * kRad)};
    // Half a metre above the gate's height, so that the start point is not level with the ground
    // surface.
    AddChild(root, Marker("PosPlayer", kStart, start, m.y + 0.5, yaw0));
    // One marker per gate position, in riding order. Path0 coincides with the gate built below,
    // and the remaining positions get no gate object of their own in the template.
    for (size_t k = 0; k < m.gates.size(); ++k)
        AddChild(root, Marker("Path" + std::to_string(k), kPaths + static_cast<int>(k), m.gates[k], m.y, StreetYaw(m.gates[k])));
    OJson gate{{"name", "Checkpoint"}, {"id", kGate}, {"layer", 2},
               {"transform", {{"position", {R(g0[0]), R(m.y), R(g0[1])}}, {"rotation", {0, yaw0, 0}}}}};
    // Centred 4 up and 8 high, the trigger reaches from the ground to 8 m. Its width of 16 matches
    // the banner and the distance between the posts, so what looks like passing through the gate
    // also touches the trigger.
    AddComp(gate, Comp("BoxCollider", {{"center", {0, 4, 0}}, {"size", {16, 8, 3}}, {"isTrigger", true}}));
    OJson fields{{"NormalMat", Material("Gate", trap ? "#E0402F" : "#2F8CFF")}, {"FinishMat", Material("Gate finish", "#FFD23F")},
                 {"posPlayerObj", Ref(kStart)}};
    // The two kinds count differently. A trap gives gates per lap plus a total over all laps, and
    // a speed to reach. The others pass each gate once, so the total is the number of gates, 8 for
    // Race1, with a time to beat.
    if (trap) {
        fields["numTotalCheckpointsLap"] = m.gatesPerLap;
        fields["numTotalCheckpoints"] = m.totalGates;
        fields["velocidaObjetivo"] = m.target;
        fields["Laps"] = true;
        fields["RadarChallengeObj"] = Ref(kRoot);
    } else {
        fields["Checkpoint"] = Ref(kGate);
        fields["numTotalCheckpoints"] = static_cast<int>(m.gates.size());
        fields["tiempoABatir"] = m.timeToBeat;
    }
    AddComp(gate, Comp(m.family, std::move(fields)));
    // Adds a purely visual child: a mesh and a material but no collider, so the posts are no
    // obstacle. It captures `gate` by reference, which is why the calls have to come before the
    // gate is moved into the root.
    auto part = [&](const char* name, V3 pos, V3 scale, OJson material) {
        OJson o{{"name", name}, {"transform", {{"position", V(pos)}, {"scale", V(scale)}}}};
        AddComp(o, Comp("MeshFilter", {{"mesh", "box"}}));
        AddComp(o, Comp("MeshRenderer", {{"materials", OJson::array({std::move(material)})}}));
        AddChild(gate, std::move(o));
    };
    part("Banner", {0, 6.6, 0}, {16, 1.4, 0.4}, Material("Gate", trap ? "#E0402F" : "#2F8CFF"));
    // The centre at 3.3 is half the height of 6.6, which stands the post on the ground.
    part("PostLeft", {-8, 3.3, 0}, {0.5, 6.6, 0.5}, Material("Gate post", "#D8D8D8"));
    part("PostRight", {8, 3.3, 0}, {0.5, 6.6, 0.5}, Material("Gate post", "#D8D8D8"));
    AddChild(root, std::move(gate));
    return OJson{{"template", rootName}, {"object", std::move(root)}};
}

// Used both for the link on CreateRaces and for the key of the emitted file, so the two cannot
// drift apart: "Race1" gives missions/Race1.json in both places.
std::string TemplatePath(const std::string& name) { return "missions/" + name + ".json"; }

}  // namespace

// Extends the riding scene in a fixed order: the HUD under the manager, the mission slots, the new
// root objects, and the button actions last. Roots named "THE MANAGER" and "CreateRaces" must
// already exist. Run it once per scene, since a second call would add the objects again. A throw
// leaves `roots` partly changed.
void AddToRiding(std::vector<OJson>& roots) {
    OJson& manager = *FindRoot(roots, "THE MANAGER");
    AddComp(manager, DisableUIComp());
    // Goes before the loop, because some entries of the shared list are attached to a panel made
    // here.
    AddSwitcherPanels(manager);
    // Held back from the loop: the first two still need their contents, and as late children they
    // come after the other HUD objects. The fade is appended last so that it covers them all.
    OJson jumps, reward, fade;
    for (size_t i = 0; i < missionhud::kObjects.size(); ++i) {
        const auto& e = missionhud::kObjects[i];
        OJson o = HudObject(e, kIds + static_cast<int>(i));
        if (e.name == "PanelJumps") jumps = std::move(o);
        else if (e.name == "PanelRecompensaMoto") reward = std::move(o);
        else if (e.name == "FadeOff") fade = std::move(o);
        else if (auto it = Parents().find(e.name); it != Parents().end()) {
            // Throws when the parent is not in the tree yet. That keeps an entry listed before its
            // parent from ending up loose under the manager, where hiding the parent would no
            // longer hide it.
            if (!AttachUnder(manager, it->second, o)) throw std::logic_error("HUD parent " + it->second + " comes after " + std::string(e.name));
        } else {
            AddChild(manager, std::move(o));
        }
    }
    FillSupervisorPanels(jumps, reward);
    AddChild(manager, std::move(jumps));
    AddChild(manager, std::move(reward));
    // The fades lie over everything else.
    OJson restartFade = Node("FadeRestart", kFadeRestart, Stretch(), false);
    // Invisible and inactive to begin with. Its controller's default state is the darkening
    // itself, so it must not be active while riding. Kadrel_Demo receives the object as its Fade.
    AddComp(restartFade, Comp("CanvasGroup", {{"alpha", 0}}));
    AddComp(restartFade, Comp("Animator", {{"controller", "anim/RestartFade.json"}}));
    AddComp(restartFade, ImageComp("#000000"));
    AddChild(manager, std::move(restartFade));
    // Appended after the Animator, so the component index used in HudObject still holds.
    AddComp(fade, Comp("FadeOff", {{"ButtonMinimap", Ref(IdOf("ButtonMinimap"), "Button")}, {"PanelButtons", Ref(IdOf("Controller Buttons"))}}));
    AddChild(manager, std::move(fade));

    OJson& races = *FindRoot(roots, "CreateRaces");
    OJson fields{{"distanceS", Ref(kGhost, "GhostPlayer")}};
    for (auto& m : Missions()) fields[m.slot] = OJson{{"asset", TemplatePath(m.slot)}};
    // Replaces the whole field object of the first component and does not merge, so values set
    // there earlier are lost. CreateRaces therefore has to be that root's first component.
    races["components"][0]["fields"] = std::move(fields);

    OJson ghost{{"name", "GhostPlayer"}, {"id", kGhost}};
    // References go by id, so they may name objects added further down, such as DetectCollision
    // and Kadrel_Demo.
    AddComp(ghost, Comp("GhostPlayer", {{"PanelJumps", Ref(IdOf("PanelJumps"))},
                                        {"timeInAirText", Ref(kJumpTime, "Text")},
                                        {"rewardInAirText", Ref(kJumpReward, "Text")},
                                        {"collisionScript", Ref(kDetect, "DetectCollision")},
                                        {"PanelRecompensaMoto", Ref(IdOf("PanelRecompensaMoto"))},
                                        {"DesbloquearMoto", Ref(kRewardButton, "Button")},
                                        {"ImgMoto", Ref(kRewardImage, "Image")},
                                        {"TextoDesbloqueado", Ref(kRewardText, "Text")},
                                        {"controller", Ref(kDemo, "Kadrel_Demo")}}));
    OJson detect{{"name", "DetectCollision"}, {"id", kDetect}};
    AddComp(detect, Comp("DetectCollision"));
    AddChild(ghost, std::move(detect));
    // From this push on, `manager` and `races` may dangle because the vector can reallocate. Code
    // added below has to look its roots up again.
    roots.push_back(std::move(ghost));

    OJson demo{{"name", "Kadrel_Demo"}, {"id", kDemo}};
    AddComp(demo, Comp("Kadrel_Demo", {{"Fade", Ref(kFadeRestart)}}));
    roots.push_back(std::move(demo));
    OJson selector{{"name", "DesafioSelector"}, {"id", kSelector}};
    // 9000101 stands for the CreateRaces object here and again in the garage button's binding, so
    // both have to change together with that object's id.
    AddComp(selector, Comp("DesafioSelector", {{"demo", Ref(kDemo, "Kadrel_Demo")}, {"createScript", Ref(9000101, "CreateRaces")}}));
    roots.push_back(std::move(selector));
    // The finish panel's scene-bound buttons: retry, the ladder steps and the way to the menu.
    // Found afresh: the roots pushed above may have moved the manager.
    auto bind = [&roots](std::string_view button, int target, const char* component, const char* method, OJson arg = nullptr) {
        // A std::function is needed because the lambda calls itself. The walk stops at the first
        // object with the name, whether or not it has a Button, and gives true all the way up.
        std::function<bool(OJson&)> walk = [&](OJson& o) {
            if (o.value("name", "") == button) {
                for (auto& c : o["components"])
                    if (c["type"] == "Button") {
                        OJson b{{"target", Ref(target, component)}, {"method", method}};
                        // The argument key is written only when one is given; of the bindings
                        // below, just the garage button has one.
                        if (!arg.is_null()) b["argument"] = arg;
                        // Sets a new one-entry list, so a second binding of the same button would
                        // replace the first.
                        c["fields"]["onClick"] = OJson::array({b});
                    }
                return true;
            }
            if (o.contains("children"))
                for (auto& ch : o["children"])
                    if (walk(ch)) return true;
            return false;
        };
        if (!walk(*FindRoot(roots, "THE MANAGER"))) throw std::logic_error("no HUD button " + std::string(button));
    };
    // RestartScene is bound twice, for the finish panel and for the pause panel, so both retry
    // buttons take the same path.
    bind("ButtonRestart", kDemo, "Kadrel_Demo", "RestartScene");
    bind("ButtonReiniciarP", kDemo, "Kadrel_Demo", "RestartScene");
    bind("ButtonContinuarDesafio", kSelector, "DesafioSelector", "SelectDesafio");
    bind("ButtonSiguientePrueba5", kSelector, "DesafioSelector", "SelectDesafio");
    bind("ButtonContinuarDesafio5", kSelector, "DesafioSelector", "NextPruebaEnLa5");
    bind("ButtonGoToGarage", 9000101, "CreateRaces", "LoadScene", 1);
    OJson interstitial{{"name", "InterstitialStartChallenge"}, {"id", kInterstitial}};
    AddComp(interstitial, Comp("InterstitialStartChallenge"));
    roots.push_back(std::move(interstitial));
    (void)kManagerId;
}

void AddFiles(ContentFiles& out) {
    // One animation state: alpha runs from `from` to `to` over `length`, so DegradadoNegativo
    // fades 1 to 0 in 0.5. Equal ends hold a constant value. The loop key is written only when
    // true.
    auto state = [](const char* name, double from, double to, double length, bool loop = false) {
        OJson s{{"name", name}, {"length", length}, {"canvasGroupAlpha", {from, to}}};
        if (loop) s["loop"] = true;
        return s;
    };
    // The default state holds alpha at 1, so a panel using this controller is visible until
    // another state is played.
    OJson fade{{"name", "HudFade"},
               {"layers", OJson::array({{{"name", "Base Layer"}, {"defaultState", "Shown"},
                                         {"states", OJson::array({state("Shown", 1, 1, 1, true), state("_2DegradadoPositivo", 0, 1, 1),
                                                                  state("DegradadoPositivo", 0, 1, 1), state("DegradadoNegativo", 1, 0, 0.5),
                                                                  state("CheckpointPassed", 1, 0, 1.5), state("RecogerDineroAnimation", 1, 1, 1)})}}})}};
    out[kFadeController] = fade.dump(1) + "\n";
    // The overlay rests clear; a fade darkens it and clears it again.
    OJson overlay{{"name", "FadeOff"},
                  {"layers", OJson::array({{{"name", "Base Layer"}, {"defaultState", "Clear"},
                                            {"states", OJson::array({state("Clear", 0, 0, 1, true), state("_2DegradadoPositivo", 0, 1, 1),
                                                                     state("DegradadoNegativo", 1, 0, 0.5)})}}})}};
    // The key has to be the same text HudObject passes as the controller of FadeOff; unlike
    // kFadeController it is spelt out in both places.
    out["anim/FadeOff.json"] = overlay.dump(1) + "\n";
    // The sole state is the default one and does not loop, so the fade to black begins as soon as
    // the animator starts, and it runs once.
    OJson restart{{"name", "RestartFade"},
                  {"layers", OJson::array({{{"name", "Base Layer"}, {"defaultState", "DegradadoPositivo"},
                                            {"states", OJson::array({state("DegradadoPositivo", 0, 1, 0.8)})}}})}};
    out["anim/RestartFade.json"] = restart.dump(1) + "\n";
    // Writes a file for each mission that AddToRiding links, from the same table, so a new row
    // there gets both its slot and its file.
    for (auto& m : Missions()) out[TemplatePath(m.slot)] = MissionTemplate(m).dump(1) + "\n";
}

}  // namespace contentgen::missions
