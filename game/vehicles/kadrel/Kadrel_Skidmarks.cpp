/*
 * Lays tyre marks as linked sections in a ring and draws them as one mesh. Wheels call
 * AddSkidMark, which ties each section to the one before it and raises `updated`; LateUpdate then
 * rebuilds the mesh once per frame, however many sections came in. Section indices keep counting
 * up and are wrapped by the ring size only to find a slot, which lets RebuildMesh tell when a
 * linked section has been overwritten.
 */
#include "game/vehicles/kadrel/Kadrel_Skidmarks.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

ENG_COMPONENT(Kadrel_Skidmarks, eng::Behaviour);

using eng::Vector3;

void Kadrel_Skidmarks::Describe(eng::TypeBuilder<Kadrel_Skidmarks>& t) {
    using S = Kadrel_Skidmarks;
    t.Field("maxMarks", &S::maxMarks)
        .Field("markWidth", &S::markWidth)
        .Field("groundOffset", &S::groundOffset)
        .Field("minDistance", &S::minDistance)
        .Field("numMarks", &S::numMarks);
}

void Kadrel_Skidmarks::Awake() {
    // The ring size is used as a divisor for slot numbers, so it must be at least 1.
    maxMarks = std::max(1, maxMarks);
    skidmarks.assign(maxMarks, {});
    auto* filter = GetComponent<eng::MeshFilter>();
    if (filter && !filter->sharedMesh) filter->SetMesh(std::make_shared<eng::Mesh>());
    // Shared with the filter, so a rebuild changes the mesh it shows. Without a filter mesh_ stays
    // null and LateUpdate just clears the flag.
    if (filter) mesh_ = filter->sharedMesh;
}

void Kadrel_Skidmarks::Start() {
    // The sections are world positions.
    transform()->SetPosition({});
    transform()->SetRotation(eng::Quaternion::identity);
}

int Kadrel_Skidmarks::AddSkidMark(const Vector3& pos, const Vector3& normal, float intensity, int lastIndex) {
    // Covers a wheel that adds a mark before Awake has sized the ring.
    if (skidmarks.empty()) skidmarks.assign(std::max(1, maxMarks), {});
    const int n = static_cast<int>(skidmarks.size());
    intensity = std::min(intensity, 1.0f);
    if (intensity < 0) return -1;
    // The comparison is between squares: the default 0.05 means about 0.22 m between sections.
    // Returning lastIndex keeps the strip open for the next call.
    if (lastIndex > 0 && (pos - skidmarks[lastIndex % n].pos).sqrMagnitude() < minDistance) return lastIndex;
    markSection& s = skidmarks[numMarks % n];
    s.pos = pos + normal * groundOffset;
    s.normal = normal;
    s.intensity = intensity;
    s.lastIndex = lastIndex;
    if (lastIndex != -1) {
        markSection& p = skidmarks[lastIndex % n];
        // Sideways direction of the strip. Moving along +z on flat ground with normal +y gives
        // (-1, 0, 0), so with the default width posl lies 0.1375 m towards -x and posr as far
        // towards +x.
        Vector3 x = Vector3::Cross(s.pos - p.pos, normal);
        // A step along the normal has no sideways direction; zero is used instead of dividing by a
        // tiny length, and both edges fall on the centre point.
        x = x.magnitude() > 1e-5f ? x.normalized() : Vector3{};
        s.posl = s.pos + x * (markWidth / 2);
        s.posr = s.pos - x * (markWidth / 2);
        s.tangent = {x.x, x.y, x.z, 1};
        // The opening section of a strip had no direction when it was added, so it takes its
        // tangent and edges from the second one.
        if (p.lastIndex == -1) {
            p.tangent = s.tangent;
            p.posl = s.posl;
            p.posr = s.posr;
        }
    }
    updated = true;
    // Returns the unwrapped index of the section just written, then counts it.
    return numMarks++;
}

void Kadrel_Skidmarks::RebuildMesh(eng::Mesh& mesh) const {
    mesh.Clear();
    const int n = static_cast<int>(skidmarks.size());
    // Until the ring has filled once, only the first numMarks slots hold real sections.
    const int count = std::min(n, numMarks);
    std::vector<Vector3> verts, normals;
    std::vector<eng::Vector4> tangents;
    std::vector<eng::Color> colors;
    std::vector<eng::Vector2> uv;
    std::vector<int> tris;
    verts.reserve(count * 4);
    int k = 0;
    for (int i = 0; i < count; ++i) {
        const markSection& s = skidmarks[i];
        // Skips strip starts and links into overwritten slots. With 1024 slots and 1030 marks a
        // link must be above 6 to be drawn, as slots 0 to 5 already hold newer sections.
        if (s.lastIndex == -1 || s.lastIndex <= numMarks - n) continue;
        const markSection& p = skidmarks[s.lastIndex % n];
        verts.insert(verts.end(), {p.posl, p.posr, s.posl, s.posr});
        normals.insert(normals.end(), {p.normal, p.normal, s.normal, s.normal});
        tangents.insert(tangents.end(), {p.tangent, p.tangent, s.tangent, s.tangent});
        colors.insert(colors.end(), {eng::Color(0, 0, 0, p.intensity), eng::Color(0, 0, 0, p.intensity),
                                     eng::Color(0, 0, 0, s.intensity), eng::Color(0, 0, 0, s.intensity)});
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        // Both triangles run the same way round, so they face the same side. For the second
        // segment (k = 1) they are 4, 6, 5 and 6, 7, 5.
        tris.insert(tris.end(), {4 * k, 4 * k + 2, 4 * k + 1, 4 * k + 2, 4 * k + 3, 4 * k + 1});
        ++k;
    }
    segments_ = k;
    mesh.vertices = std::move(verts);
    mesh.normals = std::move(normals);
    mesh.tangents = std::move(tangents);
    mesh.colors = std::move(colors);
    mesh.uv = std::move(uv);
    mesh.SetTriangles(std::move(tris));
    mesh.RecalculateBounds();
}

void Kadrel_Skidmarks::LateUpdate() {
    if (!updated) return;
    updated = false;
    if (mesh_) RebuildMesh(*mesh_);
}
