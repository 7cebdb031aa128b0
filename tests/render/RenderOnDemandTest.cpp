// Headless frames are culled only when something reads the result; renderers keep their batch
// keys between frames and must drop them when their mesh, materials or blocks change.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

using namespace eng;

namespace {

// Checks when culling runs and when a renderer's remembered batch key must be given up. Frame()
// alone leaves culling undone until stats() or isVisible() asks for the result, and after such a
// read later frames are culled as they are drawn. visibleFlag() shows the stored flag without
// asking for a cull, which lets a test look before and after. The remaining tests change renderers
// between frames and compare the counts that follow.
class RenderOnDemandTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = GameObject::Create("Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({0, 0, -10});
        go->AddComponent<Camera>();
    }
    MeshRenderer* MakeBox(Vector3 pos, std::shared_ptr<Material> mat) {
        auto* go = GameObject::Create("Box");
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshFilter>()->SetMeshName("Cube");
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(mat));
        return r;
    }
    // Asking for the count is itself a read, so it brings about any culling still outstanding.
    static int DrawCalls() { return Renderer::stats().drawCalls; }
};

TEST_F(RenderOnDemandTest, AFrameNobodyReadsIsCulledWhenRead) {
    auto* box = MakeBox({0, 0, 0}, std::make_shared<Material>());
    MakeBox({0, 0, -30}, std::make_shared<Material>());  // behind the camera
    Frame();
    // Must come before the stats() call below, which culls the frame and sets the flag.
    EXPECT_FALSE(box->visibleFlag());  // nothing culled yet
    EXPECT_EQ(Renderer::stats().visibleRenderers, 1);
    EXPECT_TRUE(box->visibleFlag());
    EXPECT_EQ(DrawCalls(), 1);
}

TEST_F(RenderOnDemandTest, AfterAReadEachFrameIsCulledAsItWasDrawn) {
    auto* box = MakeBox({0, 0, 0}, std::make_shared<Material>());
    Frame();
    // This first read is what switches later frames over to being culled as they are drawn.
    EXPECT_TRUE(box->isVisible());
    Frame();
    box->transform()->SetPosition({0, 0, -30});  // moved after the frame was drawn
    // Still true because the frame was culled with the box in view. Culling at this read would
    // find it behind the camera.
    EXPECT_TRUE(box->isVisible());
    Frame();
    EXPECT_FALSE(box->isVisible());
}

TEST_F(RenderOnDemandTest, BatchesFollowMaterialMeshAndBlockChanges) {
    auto red = std::make_shared<Material>(), blue = std::make_shared<Material>();
    auto* a = MakeBox({-1, 0, 0}, red);
    auto* b = MakeBox({1, 0, 0}, red);
    Frame();
    EXPECT_EQ(DrawCalls(), 1);

    // The steps build on each other: each change works on the scene the one before left, so their
    // order matters. The first writes into the material list directly, with no setter called that
    // could announce the change.
    struct Step {
        const char* name;
        std::function<void()> change;
        int drawCalls;
    } steps[] = {
        {"material replaced in the list", [&] { b->sharedMaterials[0] = blue; }, 2},
        {"same material again", [&] { b->sharedMaterials = {red}; }, 1},
        {"colour-only block rides along", [&] { MaterialPropertyBlock p; p.SetColor("_Color", Color::red); b->SetPropertyBlock(p); }, 1},
        {"block with a float needs its own call", [&] { MaterialPropertyBlock p; p.SetFloat("_Glossiness", 0.2f); b->SetPropertyBlock(p); }, 2},
        {"block cleared", [&] { b->SetPropertyBlock(MaterialPropertyBlock{}); }, 1},
        {"other mesh", [&] { b->GetComponent<MeshFilter>()->SetMeshName("Sphere"); }, 2},
        {"same mesh again", [&] { b->GetComponent<MeshFilter>()->SetMeshName("Cube"); }, 1},
        {"second material on a one-part mesh changes nothing", [&] { a->sharedMaterials.push_back(blue); }, 1},
        {"no material: the default one", [&] { a->sharedMaterials.clear(); }, 2},
    };
    for (auto& s : steps) {
        s.change();
        Frame();
        EXPECT_EQ(DrawCalls(), s.drawCalls) << s.name;
    }
}

TEST_F(RenderOnDemandTest, RenderersSwitchedOffAndOnInBulkAreCountedOnce) {
    auto mat = std::make_shared<Material>();
    std::vector<MeshRenderer*> boxes;
    // Twenty columns by ten rows, 0.2 apart, all within the camera's view, so the counts depend
    // only on which boxes are enabled or destroyed.
    for (int i = 0; i < 200; ++i) boxes.push_back(MakeBox({(i % 20) * 0.2f - 2, (i / 20) * 0.2f - 1, 0}, mat));
    Frame();
    EXPECT_EQ(Renderer::stats().renderersDrawn, 200);
    for (int i = 0; i < 200; i += 2) boxes[i]->SetEnabled(false);
    // Takes indices 1, 5, 9 and so on, 50 of the 100 boxes still enabled. Those pointers must not
    // be used once the frame has ended; the loop further down touches even indices only.
    for (int i = 1; i < 200; i += 4) Destroy(boxes[i]->gameObject());
    Frame();
    EXPECT_EQ(Renderer::stats().renderersDrawn, 100);  // destroyed objects go at the end of the frame
    Frame();
    EXPECT_EQ(Renderer::stats().renderersDrawn, 50);
    for (int i = 0; i < 200; i += 2) boxes[i]->SetEnabled(true);
    boxes[0]->SetEnabled(true);  // listed once however often it is enabled
    Frame();
    // The 50 odd boxes left plus the 100 enabled again; a double entry for boxes[0] would make it
    // 151.
    EXPECT_EQ(Renderer::stats().renderersDrawn, 150);
    EXPECT_EQ(Renderer::stats().visibleRenderers, 150);
}

}  // namespace
