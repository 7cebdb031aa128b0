// The renderer's state without a window: projections, culling, batching, materials, particles.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"

using namespace eng;

namespace {

// Checks what cameras, renderers, materials, meshes and particles compute, using numbers alone
// since there are no pixels to read. A rendering test places objects through MakeCamera and
// MakeBox, runs Frame(), then compares Renderer::stats() or a renderer's isVisible() with counts
// worked out by hand. Particle tests step time with Runtime::AdvanceFrames, while fog, quality
// levels and mesh data are checked with no frame at all. Tests that provoke bad input also compare
// Errors() with the exact number of errors it may log.
class RenderTest : public EngineTest {
protected:
    // Tagged "MainCamera" by default, so Camera::main() can find it; tests of the fallback order
    // pass "Untagged" instead.
    Camera* MakeCamera(Vector3 pos, Quaternion rot = Quaternion::identity, const char* tag = "MainCamera") {
        auto* go = GameObject::Create("Camera");
        go->SetTag(tag);
        go->transform()->SetPositionAndRotation(pos, rot);
        return go->AddComponent<Camera>();
    }
    // Boxes given the same material pointer can share a draw call, so the batching tests depend on
    // passing one pointer to several boxes rather than equal copies.
    MeshRenderer* MakeBox(Vector3 pos, std::shared_ptr<Material> mat, const char* name = "Box") {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshFilter>()->SetMeshName("Cube");
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(mat));
        return r;
    }
};

// One camera set-up for the round-trip test. The name also becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores, as GoogleTest requires.
struct ProjectionCase {
    const char* name;
    bool ortho;
    Rect rect;
    Vector3 euler;
};
class CameraProjection : public RenderTest, public testing::WithParamInterface<ProjectionCase> {};

// Projects points and takes them back again. All three lie in front of the camera at z -10, and
// the z of the projected point carries the depth, without which the way back would be ambiguous.
TEST_P(CameraProjection, WorldScreenAndViewportRoundTrip) {
    const auto& c = GetParam();
    Camera* cam = MakeCamera({1, 2, -10}, Quaternion::Euler(c.euler));
    cam->orthographic = c.ortho;
    cam->rect = c.rect;
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(3, -1, 5), Vector3(-2, 4, 20)}) {
        Vector3 s = cam->WorldToScreenPoint(p);
        EXPECT_TRUE(Vector3::Approximately(cam->ScreenToWorldPoint(s), p, 1e-3f)) << c.name;
        Vector3 v = cam->WorldToViewportPoint(p);
        EXPECT_TRUE(Vector3::Approximately(cam->ViewportToWorldPoint(v), p, 1e-3f)) << c.name;
        Ray r = cam->ScreenPointToRay(s);
        // Measured from the ray's own origin, not the camera's position, so the same check holds
        // for the orthographic case, where rays start at different places. A dot product above
        // 0.9999 allows an error of about 0.8 degrees.
        Vector3 toP = (p - r.origin).normalized();
        EXPECT_GT(Vector3::Dot(toP, r.direction), 0.9999f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraProjection,
                         testing::Values(ProjectionCase{"perspective", false, Rect(0, 0, 1, 1), {0, 0, 0}},
                                         ProjectionCase{"turned", false, Rect(0, 0, 1, 1), {10, 20, 5}},
                                         ProjectionCase{"splitScreen", false, Rect(0.5f, 0, 0.5f, 1), {0, 0, 0}},
                                         ProjectionCase{"ortho", true, Rect(0, 0, 1, 1), {30, 0, 0}}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(RenderTest, ScreenPointsAreFromTheBottomLeftWithDepthInWorldUnits) {
    Camera* cam = MakeCamera({0, 0, -10});
    // The origin lies on the camera's axis, so it lands in the middle of a 1280 by 720 screen, and
    // its z is the 10 units between it and the camera.
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 640, 1e-3f);
    EXPECT_NEAR(centre.y, 360, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 1, 0}).y, 360);  // up is up
    EXPECT_GT(cam->WorldToScreenPoint({1, 1, 0}).x, 640);  // right is right
    // The top edge at distance d is tan(fov/2) * d above the axis.
    Vector3 top = cam->ViewportToWorldPoint({0.5f, 1, 10});
    // The 30 is half of the default 60 degree field of view: tan(30°) * 10 is about 5.77 units
    // above the axis.
    EXPECT_NEAR(top.y, std::tan(30 * Mathf::Deg2Rad) * 10, 1e-4f);
    Ray r = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    EXPECT_TRUE(Vector3::Approximately(r.direction, Vector3::forward));
    // Rays start on the near plane, not at the camera itself.
    EXPECT_NEAR(r.origin.z, -10 + cam->nearClipPlane, 1e-5f);
}

