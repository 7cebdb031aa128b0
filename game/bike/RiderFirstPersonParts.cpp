/*
 * Switches a rider model between its whole look and the first-person one by toggling renderers and
 * renaming the meshes on the arm filters. SetFirstPerson does the work and remembers the last
 * state; OnDisable goes back through it.
 */
#include "game/bike/RiderFirstPersonParts.h"

#include "engine/core/GameObject.h"

using namespace eng;

ENG_COMPONENT(RiderFirstPersonParts, eng::Behaviour);

void RiderFirstPersonParts::Describe(TypeBuilder<RiderFirstPersonParts>& t) {
    t.Field("hideInFirstPerson", &RiderFirstPersonParts::hideInFirstPerson)
        .Field("armRenderers", &RiderFirstPersonParts::armRenderers)
        .Field("fullMeshes", &RiderFirstPersonParts::fullMeshes)
        .Field("armsOnlyMeshes", &RiderFirstPersonParts::armsOnlyMeshes)
        .Field("_firstPerson", &RiderFirstPersonParts::_firstPerson)
        .Field("_applied", &RiderFirstPersonParts::_applied);
}

void RiderFirstPersonParts::SetFirstPerson(bool on) {
    // _applied lets the first call through even when it asks for false, the default of
    // _firstPerson.
    if (_applied && _firstPerson == on) return;
    _firstPerson = on;
    _applied = true;
    for (auto& h : hideInFirstPerson)
        if (Renderer* r = h.get(); r && r->enabled() == on) r->SetEnabled(!on);
    // The loop below indexes both name lists by renderer, so lists of unequal length must stop
    // here; hiding has already happened.
    if (!IsBaked()) return;
    for (size_t i = 0; i < armRenderers.size(); ++i) {
        MeshRenderer* r = armRenderers[i].get();
        if (!r) continue;
        const std::string& mesh = on ? armsOnlyMeshes[i] : fullMeshes[i];
        auto* filter = r->GetComponent<MeshFilter>();
        // Our meshes are not skinned, so there is no off-screen update to keep on.
        if (filter && !mesh.empty() && filter->meshName() != mesh) filter->SetMeshName(mesh);
    }
}

void RiderFirstPersonParts::OnDisable() {
    if (_applied && _firstPerson) SetFirstPerson(false);
}
