/*
 * Binds the fields of the four challenge asset types to their content keys and answers the
 * questions that need more than a field read: which reward applies, which scene to load and
 * whether the world changes. The answers are computed from the asset's own fields and the
 * arguments on each call, and nothing is cached. The one outside input is the active scene, read
 * when no world scene is named.
 */
#include "game/challenges/ChallengeData.h"

#include <algorithm>

#include "engine/core/Scene.h"

ENG_ASSET(ChallengeTypeSettings);
ENG_ASSET(ChallengeRewardSettings);
ENG_ASSET(ChallengeData);
ENG_ASSET(ChallengeProgressionData);

std::string ChallengeTypeName(ChallengeType type) {
    switch (type) {
        case ChallengeType::Race: return "race";
        case ChallengeType::Contrareloj: return "contrareloj";
        case ChallengeType::Parkour: return "parkour";
    }
    return "unknown";
}

void ChallengeTypeSettings::Describe(eng::AssetBuilder<ChallengeTypeSettings>& b) {
    b.Field("challengeType", &ChallengeTypeSettings::challengeType)
        .Field("displayName", &ChallengeTypeSettings::displayName)
        .Field("icon", &ChallengeTypeSettings::icon)
        .Field("color", &ChallengeTypeSettings::color)
        .Field("material", &ChallengeTypeSettings::material)
        .Field("startPanelBackground", &ChallengeTypeSettings::startPanelBackground);
}

void ChallengeRewardSettings::Describe(eng::AssetBuilder<ChallengeRewardSettings>& b) {
    b.Field("firstPlaceReward", &ChallengeRewardSettings::firstPlaceReward)
        .Field("secondPlaceReward", &ChallengeRewardSettings::secondPlaceReward)
        .Field("thirdPlaceReward", &ChallengeRewardSettings::thirdPlaceReward)
        .Field("failReward", &ChallengeRewardSettings::failReward)
        .Field("contrarelojWinReward", &ChallengeRewardSettings::contrarelojWinReward)
        .Field("contrarelojFailReward", &ChallengeRewardSettings::contrarelojFailReward);
}

// Stars are tested before the place, so a rider placed first with 0 stars gets failReward (250 by
// default), not 2000. A position of -1, the controller's initial value, also ends in the default
// case.
int ChallengeRewardSettings::GetRaceReward(int finalPosition, int earnedStars) const {
    if (earnedStars <= 0) return failReward;
    switch (finalPosition) {
        case 1: return firstPlaceReward;
        case 2: return secondPlaceReward;
        case 3: return thirdPlaceReward;
        default: return failReward;
    }
}

int ChallengeRewardSettings::GetContrarelojReward(int earnedStars) const {
    return earnedStars >= 1 ? contrarelojWinReward : contrarelojFailReward;
}

// The fail amounts take part because nothing forces an authored table to keep them lowest. Parkour
// shares the race branch. With the default amounts the result is 1000 for Contrareloj and 2000 for
// the other types.
int ChallengeRewardSettings::GetMaxRewardForType(ChallengeType type) const {
    if (type == ChallengeType::Contrareloj) return std::max(contrarelojWinReward, contrarelojFailReward);
    return std::max({firstPlaceReward, secondPlaceReward, thirdPlaceReward, failReward});
}

void ChallengeData::Describe(eng::AssetBuilder<ChallengeData>& b) {
    b.Field("challengeId", &ChallengeData::challengeId)
        .Field("challengeNumber", &ChallengeData::challengeNumber)
        .Field("displayName", &ChallengeData::displayName)
        .Field("description", &ChallengeData::description)
        .Field("typeSettings", &ChallengeData::typeSettings)
        .Field("challengeMap", &ChallengeData::challengeMap)
        .Field("reloadSceneBeforeChallenge", &ChallengeData::reloadSceneBeforeChallenge)
        .Field("sceneToReload", &ChallengeData::sceneToReload)
        .Field("rewardSettings", &ChallengeData::rewardSettings);
}

// The names are spelled out because they can differ from the enumerators, as Port does. This
// method ignores reloadSceneBeforeChallenge; SwitchesWorldScene checks it.
std::string ChallengeData::GetSceneNameToReload() const {
    switch (sceneToReload) {
        case ChallengeScene::MyCity: return "MyCity";
        case ChallengeScene::Port: return "Port-New-V2";
        case ChallengeScene::Industry: return "Industry";
        case ChallengeScene::OffRoad: return "OffRoad";
        default: return eng::Scenes::Active().name();
    }
}

// The flag alone is not enough: set together with CurrentScene it still gives false. A new world
// scene needs a case both here and in GetSceneNameToReload, otherwise it is treated as staying in
// the active scene.
bool ChallengeData::SwitchesWorldScene() const {
    if (!reloadSceneBeforeChallenge) return false;
    switch (sceneToReload) {
        case ChallengeScene::MyCity:
        case ChallengeScene::Port:
        case ChallengeScene::Industry:
        case ChallengeScene::OffRoad: return true;
        default: return false;
    }
}

void ChallengeProgressionData::Describe(eng::AssetBuilder<ChallengeProgressionData>& b) {
    b.Field("progressionId", &ChallengeProgressionData::progressionId)
        .Field("displayName", &ChallengeProgressionData::displayName)
        .Field("challengeType", &ChallengeProgressionData::challengeType)
        .Field("orderedChallenges", &ChallengeProgressionData::orderedChallenges);
}
