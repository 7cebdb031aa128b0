#pragma once
// Navigation meshes on Recast/Detour: the polygon mesh the content generator builds from a world
// scene's drivable surfaces (`NavMeshData`, a settings asset), the scene component that hands it
// to Detour (`NavMeshSurface`), and the agent that plans a route over it (`NavMeshAgent`).
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/ContentFields.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace kits {

/// A Recast polygon mesh with its detail mesh, as Detour's builder takes it. Vertices are in
/// cells (x, z: cs; y: ch) from bmin.
class NavMeshData : public eng::Asset {
public:
    std::vector<float> bmin{0, 0, 0}, bmax{0, 0, 0};
    float cs = 1, ch = 0.2f;
    int nvp = 6;  ///< vertices per polygon
    float walkableHeight = 2, walkableRadius = 1, walkableClimb = 0.6f;  ///< metres
    std::vector<int> verts;        ///< 3 per vertex
    std::vector<int> polys;        ///< 2 x nvp per polygon (vertices, then neighbours)
    std::vector<int> areas;        ///< 1 per polygon
    std::vector<int> detailMeshes; ///< 4 per polygon
    std::vector<float> detailVerts;
    std::vector<int> detailTris;   ///< 4 per triangle

    static void Describe(eng::AssetBuilder<NavMeshData>& b);
    int polyCount() const { return nvp > 0 ? static_cast<int>(polys.size()) / (2 * nvp) : 0; }
};

/// The scene's navigation mesh: built into Detour when enabled; the agents use the last enabled one.
class NavMeshSurface : public eng::Behaviour {
public:
    eng::AssetRef<NavMeshData> data;

    static void Describe(eng::TypeBuilder<NavMeshSurface>& t);
    void OnEnable() override;
    void OnDisable() override;
    ~NavMeshSurface() override;

    /// Builds from data in memory (tests); false with one log line when the data does not form a mesh.
    bool Build(const NavMeshData& d);
    static NavMeshSurface* active();
    dtNavMesh* mesh() const { return mesh_; }

private:
    void Free();
    dtNavMesh* mesh_ = nullptr;
};

/// Plans over the active surface from its own position to a destination and reports the velocity
/// it would like to move at; it never moves itself (its owner places it).
class NavMeshAgent : public eng::Behaviour {
public:
    float radius = 0.5f;
    float speed = 3.5f;          ///< m/s of desiredVelocity
    float angularSpeed = 120;    ///< degrees per second (kept for the settings; the agent does not turn)
    float acceleration = 8;      ///< m/s^2 (kept for the settings)
    float height = 2;
    int avoidancePriority = 50;

    static void Describe(eng::TypeBuilder<NavMeshAgent>& t);
    ~NavMeshAgent() override;

    /// Sets the destination; false when the agent is off the mesh or the destination has no polygon near.
    bool SetDestination(const eng::Vector3& target);
    /// On a polygon of the active surface (within 2 m across and 4 m up or down).
    bool isOnNavMesh();
    /// Toward the next corner of the route at `speed`; zero without a route or at the destination.
    eng::Vector3 desiredVelocity();
    bool hasPath() const { return hasPath_; }
    eng::Vector3 destination() const { return destination_; }

private:
    bool Ready();
    dtNavMeshQuery* query_ = nullptr;
    const dtNavMesh* queryMesh_ = nullptr;
    eng::Vector3 destination_;
    bool hasPath_ = false;
    std::vector<unsigned int> path_;  // polygon refs of the last route
    eng::Vector3 planFrom_;
};

}  // namespace kits
