#pragma once
// The contact flag the free-roam supervisor's air-time logic reads: set while anything touches
// this object's trigger, cleared when something leaves it.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class DetectCollision : public eng::Behaviour {
public:
    bool collisionB = false;  ///< something is in the trigger

    static void Describe(eng::TypeBuilder<DetectCollision>& t) { t.Field("collisionB", &DetectCollision::collisionB); }
    void OnTriggerEnter(eng::Collider*) override { collisionB = true; }
    void OnTriggerStay(eng::Collider*) override { collisionB = true; }
    void OnTriggerExit(eng::Collider*) override { collisionB = false; }
};