// Walks through the order of choice: null with no camera, the first enabled one when none is
// tagged, a tagged one over an earlier untagged one, and back to the first once the tagged one is
// disabled.
TEST_F(RenderTest, MainCameraPrefersTheTagThenTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera({0, 0, 0}, Quaternion::identity, "Untagged");
    Camera* b = MakeCamera({0, 0, 0}, Quaternion::identity, "Untagged");
    EXPECT_EQ(Camera::main(), a);
    b->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
    a->depth = 5;
    Camera* c = MakeCamera({0, 0, 0}, Quaternion::identity, "Untagged");
    c->depth = -1;
    // Sorted by depth, lowest first, so c at -1 comes before a at 5 although it was made later.
    // The disabled b is left out, hence two entries.
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], c);
}

TEST_F(RenderTest, BatchesByMaterialAndCountsDrawCalls) {
    MakeCamera({0, 0, -20});
    auto red = std::make_shared<Material>("Standard");
    auto blue = std::make_shared<Material>("Unlit/Color");
    for (int i = 0; i < 10; ++i) MakeBox({i - 5.0f, 0, 0}, red);
    for (int i = 0; i < 5; ++i) MakeBox({i - 2.0f, 2, 0}, blue);
    Frame();
    // One call per material, however many boxes use it. The triangle count still covers all 15
    // boxes at 12 triangles a cube, 180 in total.
    EXPECT_EQ(Renderer::stats().drawCalls, 2);
    EXPECT_EQ(Renderer::stats().renderersDrawn, 15);
    EXPECT_EQ(Renderer::stats().triangles, 15 * 12);
}

TEST_F(RenderTest, ColourBlocksStayInTheBatchOtherOverridesSplitIt) {
    MakeCamera({0, 0, -20});
    auto mat = std::make_shared<Material>("Standard");
    auto* a = MakeBox({-2, 0, 0}, mat);
    auto* b = MakeBox({0, 0, 0}, mat);
    MakeBox({2, 0, 0}, mat);
    MaterialPropertyBlock colour;
    // A block that sets only _Color does not split the batch, so all three boxes still go out in
    // one call.
    colour.SetColor("_Color", Color::red);
    a->SetPropertyBlock(colour);
    Frame();
    EXPECT_EQ(Renderer::stats().drawCalls, 1);
    MaterialPropertyBlock glow;
    // An emission colour is not carried along in the batch: b now needs its own call while the
    // other two stay together, which makes two.
    glow.SetColor("_EmissionColor", Color::yellow);
    b->SetPropertyBlock(glow);
    Frame();
    EXPECT_EQ(Renderer::stats().drawCalls, 2);
    EXPECT_EQ(mat->color(), Color::white);  // blocks never touch the shared material
}

