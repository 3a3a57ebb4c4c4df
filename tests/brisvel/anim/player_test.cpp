// Skeletons evaluated into joint matrices and transforms, and the animation
// player's positions, states, samples and references.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnimTestUtil.h"
#include "brisvel/anim/AnimPlayer.h"
#include "brisvel/anim/AnimSkeleton.h"

using namespace brisvel;
using namespace animfile;
using namespace animtest;

namespace {

// Adds nothing to AnimFixture. Each skeleton test loads and releases its own set.
class AnimSkeletons : public AnimFixture {};

// Compares the 16 elements in storage order, m[0] to m[15], with the same layout the expected rows
// use.
void ExpectMatrix(const TransformMatrix& m, const std::vector<f32>& rows) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], rows[size_t(i)], 1e-4f) << "element " << i;
}

// Three joints: a root at (1, 0, 0) scaled by 2; its child at (0, 1, 0)
// turned a quarter about z; a grandchild at (1, 0, 0) scaled by 3 that does
// not inherit its parent's scale. Then a one-joint skeleton at (1, 0, 0).
SetWriter ThreeJoints() {
    // Constant curves give 1, 2 and 3. Quaternion curve 0 is the identity and quaternion curve 1
    // is a quarter turn about z.
    SetWriter w;
    w.value(kAnimCurveLinear, {{0, 1.0f}}, 0, 10);
    w.value(kAnimCurveLinear, {{0, 2.0f}}, 0, 10);
    w.value(kAnimCurveLinear, {{0, 3.0f}}, 0, 10);
    w.quaternion({QuatKey(0, 0, 0, 0, 1)}, 0, 10);
    w.quaternion({QuatKey(0, 0, 0, 0.70710677f, 0.70710677f)}, 0, 10);
    Joint root, child, grandchild;
    // The root takes x = 1 from curve 0. Its lone x scale curve 1 (value 2) scales it uniformly to
    // 2.
    root.track.position[0] = 0;
    root.track.scale[0] = 1;
    root.track.quaternion = 0;
    // The child sits at y = 1 from curve 0 and turns by quaternion curve 1.
    child.track.position[1] = 0;
    child.track.quaternion = 1;
    child.parent = 0;
    // The grandchild takes x = 1 and a uniform scale of 3 from curve 2.
    grandchild.track.position[0] = 0;
    grandchild.track.scale[0] = 2;
    grandchild.track.quaternion = 0;
    grandchild.parent = 1;
    grandchild.flags = kAnimJointNoScaleInherit;
    w.skeletonAnim({"three"}, {root, child, grandchild});
    Joint single;
    // The single joint has no scale curve, so its matrix below carries unit axes.
    single.track.position[0] = 0;
    single.track.quaternion = 0;
    w.skeletonAnim({"one"}, {single});
    return w;
}

}  // namespace

TEST_F(AnimSkeletons, JointMatricesMatchHandComputedOnes) {
    std::vector<u8> bytes = ThreeJoints().file();
    AnimResource* set = Load(bytes);
    ASSERT_TRUE(set->isLoaded());
    AnimSkeleton* skeleton = set->getAnimationAt(0)->getSkeleton();
    AnimSkeleton* other = set->getAnimationAt(1)->getSkeleton();
    FlexArray<TransformMatrix> matrices, single;
    // The root matrix is the identity, so the root joint's matrix is just its own transform.
    skeleton->getJointMatricesAtFrame(&matrices, 2.0f, gIdentityMatrix);
    // A second skeleton in between leaves the first one's results alone.
    other->getJointMatricesAtFrame(&single, 2.0f, gIdentityMatrix);
    ASSERT_EQ(matrices.count, 3);
    // Rows: x axis, y axis, z axis, translation; the last column (0, 0, 0, 1).
    ExpectMatrix(matrices[0], {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1});
    // The quarter turn maps x to y and y to -x, scaled by the root's 2.
    ExpectMatrix(matrices[1], {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 0, 1});
    // Its own scale 3 only, but placed by the scaled parent: (1, 2, 0) + 2 x (0, 1, 0).
    ExpectMatrix(matrices[2], {0, 3, 0, 0, -3, 0, 0, 0, 0, 0, 3, 0, 1, 4, 0, 1});
    ASSERT_EQ(single.count, 1);
    ExpectMatrix(single[0], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1});

    // Under a root matrix that moves everything by (0, 0, 5).
    TransformMatrix lifted;
    lifted.setTranslation(Vector3(0, 0, 5));
    // Reusing the filled array leaves the count at 3, so the results replace the earlier entries
    // rather than being appended.
    skeleton->getJointMatricesAtFrame(&matrices, 2.0f, lifted);
    EXPECT_EQ(matrices.count, 3);
    // Element 14 is the z of the translation row, raised by 5. Element 13 keeps the y of 4 from
    // the unlifted result.
    EXPECT_NEAR(matrices[2].m[14], 5.0f, 1e-5f);
    EXPECT_NEAR(matrices[2].m[13], 4.0f, 1e-5f);

    // The same hierarchy as transforms.
    FlexArray<Transform> transforms;
    // The transform results match the matrix rows: the grandchild sits at (1, 4) while keeping its
    // own scale of 3.
    skeleton->getJointTransformsAtFrame(&transforms, 2.0f, Transform());
    ASSERT_EQ(transforms.count, 3);
    EXPECT_EQ(transforms[0].scale, Vector3(2, 2, 2));
    EXPECT_NEAR(transforms[1].translation.y, 2.0f, 1e-5f);
    EXPECT_NEAR(transforms[2].translation.x, 1.0f, 1e-5f);
    EXPECT_NEAR(transforms[2].translation.y, 4.0f, 1e-5f);
    EXPECT_NEAR(transforms[2].scale.x, 3.0f, 1e-5f) << "the grandchild keeps its own scale";
    set->release();
}

