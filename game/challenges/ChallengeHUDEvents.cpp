/*
 * Gives the static HUD events their single definition; they exist for the whole run and belong to
 * no object, so publishers and listeners share them without references to each other.
 */
#include "game/challenges/ChallengeHUDEvents.h"

eng::Event<bool> ChallengeHUDEvents::OnLapsMenuChanged;
eng::Event<bool> ChallengeHUDEvents::OnPositionsMenuChanged;
eng::Event<bool> ChallengeHUDEvents::OnFinalPosInfoPanelChanged;
eng::Event<int, int> ChallengeHUDEvents::OnLapUpdated;
eng::Event<int, int> ChallengeHUDEvents::OnPositionUpdated;
eng::Event<int> ChallengeHUDEvents::OnFinalPositionSet;
eng::Event<float> ChallengeHUDEvents::OnTimeUpdated;
eng::Event<float> ChallengeHUDEvents::OnFinalTimeSet;
eng::Event<ChallengeFinalType> ChallengeHUDEvents::OnFinalPanelTypeSet;
