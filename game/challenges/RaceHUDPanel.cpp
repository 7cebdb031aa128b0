/*
 * Shows race data on the HUD and the final panel by listening to the static ChallengeHUDEvents, so
 * the challenge code needs no reference to this panel. OnEnable subscribes one handler per event
 * and OnDisable removes them. Each handler formats its value and writes it to a label, or switches
 * an object on or off. Missing labels and objects are skipped, so a layout may leave some out.
 */
#include "game/challenges/RaceHUDPanel.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "game/challenges/ChallengeHUDEvents.h"
#include "game/garage/LocalizationManager.h"

ENG_COMPONENT(RaceHUDPanel, eng::Behaviour);

void RaceHUDPanel::Describe(eng::TypeBuilder<RaceHUDPanel>& t) {
    t.Field("lapsContainer", &RaceHUDPanel::lapsContainer)
        .Field("currentLapText", &RaceHUDPanel::currentLapText)
        .Field("totalLapsText", &RaceHUDPanel::totalLapsText)
        .Field("positionsContainer", &RaceHUDPanel::positionsContainer)
        .Field("currentPositionText", &RaceHUDPanel::currentPositionText)
        .Field("totalPositionsText", &RaceHUDPanel::totalPositionsText)
        .Field("raceTimeText", &RaceHUDPanel::raceTimeText)
        .Field("finalPositionText", &RaceHUDPanel::finalPositionText)
        .Field("finalTimeText", &RaceHUDPanel::finalTimeText)
        .Field("finalPosInfoPanel", &RaceHUDPanel::finalPosInfoPanel)
        .Field("finalPanelTitleRace", &RaceHUDPanel::finalPanelTitleRace)
        .Field("finalPanelTitleContrarreloj", &RaceHUDPanel::finalPanelTitleContrarreloj);
}

namespace {
void Show(const eng::Handle<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->SetActive(on);
}
// Works for any label type with a `text` member, and an empty handle drops the text.
template <typename T> void Write(const eng::Handle<T>& label, std::string text) {
    if (T* l = label.get()) l->text = std::move(text);
}
/// At least two digits, as "00" formats: 5 -> "05", -1 -> "-01", 123 -> "123".
std::string TwoDigits(long v) { return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v); }
}  // namespace

void RaceHUDPanel::Awake() {
    // Laps and positions stay hidden until an event asks for them, since not every challenge uses
    // them.
    Show(lapsContainer, false);
    Show(positionsContainer, false);
}

void RaceHUDPanel::OnEnable() {
    using H = ChallengeHUDEvents;
    // The lambdas capture `this`, so each subscription has to be removed before the panel is
    // destroyed. Its token goes into a fixed slot of subs_, and OnDisable must use the same slot
    // for the same event. Events raised while the panel is disabled do not reach it.
    subs_[0] = H::OnLapsMenuChanged.Subscribe([this](bool a) { SetLapsActive(a); });
    subs_[1] = H::OnPositionsMenuChanged.Subscribe([this](bool a) { SetPositionsActive(a); });
    subs_[2] = H::OnFinalPosInfoPanelChanged.Subscribe([this](bool a) { SetFinalPosInfoPanelActive(a); });
    subs_[3] = H::OnLapUpdated.Subscribe([this](int c, int t) { UpdateLap(c, t); });
    subs_[4] = H::OnPositionUpdated.Subscribe([this](int c, int t) { UpdatePosition(c, t); });
    subs_[5] = H::OnFinalPositionSet.Subscribe([this](int p) { UpdateFinalPosition(p); });
    subs_[6] = H::OnTimeUpdated.Subscribe([this](float s) { UpdateRaceTime(s); });
    subs_[7] = H::OnFinalTimeSet.Subscribe([this](float s) { UpdateFinalTime(s); });
    subs_[8] = H::OnFinalPanelTypeSet.Subscribe([this](ChallengeFinalType t) { UpdateFinalPanelType(t); });
}