// ---------------------------------------------------------------------------
// The player

namespace {

// Every player test works on TestSet plus the extra curve and two animations added here.
// Animations 7 and 8 carry the degenerate timings.
class AnimPlayers : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        SetWriter w = TestSet();
        w.value(kAnimCurveLinear, {{0, 0.0f}, {10, 10.0f}}, 0, 10);  // curve 6
        w.floatAnim({"still", 0, 10, 0.0f}, 6);                      // 7: no frames per second
        // The end frame -1 leaves the animation no frame to loop over, while its 30 frames a
        // second still drive updates.
        w.floatAnim({"empty", 0, -1, 30.0f, kAnimFlagLoop}, 6);      // 8: end frame -1, looping
        bytes = w.file();
        set = Load(bytes);
        ASSERT_TRUE(set->isLoaded());
    }
    void TearDown() override {
        set->release();
        AnimFixture::TearDown();
    }
    // Returns the set's animation at index i, without any bounds check of its own.
    Animation* anim(int i) { return set->getAnimationAt(i); }
    std::vector<u8> bytes;
    AnimResource* set = nullptr;
};

}  // namespace

TEST_F(AnimPlayers, AOneShotAnimationRunsToItsEndAndStops) {
    AnimPlayer player;
    player.setAnimation(anim(1));  // end frame 10, 30 frames a second
    EXPECT_EQ(player.getState(), AnimPlayer::kStopped) << "setting an animation does not start it";
    player.play();
    EXPECT_EQ(player.getState(), AnimPlayer::kStarted);
    // At 30 frames a second each 0.1 s update advances 3 frames: 3, 6, 9, then 12 clamped to the
    // end frame 10, and 10 held once more.
    const f32 expected[] = {3, 6, 9, 10, 10};
    for (f32 position : expected) {
        player.update(0.1f);
        EXPECT_NEAR(player.getFrame(), position, 1e-5f);
    }
    EXPECT_EQ(player.getState(), AnimPlayer::kStopped) << "it held 10 for one update, then stopped";
    // The duration is the end frame over the frame rate: 10 / 30 s.
    EXPECT_NEAR(player.getDuration(), 10.0f / 30.0f, 1e-6f);
    player.update(0.1f);
    EXPECT_NEAR(player.getFrame(), 10.0f, 1e-5f) << "a stopped player stays";

    // setFrame(-1) on a one-shot animation rewinds to 0 and stops.
    player.play();
    // After this update the position is 3. Rewinding to 0 also changes the state to stopped.
    player.update(0.1f);
    player.setFrame(-1.0f);
    EXPECT_EQ(player.getFrame(), 0.0f);
    EXPECT_EQ(player.getState(), AnimPlayer::kStopped);
}

TEST_F(AnimPlayers, ALoopingAnimationWrapsAfterHoldingItsEnd) {
    AnimPlayer player;
    player.setAnimation(anim(1));
    player.setLooping(true);
    player.play();
    // Exactly 10 frames lands on the end frame, which is held rather than wrapped.
    player.update(10.0f / 30.0f);
    EXPECT_NEAR(player.getFrame(), 10.0f, 1e-4f);
    player.update(2.0f / 30.0f);
    // The loop length is end frame + 1 = 11 frames, so position 12 wraps to 1.
    EXPECT_NEAR(player.getFrame(), 1.0f, 1e-4f) << "fmodf(12, 11)";
    EXPECT_EQ(player.getState(), AnimPlayer::kPlaying);

    // Pausing and playing again resumes where it was; play() while playing changes nothing.
    player.pause();
    // A paused player ignores update, so the frame stays at 1.
    player.update(0.1f);
    EXPECT_NEAR(player.getFrame(), 1.0f, 1e-4f);
    player.play();
    EXPECT_EQ(player.getState(), AnimPlayer::kPlaying);
    player.play();
    EXPECT_NEAR(player.getFrame(), 1.0f, 1e-4f);
    // playOnce turns looping off.
    player.playOnce();
    EXPECT_FALSE(player.isLooping());
}