TEST_F(RenderTest, OwnMaterialIsACopyAndSharedStaysShared) {
    auto shared = std::make_shared<Material>("Standard");
    shared->name = "Paint";
    auto* a = MakeBox({0, 0, 0}, shared);
    auto* b = MakeBox({1, 0, 0}, shared);
    // The first call to material() swaps a private copy into the renderer, so the green reaches
    // neither the shared material nor b. From then on sharedMaterial() on a returns that copy too.
    a->material()->SetColor(Color::green);
    EXPECT_EQ(a->material(), a->sharedMaterial());  // made once, then kept
    EXPECT_EQ(a->material()->name, "Paint (Instance)");
    EXPECT_EQ(shared->color(), Color::white);
    EXPECT_EQ(b->sharedMaterial(), shared);
    // Writing through sharedMaterial() does change the common object, but a already holds its copy
    // and stays green.
    b->sharedMaterial()->SetColor(Color::blue);
    EXPECT_EQ(shared->color(), Color::blue);
    EXPECT_EQ(a->material()->color(), Color::green);
}

TEST_F(RenderTest, MaterialPropertiesOffsetsAndKeywords) {
    Material m("Standard");
    m.SetFloat("_Glossiness", 0.7f);
    m.SetMainTextureOffset({0.25f, 0.5f});
    m.SetTextureScale("_MainTex", {2, 2});
    m.EnableKeyword("_EMISSION");
    m.SetColor("_EmissionColor", Color::red);
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.7f);
    EXPECT_EQ(m.mainTextureOffset(), Vector2(0.25f, 0.5f));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(2, 2));
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->SetPixel(1, 0, Color::red);
    m.SetMainTexture(tex);
    EXPECT_EQ(m.mainTexture()->GetPixel(1, 0), Color::red);
    // Three bytes are no decodable image: the load returns false and logs the test's single error
    // instead of throwing.
    EXPECT_FALSE(tex->LoadImage({1, 2, 3}));
    EXPECT_EQ(Errors(), 1);
}

TEST_F(RenderTest, UnknownShaderAndMeshLogOneLineOnceEach) {
    Material a("Custom/Chrome");
    Material b("Custom/Chrome");
    // An unknown shader name falls back to Standard, so the material stays usable. The error is
    // logged once per name, not once per material.
    EXPECT_EQ(a.shader()->name, "Standard");
    EXPECT_EQ(Log::Count(LogLevel::Error, "Custom/Chrome"), 1);
    auto* go = GameObject::Create("Thing");
    auto* f = go->AddComponent<MeshFilter>();
    f->SetMeshName("Teapot");
    f->SetMeshName("Teapot");
    EXPECT_EQ(f->sharedMesh, nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Teapot"), 1);
    go->AddComponent<MeshRenderer>();
    MakeCamera({0, 0, -10});
    Frame();  // a renderer without a mesh draws nothing and does not fail
    EXPECT_EQ(Renderer::stats().drawCalls, 0);
    // One error for the shader and one for the mesh; drawing the meshless renderer adds none.
    EXPECT_EQ(Errors(), 2);
}

TEST_F(RenderTest, PrimitivesByNameHaveUnitBounds) {
    struct Case {
        const char* name;
        Vector3 size;
    };
    // "box" in lower case is accepted as well as "Cube". Plane and Quad are flat, so one side of
    // their bounds is 0: y for the plane, z for the quad.
    for (const Case& c : {Case{"Cube", {1, 1, 1}}, Case{"box", {1, 1, 1}}, Case{"Sphere", {1, 1, 1}},
                          Case{"Capsule", {1, 2, 1}}, Case{"Cylinder", {1, 2, 1}}, Case{"Plane", {10, 0, 10}},
                          Case{"Wedge", {1, 1, 1}}, Case{"Quad", {1, 1, 0}}}) {
        auto m = Mesh::Primitive(c.name);
        ASSERT_TRUE(m) << c.name;
        EXPECT_TRUE(Vector3::Approximately(m->bounds().size(), c.size, 1e-3f)) << c.name;
        EXPECT_TRUE(m->Validate()) << c.name;
        // Lighting reads one normal per vertex, so the two arrays must have equal length.
        EXPECT_EQ(m->normals.size(), m->vertices.size()) << c.name;
    }
}

TEST_F(RenderTest, MeshFromArraysRecomputesNormalsAndBounds) {
    Mesh m("Tri");
    m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};  // clockwise seen from -z
    m.SetTriangles({0, 1, 2});
    m.RecalculateNormals();
    // The cross product of the edges (0,1,0) and (1,0,0) is (0,0,-1), which is back: a clockwise
    // triangle faces its viewer.
    EXPECT_TRUE(Vector3::Approximately(m.normals[0], Vector3::back));
    EXPECT_EQ(m.bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(m.bounds().max(), Vector3(1, 1, 0));
    // Index 7 points past the three vertices. SetTriangles accepts it, and it is Validate() that
    // refuses the mesh and logs the error.
    m.SetTriangles({0, 1, 7});
    EXPECT_FALSE(m.Validate());
    EXPECT_EQ(Errors(), 1);
    // The second argument picks the sub-mesh. Sub-mesh 0 keeps its three indices, so triangles()
    // joins both lists into six.
    m.SetTriangles({0, 1, 2}, 1);
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.triangles().size(), 6u);
}

