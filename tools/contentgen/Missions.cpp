// Component contract of the missions' content (game types): DisableUI, FadeOff, GhostPlayer,
// DetectCollision, Kadrel_Demo, DesafioSelector, InterstitialStartChallenge, CreateRaces (its
// template slots "Race1".., "RadarChallenge1".., "Parkour1"..), DirectionCheckpoint "rotationDir";
// UI: RectTransform, Image, Text, Button, CanvasGroup "alpha", Animator "controller".
#include "tools/contentgen/Missions.h"

#include <fmt/format.h>

#include <map>
#include <string>

#include "game/missions/MissionHud.h"

namespace contentgen::missions {
namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Ref;
using missionhud::Kind;

constexpr int kIds = 8000000;        // ids of the HUD objects: kIds + index in the shared list
constexpr int kOwnIds = 8000500;     // the supervisor, fades and helpers
constexpr int kManagerId = 9000000;  // "THE MANAGER", from the bike's HUD
constexpr const char* kFadeController = "anim/HudFade.json";
constexpr int kUiLayer = 5;

enum Own : int {
    kGhost = kOwnIds, kDetect, kJumpTime, kJumpReward, kRewardButton, kRewardImage, kRewardText, kDemo, kFadeRestart,
    kSelector, kInterstitial, kPause, kRacePause, kPausePanel, kSettings, kDistanceReward, kAdPause, kAdPauseTimer,
    kRestartBike, kRewardedNotice, kRewardedTimer, kChristmas, kRewardCoin, kQuestion, kExit,
};

using A2 = std::array<double, 2>;

OJson Rect(A2 anchor, A2 pos, A2 size) {
    return Comp("RectTransform", {{"anchorMin", {anchor[0], anchor[1]}}, {"anchorMax", {anchor[0], anchor[1]}},
                                  {"pivot", {0.5, 0.5}}, {"anchoredPosition", {pos[0], pos[1]}}, {"sizeDelta", {size[0], size[1]}}});
}
OJson Stretch() {
    return Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
}

OJson Node(const std::string& name, int id, OJson rect, bool active = true) {
    OJson o{{"name", name}, {"layer", kUiLayer}};
    if (id) o["id"] = id;
    if (!active) o["active"] = false;
    AddComp(o, std::move(rect));
    return o;
}
OJson TextComp(const std::string& text, double size, const char* color = "#FFFFFF") {
    return Comp("Text", {{"text", text}, {"fontSize", size}, {"alignment", "MiddleCenter"}, {"color", color}, {"raycastTarget", false}});
}
OJson ImageComp(const char* color, bool hits = false) { return Comp("Image", {{"color", color}, {"raycastTarget", hits}}); }
OJson Fades(double alpha = 1, const char* controller = kFadeController) {
    return OJson::array({Comp("CanvasGroup", {{"alpha", alpha}}), Comp("Animator", {{"controller", controller}})});
}
OJson Label(const std::string& name, int id, A2 anchor, A2 pos, A2 size, const std::string& text, double fontSize) {
    OJson o = Node(name, id, Rect(anchor, pos, size));
    AddComp(o, TextComp(text, fontSize));
    return o;
}
OJson ButtonNode(const std::string& name, int id, A2 anchor, A2 pos, A2 size, const std::string& caption, bool active = true) {
    OJson o = Node(name, id, Rect(anchor, pos, size), active);
    AddComp(o, ImageComp("#1E2A38E0", true));
    AddComp(o, Comp("Button"));
    AddChild(o, Label("Label", 0, {0.5, 0.5}, {0, 0}, size, caption, 22));
    return o;
}

struct Place {
    A2 anchor{0.5, 0.5}, pos{0, 0}, size{300, 40};
    std::string text;
};

/// Where each HUD object of the shared list sits and what it says; unlisted ones are centred.
const std::map<std::string, Place, std::less<>>& Places() {
    static const std::map<std::string, Place, std::less<>> p{
        {"FondoInicial", {{0.5, 0.5}, {0, 0}, {1280, 720}, ""}},
        {"TextCountdown", {{0.5, 0.5}, {0, 60}, {300, 140}, "3"}},
        {"InfoRace", {{0.5, 1}, {0, -50}, {420, 80}, ""}},
        {"TextTimer", {{0.5, 1}, {0, -40}, {260, 44}, "00:00"}},
        {"TextTimeObjetivo", {{0.5, 1}, {0, -82}, {260, 30}, ""}},
        {"TextCheckpoints", {{0, 1}, {110, -40}, {120, 44}, "0"}},
        {"TextCheckpointsTotal", {{0, 1}, {200, -40}, {120, 44}, "/0"}},
        {"WrongWay", {{0.5, 0.5}, {0, 150}, {500, 60}, "WRONG WAY"}},
        {"CheckpointPassed", {{0.5, 0.5}, {0, 200}, {420, 50}, ""}},
        {"TextObjetivoRace", {{0.5, 1}, {0, -120}, {700, 36}, ""}},
        {"TextObjetivoRadar", {{0.5, 1}, {0, -120}, {700, 36}, ""}},
        {"TextObjetivoParkour", {{0.5, 1}, {0, -120}, {700, 36}, ""}},
        {"PanelRadar", {{0, 0.5}, {130, 0}, {220, 200}, ""}},
        {"TextSpeed", {{0, 0.5}, {130, 60}, {200, 36}, ""}},
        {"TextMySpeed", {{0, 0.5}, {130, 10}, {200, 36}, ""}},
        {"PanelActualSpeed", {{0, 0.5}, {130, -60}, {200, 40}, ""}},
        {"TextActualSpeed", {{0, 0.5}, {130, -60}, {200, 36}, ""}},
        {"PanelFinish", {{0.5, 0.5}, {0, 0}, {640, 460}, ""}},
        {"Primero", {{0.5, 0.5}, {0, 180}, {560, 56}, "WINNER"}},
        {"Ultimo", {{0.5, 0.5}, {0, 180}, {560, 56}, "FAILED"}},
        {"MisionCompletada", {{0.5, 0.5}, {0, 130}, {560, 40}, ""}},
        {"BienHecho", {{0.5, 0.5}, {0, 90}, {560, 36}, ""}},
        {"TextFinalTime", {{0.5, 0.5}, {0, 40}, {560, 40}, ""}},
        {"TextFinalSpeed", {{0.5, 0.5}, {0, 40}, {560, 40}, ""}},
        {"TextReward", {{0.5, 0.5}, {0, -10}, {560, 40}, ""}},
        {"TextCoins", {{0.5, 0.5}, {0, -50}, {560, 40}, "0"}},
        {"BCollect", {{0.5, 0.5}, {-130, -120}, {220, 56}, "COLLECT"}},
        {"BCollect_new", {{0.5, 0.5}, {-130, -120}, {220, 56}, "COLLECT"}},
        {"BCollectx2", {{0.5, 0.5}, {130, -120}, {220, 56}, "COLLECT x2"}},
        {"BCollectx2_new", {{0.5, 0.5}, {130, -120}, {220, 56}, "COLLECT x2"}},
        {"ButtonRestart", {{0.5, 0.5}, {-130, -190}, {220, 50}, "RETRY"}},
        {"ButtonSiguientePrueba", {{0.5, 0.5}, {130, -190}, {220, 50}, "CONTINUE"}},
        {"ButtonContinuarDesafio", {{0.5, 0.5}, {130, -190}, {220, 50}, "NEXT"}},
        {"ButtonGoToGarage", {{0.5, 0.5}, {0, -250}, {220, 44}, "GARAGE"}},
        {"PanelSuperior", {{0.5, 1}, {0, -30}, {300, 50}, ""}},
        {"TextCoinsSuperior", {{0.5, 1}, {0, -30}, {300, 44}, "$ 0"}},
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
    if (e.kind == Kind::Button) return ButtonNode(name, id, p.anchor, p.pos, p.size, p.text);
    OJson o = Node(name, id, name == "FadeOff" || name == "FondoInicial" || name == "Flash" ? Stretch() : Rect(p.anchor, p.pos, p.size));
    switch (e.kind) {
        case Kind::Text: AddComp(o, TextComp(p.text, name == "TextCountdown" ? 110 : 30)); break;
        case Kind::Image:
            AddComp(o, ImageComp(name == "FondoInicial" ? "#00000080" : name == "Flash" ? "#FFFFFF00" : "#12161CB0"));
            break;
        case Kind::Panel:
            for (auto& c : name == "FadeOff" ? Fades(0, "anim/FadeOff.json") : Fades()) AddComp(o, std::move(c));
            if (name == "FadeOff") o["components"][2]["enabled"] = false;  // held off for the scene's first second
            if (name == "CheckpointPassed") AddComp(o, TextComp("", 34, "#7CE07C"));
            else if (name != "MapCanvas" && name != "Controller Buttons") AddComp(o, ImageComp(name == "FadeOff" ? "#000000" : "#12161CE0"));
            break;
        default: break;
    }
    if (name == "SliderRadar") AddChild(o, Node("Handle Slide Area", 0, Stretch()));
    return o;
}

/// The HUD panels the switcher links besides the shared list.
void AddSwitcherPanels(OJson& m) {
    AddChild(m, ButtonNode("ButtonPause", kPause, {1, 1}, {-60, -150}, {80, 50}, "II"));
    AddChild(m, ButtonNode("ButtonPauseRace", kRacePause, {1, 1}, {-60, -150}, {80, 50}, "II"));
    OJson pause = Node("PanelPause", kPausePanel, Rect({0.5, 0.5}, {0, 0}, {600, 400}));
    AddComp(pause, ImageComp("#12161CE0", true));
    AddChild(m, std::move(pause));
    OJson settings = Node("PanelSettings", kSettings, Rect({0.5, 0.5}, {0, 0}, {10, 10}));
    AddChild(m, std::move(settings));
    OJson distance = Node("DistanceReward", kDistanceReward, Rect({1, 1}, {-230, -40}, {200, 40}));
    AddComp(distance, Comp("CanvasGroup"));
    AddChild(m, std::move(distance));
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
    jumps["active"] = false;
    jumps["components"][0] = Rect({0.5, 1}, {0, -120}, {320, 110});
    AddChild(jumps, Label("TimeInAir", kJumpTime, {0.5, 0.5}, {0, 22}, {300, 44}, "0.00s", 36));
    AddChild(jumps, Label("RewardInAir", kJumpReward, {0.5, 0.5}, {0, -26}, {300, 44}, "+ $0", 34));
    jumps["children"][1]["components"][1]["fields"]["color"] = "#7CE07C";
    reward["active"] = false;
    reward["components"][0] = Rect({0.5, 0.5}, {0, 0}, {520, 320});
    OJson img = Node("ImgMoto", kRewardImage, Rect({0.5, 0.5}, {0, 50}, {320, 160}));
    AddComp(img, ImageComp("#FFFFFF"));
    AddChild(reward, std::move(img));
    AddChild(reward, Label("TextoDesbloqueado", kRewardText, {0.5, 0.5}, {0, -60}, {500, 40}, "", 28));
    AddChild(reward, ButtonNode("DesbloquearMoto", kRewardButton, {0.5, 0.5}, {0, -120}, {240, 56}, "UNLOCK"));
    reward["children"][2]["components"][2]["fields"]["onClick"] =
        OJson::array({{{"target", Ref(kGhost, "GhostPlayer")}, {"method", "DesbloquearMotoButton"}}});
}

/// HUD objects that sit inside another one, so that hiding the panel hides them too.
const std::map<std::string, std::string, std::less<>>& Parents() {
    static const std::map<std::string, std::string, std::less<>> p = [] {
        std::map<std::string, std::string, std::less<>> m;
        for (const char* c : {"TextTimer", "TextTimeObjetivo", "TextCheckpointsTotal", "TextLaps", "TextLaps /3", "TextVUELTA", "TextPosition"})
            m[c] = "InfoRace";
        for (const char* c : {"Primero", "Ultimo", "MisionCompletada", "BienHecho", "TextFinalTime", "TextFinalSpeed", "TextReward",
                              "TextCoins", "BCollect", "BCollect_new", "BCollectx2_Resplandor", "BCollectx2", "BCollectx2_new",
                              "PanelX2", "ButtonRestart", "ButtonSiguientePrueba", "TextContinue", "TextLeave", "BlockRedText",
                              "ButtonGoToGarage", "ButtonContinuarDesafio", "PanelGiftChallenge"})
            m[c] = "PanelFinish";
        m["BConfirmarReward"] = "PanelX2";
        m["ButtonContinuarDesafio5"] = m["ButtonSiguientePrueba5"] = "PanelGiftChallenge";
        for (const char* c : {"SliderRadar", "PanelActualSpeed", "TextActualSpeed", "TextSpeed", "TextMySpeed"}) m[c] = "PanelRadar";
        m["TextCoinsSuperior"] = "PanelSuperior";
        for (const char* c : {"TextObjetivoRace", "TextObjetivoRadar", "TextObjetivoParkour", "TextObjetivoEntrega"}) m[c] = "FondoInicial";
        m["ButtonReiniciarP"] = m["ButtonSalirP"] = "PanelPause";
        m["ButtonSalirPT"] = "TutorialPanel";
        return m;
    }();
    return p;
}

/// Puts `child` under the object named `parent` somewhere below `root`; false when there is none.
bool AttachUnder(OJson& root, const std::string& parent, OJson& child) {
    for (auto& c : root["children"]) {
        if (c.value("name", "") == parent) {
            AddChild(c, std::move(child));
            return true;
        }
        if (c.contains("children") && AttachUnder(c, parent, child)) return true;
    }
    return false;
}

int IdOf(std::string_view name) {
    for (size_t i = 0; i < missionhud::kObjects.size(); ++i)
        if (missionhud::kObjects[i].name == name) return kIds + static_cast<int>(i);
    throw std::logic_error("no HUD object " + std::string(name));
}

OJson DisableUIComp() {
    auto obj = [](std::string_view n) { return Ref(IdOf(n)); };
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

OJson* FindRoot(std::vector<OJson>& roots, const std::string& name) {
    for (auto& r : roots)
        if (r.value("name", "") == name) return &r;
    throw std::logic_error("the riding scene has no \"" + name + "\"");
}

struct MissionPose {
    const char* name;
    V3 pos;
    double yaw;
};

/// Each template stands where its mission starts.
const std::vector<MissionPose>& Poses() {
    static const std::vector<MissionPose> p{
        {"Race1", {170, 3.5, -60}, 0},           {"Race2", {100, 3.5, -100}, 90},        {"Race3", {170, 3.5, 40}, 0},
        {"Race4", {-60, 3.5, -100}, 90},         {"Race5", {300, 3.5, -100}, 270},       {"Race6", {170, 3.5, -240}, 180},
        {"RadarChallenge1", {230, 3.5, -100}, 90}, {"RadarChallenge2", {40, 3.5, -100}, 270},
        {"RadarChallenge3", {170, 3.5, -160}, 180}, {"RadarChallenge4", {-120, 3.5, -100}, 90},
        {"RadarChallenge5", {360, 3.5, -100}, 270}, {"Parkour1", {-900, 10, 900}, 0},
        {"Parkour2", {-1000, 10, 1100}, 90},     {"Parkour3", {-800, 10, 1300}, 180},
    };
    return p;
}

std::string TemplatePath(const std::string& name) { return "missions/" + name + ".json"; }

}  // namespace

void AddToRiding(std::vector<OJson>& roots) {
    OJson& manager = *FindRoot(roots, "THE MANAGER");
    AddComp(manager, DisableUIComp());
    AddSwitcherPanels(manager);
    OJson jumps, reward, fade;
    for (size_t i = 0; i < missionhud::kObjects.size(); ++i) {
        const auto& e = missionhud::kObjects[i];
        OJson o = HudObject(e, kIds + static_cast<int>(i));
        if (e.name == "PanelJumps") jumps = std::move(o);
        else if (e.name == "PanelRecompensaMoto") reward = std::move(o);
        else if (e.name == "FadeOff") fade = std::move(o);
        else if (auto it = Parents().find(e.name); it != Parents().end()) {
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
    AddComp(restartFade, Comp("CanvasGroup", {{"alpha", 0}}));
    AddComp(restartFade, Comp("Animator", {{"controller", "anim/RestartFade.json"}}));
    AddComp(restartFade, ImageComp("#000000"));
    AddChild(manager, std::move(restartFade));
    AddComp(fade, Comp("FadeOff", {{"ButtonMinimap", Ref(IdOf("ButtonMinimap"), "Button")}, {"PanelButtons", Ref(IdOf("Controller Buttons"))}}));
    AddChild(manager, std::move(fade));

    OJson& races = *FindRoot(roots, "CreateRaces");
    OJson fields{{"distanceS", Ref(kGhost, "GhostPlayer")}};
    for (auto& p : Poses()) fields[p.name] = OJson{{"asset", TemplatePath(p.name)}};
    races["components"][0]["fields"] = std::move(fields);

    OJson ghost{{"name", "GhostPlayer"}, {"id", kGhost}};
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
    roots.push_back(std::move(ghost));

    OJson demo{{"name", "Kadrel_Demo"}, {"id", kDemo}};
    AddComp(demo, Comp("Kadrel_Demo", {{"Fade", Ref(kFadeRestart)}}));
    roots.push_back(std::move(demo));
    OJson selector{{"name", "DesafioSelector"}, {"id", kSelector}};
    AddComp(selector, Comp("DesafioSelector", {{"demo", Ref(kDemo, "Kadrel_Demo")}, {"createScript", Ref(9000101, "CreateRaces")}}));
    roots.push_back(std::move(selector));
    OJson interstitial{{"name", "InterstitialStartChallenge"}, {"id", kInterstitial}};
    AddComp(interstitial, Comp("InterstitialStartChallenge"));
    roots.push_back(std::move(interstitial));
    (void)kManagerId;
}

void AddFiles(ContentFiles& out) {
    auto state = [](const char* name, double from, double to, double length, bool loop = false) {
        OJson s{{"name", name}, {"length", length}, {"canvasGroupAlpha", {from, to}}};
        if (loop) s["loop"] = true;
        return s;
    };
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
    out["anim/FadeOff.json"] = overlay.dump(1) + "\n";
    OJson restart{{"name", "RestartFade"},
                  {"layers", OJson::array({{{"name", "Base Layer"}, {"defaultState", "DegradadoPositivo"},
                                            {"states", OJson::array({state("DegradadoPositivo", 0, 1, 0.8)})}}})}};
    out["anim/RestartFade.json"] = restart.dump(1) + "\n";
    for (auto& p : Poses()) {
        OJson root{{"name", p.name}, {"id", 1}, {"transform", {{"position", V(p.pos)}, {"rotation", {0, p.yaw, 0}}}}};
        out[TemplatePath(p.name)] = OJson{{"template", p.name}, {"object", std::move(root)}}.dump(1) + "\n";
    }
}

}  // namespace contentgen::missions
