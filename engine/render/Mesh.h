#pragma once
// Triangle meshes built from arrays, and the primitive shapes content files name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

namespace eng {

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string n) : name(std::move(n)) {}
    ~Mesh();
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Color> colors;
    std::vector<Vector2> uv;

    /// Every sub-mesh's triangles, in order.
    std::vector<int> triangles() const;
    /// Replaces all sub-meshes with one.
    void SetTriangles(std::vector<int> tris) { SetTriangles(std::move(tris), 0); subMeshes_.resize(1); }
    void SetTriangles(std::vector<int> tris, int subMesh);
    const std::vector<int>& GetTriangles(int subMesh) const;
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int n) { subMeshes_.resize(n < 1 ? 1 : n); }
    int vertexCount() const { return static_cast<int>(vertices.size()); }

    /// Smooth normals from the triangles (area weighted; shared vertices share a normal).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) {
        bounds_ = b;
        ++boundsVersion_;
    }
    /// Counts changes to the bounds, so renderers can keep their world bounds until it moves.
    uint64_t boundsVersion() const { return boundsVersion_ + version_; }
    void Clear();
    /// Call after editing the arrays in place so the copy on the graphics card is refreshed.
    void MarkModified() { ++version_; }
    uint64_t version() const { return version_; }

    /// Checks indices against the vertex count and array lengths against each other; logs what is wrong.
    bool Validate() const;

    /// Shared primitive by name: "Cube" (or "Box"), "Cylinder", "Sphere", "Capsule", "Plane", "Quad", "Wedge"
    /// (case-insensitive). Unknown names log once and give null.
    static std::shared_ptr<Mesh> Primitive(std::string_view name);

private:
    uint64_t boundsVersion_ = 0;
    std::vector<std::vector<int>> subMeshes_{1};
    Bounds bounds_;
    uint64_t version_ = 1;
};

}  // namespace eng
