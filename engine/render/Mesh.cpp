/*
 * Builds the primitive shapes in code and maintains mesh data: triangle lists per sub-mesh,
 * normals, bounds and consistency checks. Primitive picks a builder by name and caches its result,
 * so later requests receive the same mesh. The builders fill the vertex arrays first and hand over
 * triangles last, because SetTriangles computes the bounds from the vertices present at that
 * moment. Changes made through the methods raise version counters, while direct edits to the
 * public arrays do not. Triangles wind clockwise seen from outside, and RecalculateNormals depends
 * on that.
 */
#include "engine/render/Mesh.h"

#include <cctype>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/math/Mathf.h"

namespace eng {

void FreeMeshGpu(const Mesh* m);  // GLBackend.cpp

namespace {
// Mesh names already reported as unknown, kept for the life of the process and emptied by the
// reset callback below.
std::set<std::string, std::less<>>& WarnedMeshes() {
    static auto* s = new std::set<std::string, std::less<>>;
    return *s;
}
bool reg = StaticReset::Register([] { WarnedMeshes().clear(); });

using MeshPtr = std::shared_ptr<Mesh>;

// Adds four vertices and two triangles around centre c. u and v are half edges, so the face
// measures 2u by 2v: c = (0, 0, -0.5), u = (0.5, 0, 0), v = (0, 0.5, 0) runs from (-0.5, -0.5) to
// (0.5, 0.5) at z = -0.5.
void AddQuad(Mesh& m, Vector3 c, Vector3 u, Vector3 v, Vector3 n) {
    int base = m.vertexCount();
    // Front faces wind clockwise as seen from outside: u points right and v up for a viewer facing the face.
    Vector3 p[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
    Vector2 t[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(p[i]);
        m.normals.push_back(n);
        m.uv.push_back(t[i]);
    }
    // GetTriangles returns a reference into the mesh, so the list is copied, extended and set
    // again. The vertices are pushed before this, letting SetTriangles include them in the bounds.
    std::vector<int> tris = m.GetTriangles(0);
    // Corners 0 to 3 are bottom left, bottom right, top right and top left, so 0, 2, 1 and 0, 3, 2
    // both run clockwise. Adding base moves them past earlier faces.
    for (int i : {0, 2, 1, 0, 3, 2}) tris.push_back(base + i);
    m.SetTriangles(std::move(tris), 0);
}

// Each face has its own four vertices, 24 in all, because corners shared between faces could not
// hold separate normals and texture coordinates.
MeshPtr Cube() {
    auto m = std::make_shared<Mesh>("Cube");
    const float h = 0.5f;
    // Seen from +z looking back, right is -x, which is why u is negative here; the wrong sign
    // would turn the winding inward.
    AddQuad(*m, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, Vector3::forward);
    AddQuad(*m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, Vector3::back);
    AddQuad(*m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, Vector3::right);
    AddQuad(*m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, Vector3::left);
    AddQuad(*m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, Vector3::up);
    AddQuad(*m, {0, -h, 0}, {-h, 0, 0}, {0, 0, h}, Vector3::down);
    return m;
}

// A flat grid centred on the origin, facing up. It has cells + 1 points per side, so size 10 with
// 10 cells gives 121 vertices from -5 to 5 and 200 triangles. cells must be above 0, as it is a
// divisor.
MeshPtr PlaneMesh(std::string name, float size, int cells) {
    auto m = std::make_shared<Mesh>(std::move(name));
    std::vector<int> tris;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float fx = static_cast<float>(x) / cells, fz = static_cast<float>(z) / cells;
            m->vertices.push_back({(fx - 0.5f) * size, 0, (fz - 0.5f) * size});
            m->normals.push_back(Vector3::up);
            m->uv.push_back({fx, fz});
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // a and b are neighbours along x, c and d the same pair one row further in z. With 10
            // cells the first square is 0, 1, 11, 12.
            int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            for (int i : {a, c, b, b, c, d}) tris.push_back(i);
        }
    m->SetTriangles(std::move(tris));
    return m;
}

// One unit square facing -z, with no triangles for the other side.
MeshPtr QuadMesh() {
    auto m = std::make_shared<Mesh>("Quad");
    AddQuad(*m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, Vector3::back);
    return m;
}

// Latitude-longitude sphere of radius r; with a cylinder section of `mid` between the hemispheres it is a capsule.
MeshPtr Capsule(std::string name, float r, float mid, int seg, int rings) {
    auto m = std::make_shared<Mesh>(std::move(name));
    std::vector<int> tris;
    int rows = rings + 1;
    for (int i = 0; i <= rings; ++i) {
        // Latitude runs from -PI/2 at ring 0, the bottom pole, to PI/2 at the last ring; with 16
        // rings the equator is ring 8.
        float lat = Mathf::PI * (static_cast<float>(i) / rings - 0.5f);
        float y = std::sin(lat) * r, cr = std::cos(lat) * r;
        // Rings below the equator move down by half of mid, the others up. With r = 0.5, mid = 1
        // and 16 rings, ring 7 lies near y = -0.6 and ring 8 at 0.5, so the band between them
        // forms the straight side and the whole is 2 high.
        float off = mid * 0.5f * (i * 2 >= rings ? 1.0f : -1.0f);
        if (mid == 0) off = 0;
        // The last column repeats the positions of the first with u = 1 instead of 0. Sharing them
        // would squeeze the whole texture backwards into the final strip.
        for (int j = 0; j <= seg; ++j) {
            float lon = 2 * Mathf::PI * static_cast<float>(j) / seg;
            // The normal ignores the vertical shift, so a capsule is shaded with the same normals
            // as a sphere.
            Vector3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            m->vertices.push_back({cr * std::cos(lon), y + off, cr * std::sin(lon)});
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(j) / seg, static_cast<float>(i) / rings});
        }
    }
    (void)rows;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < seg; ++j) {
            int a = i * (seg + 1) + j, b = a + 1, c = a + seg + 1, d = c + 1;
            // At the poles one triangle of each pair collapses to almost no area, because a whole
            // ring of vertices meets there.
            for (int k : {a, c, b, b, c, d}) tris.push_back(k);
        }
    m->SetTriangles(std::move(tris));
    return m;
}

