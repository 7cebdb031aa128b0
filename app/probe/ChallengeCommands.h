/*
 * Lets a script start challenges in two ways and look at the launch state. "launch" hands a data
 * asset to the launcher of the loaded riding scene, while "challenge" needs no launcher: it loads
 * a map, builds it beside the loaded scenes and sets up its controller directly. Handle is offered
 * every command name that reaches it and returns false for those it does not know, so the caller
 * can go on looking. A refusal also returns true, with the reason in `error`, so `error` has to be
 * read before `answer`.
 */
#pragma once
// The probe's challenge commands: start a challenge from its data as a player would meet it, with
// or without its intro, or with the bike held at the start until a script lets it go.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "game/challenges/ChallengeLauncher.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeMaps.h"

namespace probe::challenge {

using Json = nlohmann::json;

// Printed by the probe's "help" command and its --help option; a change to the options in Handle
// belongs here too.
inline const char* HelpText() {
    return R"(challenge commands:
  {"cmd":"challenge","data":D|"map":M[,"start":"intro"|"immediate"|"hold"][,"source":S]}
                                                      builds the map of the challenge data asset D (or the map template M,
                                                      for the pick-up maps, which have no data) beside the loaded scenes:
                                                      "intro" (default) starts it as a launch does, "immediate" without
                                                      the intro, "hold" prepares it and keeps the bike held at the start
                                                      until {"cmd":"call",...,"method":"OnCountdownFinished"}; answers
                                                      the map's root object
  {"cmd":"launch","data":D[,"source":S]}              launches the challenge data asset D through the riding scene's
                                                      launcher, as a spot ("spot"), the level list or the next button would
  {"cmd":"launcher"}                                  the launch state: time scale, background-loading priority, whether
                                                      a challenge runs, a transition to the next one, a map held)";
}

/// Handles the challenge commands; false for any other command. `error` is set on a refusal.
inline bool Handle(const std::string& name, const Json& cmd, Json& answer, std::string& error) {
    if (name == "launcher") {
        // Only reads static state, so it also answers when no launcher is loaded; "instance" is
        // then false.
        answer = {{"timeScale", eng::Time::timeScale()},
                  {"backgroundLoadingPriority", static_cast<int>(eng::Application::backgroundLoadingPriority())},
                  {"inChallenge", ChallengeController::IsInChallenge()},
                  {"transitioning", ChallengeLauncher::IsTransitioningToNextChallenge()},
                  {"mapLoadedSinceRelease", ChallengeLauncher::mapLoadedSinceRelease()},
                  {"instance", static_cast<bool>(ChallengeLauncher::Instance)}};
        return true;
    }
    if (name == "launch") {
        // The launcher belongs to a scene, so it is fetched anew for each command and not kept
        // between them.
        ChallengeLauncher* launcher = ChallengeLauncher::Instance.get();
        if (!launcher) {
            error = "no ChallengeLauncher is loaded (load the riding scene)";
            return true;
        }
        std::shared_ptr<ChallengeData> data;
        // Text has to name an asset that loads. An explicit null is let through as well and
        // reaches the launcher as empty data, while a missing key or any other type is refused.
        if (cmd.contains("data") && cmd["data"].is_string()) {
            data = eng::Resources::Load<ChallengeData>(cmd["data"].get<std::string>());
            if (!data) {
                error = "no ChallengeData at \"" + cmd["data"].get<std::string>() + "\"";
                return true;
            }
        } else if (!(cmd.contains("data") && cmd["data"].is_null())) {
            error = "\"data\" must be the resource path of a ChallengeData asset (or null)";
            return true;
        }
        launcher->LaunchChallenge(data, nullptr, cmd.contains("source") && cmd["source"].is_string() ? cmd["source"].get<std::string>() : "");
        // Says whether data was handed over, not whether the challenge has begun; the "launcher"
        // command shows that.
        answer = {{"launched", static_cast<bool>(data)}};
        return true;
    }
    if (name != "challenge") return false;
    // "data" wins when both keys are given, and "map" is then not looked at.
    const bool byData = cmd.contains("data") && cmd["data"].is_string();
    if (!byData && !(cmd.contains("map") && cmd["map"].is_string())) {
        error = "\"data\" (a ChallengeData asset) or \"map\" (a map template) must be a resource path";
        return true;
    }
    // A missing or non-text "start" counts as "intro", but an unknown word is refused. This
    // happens before anything is loaded or built, so a refusal leaves the scenes alone.
    const std::string start = cmd.contains("start") && cmd["start"].is_string() ? cmd["start"].get<std::string>() : "intro";
    if (start != "intro" && start != "immediate" && start != "hold") {
        error = "\"start\" must be \"intro\", \"immediate\" or \"hold\"";
        return true;
    }
    // Stays null when the map was named directly, and the controller is then given null data.
    std::shared_ptr<ChallengeData> data;
    std::shared_ptr<eng::Template> map;
    if (byData) {
        data = eng::Resources::Load<ChallengeData>(cmd["data"].get<std::string>());
        if (!data) {
            error = "no ChallengeData at \"" + cmd["data"].get<std::string>() + "\"";
            return true;
        }
        map = ChallengeMaps::LoadMap(*data);
    } else {
        map = eng::Resources::Load<eng::Template>(cmd["map"].get<std::string>());
    }
    // One check for both ways to get a map, so the message points to the log for the details.
    if (!map) {
        error = "no loadable challenge map (see the log)";
        return true;
    }
    ChallengeController* controller = ChallengeMaps::Instantiate(*map);
    if (!controller) {
        error = "the map has no ChallengeController (see the log)";
        return true;
    }
    // Data and source are set before either start call below, so the controller has both when it
    // prepares or starts.
    controller->SetChallengeData(data);
    controller->SetLaunchSource(cmd.contains("source") && cmd["source"].is_string() ? cmd["source"].get<std::string>() : "");
    // "intro" has no branch: the controller is left to start by itself. The other two set the
    // waiting flag first and then make their own call, in that order.
    if (start == "hold") {
        controller->SetWaitingForSceneReload(true);
        controller->PrepareChallengeForIntro();
    } else if (start == "immediate") {
        controller->SetWaitingForSceneReload(true);
        controller->StartChallengeImmediate();
    }
    // No frame has run since the map was built, so "inChallenge" is the state right after the
    // set-up. "map" is the name of the object that holds the controller, for use in later
    // commands.
    answer = {{"map", controller->gameObject()->name()}, {"inChallenge", ChallengeController::IsInChallenge()}};
    return true;
}

}  // namespace probe::challenge