TEST_F(RenderTest, VisibilityFollowsTheCameraFrustumAndLayers) {
    Camera* cam = MakeCamera({0, 0, -10});
    auto mat = std::make_shared<Material>();
    auto* front = MakeBox({0, 0, 0}, mat);
    auto* behind = MakeBox({0, 0, -20}, mat);
    // Beyond the far plane. The box at x 100 below fails on the side planes instead: 10 units
    // ahead the view reaches only about 10.3 units to either side.
    auto* far = MakeBox({0, 0, 2000}, mat);
    auto* side = MakeBox({100, 0, 0}, mat);
    Frame();
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(far->isVisible());
    EXPECT_FALSE(side->isVisible());
    EXPECT_EQ(Renderer::stats().visibleRenderers, 1);
    front->gameObject()->SetLayer(4);
    // Clears bit 4 and leaves the other layers on, so the box that was visible a frame ago is now
    // culled by layer alone.
    cam->cullingMask = ~(1 << 4);
    Frame();
    EXPECT_FALSE(front->isVisible());
    // Bounds follow the transform's scale.
    front->transform()->SetLocalScale({2, 4, 2});
    // Read without another Frame(), so the bounds must come from the current transform and not
    // from the last culling.
    EXPECT_TRUE(Vector3::Approximately(front->bounds().size(), {2, 4, 2}));
}

TEST_F(RenderTest, VisibleRenderersCountOnceAcrossCamerasAndADisabledOneIsUnseen) {
    MakeCamera({0, 0, -10});
    MakeCamera({0, 0, -12});
    auto mat = std::make_shared<Material>();
    auto* a = MakeBox({0, 0, 0}, mat);
    auto* b = MakeBox({0.5f, 0, 0}, mat);
    Frame();
    EXPECT_TRUE(a->isVisible());
    // Both cameras see both boxes, yet the count is 2 and not 4, because a renderer is counted
    // once per frame.
    EXPECT_EQ(Renderer::stats().visibleRenderers, 2);
    EXPECT_EQ(Renderer::stats().cameras, 2);
    b->SetEnabled(false);
    // Disabling takes effect at once, with no frame in between; enabling, further down, does not.
    EXPECT_FALSE(b->isVisible());
    Frame();
    EXPECT_EQ(Renderer::stats().visibleRenderers, 1);
    b->SetEnabled(true);
    EXPECT_FALSE(b->isVisible());  // not seen until a frame is culled with it
    Frame();
    EXPECT_TRUE(b->isVisible());
    // The colour set by name is the one the draw call reads.
    mat->SetColor("_Color", Color::red);
    EXPECT_EQ(mat->color(), Color::red);
    // A copied material carries the colour along with it.
    EXPECT_EQ(Material(*mat).color(), Color::red);
}