MeshPtr Cylinder() {
    auto m = std::make_shared<Mesh>("Cylinder");
    const int seg = 24;
    std::vector<int> tris;
    for (int j = 0; j <= seg; ++j) {  // side, radius 0.5, height 2
        float a = 2 * Mathf::PI * j / seg;
        Vector3 n{std::cos(a), 0, std::sin(a)};
        // Bottom and top vertices alternate, so column j owns indices 2j and 2j + 1; the side
        // triangles below count on this.
        for (float y : {-1.0f, 1.0f}) {
            m->vertices.push_back({n.x * 0.5f, y, n.z * 0.5f});
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(j) / seg, (y + 1) * 0.5f});
        }
    }
    for (int j = 0; j < seg; ++j) {
        int a = j * 2, b = a + 1, c = a + 2, d = a + 3;
        for (int k : {a, b, c, c, b, d}) tris.push_back(k);
    }
    for (float y : {-1.0f, 1.0f}) {  // caps
        // Caps get their own vertices so their normals can point straight up or down, giving a
        // hard rim. The side uses 50 vertices, so the centres are 50 and 76, each followed by its
        // 25 rim points.
        int centre = m->vertexCount();
        Vector3 n{0, y, 0};
        m->vertices.push_back({0, y, 0});
        m->normals.push_back(n);
        m->uv.push_back({0.5f, 0.5f});
        for (int j = 0; j <= seg; ++j) {
            float a = 2 * Mathf::PI * j / seg;
            m->vertices.push_back({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f});
            m->normals.push_back(n);
            m->uv.push_back({std::cos(a) * 0.5f + 0.5f, std::sin(a) * 0.5f + 0.5f});
        }
        for (int j = 0; j < seg; ++j) {
            int a = centre + 1 + j, b = a + 1;
            // The same rim order looks clockwise from one end and anticlockwise from the other, so
            // the top cap swaps a and b.
            if (y > 0) for (int k : {centre, b, a}) tris.push_back(k);
            else for (int k : {centre, a, b}) tris.push_back(k);
        }
    }
    m->SetTriangles(std::move(tris));
    return m;
}

// A unit ramp: full height at the back (z -0.5), down to nothing at the front (z +0.5).
MeshPtr Wedge() {
    auto m = std::make_shared<Mesh>("Wedge");
    Vector3 A{-0.5f, -0.5f, -0.5f}, B{0.5f, -0.5f, -0.5f}, C{0.5f, 0.5f, -0.5f}, D{-0.5f, 0.5f, -0.5f};
    Vector3 E{-0.5f, -0.5f, 0.5f}, F{0.5f, -0.5f, 0.5f};
    std::vector<int> tris;
    // Splits a flat convex face into a fan from its first point: four points give 0, 1, 2 and 0,
    // 2, 3. Points must be listed clockwise from outside, since the normals are later derived from
    // that order.
    auto face = [&](std::initializer_list<Vector3> pts) {
        int base = m->vertexCount();
        for (auto& p : pts) {
            m->vertices.push_back(p);
            m->uv.push_back({p.x + 0.5f, p.y + 0.5f});
        }
        int n = static_cast<int>(pts.size());
        for (int i = 1; i + 1 < n; ++i)
            for (int k : {base, base + i, base + i + 1}) tris.push_back(k);
    };
    face({A, D, C, B});  // back
    face({A, B, F, E});  // bottom
    face({D, E, F, C});  // slope
    face({A, E, D});     // left
    face({B, C, F});     // right
    m->SetTriangles(std::move(tris));
    // Faces are flat: each face's own vertices, so smooth normals are face normals.
    m->RecalculateNormals();
    return m;
}

}  // namespace

