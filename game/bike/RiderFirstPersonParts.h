#pragma once
// On a rider model: in the first-person view, hides what would block the camera and swaps the arms
// for arms-only meshes. The rider switches it when the view, the arms option or the ragdoll changes.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"

class RiderFirstPersonParts : public eng::Behaviour {
public:
    std::vector<eng::Handle<eng::Renderer>> hideInFirstPerson;  ///< off in the first-person view
    std::vector<eng::Handle<eng::MeshRenderer>> armRenderers;   ///< arm meshes swapped in that view
    /// Mesh names, one per arm renderer: the whole arm, and the arm alone.
    std::vector<std::string> fullMeshes, armsOnlyMeshes;
    bool _firstPerson = false;
    bool _applied = false;

    static void Describe(eng::TypeBuilder<RiderFirstPersonParts>& t);

    /// True when every arm renderer has both of its meshes.
    bool IsBaked() const {
        return !armRenderers.empty() && fullMeshes.size() == armRenderers.size() && armsOnlyMeshes.size() == armRenderers.size();
    }
    /// Applies the first-person (true) or third-person look; nothing when that state is already applied.
    void SetFirstPerson(bool on);

    /// Leaves the rider whole when switched off in the first-person state.
    void OnDisable() override;
};