TEST_F(RenderTest, ParticleEmissionCountsHeadless) {
    auto* go = GameObject::Create("Sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->rateOverTime = 10;
    ps->startLifetime = 0.5f;
    ps->duration = 1;
    ps->loop = false;
    EXPECT_TRUE(ps->isPlaying());  // play on awake
    // Ten particles a second at 0.1 s a frame makes one per frame, so five frames give five.
    Runtime::AdvanceFrames(5, 0.1f);
    EXPECT_EQ(ps->particleCount(), 5);
    Runtime::AdvanceFrames(5, 0.1f);
    EXPECT_EQ(ps->particleCount(), 5);  // the first ones have died
    // After ten frames the one-second duration is used up, and a system that does not loop emits
    // no more.
    EXPECT_FALSE(ps->isEmitting());
    // 0.6 s outlasts the 0.5 s lifetime of the last particle. With none left the system ends by
    // itself, without a call to Stop().
    Runtime::AdvanceFrames(6, 0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(RenderTest, EmitWithParamsAndStop) {
    auto* go = GameObject::Create("Smoke");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // Needed as well as the flag: a new system is already playing when AddComponent returns, so
    // clearing playOnAwake afterwards cannot hold it back.
    ps->Stop();
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ParticleSystem::EmitParams p;
    p.position = Vector3(1, 2, 3);
    p.velocity = Vector3(0, 1, 0);
    p.startSize = 0.5f;
    p.startLifetime = 2;
    p.startColor = Color::red;
    ps->Emit(p, 3);
    ASSERT_EQ(ps->particleCount(), 3);
    EXPECT_FALSE(ps->isPlaying());
    Runtime::AdvanceFrames(10, 0.1f);
    ASSERT_EQ(ps->particleCount(), 3);
    // Particles move on while the system is stopped: ten frames of 0.1 s at 1 unit a second raise
    // y from 2 to 3. Their 2 s lifetime keeps all three alive.
    EXPECT_TRUE(Vector3::Approximately(ps->particles()[0].position, {1, 3, 3}, 1e-4f));
    EXPECT_EQ(ps->particles()[0].startColor, Color::red);
    ps->maxParticles = 4;
    // Three are alive and the limit is 4, so only one of the ten requested is added.
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->Play();
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(RenderTest, LoopingSystemKeepsPlayingAndEmitting) {
    auto* ps = GameObject::Create("Exhaust")->AddComponent<ParticleSystem>();
    ps->duration = 0.5f;
    ps->rateOverTime = 20;
    ps->startLifetime = 10;
    Runtime::AdvanceFrames(20, 0.1f);
    EXPECT_TRUE(ps->isPlaying());
    // 20 a second over 2 s gives 40, through four rounds of the 0.5 s duration. The 10 s lifetime
    // means none has died, so a gap at a loop's restart would show in the count.
    EXPECT_EQ(ps->particleCount(), 40);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isStopped());  // particles live on after a plain stop
    Runtime::AdvanceFrames(5, 0.1f);
    EXPECT_EQ(ps->particleCount(), 40);
}

TEST_F(RenderTest, QualityLevelsSetTheirValues) {
    auto names = QualitySettings::names();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.front(), "Very Low");
    EXPECT_EQ(names.back(), "Ultra");
    for (int i = 0; i < QualitySettings::levelCount(); ++i) {
        QualitySettings::SetQualityLevel(i);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), i);
        EXPECT_EQ(QualitySettings::lodBias(), QualitySettings::level(i).lodBias);
        EXPECT_EQ(QualitySettings::maximumLODLevel(), QualitySettings::level(i).maximumLODLevel);
        EXPECT_EQ(QualitySettings::shadowDistance(), QualitySettings::level(i).shadowDistance);
    }
    // An override lasts only until the next SetQualityLevel, which brings back the level's own
    // distance.
    QualitySettings::SetShadowDistance(33);
    EXPECT_EQ(QualitySettings::shadowDistance(), 33);
    QualitySettings::SetQualityLevel(1);
    EXPECT_EQ(QualitySettings::shadowDistance(), QualitySettings::level(1).shadowDistance);
    // Only 0 to 5 exist. An index outside that range logs an error and leaves level 1 in force.
    QualitySettings::SetQualityLevel(9);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(Errors(), 1);
}

