#pragma once
// One checkpoint of a challenge course: a trigger that reports the player's passage to the map's
// controller when the running mode accepts this checkpoint now.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

class ChallengeController;

class Checkpoint : public eng::Behaviour {
public:
    int checkpointIndex = 0;                          ///< place in the course, 0 first
    eng::Handle<ChallengeController> challengeController;
    bool isFinishLine = false;                        ///< changes only the log text
    eng::Handle<eng::GameObject> checkpointVisual;    ///< shown and hidden; its own object when empty
    bool hasBeenReached = false;

    static void Describe(eng::TypeBuilder<Checkpoint>& t);
    /// An empty visual becomes the checkpoint's own object.
    void Start() override;
    void OnTriggerEnter(eng::Collider* other) override;

    void Show();
    void Hide();
    void ResetCheckpoint() { hasBeenReached = false; }
};