void RaceHUDPanel::OnDisable() {
    using H = ChallengeHUDEvents;
    H::OnLapsMenuChanged -= subs_[0];
    H::OnPositionsMenuChanged -= subs_[1];
    H::OnFinalPosInfoPanelChanged -= subs_[2];
    H::OnLapUpdated -= subs_[3];
    H::OnPositionUpdated -= subs_[4];
    H::OnFinalPositionSet -= subs_[5];
    H::OnTimeUpdated -= subs_[6];
    H::OnFinalTimeSet -= subs_[7];
    H::OnFinalPanelTypeSet -= subs_[8];
    // Empties the slots, so no used token remains until OnEnable fills them again.
    for (auto& s : subs_) s = {};
}

void RaceHUDPanel::SetLapsActive(bool active) { Show(lapsContainer, active); }
void RaceHUDPanel::SetPositionsActive(bool active) { Show(positionsContainer, active); }
void RaceHUDPanel::SetFinalPosInfoPanelActive(bool active) { Show(finalPosInfoPanel, active); }

// The slash belongs to the total's label: lap 2 of 3 is written as "2" and "/3" in two separate
// texts.
void RaceHUDPanel::UpdateLap(int current, int total) {
    Write(currentLapText, std::to_string(current));
    Write(totalLapsText, "/" + std::to_string(total));
}

void RaceHUDPanel::UpdatePosition(int current, int total) {
    Write(currentPositionText, std::to_string(current));
    Write(totalPositionsText, "/" + std::to_string(total));
}

void RaceHUDPanel::UpdateFinalPosition(int position) { Write(finalPositionText, Ordinal(position)); }
void RaceHUDPanel::UpdateRaceTime(float seconds) { Write(raceTimeText, FormatTime(seconds)); }
void RaceHUDPanel::UpdateFinalTime(float seconds) { Write(finalTimeText, FormatTime(seconds)); }

// Positions 1, 2 and 3 have their own suffix and the rest take "th": 2 gives "2nd" and 4 gives
// "4th".
std::string RaceHUDPanel::Ordinal(int position) {
    const char* suffix = position == 1 ? "st" : position == 2 ? "nd" : position == 3 ? "rd" : "th";
    return std::to_string(position) + suffix;
}

// Writes minutes, seconds and hundredths, each cut off and not rounded: 83.456 s gives "01:23:45".
// There is no hours part, so the minutes run on past 59 and 3700 s gives "61:40:00".
std::string RaceHUDPanel::FormatTime(float seconds) {
    // Widened to double first, so that multiplying by 100 below does not lose further precision on
    // long times.
    const double s = seconds;
    const long minutes = static_cast<long>(s / 60.0);
    const long secs = static_cast<long>(std::fmod(s, 60.0));
    const long hundredths = static_cast<long>(std::fmod(s * 100.0, 100.0));
    return fmt::format("{}:{}:{}", TwoDigits(minutes), TwoDigits(secs), TwoDigits(hundredths));
}

// Returns a localization key and not the text to display; types without a case of their own use
// the race key.
const char* RaceHUDPanel::TitleCode(ChallengeFinalType type) {
    switch (type) {
        case ChallengeFinalType::Parkour: return "finalPanel_parkour";
        case ChallengeFinalType::ContrarrelojWin: return "finalPanel_contrarreloj_win";
        case ChallengeFinalType::ContrarrelojLose: return "finalPanel_contrarreloj_lose";
        default: return "finalPanel_race";
    }
}

void RaceHUDPanel::UpdateFinalPanelType(ChallengeFinalType type) {
    Show(finalPanelTitleRace, false);
    // Winning and losing a time trial share one title object, and only the key from TitleCode
    // tells them apart.
    const bool timeTrial = type == ChallengeFinalType::ContrarrelojWin || type == ChallengeFinalType::ContrarrelojLose;
    Show(finalPanelTitleContrarreloj, timeTrial);
    // Every type other than the two time trial results, parkour included, writes into the race
    // title.
    eng::GameObject* holder = timeTrial ? finalPanelTitleContrarreloj.get() : finalPanelTitleRace.get();
    if (!holder) return;
    auto* label = holder->GetComponentInChildren<eng::ui::RichText>(true);
    if (!label) return;
    LocalizationManager* loc = LocalizationManager::Instance.get();
    // Without a localization manager the label is emptied, so it does not keep the title of an
    // earlier result.
    label->text = loc ? loc->GetStringFromCode(TitleCode(type), "") : std::string();
}
