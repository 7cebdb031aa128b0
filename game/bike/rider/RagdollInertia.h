#pragma once
// On each rider model: the ragdoll bodies that get the fall impulse.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"

class RagdollInertia : public eng::Behaviour {
public:
    std::vector<eng::Handle<eng::Rigidbody>> rigidbodiesDelRagdoll;
    static void Describe(eng::TypeBuilder<RagdollInertia>& t);
};