TEST_F(RenderTest, FogAmountByMode) {
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogStartDistance = 10;
    RenderSettings::fogEndDistance = 30;
    EXPECT_FLOAT_EQ(RenderSettings::FogAmount(5), 0);
    // Linear fog is (20 - 10) / (30 - 10) = 0.5; nearer than the start it is held at 0, and past
    // the end at 1.
    EXPECT_FLOAT_EQ(RenderSettings::FogAmount(20), 0.5f);
    EXPECT_FLOAT_EQ(RenderSettings::FogAmount(50), 1);
    RenderSettings::fogMode = FogMode::Exponential;
    RenderSettings::fogDensity = 0.1f;
    // Exponential fog is 1 - e^(-density * distance), here 1 - e^-1, about 0.63, and it ignores
    // the start and end distances.
    EXPECT_NEAR(RenderSettings::FogAmount(10), 1 - std::exp(-1.0f), 1e-6f);
    RenderSettings::fog = false;
    EXPECT_EQ(RenderSettings::FogAmount(1000), 0);
}

TEST_F(RenderTest, TrailsAndLinesDrawOneCallEach) {
    MakeCamera({0, 0, -10});
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositions({{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    // Only indices 0 to 2 exist, so this logs an error and the line keeps its three points.
    line->SetPosition(7, {0, 0, 0});
    EXPECT_EQ(Errors(), 1);
    auto* trailGo = GameObject::Create("Trail");
    auto* trail = trailGo->AddComponent<TrailRenderer>();
    trail->time = 0.25f;
    for (int i = 0; i < 5; ++i) {
        trailGo->transform()->SetPosition({i * 0.5f, 0, 0});
        Frame(0.1f);
    }
    // The five points are 0 to 0.4 s old; with a time of 0.25 s those aged 0, 0.1 and 0.2 s
    // remain.
    EXPECT_EQ(trail->positionCount(), 3);  // older points have expired
    EXPECT_EQ(Renderer::stats().drawCalls, 2);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, RendererFieldsLoadFromContent) {
    HierarchyBuilder b("test.json");
    Json j = Json::parse(R"({"name": "Crate", "components": [
        {"type": "MeshFilter", "fields": {"mesh": "Box"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"shader": "Unlit/Color", "color": "#FF0000", "keywords": ["_EMISSION"]}]}},
        {"type": "Light", "fields": {"type": "Directional", "intensity": 0.5}},
        {"type": "Camera", "fields": {"fieldOfView": 40, "rect": [0, 0, 0.5, 1]}}]})");
    GameObject* go = b.Add(j, nullptr, scene);
    b.Finish();
    ASSERT_NE(go, nullptr);
    auto* r = go->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->sharedMaterial());
    EXPECT_EQ(r->sharedMaterial()->shader()->name, "Unlit/Color");
    EXPECT_EQ(r->sharedMaterial()->color(), Color::red);
    EXPECT_TRUE(r->sharedMaterial()->IsKeywordEnabled("_EMISSION"));
    // Compares pointers: "Box" and "Cube" must give the same cached mesh, or equal boxes could not
    // share a batch.
    EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh, Mesh::Primitive("Cube"));
    EXPECT_EQ(go->GetComponent<Light>()->type, LightType::Directional);
    EXPECT_EQ(go->GetComponent<Camera>()->rect, Rect(0, 0, 0.5f, 1));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RenderTest, HeadlessScreenshotFailsWithALogLine) {
    EXPECT_TRUE(Renderer::ReadPixels().empty());
    EXPECT_FALSE(Renderer::SaveScreenshot("/tmp/none.png"));
    EXPECT_EQ(Errors(), 1);
    Renderer::SetRenderScale(0);
    // A scale of 0 is not taken over; the value stays at 1.
    EXPECT_EQ(Renderer::renderScale(), 1);
    Renderer::SetRenderScale(0.5f);
    EXPECT_EQ(Renderer::renderScale(), 0.5f);
}

}  // namespace
