/*
 * Checks Matrix4x4 against results reached another way: quaternion arithmetic, products with the
 * inverse, and points whose projection can be worked out by hand. The TRS tests share one table of
 * poses, while the others build their own matrices. Together they fix the conventions that calling
 * code depends on: column-major storage, the right operand applied first, and a view matrix that
 * is the inverse of the camera's placement.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Random.h"

using namespace eng;
using mathtest::Near;

namespace {

struct Pose {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// Runs from the identity through a far-off unscaled pose to uneven and uniform scales, with angles
// that are negative or beyond 180.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{10, -3, 250}, {30, 45, 60}, {1, 1, 1}},
    {{-1, 2, -3}, {-80, 190, 5}, {2, 0.5f, 3}},
    {{-60, 40, 75}, {0, 359, 0}, {0.5f, 0.5f, 0.5f}},
};

TEST(Matrix4x4Trs, TimesItsInverseIsIdentity) {
    for (const auto& p : kPoses) {
        Matrix4x4 m = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
        Matrix4x4 inv = m.inverse();
        // Both orders are tried, so an inverse that holds on one side only would be caught.
        EXPECT_TRUE(Matrix4x4::Approximately(m * inv, Matrix4x4::identity, 1e-4f)) << testing::PrintToString(p.euler);
        EXPECT_TRUE(Matrix4x4::Approximately(inv * m, Matrix4x4::identity, 1e-4f)) << testing::PrintToString(p.euler);
        // Rotation and translation leave the determinant alone, so it is the product of the
        // scales: 2 * 0.5 * 3 = 3 for the third pose.
        EXPECT_NEAR(m.determinant(), p.scale.x * p.scale.y * p.scale.z, 1e-4f);
    }
}

TEST(Matrix4x4Trs, ScalesThenRotatesThenMoves) {
    for (const auto& p : kPoses) {
        Quaternion q = Quaternion::Euler(p.euler);
        Matrix4x4 m = Matrix4x4::TRS(p.position, q, p.scale);
        Vector3 point(0.7f, -2.0f, 1.5f);
        Vector3 expected = p.position + q * Vector3::Scale(p.scale, point);
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(point), expected, 1e-2f));
        EXPECT_TRUE(Near(m.MultiplyPoint(point), expected, 1e-2f));
        // Directions ignore the translation, so the position is absent from the expected value.
        EXPECT_TRUE(Near(m.MultiplyVector(point), q * Vector3::Scale(p.scale, point)));
        EXPECT_TRUE(Near(m.GetPosition(), p.position));
    }
    // Column-major: the translation is the fourth column, elements 12..14.
    Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    // Indexing is (row, column): row 1 of the translation column is y.
    EXPECT_EQ(t(1, 3), 2.0f);
    EXPECT_EQ(t.transpose().GetRow(3), Vector4(1, 2, 3, 1));
}

TEST(Matrix4x4Inverse, GeneralAndSingular) {
    Random rnd(5);
    for (int i = 0; i < 50; ++i) {
        Matrix4x4 m;
        for (float& f : m.m) f = rnd.Range(-3.0f, 3.0f);
        // Near-singular matrices have inverses with large entries, which magnify rounding error
        // beyond the tolerance.
        if (std::fabs(m.determinant()) < 0.1f) continue;
        EXPECT_TRUE(Matrix4x4::Approximately(m * m.inverse(), Matrix4x4::identity, 1e-3f));
    }
    Matrix4x4 singular = Matrix4x4::identity;
    singular.SetColumn(2, Vector4(1, 0, 0, 0));  // same as column 0
    // A matrix without an inverse yields all zeros, not infinities or NaN.
    EXPECT_EQ(singular.inverse(), Matrix4x4::zero);
}

// Camera space looks along +Z; OpenGL clip space has depth -1 at near and +1 at far.
TEST(Matrix4x4Projection, PerspectiveMapsTheFrustumToClipSpace) {
    // At 90 degrees the half height equals the depth, and aspect 2 doubles the half width, so the
    // frustum's corner at z = 1 is (2, 1).
    Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 101);
    struct Case { Vector3 view; Vector3 ndc; };
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, -1}},
        {{0, 0, 101}, {0, 0, 1}},
        {{2, 1, 1}, {1, 1, -1}},       // top right of the near plane (tan 45 = 1, aspect 2)
        {{-202, -101, 101}, {-1, -1, 1}},
        {{10, 0, 20}, {0.25f, 0, 0}},  // x / (z * aspect); depth from the formula below
    };
    for (const auto& c : cases) {
        Vector3 ndc = p.MultiplyPoint(c.view);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-5f) << testing::PrintToString(c.view);
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-5f) << testing::PrintToString(c.view);
        // Only the near and far rows carry a real expected depth. The row at z = 20 is checked
        // after the loop, where 1.02 - 0.101 = 0.919.
        if (c.view.z == 1 || c.view.z == 101) {
            EXPECT_NEAR(ndc.z, c.ndc.z, 1e-5f);
        }
    }
    // Depth (f + n) / (f - n) - 2fn / ((f - n) z) grows with distance; clip w is the view depth.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 20}).z, 102.0f / 100 - 202.0f / (100 * 20), 1e-5f);
    // MultiplyPoint divides by this w, which is what makes distant points shrink.
    EXPECT_EQ((p * Vector4(0, 0, 20, 1)).w, 20.0f);
}

TEST(Matrix4x4Projection, OrthoMapsTheBoxToTheCube) {
    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 10.5f);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -2, 0.5f}), {-1, -1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({4, 2, 10.5f}), {1, 1, 1}));
    // Depth is linear here, unlike in perspective: 5.5, midway between 0.5 and 10.5, maps to 0.
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, 5.5f}), {0, 0, 0}));
}

TEST(Matrix4x4LookAt, PlacesTheCameraAndItsInverseIsTheView) {
    Vector3 eye(5, 3, -2), target(-1, 0, 4);
    Matrix4x4 place = Matrix4x4::LookAt(eye, target);
    EXPECT_TRUE(Near(place.MultiplyVector(Vector3::forward), (target - eye).normalized()));
    EXPECT_TRUE(Near(place.GetPosition(), eye));
    Matrix4x4 view = place.inverse();
    // The offset to the target is (-6, -3, 6), whose length is 9, so the camera sees it at (0, 0,
    // 9).
    EXPECT_TRUE(Near(view.MultiplyPoint(target), Vector3(0, 0, (target - eye).magnitude()), 1e-4f));
    EXPECT_NEAR(view.MultiplyVector(Vector3::up).x, 0.0f, 1e-5f);  // no roll
    // Order of composition: the right operand applies first.
    Matrix4x4 tr = Matrix4x4::Translate({10, 0, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
    // The rotation turns forward into (1, 0, 0) and the translation then adds 10. In the opposite
    // order the point would end at (1, 0, -10).
    EXPECT_TRUE(Near(tr.MultiplyPoint(Vector3::forward), Vector3(11, 0, 0)));
}

}  // namespace
