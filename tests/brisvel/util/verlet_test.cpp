/*
 * Exercises VerletMesh, where points move by Verlet integration from their present and previous
 * positions and distance constraints pull pairs back toward their rest lengths. Anchored points
 * keep their place, and free points feel acceleration, drag and random drift from the shared
 * generator. The tests trace single constraint passes with exact numbers and show how
 * setPositionAt and sync turn a jump into velocity or not. They reseed the generator to predict
 * drift, and check that a hanging cloth keeps its shape and that bad indices are ignored.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/VerletMesh.h"

using namespace brisvel;

namespace {

// Compares each coordinate within the tolerance and names the point, so a failure shows which
// point is off.
void ExpectAt(const VerletMesh& mesh, int i, const Vector3& p, float tolerance = 1e-5f) {
    Vector3 got = mesh.getPositionAt(i);
    EXPECT_NEAR(got.x, p.x, tolerance) << "point " << i;
    EXPECT_NEAR(got.y, p.y, tolerance) << "point " << i;
    EXPECT_NEAR(got.z, p.z, tolerance) << "point " << i;
}

// Straight-line distance between two points, used to check constraint lengths.
float Distance(const VerletMesh& mesh, int a, int b) { return Vector3_Length(mesh.getPositionAt(a) - mesh.getPositionAt(b)); }

}  // namespace

TEST(Verlet, OnePassSharesTheCorrectionBetweenFreeEnds) {
    VerletMesh mesh(4);
    int a = mesh.addPosition(Vector3(0, 0, 0));
    int b = mesh.addPosition(Vector3(1, 0, 0));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // The rest length is taken from the points' distance when the constraint is added.
    ASSERT_TRUE(mesh.addDistanceConstraint(a, b));  // rest length 1
    mesh.setPositionAt(b, Vector3(2, 0, 0));
    // The length is now 2 against a rest length of 1. With neither end anchored, each end moves
    // half of the error of 1 toward the other.
    mesh.satisfyDistanceConstraints();
    ExpectAt(mesh, a, Vector3(0.5f, 0, 0));
    ExpectAt(mesh, b, Vector3(1.5f, 0, 0));

    // Coincident points get no correction.
    int c = mesh.addPosition(Vector3(5, 5, 5));
    int d = mesh.addPosition(Vector3(5, 5, 5));
    // Drops the first constraint, so the pass acts only on the coincident pair at indices 2 and 3.
    mesh.clearConstraints();
    ASSERT_TRUE(mesh.addDistanceConstraint(c, d));
    mesh.setPositionAt(d, Vector3(5, 5, 5));
    mesh.satisfyConstraints();
    ExpectAt(mesh, c, Vector3(5, 5, 5));
    ExpectAt(mesh, d, Vector3(5, 5, 5));
}

TEST(Verlet, AnAnchoredEndTakesNoCorrection) {
    VerletMesh mesh(2);
    int anchor = mesh.addPosition(Vector3(0, 0, 0));
    int free = mesh.addPosition(Vector3(0, -1, 0));
    mesh.anchorPositionAt(anchor);
    mesh.addDistanceConstraint(anchor, free);
    mesh.setPositionAt(free, Vector3(0, -3, 0));  // 2 too long
    mesh.satisfyDistanceConstraints();
    ExpectAt(mesh, anchor, Vector3(0, 0, 0));
    // Only the free end moves, but it still covers just half the error each pass: the error goes
    // from 2 to 1, then to 0.5.
    ExpectAt(mesh, free, Vector3(0, -2, 0));  // half the error per pass
    mesh.satisfyDistanceConstraints();
    ExpectAt(mesh, free, Vector3(0, -1.5f, 0));
    // More passes converge on the rest length.
    mesh.setNumConstraintPasses(30);
    mesh.satisfyConstraints();
    // Halving the error on each of 30 passes leaves it far under the tolerance.
    EXPECT_NEAR(Distance(mesh, anchor, free), 1.0f, 1e-4f);
}

TEST(Verlet, IntegrationKeepsVelocityAndFallsUnderAcceleration) {
    VerletMesh mesh(3);
    mesh.setDrag(0.0f);
    mesh.setAccel(Vector3(0, -10, 0));
    int p = mesh.addPosition(Vector3(0, 0, 0));
    int anchor = mesh.addPosition(Vector3(3, 3, 3));
    mesh.anchorPositionAt(anchor);
    // Positions under constant acceleration: y_n = -10 dt^2 n(n+1)/2.
    for (int n = 1; n <= 5; ++n) {
        mesh.update(0.1f);
        // With no drag, each step adds -10 times 0.1 squared, that is -0.1, to the velocity. The
        // moves are -0.1, -0.2, -0.3, so after three steps y is -0.6, which is -0.1 times 3·4/2.
        ExpectAt(mesh, p, Vector3(0, -0.1f * float(n * (n + 1)) / 2.0f, 0));
        ExpectAt(mesh, anchor, Vector3(3, 3, 3));  // an anchor stays where it was put
    }
    // An anchored point moved by setPositionAt does not gain speed.
    mesh.setPositionAt(anchor, Vector3(4, 3, 3));
    mesh.update(0.1f);
    ExpectAt(mesh, anchor, Vector3(4, 3, 3));

    // A free point's jump turns into velocity unless sync() removes it.
    VerletMesh jump(1);
    jump.setDrag(0.0f);
    int q = jump.addPosition(Vector3(0, 0, 0));
    // The previous position stays at the origin, so the update reads a velocity of 1 per step and
    // carries the point on to 2.
    jump.setPositionAt(q, Vector3(1, 0, 0));
    jump.update(0.1f);
    ExpectAt(jump, q, Vector3(2, 0, 0));
    jump.setPositionAt(q, Vector3(5, 0, 0));
    // sync makes the previous position match the present one, so the jump to 5 carries no
    // velocity.
    jump.sync();
    jump.update(0.1f);
    ExpectAt(jump, q, Vector3(5, 0, 0));

    // Drag takes a share of the velocity every step.
    VerletMesh dragged(1);
    dragged.setDrag(0.5f);
    int r = dragged.addPosition(Vector3(0, 0, 0));
    dragged.setPositionAt(r, Vector3(1, 0, 0));
    dragged.update(1.0f);
    // The jump gives a velocity of 1. Drag 0.5 keeps half of it, so the point moves on 0.5 from 1.
    ExpectAt(dragged, r, Vector3(1.5f, 0, 0));
}

TEST(Verlet, DriftDrawsThreeNumbersPerFreePoint) {
    VerletMesh mesh(3);
    mesh.setDrag(0.0f);
    mesh.setDrift(0.5f);
    int a = mesh.addPosition(Vector3(0, 0, 0));
    int anchor = mesh.addPosition(Vector3(1, 1, 1));
    int b = mesh.addPosition(Vector3(2, 2, 2));
    mesh.anchorPositionAt(anchor);

    brisvel::srand(1234);
    float r[6];
    // Reproduces the draws update will make: each number is rand scaled to the range -1 to 1, then
    // multiplied by the drift 0.5. Reseeding with the same seed makes update draw these same six
    // numbers.
    for (float& v : r) v = (2.0f * float(brisvel::rand()) / 32767.0f - 1.0f) * 0.5f;
    brisvel::srand(1234);
    mesh.update(0.1f);
    // Drawn for z, then y, then x, point by point; the anchored point draws none.
    ExpectAt(mesh, a, Vector3(r[2], r[1], r[0]));
    ExpectAt(mesh, anchor, Vector3(1, 1, 1));
    ExpectAt(mesh, b, Vector3(2 + r[5], 2 + r[4], 2 + r[3]));
    for (float v : r) EXPECT_LE(std::fabs(v), 0.5f);

    // A drift below 2^-19 draws nothing.
    VerletMesh calm(1);
    calm.setDrift(1e-6f);
    calm.addPosition(Vector3(0, 0, 0));
    brisvel::srand(99);
    calm.update(0.1f);
    // Since update drew nothing, the first number after it is the first number of seed 99, as
    // drawn again after reseeding.
    int next = brisvel::rand();
    brisvel::srand(99);
    EXPECT_EQ(next, brisvel::rand());
    ExpectAt(calm, 0, Vector3(0, 0, 0));
}

TEST(Verlet, ClothHangsWithinItsConstraints) {
    // A 4 x 4 cloth hung from two corners, with jitter from a seeded generator.
    const int n = 4;
    VerletMesh cloth(n * n);
    cloth.setAccel(Vector3(0, -9.8f, 0));
    cloth.setDrift(0.001f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) cloth.addPosition(Vector3(float(x), 0, float(y)));
    cloth.anchorPositionAt(0);
    cloth.anchorPositionAt(n - 1);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (x + 1 < n) cloth.addDistanceConstraint(y * n + x, y * n + x + 1);
            if (y + 1 < n) cloth.addDistanceConstraint(y * n + x, (y + 1) * n + x);
        }
    // Each of the 4 rows has 3 horizontal links and each of the 4 columns has 3 vertical ones, 12
    // + 12 = 24.
    EXPECT_EQ(cloth.getNumConstraints(), 2 * n * (n - 1));
    cloth.setNumConstraintPasses(8);
    brisvel::srand(42);
    // 300 steps of 1/60 make 5 seconds. The seed fixes the jitter, so every run gives the same
    // result.
    for (int step = 0; step < 300; ++step) cloth.update(1.0f / 60.0f);

    ExpectAt(cloth, 0, Vector3(0, 0, 0));
    ExpectAt(cloth, n - 1, Vector3(float(n - 1), 0, 0));
    for (int i = n; i < n * n; ++i) {
        Vector3 p = cloth.getPositionAt(i);
        EXPECT_LT(p.y, 0.0f) << "point " << i << " hangs below the anchors";
        EXPECT_GT(p.y, -float(n)) << "point " << i << " stays within the cloth's reach";
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    }
    // Neighbours stay near their rest distance of 1.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x + 1 < n; ++x) EXPECT_NEAR(Distance(cloth, y * n + x, y * n + x + 1), 1.0f, 0.1f);
    // The far corners hang lower than the near ones.
    EXPECT_LT(cloth.getPositionAt(n * n - 1).y, cloth.getPositionAt(n).y);
}

TEST(Verlet, BadIndicesAreRefused) {
    Kernel_Begin(KernelConfig());
    VerletMesh mesh(2);
    EXPECT_EQ(mesh.addPosition(Vector3(0, 0, 0)), 0);
    EXPECT_EQ(mesh.addPosition(Vector3(1, 0, 0)), 1);
    // The mesh holds 2 points, so a third add returns -1 and the count stays at 2.
    EXPECT_EQ(mesh.addPosition(Vector3(2, 0, 0)), -1);  // full
    EXPECT_EQ(mesh.getCount(), 2);
    // Index 2 was never added and -1 is negative, so both constraints are refused.
    EXPECT_FALSE(mesh.addDistanceConstraint(0, 2));
    EXPECT_FALSE(mesh.addDistanceConstraint(-1, 0));
    EXPECT_EQ(mesh.getNumConstraints(), 0);
    mesh.setPositionAt(5, Vector3(9, 9, 9));
    mesh.anchorPositionAt(-3);
    mesh.update(0.1f);
    // After the update, point 1 is still where it was added; the out-of-range set and anchor did
    // not reach it.
    ExpectAt(mesh, 1, Vector3(1, 0, 0));
    Kernel_End();
}
