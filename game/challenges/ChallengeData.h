#pragma once
// The authored definitions of the data-driven challenges: one ChallengeData per challenge, one
// ChallengeTypeSettings per type, reward tables and the play order of each type. Read-only at run
// time; spots, the progress, the level list and the running controller point at them.
#include <array>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/ContentFields.h"
#include "engine/core/math/Color.h"
#include "game/world/ResourcesRef.h"

/// The lower-cased names are the analytics "challenge_type" values.
enum class ChallengeType : int32_t { Race = 0, Contrareloj = 1, Parkour = 2 };
enum class ChallengeScene : int32_t { CurrentScene = 0, MyCity = 1, Port = 2, Industry = 3, OffRoad = 4 };
/// Chooses the finish panel's title.
enum class ChallengeFinalType : int32_t { Race = 0, Parkour = 1, ContrarrelojWin = 2, ContrarrelojLose = 3 };

template <> struct eng::EnumNames<ChallengeType> { static constexpr std::array names{"Race", "Contrareloj", "Parkour"}; };
template <> struct eng::EnumNames<ChallengeScene> {
    static constexpr std::array names{"CurrentScene", "MyCity", "Port", "Industry", "OffRoad"};
};
template <> struct eng::EnumNames<ChallengeFinalType> {
    static constexpr std::array names{"Race", "Parkour", "ContrarrelojWin", "ContrarrelojLose"};
};

/// "race", "contrareloj" or "parkour"; "unknown" outside the enumeration.
std::string ChallengeTypeName(ChallengeType type);

/// Presentation shared by every challenge of one type.
class ChallengeTypeSettings : public eng::Asset {
public:
    ChallengeType challengeType = ChallengeType::Race;
    std::string displayName;                  ///< shown on spots; fallback of the localised type name
    std::string icon;                         ///< sprite resource path
    eng::Color color{1, 1, 1, 1};
    std::string material;                     ///< material resource path of the spot's 3D marker
    std::string startPanelBackground;         ///< sprite resource path behind the start panel

    static void Describe(eng::AssetBuilder<ChallengeTypeSettings>& b);
};

/// Coin amounts paid at a challenge's end.
class ChallengeRewardSettings : public eng::Asset {
public:
    int32_t firstPlaceReward = 2000;
    int32_t secondPlaceReward = 1000;
    int32_t thirdPlaceReward = 500;
    int32_t failReward = 250;
    int32_t contrarelojWinReward = 1000;
    int32_t contrarelojFailReward = 250;

    static void Describe(eng::AssetBuilder<ChallengeRewardSettings>& b);
    /// By place (1, 2, 3); the fail amount for any other place or with no stars.
    int GetRaceReward(int finalPosition, int earnedStars) const;
    /// The win amount with at least one star, else the fail amount.
    int GetContrarelojReward(int earnedStars) const;
    /// The best amount a player can earn in a challenge of this type (shown on the start panel).
    int GetMaxRewardForType(ChallengeType type) const;
};

/// One challenge.
class ChallengeData : public eng::Asset {
public:
    std::string challengeId;                   ///< key of the saved stars; empty: none saved, analytics "unknown"
    int32_t challengeNumber = 0;               ///< level number on the start panel and the level list
    std::string displayName;
    std::string description;
    eng::AssetRef<ChallengeTypeSettings> typeSettings;  ///< may be missing
    ResourcesRef challengeMap;                 ///< the map template in the packaged resources
    bool reloadSceneBeforeChallenge = true;    ///< switch the world scene before the challenge starts
    ChallengeScene sceneToReload = ChallengeScene::CurrentScene;
    eng::AssetRef<ChallengeRewardSettings> rewardSettings;  ///< may be missing

    static void Describe(eng::AssetBuilder<ChallengeData>& b);
    bool HasMap() const { return challengeMap.IsSet(); }
    /// The world scene for `sceneToReload`; for CurrentScene (or a value outside the enumeration)
    /// the scene active at the moment of the call.
    std::string GetSceneNameToReload() const;
    /// True only when the data names a world scene of its own: CurrentScene means "stay where the
    /// player rides" (reloading the active riding scene would unload the open world).
    bool SwitchesWorldScene() const;
};

/// The challenges of one type in play order.
class ChallengeProgressionData : public eng::Asset {
public:
    std::string progressionId;  ///< an authored label; not read by the game
    std::string displayName;    ///< fallback title of the level list
    ChallengeType challengeType = ChallengeType::Race;
    /// Empty slots (a missing asset) are allowed; every reader skips them.
    std::vector<eng::AssetRef<ChallengeData>> orderedChallenges;

    static void Describe(eng::AssetBuilder<ChallengeProgressionData>& b);
};
