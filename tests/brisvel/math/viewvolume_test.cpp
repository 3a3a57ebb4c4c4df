#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "brisvel/math/ViewVolume.h"

using namespace brisvel;
using namespace mathtest;

namespace {

const float kPi = 3.14159265358979f;

struct SphereCase {
    Vector3 centre;
    float radius;
    bool visible;
};

void ExpectVisibility(const ViewVolume& v, const SphereCase* cases, int n) {
    for (int i = 0; i < n; ++i) {
        const SphereCase& c = cases[i];
        EXPECT_EQ(v.isVisible(c.centre, c.radius), c.visible)
            << "case " << i << ": (" << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << ") r " << c.radius;
    }
}

// Every corner of the volume lies on the inner side of every face plane (the
// normals point outwards).
void ExpectOutwardFaces(const ViewVolume& v) {
    for (int f = 0; f < ViewVolume::kFaceCount; ++f) {
        Vector3 fc[4];
        v.getFaceCorners(fc, ViewVolume::FaceIndex(f));
        EXPECT_NEAR(Vector3_Length(v.faces[f].normal), 1.0f, 1e-5f);
        for (const Vector3& c : v.corners) EXPECT_LE(Vector3_Dot(c - fc[0], v.faces[f].normal), 1e-3f) << "face " << f;
    }
}

}  // namespace

TEST(ViewVolume, UnbuiltSeesNothing) {
    ViewVolume v;
    EXPECT_FALSE(v.valid);
    EXPECT_FALSE(v.isVisible(Vector3(0, 0, 0), 1e6f));
}

TEST(ViewVolume, PerspectiveFrustumCullsSpheres) {
    ProjectionMatrix p;
    p.setPerspective(kPi / 2, 1.0f, 1.0f, 100.0f);  // 45 degree side planes
    ViewVolume v;
    v.build(gIdentityMatrix, p);
    ASSERT_TRUE(v.valid);
    ExpectVectorNear(v.corners[0], Vector3(-1, 1, 1));
    ExpectVectorNear(v.corners[7], Vector3(100, -100, 100), 1e-3f);
    ExpectOutwardFaces(v);

    const SphereCase cases[] = {
        {{0, 0, 50}, 1, true},
        {{0, 0, -5}, 1, false},      // behind the camera
        {{0, 0, 0.5f}, 0.1f, false}, // before the near plane
        {{0, 0, 0.5f}, 1, true},     // reaching across it
        {{0, 0, 150}, 10, false},    // past the far plane
        {{0, 0, 150}, 60, true},
        {{60, 0, 50}, 5, false},     // 10 to the right of the side plane: 7.07 away
        {{60, 0, 50}, 8, true},
        {{0, -60, 50}, 5, false},
        {{0, 55, 50}, 5, true},
        // On the near plane: visible for any positive radius, not for radius 0.
        {{0, 0, 1}, 0.001f, true},
        {{0, 0, 1}, 0.0f, false},
    };
    ExpectVisibility(v, cases, int(sizeof cases / sizeof cases[0]));
}

TEST(ViewVolume, CameraPlacementMovesTheFrustum) {
    ProjectionMatrix p;
    p.setPerspective(kPi / 2, 1.0f, 1.0f, 100.0f);
    // A camera at (100, 0, 0) turned to look down -x (its z axis along -x).
    TransformMatrix camera;
    camera.buildYaw(-kPi / 2);
    camera.setTranslation(Vector3(100, 0, 0));
    ViewVolume v;
    v.build(camera, p);
    ExpectOutwardFaces(v);
    const SphereCase cases[] = {
        {{50, 0, 0}, 1, true},
        {{150, 0, 0}, 1, false},
        {{0, 0, 150}, 1, false},
        {{50, 0, 45}, 1, true},
    };
    ExpectVisibility(v, cases, int(sizeof cases / sizeof cases[0]));
}

TEST(ViewVolume, MirroredProjectionsKeepOutwardFaces) {
    ProjectionMatrix mirroredX, mirroredY, flippedZ;
    mirroredX.setXDirection(-1);
    mirroredX.setPerspective(1.0f, 1.5f, 0.5f, 40.0f);
    mirroredY.setYDirection(-1);
    mirroredY.setPerspective(1.0f, 1.5f, 0.5f, 40.0f);
    flippedZ.setZDirection(-1);
    flippedZ.setPerspective(1.0f, 1.5f, 0.5f, 40.0f);
    for (const ProjectionMatrix* p : {&mirroredX, &mirroredY, &flippedZ}) {
        ViewVolume v;
        v.build(gIdentityMatrix, *p);
        ExpectOutwardFaces(v);
        float z = p->zDirection * 20.0f;
        EXPECT_TRUE(v.isVisible(Vector3(0, 0, z), 0.5f));
        EXPECT_FALSE(v.isVisible(Vector3(0, 0, -z), 0.5f));
    }
}

TEST(ViewVolume, OrthographicBoxes) {
    // The 2D passes' y-down box: its planes must face outwards too, or nothing on
    // the screen would count as visible.
    ProjectionMatrix screen;
    screen.setOrthographic(0, 1920, 0, 1080, 0, 100);
    ViewVolume v;
    v.build(gIdentityMatrix, screen);
    ExpectOutwardFaces(v);
    const SphereCase screenCases[] = {
        {{960, 540, 50}, 1, true},  {{-10, 540, 50}, 5, false}, {{-10, 540, 50}, 15, true},
        {{1930, 10, 1}, 5, false},  {{100, 1090, 50}, 5, false}, {{100, -3, 50}, 5, true},
        {{960, 540, 150}, 10, false}, {{960, 540, -1}, 2, true},
    };
    ExpectVisibility(v, screenCases, int(sizeof screenCases / sizeof screenCases[0]));
    Vector3 nearFace[4];
    v.getFaceCorners(nearFace, ViewVolume::kFaceNear);
    ExpectVectorNear(nearFace[0], Vector3(0, 0, 0));
    ExpectVectorNear(nearFace[1], Vector3(1920, 0, 0));
    ExpectVectorNear(nearFace[2], Vector3(1920, 1080, 0));
    ExpectVectorNear(nearFace[3], Vector3(0, 1080, 0));

    // A y-up box about the origin.
    ProjectionMatrix box;
    box.setOrthographic(-10, 10, 5, -5, 1, 50);
    v.build(gIdentityMatrix, box);
    ExpectOutwardFaces(v);
    const SphereCase boxCases[] = {
        {{0, 0, 25}, 1, true}, {{0, 7, 25}, 1, false}, {{0, -7, 25}, 3, true}, {{12, 0, 25}, 1, false},
    };
    ExpectVisibility(v, boxCases, int(sizeof boxCases / sizeof boxCases[0]));
}
