#pragma once
// The scene's one skid-mark manager: a ring of mark sections laid by every wheel of every package
// car, drawn as one mesh (two triangles between each section and the one before it on its strip).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

namespace eng {
class Mesh;
}

class Kadrel_Skidmarks : public eng::Behaviour {
public:
    struct markSection {
        eng::Vector3 pos, normal;      ///< world point lifted by groundOffset, ground normal
        eng::Vector4 tangent;          ///< the strip's sideways direction and 1
        eng::Vector3 posl, posr;       ///< edge points
        float intensity = 0;           ///< 0..1
        int lastIndex = -1;            ///< the previous section of the strip; -1 starts one
    };

    int maxMarks = 1024;        ///< ring size
    float markWidth = 0.275f;   ///< m
    float groundOffset = 0.02f; ///< m above the ground
    float minDistance = 0.05f;  ///< m², least squared spacing of a strip's sections
    int indexShift = 0;
    int numMarks = 0;           ///< sections added so far (not wrapped)
    std::vector<markSection> skidmarks;
    bool updated = false;       ///< the mesh must be rebuilt

    static void Describe(eng::TypeBuilder<Kadrel_Skidmarks>& t);
    void Awake() override;
    void Start() override;
    /// Rebuilds the mesh when sections were added.
    void LateUpdate() override;

    /// Adds a section to a strip; returns the index to pass as `lastIndex` next time (-1 for a
    /// negative intensity, which adds nothing).
    int AddSkidMark(const eng::Vector3& pos, const eng::Vector3& normal, float intensity, int lastIndex);
    /// Builds the mark mesh from the ring (also used by the benchmark).
    void RebuildMesh(eng::Mesh& mesh) const;
    /// Segments in the present mesh.
    int segmentCount() const { return segments_; }

private:
    std::shared_ptr<eng::Mesh> mesh_;
    mutable int segments_ = 0;
};
