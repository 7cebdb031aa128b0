/*
 * These tests check boxes, planes, rays, rectangles and colours against values small enough to
 * work out by hand. Much of the weight is on boundaries: box faces count as inside, while a
 * rectangle includes its min edges and excludes its max edges. Several tests change one shape step
 * by step, so later expectations build on the earlier calls and the order of the statements
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/core/math/Bounds.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Plane.h"
#include "engine/core/math/Ray.h"
#include "engine/core/math/Rect.h"

using namespace eng;
using mathtest::Near;

namespace {

TEST(BoundsBox, GrowsContainsAndFindsClosestPoints) {
    // The arguments are centre and full size, so the half size is (1, 2, 3) and x runs from 1 - 1
    // = 0 to 1 + 1 = 2.
    Bounds b(Vector3(1, 0, 0), Vector3(2, 4, 6));
    EXPECT_EQ(b.min(), Vector3(0, -2, -3));
    EXPECT_EQ(b.max(), Vector3(2, 2, 3));
    EXPECT_TRUE(b.Contains(Vector3(2, 2, 3)));  // faces count as inside
    EXPECT_FALSE(b.Contains(Vector3(2.01f, 0, 0)));
    // Clamps axis by axis: x 5 becomes 2, y 0 stays, z -10 becomes -3.
    EXPECT_EQ(b.ClosestPoint(Vector3(5, 0, -10)), Vector3(2, 0, -3));
    EXPECT_EQ(b.ClosestPoint(Vector3(1, 1, 1)), Vector3(1, 1, 1));
    EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(5, 0, 0)), 9.0f);

    b.Encapsulate(Vector3(-4, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-4, -2, -3));
    EXPECT_EQ(b.max(), Vector3(2, 2, 3));
    b.Encapsulate(Bounds(Vector3(0, 10, 0), Vector3(1, 1, 1)));
    EXPECT_EQ(b.max().y, 10.5f);
    // The amount is added to the full size, so half goes to either side: min x moves from -4 to
    // -4.5.
    b.Expand(1);
    EXPECT_EQ(b.min().x, -4.5f);

    EXPECT_TRUE(Bounds(Vector3::zero, Vector3::one).Intersects(Bounds(Vector3(1, 0, 0), Vector3::one)));  // touching
    EXPECT_FALSE(Bounds(Vector3::zero, Vector3::one).Intersects(Bounds(Vector3(1.1f, 0, 0), Vector3::one)));
}

TEST(BoundsBox, IntersectRayReportsEntryDistance) {
    Bounds box(Vector3::zero, Vector3(2, 2, 2));
    struct Case { Vector3 origin, direction; bool hit; float distance; };
    // Distances are measured along the normalised direction. The diagonal ray goes from (-5, -5,
    // -5) to the corner (-1, -1, -1), which is 4 on each axis and sqrt(48) in length. With slope
    // 0.2 the ray has climbed 0.8 on reaching x = 1 and hits; with slope 0.5 it is at y = 2, above
    // the top at 1.
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 1}, true, 4},
        {{-5, -5, -5}, {1, 1, 1}, true, std::sqrt(48.0f)},
        {{0, 0, -5}, {0, 0, -1}, false, 0},   // box behind the ray
        {{0, 3, -5}, {0, 0, 1}, false, 0},    // parallel, outside the slab
        {{0, 0.5f, 0}, {1, 0, 0}, true, 0},   // origin inside
        {{1, 0, -5}, {0, 0, 1}, true, 4},     // grazing a face
        {{5, 0, 0}, {-1, 0.2f, 0}, true, std::sqrt(16.0f + 0.64f)},
        {{5, 0, 0}, {-1, 0.5f, 0}, false, 0},  // climbs over the top before reaching the box
    };
    for (const auto& c : cases) {
        // Starts at a value no hit can report, so a hit that leaves the distance unwritten fails
        // the check below.
        float d = -1;
        EXPECT_EQ(box.IntersectRay(Ray(c.origin, c.direction), d), c.hit) << testing::PrintToString(c.origin);
        if (c.hit) {
            EXPECT_NEAR(d, c.distance, 1e-4f) << testing::PrintToString(c.origin);
        }
    }
}

TEST(PlaneAndRay, SidesDistancesAndRaycasts) {
    Plane ground(Vector3(0, 2, 0), Vector3(0, 1, 0));  // normal normalised, through y = 1
    EXPECT_EQ(ground.normal, Vector3::up);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 4, 5)), 3.0f);
    EXPECT_TRUE(ground.GetSide(Vector3(0, 2, 0)));
    EXPECT_FALSE(ground.GetSide(Vector3(0, 0, 0)));
    EXPECT_TRUE(Near(ground.ClosestPointOnPlane(Vector3(3, -7, 2)), Vector3(3, 1, 2)));
    EXPECT_FALSE(ground.flipped().GetSide(Vector3(0, 2, 0)));

    Ray down(Vector3(2, 11, 0), Vector3(0, -3, 0));
    EXPECT_EQ(down.direction, Vector3::down);  // normalised
    EXPECT_EQ(down.GetPoint(4), Vector3(2, 7, 0));
    float enter = 0;
    EXPECT_TRUE(ground.Raycast(down, enter));
    EXPECT_FLOAT_EQ(enter, 10.0f);
    // A miss still writes enter: negative when the plane lies behind the ray, 0 when the ray is
    // parallel. The return value alone does not tell the two apart.
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::up), enter));  // pointing away
    EXPECT_LT(enter, 0.0f);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::right), enter));  // parallel
    EXPECT_EQ(enter, 0.0f);

    // Three points: the normal is Cross(b - a, c - a).
    Plane tri(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    EXPECT_TRUE(Near(tri.normal, Vector3::up));
}

TEST(RectArea, EdgesContainmentAndOverlap) {
    Rect r = Rect::MinMaxRect(10, 20, 30, 60);
    EXPECT_EQ(r, Rect(10, 20, 20, 40));
    EXPECT_EQ(r.center(), Vector2(20, 40));
    EXPECT_TRUE(r.Contains(Vector2(10, 20)));   // min edges inside
    EXPECT_FALSE(r.Contains(Vector2(30, 40)));  // max edges outside
    EXPECT_TRUE(r.Overlaps(Rect(29, 59, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(30, 20, 5, 5)));  // touching only
    // Covers the same area as r, but starts at the far corner with a negative size. Without the
    // extra true argument no point passes both edge tests.
    Rect flipped(30, 60, -20, -40);
    EXPECT_FALSE(flipped.Contains(Vector2(20, 40)));
    EXPECT_TRUE(flipped.Contains(Vector2(20, 40), true));
    EXPECT_TRUE(r.Overlaps(flipped, true));

    r.SetXMin(0);  // the opposite edge stays put
    EXPECT_EQ(r.xMax(), 30.0f);
    EXPECT_EQ(r.width, 30.0f);
    // Moves the rectangle and keeps its size: 30 by 40 around the origin puts the min corner at
    // (-15, -20).
    r.SetCenter(Vector2(0, 0));
    EXPECT_EQ(r.min(), Vector2(-15, -20));
}

TEST(ColorValues, PresetsLerpAndBytes) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 4), Color::white);
    EXPECT_EQ(Color::clear.a, 0.0f);
    EXPECT_EQ(Color::red(), Color(1, 0, 0, 1));
    // 0.5 * 255 = 127.5 rounds up to 128, while -3 and 2 clamp to 0 and 255.
    EXPECT_EQ(Color32(Color(1, 0.5f, -3, 2)), Color32(255, 128, 0, 255));  // clamped and rounded
    // NaN fails ordinary comparisons and has no defined conversion to an integer, so its result of
    // 0 is pinned separately.
    EXPECT_EQ(Color32(Color(std::nanf(""), 0, 0, 0)).r, 0);
    // Rounding to a byte moves a channel by at most half a step, which is the tolerance here.
    EXPECT_TRUE(Color::Approximately(Color32(Color::yellow).ToColor(), Color::yellow, 0.5f / 255));
}

}  // namespace