Mesh::~Mesh() { FreeMeshGpu(this); }

// Copies the geometry but not version_ or boundsVersion_.
Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices(o.vertices), normals(o.normals), tangents(o.tangents), colors(o.colors), uv(o.uv),
      subMeshes_(o.subMeshes_), bounds_(o.bounds_) {}

// Joins the sub-mesh lists in order into a new vector; changing the result does not change the
// mesh.
std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::SetTriangles(std::vector<int> tris, int subMesh) {
    if (subMesh < 0) {
        Log::ErrorF("Mesh \"{}\": sub-mesh index {} is negative", name, subMesh);
        return;
    }
    // Skipped indices become empty lists: setting sub-mesh 2 on a mesh with one leaves sub-mesh 1
    // empty.
    if (subMesh >= subMeshCount()) subMeshes_.resize(subMesh + 1);
    subMeshes_[subMesh] = std::move(tris);
    // Bounds come from the vertices, not the indices, so fill the vertices first and call
    // RecalculateBounds after moving them later.
    RecalculateBounds();
    ++version_;
}

// An index out of range gives a shared empty list. The reference points into the mesh, so do not
// keep it across SetTriangles or Clear.
const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<int> none;
    return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[subMesh] : none;
}

// Adds each triangle's normal to its three vertices, then scales the sums to unit length. Shared
// vertices come out smooth and separate ones flat.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero);
    int n = vertexCount();
    for (auto& s : subMeshes_)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            int a = s[i], b = s[i + 1], c = s[i + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            // Clockwise front faces in a left-handed space: this cross product points outward.
            Vector3 fn = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += fn;
            normals[b] += fn;
            normals[c] += fn;
        }
    for (auto& v : normals) v = v.normalized();
    ++version_;
}

void Mesh::RecalculateBounds() {
    // Raised before the early return, so resetting to empty bounds counts as a change too.
    ++boundsVersion_;
    if (vertices.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 mn = vertices[0], mx = vertices[0];
    for (auto& v : vertices) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_.SetMinMax(mn, mx);
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    colors.clear();
    uv.clear();
    // Leaves one empty sub-mesh rather than none, so index 0 still exists.
    subMeshes_.assign(1, {});
    bounds_ = Bounds();
    ++version_;
}

// Checks without changing anything. Optional arrays may be empty but otherwise need one entry per
// vertex.
bool Mesh::Validate() const {
    size_t n = vertices.size();
    auto lengthOk = [&](size_t len, const char* what) {
        if (len == 0 || len == n) return true;
        Log::ErrorF("Mesh \"{}\": {} has {} entries for {} vertices", name, what, len, n);
        return false;
    };
    // A single & evaluates all four checks, so each wrong array gets its own log line; && would
    // stop at the first.
    bool ok = lengthOk(normals.size(), "normals") & lengthOk(tangents.size(), "tangents") &
              lengthOk(colors.size(), "colors") & lengthOk(uv.size(), "uv");
    for (auto& s : subMeshes_) {
        if (s.size() % 3 != 0) {
            Log::ErrorF("Mesh \"{}\": triangle list length {} is not a multiple of 3", name, s.size());
            ok = false;
        }
        for (int i : s)
            if (i < 0 || static_cast<size_t>(i) >= n) {
                Log::ErrorF("Mesh \"{}\": triangle index {} out of range for {} vertices", name, i, n);
                // Stops at the first bad index, since a broken list could otherwise log thousands
                // of lines.
                return false;
            }
    }
    return ok;
}

// The name is matched in any letter case and "box" means "cube", so "Box" and "CUBE" return the
// same object.
std::shared_ptr<Mesh> Mesh::Primitive(std::string_view nameIn) {
    std::string key;
    for (char c : nameIn) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "box") key = "cube";
    // The cache owns its meshes and is never freed. Callers share them, so copy a primitive before
    // editing it.
    static auto* cache = new std::map<std::string, MeshPtr>;
    if (auto it = cache->find(key); it != cache->end()) return it->second;
    MeshPtr m;
    if (key == "cube") m = Cube();
    else if (key == "sphere") m = Capsule("Sphere", 0.5f, 0, 24, 16);
    else if (key == "capsule") m = Capsule("Capsule", 0.5f, 1.0f, 24, 16);
    else if (key == "cylinder") m = Cylinder();
    else if (key == "plane") m = PlaneMesh("Plane", 10, 10);
    else if (key == "quad") m = QuadMesh();
    else if (key == "wedge") m = Wedge();
    if (!m) {
        // Remembers the name as it was spelled, so "Foo" and "foo" are reported separately. The
        // null result is not cached.
        if (WarnedMeshes().emplace(nameIn).second) Log::ErrorF("Unknown mesh \"{}\"", nameIn);
        return nullptr;
    }
    m->RecalculateBounds();
    (*cache)[key] = m;
    return m;
}

}  // namespace eng