TEST_F(AnimPlayers, DegenerateTimingsGiveZeros) {
    AnimPlayer player;
    // A player without an animation reports a zero duration and type 0.
    EXPECT_EQ(player.getDuration(), 0.0f);
    EXPECT_EQ(player.getType(), 0);
    player.setAnimation(anim(7));
    player.setFrame(4.0f);
    // With a zero frame rate, duration and time both come out as 0.
    EXPECT_EQ(player.getDuration(), 0.0f) << "no frames per second";
    EXPECT_EQ(player.getTime(), 0.0f);
    player.setAnimation(anim(8));
    player.play();
    player.update(0.5f);
    EXPECT_EQ(player.getFrame(), 0.0f) << "no frame to loop over: the position holds 0";
    player.setFrame(7.0f);
    EXPECT_EQ(player.getFrame(), 0.0f);
}

TEST_F(AnimPlayers, SamplesNeedTheMatchingType) {
    AnimPlayer player;
    // Curve 0 samples 1.0 at frame 10.5, the same value the curve tests read directly.
    player.setAnimation(anim(0));  // float, curve 0
    player.setFrame(10.5f);
    EXPECT_EQ(player.getFloat(), 1.0f);
    Transform untouched;
    untouched.setTranslation(Vector3(5, 5, 5));
    player.getTransform(&untouched);
    EXPECT_EQ(untouched.translation, Vector3(5, 5, 5)) << "a float animation leaves a transform alone";

    player.setAnimation(anim(1));  // vector of three curves
    player.setFrame(10.0f);
    EXPECT_EQ(player.getFloat(), 0.0f);
    RealColor color = {9, 9, 9, 9};
    // The colour is preset to 9s so that the written channels can be seen. The three components
    // fill r, g and b, and alpha is set to 1.
    player.getColor(&color);
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 5.0f);
    EXPECT_NEAR(color.b, 10.0f, 1e-5f);
    EXPECT_EQ(color.a, 1.0f) << "three components: alpha 1";
    Vector2 v2(7, 7);
    // A two-component read takes the first two of the three components.
    player.getVector2(&v2);
    EXPECT_EQ(v2, Vector2(0.0f, 5.0f));

    player.setAnimation(anim(2));  // colour of four curves
    player.getColor(&color);
    // A four-curve animation supplies alpha from its fourth curve, here 2. A three-component read
    // drops it.
    EXPECT_EQ(color.a, 2.0f);
    Vector3 v3;
    player.getVector3(&v3);
    EXPECT_EQ(v3, Vector3(1, 2, 3));

    player.setAnimation(anim(3));  // transform
    player.setFrame(10.0f);
    Transform t;
    t.setTranslation(Vector3(5, 5, 5));
    player.getTransform(&t);
    // Translation and scale come from the animation's curves and replace the preset 5s.
    EXPECT_EQ(t.translation, Vector3(0, 0, 0));
    EXPECT_EQ(t.scale, Vector3(2, 2, 2));
    EXPECT_NEAR(t.orientation.z, 0.70710677f, 1e-3f) << "the quarter turn at frame 10";
}

TEST_F(AnimPlayers, PlayersHoldTheirSetsResource) {
    std::vector<u8> other = TestSet().file();
    AnimResource* second = Load(other);
    // The base count already includes the fixture's own reference from loading.
    const int base = set->getReferenceCount();
    {
        AnimPlayer a;
        a.setAnimation(anim(1));
        // Pointing a player at any animation of a set adds one reference to that set. Switching
        // within the same set does not add another.
        EXPECT_EQ(set->getReferenceCount(), base + 1);
        a.setAnimation(anim(2));
        EXPECT_EQ(set->getReferenceCount(), base + 1) << "same set: one reference";
        a.play();
        a.update(0.1f);
        AnimPlayer b;
        // Copy assignment duplicates the animation, frame and state, and takes a reference of its
        // own.
        b = a;
        EXPECT_EQ(set->getReferenceCount(), base + 2);
        EXPECT_EQ(b.getAnimation(), anim(2));
        EXPECT_EQ(b.getFrame(), a.getFrame());
        EXPECT_EQ(b.getState(), a.getState());
        b.setAnimation(second->getAnimationAt(0));
        // Moving b to the second set drops its reference on the first set. The second set's count
        // of 2 is its load reference plus b's.
        EXPECT_EQ(set->getReferenceCount(), base + 1);
        EXPECT_EQ(second->getReferenceCount(), 2);
        // A null animation releases the reference and clears the flags.
        b.setAnimation(nullptr);
        EXPECT_EQ(second->getReferenceCount(), 1);
        EXPECT_EQ(b.getFlags(), 0);
    }
    // Destroying both players at the end of the scope returns the count to base. The second set's
    // load reference is then dropped by hand.
    EXPECT_EQ(set->getReferenceCount(), base);
    second->release();
}
