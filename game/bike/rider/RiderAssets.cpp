/*
 * Registers the rider asset and the ragdoll component with the engine and pairs their members with
 * the names they are known by.
 */
#include "game/bike/rider/RagdollInertia.h"
#include "game/bike/rider/RiderSetupAsset.h"

ENG_ASSET(RiderSetupAsset);
ENG_COMPONENT(RagdollInertia, eng::Behaviour);

void RiderSetupAsset::Describe(eng::AssetBuilder<RiderSetupAsset>& b) {
    using A = RiderSetupAsset;
    // Each name is tied to its member by hand: two members of the same type swapped here would
    // still compile and exchange their contents.
    b.Field("prefabMotoGP", &A::prefabMotoGP)
        .Field("prefabStreet", &A::prefabStreet)
        .Field("prefabElegant", &A::prefabElegant)
        .Field("prefabHarley", &A::prefabHarley)
        .Field("prefabFemaleMotoGP", &A::prefabFemaleMotoGP)
        .Field("avatarMotoGP", &A::avatarMotoGP)
        .Field("avatarStreet", &A::avatarStreet)
        .Field("avatarElegant", &A::avatarElegant)
        .Field("avatarHarley", &A::avatarHarley)
        .Field("avatarFemaleMotoGP", &A::avatarFemaleMotoGP)
        .Field("maleBody", &A::maleBody)
        .Field("maleHelmet", &A::maleHelmet)
        .Field("femaleBody", &A::femaleBody)
        .Field("femaleHelmet", &A::femaleHelmet);
}

void RagdollInertia::Describe(eng::TypeBuilder<RagdollInertia>& t) {
    t.Field("rigidbodiesDelRagdoll", &RagdollInertia::rigidbodiesDelRagdoll);
}
