/*
 * Turns the player's passage through a trigger into a report to the controller. The controller is
 * asked first, so the order of the course is decided there, and hasBeenReached then blocks repeats
 * until ResetCheckpoint clears it.
 */
#include "game/challenges/Checkpoint.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/challenges/ChallengeController.h"

ENG_COMPONENT(Checkpoint, eng::Behaviour);

void Checkpoint::Describe(eng::TypeBuilder<Checkpoint>& t) {
    t.Field("checkpointIndex", &Checkpoint::checkpointIndex)
        .Field("challengeController", &Checkpoint::challengeController)
        .Field("isFinishLine", &Checkpoint::isFinishLine)
        .Field("checkpointVisual", &Checkpoint::checkpointVisual)
        .Field("hasBeenReached", &Checkpoint::hasBeenReached);
    t.Method("Show", &Checkpoint::Show).Method("Hide", &Checkpoint::Hide);
}

void Checkpoint::Start() {
    if (!checkpointVisual) checkpointVisual = gameObject();
}

void Checkpoint::OnTriggerEnter(eng::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("PlayerColl")) return;
    ChallengeController* c = challengeController.get();
    // A refused passage leaves the flag unset, so riding through again later can still count.
    if (hasBeenReached || !c || !c->CanActivateCheckpoint(checkpointIndex)) return;
    // Set before the report, so a reset made by the controller during ReachCheckpoint is not
    // overwritten afterwards.
    hasBeenReached = true;
    c->ReachCheckpoint(checkpointIndex);
    eng::Log::InfoF("Checkpoint {} {}", checkpointIndex, isFinishLine ? "finished!" : "reached!");
}

void Checkpoint::Show() {
    if (eng::GameObject* v = checkpointVisual.get()) v->SetActive(true);
}

// With the default visual this deactivates the checkpoint's own object, trigger included.
void Checkpoint::Hide() {
    if (eng::GameObject* v = checkpointVisual.get()) v->SetActive(false);
}
