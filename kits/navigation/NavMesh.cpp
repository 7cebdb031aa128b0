/*
 * Turns baked polygon data into a Detour mesh and plans agent routes over it. A surface checks its
 * lists, narrows them to Detour's types and joins a global list whose last entry is the active
 * surface. An agent looks that surface up whenever it needs the mesh and binds its query to it,
 * dropping its route when the mesh changes. SetDestination stores a corridor of polygons;
 * desiredVelocity then draws a straight path through what remains of it and returns a velocity
 * without moving anything.
 */
#include "kits/navigation/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"

namespace kits {

ENG_ASSET(NavMeshData);
ENG_COMPONENT(NavMeshSurface, eng::Behaviour);
ENG_COMPONENT(NavMeshAgent, eng::Behaviour);
namespace {
std::vector<NavMeshSurface*> g_surfaces;  // enabled, in order; the last one is active
const bool g_reset = eng::StaticReset::Register([] { g_surfaces.clear(); });
// Half-sizes of the box searched for the polygon nearest to a point, so 2 reaches 2 m to either
// side.
constexpr float kExtents[3] = {2, 4, 2};
// Longest corridor kept; findPath writes no more polygons than this.
constexpr int kMaxPath = 256;
constexpr float kReplanDistance = 1.0f;  // m the destination or the agent moves before a new route
}  // namespace

void NavMeshData::Describe(eng::AssetBuilder<NavMeshData>& b) {
    b.Field("bmin", &NavMeshData::bmin)
        .Field("bmax", &NavMeshData::bmax)
        .Field("cs", &NavMeshData::cs)
        .Field("ch", &NavMeshData::ch)
        .Field("nvp", &NavMeshData::nvp)
        .Field("walkableHeight", &NavMeshData::walkableHeight)
        .Field("walkableRadius", &NavMeshData::walkableRadius)
        .Field("walkableClimb", &NavMeshData::walkableClimb)
        .Field("verts", &NavMeshData::verts)
        .Field("polys", &NavMeshData::polys)
        .Field("areas", &NavMeshData::areas)
        .Field("detailMeshes", &NavMeshData::detailMeshes)
        .Field("detailVerts", &NavMeshData::detailVerts)
        .Field("detailTris", &NavMeshData::detailTris);
}

// --- surface

void NavMeshSurface::Describe(eng::TypeBuilder<NavMeshSurface>& t) { t.Field("data", &NavMeshSurface::data); }

NavMeshSurface::~NavMeshSurface() { Free(); }

// Leaves the list before the mesh is freed, so active() cannot hand out a surface whose mesh is
// gone. A second call changes nothing, which lets Build, OnDisable and the destructor share it.
void NavMeshSurface::Free() {
    g_surfaces.erase(std::remove(g_surfaces.begin(), g_surfaces.end(), this), g_surfaces.end());
    if (mesh_) dtFreeNavMesh(mesh_);
    mesh_ = nullptr;
}

NavMeshSurface* NavMeshSurface::active() { return g_surfaces.empty() ? nullptr : g_surfaces.back(); }

void NavMeshSurface::OnEnable() {
    if (auto* d = data.get()) Build(*d);
}

void NavMeshSurface::OnDisable() { Free(); }

// Drops the earlier mesh first, so a failed build leaves the surface without a mesh and out of the
// active list. The range checks come before the copies into 16-bit and 8-bit lists, where a value
// too large would wrap unnoticed.
bool NavMeshSurface::Build(const NavMeshData& d) {
    Free();
    const std::string where = d.path.empty() ? gameObject()->name() : d.path;
    const int nvp = d.nvp;
    const int npolys = d.polyCount();
    const size_t nverts = d.verts.size() / 3;
    auto fail = [&](const char* why) {
        eng::Log::WarningF("{}: {}; no navigation mesh here", where, why);
        return false;
    };
    if (nvp < 3 || nvp > DT_VERTS_PER_POLYGON) return fail("/fields/nvp: out of range");
    if (d.bmin.size() != 3 || d.bmax.size() != 3) return fail("/fields/bmin: expected three numbers");
    // 0xffff marks an empty slot in a polygon, so it cannot also be a vertex index.
    if (npolys <= 0 || nverts == 0 || nverts >= 0xffff) return fail("/fields/polys: no polygons");
    // polyCount rounds down, so the exact product is compared to catch a leftover part: with nvp
    // 6, 30 entries count as 2 polygons, but 2 x 12 is 24 and the data is refused.
    if (d.verts.size() % 3 || d.polys.size() != static_cast<size_t>(npolys) * 2 * nvp ||
        d.areas.size() != static_cast<size_t>(npolys) || d.detailMeshes.size() != static_cast<size_t>(npolys) * 4 ||
        d.detailVerts.size() % 3 || d.detailTris.size() % 4)
        return fail("/fields: the lists do not match each other");
    for (int v : d.verts)
        if (v < 0 || v > 0xffff) return fail("/fields/verts: a vertex outside the grid");
    for (int p : d.polys)
        if (p < 0 || p > 0xffff) return fail("/fields/polys: an index outside 0..65535");
    for (int i = 0; i < npolys; ++i)
        for (int j = 0; j < nvp; ++j) {
            // The first nvp entries of a polygon are its vertices: with nvp 6, polygon 2 has them
            // at 24 to 29. A polygon with fewer corners fills up with 0xffff.
            int v = d.polys[static_cast<size_t>(i) * 2 * nvp + j];
            if (v != 0xffff && static_cast<size_t>(v) >= nverts) return fail("/fields/polys: a vertex index outside the list");
        }
    const size_t ndv = d.detailVerts.size() / 3, ndt = d.detailTris.size() / 4;
    for (int i = 0; i < npolys; ++i) {
        // First detail vertex and count, then first detail triangle and count. With 10 detail
        // vertices, a start of 8 and a count of 3 make 11 and are refused.
        const int* m = &d.detailMeshes[static_cast<size_t>(i) * 4];
        if (m[0] < 0 || m[1] < 0 || m[2] < 0 || m[3] < 0 || static_cast<size_t>(m[0]) + m[1] > ndv ||
            static_cast<size_t>(m[2]) + m[3] > ndt)
            return fail("/fields/detailMeshes: a range outside the detail lists");
    }
    for (size_t i = 0; i < d.detailTris.size(); ++i)
        if (d.detailTris[i] < 0 || d.detailTris[i] > 255) return fail("/fields/detailTris: an index outside 0..255");
    std::vector<unsigned short> verts(d.verts.begin(), d.verts.end()), polys(d.polys.begin(), d.polys.end());
    std::vector<unsigned char> areas(d.areas.begin(), d.areas.end());
    // The default query filter passes a polygon only if it has some flag set; without this the
    // queries would find nothing.
    std::vector<unsigned short> flags(npolys, 1);
    std::vector<unsigned int> dmeshes(d.detailMeshes.begin(), d.detailMeshes.end());
    std::vector<unsigned char> dtris(d.detailTris.begin(), d.detailTris.end());
    std::vector<float> dverts(d.detailVerts);
    // Detour packs area ids into six bits, so 63 is the largest that fits.
    for (size_t i = 0; i < areas.size(); ++i) areas[i] = areas[i] == 0 ? 0 : 63;

    dtNavMeshCreateParams p{};
    p.verts = verts.data();
    p.vertCount = static_cast<int>(nverts);
    p.polys = polys.data();
    p.polyAreas = areas.data();
    p.polyFlags = flags.data();
    p.polyCount = npolys;
    p.nvp = nvp;
    p.detailMeshes = dmeshes.empty() ? nullptr : dmeshes.data();
    p.detailVerts = dverts.empty() ? nullptr : dverts.data();
    p.detailVertsCount = static_cast<int>(dverts.size() / 3);
    p.detailTris = dtris.empty() ? nullptr : dtris.data();
    p.detailTriCount = static_cast<int>(dtris.size() / 4);
    p.walkableHeight = d.walkableHeight;
    p.walkableRadius = d.walkableRadius;
    p.walkableClimb = d.walkableClimb;
    std::copy(d.bmin.begin(), d.bmin.end(), p.bmin);
    std::copy(d.bmax.begin(), d.bmax.end(), p.bmax);
    p.cs = d.cs;
    p.ch = d.ch;
    p.buildBvTree = true;
    unsigned char* out = nullptr;
    int outSize = 0;
    if (!dtCreateNavMeshData(&p, &out, &outSize)) return fail("Detour refused the polygon mesh");
    mesh_ = dtAllocNavMesh();
    // With this flag a successful init hands the data block to the mesh, and dtFreeNavMesh frees
    // it later. After a failure the block still belongs to this function, so it is freed here
    // along with the mesh.
    if (!mesh_ || dtStatusFailed(mesh_->init(out, outSize, DT_TILE_FREE_DATA))) {
        dtFree(out);
        if (mesh_) dtFreeNavMesh(mesh_);
        mesh_ = nullptr;
        return fail("Detour could not load the mesh");
    }
    // Reached only with a loaded mesh. Being last in the list makes this surface the active one,
    // also when it is rebuilt.
    g_surfaces.push_back(this);
    return true;
}

// --- agent

void NavMeshAgent::Describe(eng::TypeBuilder<NavMeshAgent>& t) {
    t.Field("radius", &NavMeshAgent::radius)
        .Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("height", &NavMeshAgent::height)
        .Field("avoidancePriority", &NavMeshAgent::avoidancePriority);
}

NavMeshAgent::~NavMeshAgent() {
    if (query_) dtFreeNavMeshQuery(query_);
}

bool NavMeshAgent::Ready() {
    auto* s = NavMeshSurface::active();
    const dtNavMesh* mesh = s ? s->mesh() : nullptr;
    if (!mesh) return false;
    // Polygon refs mean something only in the mesh they came from, so a change of mesh also
    // discards the route. 2048 is the number of search nodes the query may use.
    if (mesh != queryMesh_) {
        if (!query_) query_ = dtAllocNavMeshQuery();
        if (!query_ || dtStatusFailed(query_->init(mesh, 2048))) return false;
        queryMesh_ = mesh;
        hasPath_ = false;
        path_.clear();
    }
    return true;
}

bool NavMeshAgent::isOnNavMesh() {
    if (!Ready()) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    eng::Vector3 p = transform()->position();
    float nearest[3];
    // The search can succeed without finding a polygon and then leaves ref at 0, so both are
    // tested.
    return dtStatusSucceed(query_->findNearestPoly(&p.x, kExtents, &filter, &ref, nearest)) && ref != 0;
}

bool NavMeshAgent::SetDestination(const eng::Vector3& target) {
    if (!Ready()) return false;
    eng::Vector3 from = transform()->position();
    // Lets a caller ask again each frame without replanning. The stored points are not updated
    // here, so slow drift adds up: a target that moves 0.6 m keeps the route, and another 0.6 m
    // the same way makes 1.2 m and plans anew.
    if (hasPath_ && eng::Vector3::Distance(target, destination_) < kReplanDistance &&
        eng::Vector3::Distance(from, planFrom_) < kReplanDistance)
        return true;
    dtQueryFilter filter;
    dtPolyRef start = 0, end = 0;
    float ns[3], ne[3];
    query_->findNearestPoly(&from.x, kExtents, &filter, &start, ns);
    query_->findNearestPoly(&target.x, kExtents, &filter, &end, ne);
    destination_ = target;
    planFrom_ = from;
    // A ref of 0 means no polygon lies in the search box. With hasPath_ cleared, the shortcut
    // above is not taken and the next call searches again.
    if (!start || !end) {
        hasPath_ = false;
        return false;
    }
    dtPolyRef refs[kMaxPath];
    int n = 0;
    // If the end cannot be reached, Detour gives the corridor to the polygon nearest to it, and
    // that still counts as a path here.
    query_->findPath(start, end, ns, ne, &filter, refs, &n, kMaxPath);
    path_.assign(refs, refs + n);
    hasPath_ = n > 0;
    return hasPath_;
}

eng::Vector3 NavMeshAgent::desiredVelocity() {
    if (!hasPath_ || path_.empty() || !Ready()) return {};
    eng::Vector3 from = transform()->position();
    dtQueryFilter filter;
    // Start from the polygon under the agent when it is on the route, else from the route's start.
    float corners[3 * 3];
    unsigned char cflags[3];
    dtPolyRef crefs[3];
    int nc = 0;
    float start[3], end[3];
    dtPolyRef startRef = 0;
    query_->findNearestPoly(&from.x, kExtents, &filter, &startRef, start);
    // Polygons already passed are left out. An agent standing outside the corridor gets no
    // velocity until a new route is planned.
    auto it = std::find(path_.begin(), path_.end(), startRef);
    if (it == path_.end()) return {};
    std::vector<dtPolyRef> rest(it, path_.end());
    // A partial corridor may end short of the destination, so the path aims for the nearest point
    // on its last polygon.
    query_->closestPointOnPoly(rest.back(), &destination_.x, end, nullptr);
    query_->findStraightPath(start, end, rest.data(), static_cast<int>(rest.size()), corners, cflags, crefs, &nc, 3);
    // The first corner is the start itself, so corners within 0.1 m, measured flat, are passed
    // over. With corners at 0, 0.05 and 6 m the third sets the direction; if none is farther off,
    // the result is zero.
    for (int i = 0; i < nc; ++i) {
        eng::Vector3 c{corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]};
        eng::Vector3 d = c - from;
        d.y = 0;
        if (d.magnitude() > 0.1f) return d.normalized() * speed;
    }
    return {};
}

}  // namespace kits
