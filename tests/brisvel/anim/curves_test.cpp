// Sampling the tracks of an animation set at known frames: the five scalar
// curve kinds, clamping, the cache, rotation curves, Euler orders, the scale
// fill of transform tracks and raw-value reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "AnimTestUtil.h"

using namespace brisvel;
using namespace animfile;
using namespace animtest;

namespace {

// Each test builds its own set through LoadSet; the written bytes and the loaded set stay fixture
// members until TearDown, so a test can reload the same bytes as often as it needs.
class AnimCurves : public AnimFixture {
protected:
    void TearDown() override {
        // The pointer stays null when a test never calls LoadSet, so only a set that was actually
        // loaded is released, and it is released before the base fixture tears down.
        if (set) set->release();
        AnimFixture::TearDown();
    }
    // Writes the file, loads it and records a non-fatal failure if it did not load; the set is
    // still returned, so the test body carries on and reports its own mismatches.
    AnimResource* LoadSet(const SetWriter& writer) {
        bytes = writer.file();
        set = Load(bytes);
        EXPECT_TRUE(set->isLoaded());
        return set;
    }
    std::vector<u8> bytes;
    AnimResource* set = nullptr;
};

}  // namespace

TEST_F(AnimCurves, ScalarCurvesAtKnownFrames) {
    SetWriter w;
    // Curve 0 has keys at frames 10 and 12 over a 0..20 range, so frames 0..10 sit before the
    // first key. At 10.5, t = (10.5 - 10) / 2 = 0.25, which gives 0.25 x 4 = 1.0.
    w.value(kAnimCurveLinear, {{10, 0.0f}, {12, 4.0f}}, 0, 20);
    w.value(kAnimCurveStep, {{0, 1.0f}, {10, 5.0f}}, 0, 20);
    // At frame 5, t = 0.5, and the Hermite weights are 0.5, 0.125, 0.5 and -0.125. That gives 0.5
    // x 0 + 0.125 x 1 + 0.5 x 10 - 0.125 x 0 = 5.125. The tangents enter unscaled by the 10-frame
    // segment length.
    w.value(kAnimCurveHermite, {{0, 0.0f, 1.0f}, {10, 10.0f, 0.0f}}, 0, 10);
    // Only the first key's out-tangent 2 and the second key's in-tangent 4 count, so the two 9s
    // must not change the result: 5 + 0.125 x 2 - 0.125 x 4 = 4.75.
    w.value(kAnimCurveSplitHermite, {{0, 0.0f, 9.0f, 2.0f}, {10, 10.0f, 4.0f, 9.0f}}, 0, 10);
    // The three middle segments are expected to sample as step, Hermite and linear in turn. At
    // frame 25 the linear segment from 20 to 40 gives its midpoint, 30.
    w.value(kAnimCurveMixed,
            {{0, 0.0f, 0, MixedTangent(2.0f, 1)},
             {10, 10.0f, 4.0f, MixedTangent(2.0f, 3)},
             {20, 20.0f, 4.0f, MixedTangent(2.0f, 2)},
             {30, 40.0f, 0, 0}},
            0, 40);
    // A single key at frame 5 with value 7 gives 7 at every frame of 0..10, whatever its tangent.
    w.value(kAnimCurveHermite, {{5, 7.0f, 3.0f}}, 0, 10);
    LoadSet(w);
    struct Case {
        int curve;
        f32 frame;
        f32 expected;
        const char* why;
    };
    // Curve indices follow the order of the w.value calls above, 0 through 5.
    const Case cases[] = {
        {0, 10.5f, 1.0f, "the key search uses frame 10, t uses 10.5"},
        {0, 11.0f, 2.0f, "linear halfway"},
        {0, 5.0f, 0.0f, "between the start frame and the first key: the first key"},
        {0, -5.0f, 0.0f, "before the start frame"},
        {0, 12.0f, 4.0f, "at the last key"},
        {0, 30.0f, 4.0f, "after the end frame"},
        {1, 9.9f, 1.0f, "a step holds its key"},
        {1, 10.0f, 5.0f, "and changes at the next"},
        {2, 5.0f, 5.125f, "Hermite: 0.125 x tangent 1 + 0.5 x 10"},
        {3, 5.0f, 4.75f, "split Hermite: out-tangent 2 of the first key, in-tangent 4 of the second"},
        {4, 5.0f, 0.0f, "mixed, step segment"},
        {4, 15.0f, 14.75f, "mixed, Hermite segment"},
        {4, 25.0f, 30.0f, "mixed, linear segment"},
        {5, 0.0f, 7.0f, "a one-key Hermite curve is constant"},
        {5, 9.0f, 7.0f, "a one-key Hermite curve is constant"},
    };
    for (const Case& c : cases) {
        // Each case on fresh curves: the cache is tested on its own.
        AnimResource* fresh = Load(bytes);
        // The tolerance 1e-5 allows for float rounding in the Hermite weights. The step and clamp
        // cases come back exact.
        EXPECT_NEAR(fresh->getValueAt(c.curve)->getValueAtFrame(c.frame), c.expected, 1e-5f)
            << "curve " << c.curve << " at " << c.frame << ": " << c.why;
        fresh->release();
    }
}

TEST_F(AnimCurves, TheLastSampleIsCached) {
    // Curve 0 of the shared set samples 1.0 at 10.5. The exact equalities here rely on that value
    // repeating without any rounding drift.
    LoadSet(TestSet());
    AnimValue* linear = set->getValueAt(0);
    EXPECT_EQ(linear->getValueAtFrame(10.5f), 1.0f);
    // 10.500001 lies within 2^-19 of 10.5: the cached value comes back unchanged.
    EXPECT_EQ(linear->getValueAtFrame(10.500001f), 1.0f);
    // 10.6 is far outside the cache window, so the curve is sampled again: (0.6 / 2) x 4 = 1.2.
    EXPECT_NE(linear->getValueAtFrame(10.6f), 1.0f);
}

TEST_F(AnimCurves, RotationCurvesAtAndBetweenKeys) {
    LoadSet(TestSet());
    // Quaternion curve 0 runs from the identity at frame 0 to a quarter turn about z at frame 10,
    // judging by the expected values below.
    AnimQuaternion* q = set->getQuaternionAt(0);
    struct Case {
        f32 frame;
        Quaternion expected;
    };
    // h = sqrt(1/2), the z and w of a quarter turn about z.
    const f32 h = 0.70710677f;
    // Frame 5 matches a true eighth turn, because a normalised blend is exact at the midpoint. At
    // t = 0.25 the blend (0, 0, 0.177, 0.927) normalises to (0, 0, 0.187, 0.982), not to the
    // constant-speed 0.195.
    const Case cases[] = {
        {0.0f, Quaternion(0, 0, 0, 1)},    {-3.0f, Quaternion(0, 0, 0, 1)},
        {10.0f, Quaternion(0, 0, h, h)},   {20.0f, Quaternion(0, 0, h, h)},
        {5.0f, Quaternion(0, 0, 0.38268343f, 0.9238795f)},
        {2.5f, Quaternion(0, 0, 0.18736555f, 0.98228977f)},  // normalised blend at t = 0.25
    };
    for (const Case& c : cases) {
        Quaternion r = q->getValueAtFrame(c.frame);
        // The 2e-3 tolerance absorbs the quantisation of the stored keys. The x component must
        // stay zero because every key turns about z only.
        EXPECT_NEAR(r.z, c.expected.z, 2e-3f) << c.frame;
        EXPECT_NEAR(r.w, c.expected.w, 2e-3f) << c.frame;
        EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    }
    // A zero-length key decodes to zeros: the factor 10000 applies to zeros.
    Quaternion zero = AnimQuaternion::Decode(AnimQuaternionKeyData{0, 0, 0, 0, 0});
    // Exact equality holds because nothing is normalised when the length is zero.
    EXPECT_EQ(zero, Quaternion(0, 0, 0, 0));
    // A stored key of half length comes back at unit length.
    Quaternion half = AnimQuaternion::Decode(QuatKey(0, 0, 0, 0.5f, 0));
    // QuatKey takes the frame first, then x, y, z and w, so this key is (0, 0, 0.5, 0) and decodes
    // to (0, 0, 1, 0).
    EXPECT_NEAR(half.z, 1.0f, 1e-6f);
}

TEST_F(AnimCurves, TransformTracksByEulerOrderAndScaleFill) {
    SetWriter w;
    const f32 angles[3] = {0.3f, 0.5f, 0.7f};
    // The three constant curves 0.3, 0.5 and 0.7 feed the x, y and z Euler angles of every track
    // through indices 0..2.
    for (f32 a : angles) w.value(kAnimCurveLinear, {{0, a}}, 0, 10);  // curves 0..2
    w.value(kAnimCurveLinear, {{0, 2.0f}}, 0, 10);                     // 3
    w.value(kAnimCurveLinear, {{0, 3.0f}}, 0, 10);                     // 4
    // Curve 5 is linear from 0 to 5 over 10 frames, so at frame 4 it gives 2. That is the y
    // translation expected below.
    w.value(kAnimCurveLinear, {{0, 0.0f}, {10, 5.0f}}, 0, 10);         // 5
    // Animations 0, 1 and 2 use Euler orders 0, 1 and 2. The plain track added after the loop is
    // animation 3.
    for (u8 order = 0; order < 3; ++order) {
        TransformTrack t;
        t.useEuler = true;
        t.order = order;
        for (int a = 0; a < 3; ++a) t.euler[a] = i16(a);
        t.position[1] = 5;
        // Only the x scale has a curve (curve 3, value 2). For order 1, z also takes curve 4
        // (value 3) while y has none.
        t.scale[0] = 3;
        if (order == 1) t.scale[2] = 4;
        w.transformAnim({"euler"}, t);
    }
    TransformTrack none;
    // The plain track turns by quaternion curve 0 and has no position or scale curves.
    none.quaternion = 0;
    w.quaternion({QuatKey(0, 0, 0, 0, 1)}, 0, 10);
    w.transformAnim({"plain"}, none);
    LoadSet(w);

    // The nines are never compared, because the check below skips order 0.
    Quaternion previous(9, 9, 9, 9);
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        RotationMatrix m;
        if (order == 0) m.buildEulerXYZ(0.3f, 0.5f, 0.7f);
        if (order == 1) m.buildEulerZYX(0.3f, 0.5f, 0.7f);
        if (order == 2) m.buildEulerZXY(0.3f, 0.5f, 0.7f);
        Quaternion expected;
        expected.build(m);
        Transform t;
        set->getAnimationAt(order)->getTransform()->getTransformAtFrame(&t, 4.0f);
        // A dot product of 1 means the sampled orientation equals the one built from the matching
        // rotation matrix, with the same sign.
        EXPECT_NEAR(Quaternion_Dot(t.orientation, expected), 1.0f, 1e-5f);
        if (order > 0) {
            // The absolute value ignores the sign ambiguity of quaternions, so this only requires
            // consecutive orders to give different rotations.
            EXPECT_LT(std::fabs(Quaternion_Dot(t.orientation, previous)), 0.999f) << "each order turns differently";
        }
        previous = t.orientation;
        EXPECT_EQ(t.translation, Vector3(0, 2.0f, 0));
        // A lone x scale curve scales uniformly; x and z without y give (2, 2, 3).
        EXPECT_EQ(t.scale, order == 1 ? Vector3(2, 2, 3) : Vector3(2, 2, 2));
    }
    // The translation is preset to 7s so that sampling must visibly overwrite it. Fields without
    // curves come back as zero translation and unit scale rather than keeping what was there.
    Transform plain;
    plain.setTranslation(Vector3(7, 7, 7));
    AnimTransform* track = set->getAnimationAt(3)->getTransform();
    track->getTransformAtFrame(&plain, 1.0f);
    EXPECT_EQ(plain.translation, Vector3(0, 0, 0));
    EXPECT_EQ(plain.scale, Vector3(1, 1, 1));
    // The has-flags follow which curves the track references, not what values were produced.
    EXPECT_FALSE(track->hasPosition());
    EXPECT_FALSE(track->hasScale());
    EXPECT_TRUE(track->hasRotation());
}

TEST_F(AnimCurves, RawReadsCopyWhatFitsAndZeroTheRest) {
    SetWriter w;
    // Three 64-byte values filled with bytes 1..192, so byte k of value v is 64v + k + 1.
    std::vector<u8> wide(3 * 64);
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = u8(i + 1);
    // Keys at frames 0, 5 and 10, each holding 4 bytes: (1..4), (5..8) and (9..12).
    w.rawAnim({"bytes"}, {0, 5, 10}, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, 10);
    w.rawAnim({"wide"}, {2, 4, 6}, 64, wide, 0, 8);
    LoadSet(w);
    AnimRaw* raw = set->getAnimationAt(0)->getRaw();
    // A key holds until the next key's frame. Frames before the first key map to index 0, and
    // frames past the last key map to the last index.
    EXPECT_EQ(raw->getValueIndexForFrame(-1), 0);
    EXPECT_EQ(raw->getValueIndexForFrame(4), 0);
    EXPECT_EQ(raw->getValueIndexForFrame(5), 1);
    EXPECT_EQ(raw->getValueIndexForFrame(99), 2);
    unsigned int word = 0;
    // Frame 7 selects value 1, bytes 5..8, which the expected word reads in little-endian order.
    raw->getValueAtFrame(&word, 7);
    EXPECT_EQ(word, 0x08070605u);
    // Frame 50 is past the end frame 10, so the last value (9..12) is read.
    raw->getValueAtFrame(&word, 50);
    EXPECT_EQ(word, 0x0C0B0A09u) << "clamped to the end frame";
    unsigned short half = 0;
    // A 2-byte read takes the first two bytes of value 0.
    raw->getValueAtFrame(&half, 0);
    EXPECT_EQ(half, 0x0201u);
    unsigned long long wideRead = ~0ull;
    // The 8-byte destination starts as all ones, so any byte that was not written would show. The
    // upper four bytes must come back as zero.
    raw->getValueAtFrame(&wideRead, 10);
    EXPECT_EQ(wideRead, 0x0C0B0A09ull) << "bytes the track does not fill read as zeros";

    // A 64-byte value through a 1-byte read writes that one byte only.
    AnimRaw* big = set->getAnimationAt(1)->getRaw();
    unsigned char guarded[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Frame 4 selects value 1 of the wide track, whose first byte is 64 + 1 = 65. Writing into the
    // middle of the array checks that neither neighbour is touched.
    big->getValueAtFrame(&guarded[1], 4);
    EXPECT_EQ(guarded[0], 0xEE);
    EXPECT_EQ(guarded[1], 65);
    EXPECT_EQ(guarded[2], 0xEE);
    unsigned char buffer[64];
    // This overload names the destination size explicitly. Frame 1 lies before the first key at 2,
    // so the first value, bytes 1..64, is copied whole.
    big->getValueAtFrame(buffer, 64, 1);
    EXPECT_EQ(buffer[0], 1) << "before the first key: the first value";
    EXPECT_EQ(buffer[63], 64);
}

// A player's frame position becomes a whole frame of the track: truncated
// within it, a NaN at the start frame, anything beyond an end at that end.
TEST_F(AnimCurves, RawFramesForPlayerPositions) {
    SetWriter w;
    // The range is 3..9 with keys at 3, 5 and 9, so any position below 3 clamps up to the start
    // frame 3.
    w.rawAnim({"late"}, {3, 5, 9}, 1, {1, 2, 3}, 3, 9);
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int. This track spans the whole int range.
    w.rawAnim({"wide"}, {-2147483647 - 1, 2147483647}, 1, {1, 2}, -2147483647 - 1, 2147483647);
    LoadSet(w);
    // The cases show truncation inside the range (4.9 gives 4) and clamping outside it. A NaN maps
    // to the start frame, and 3e9 or infinity maps to the end frame without overflowing the int.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    struct Case {
        int anim;
        f32 position;
        int frame;
    } cases[] = {
        {0, 4.9f, 4}, {0, 5.0f, 5}, {0, 0.0f, 3}, {0, -7.5f, 3}, {0, 9.99f, 9}, {0, 1e30f, 9},
        {0, nan, 3},  {0, inf, 9},  {0, -inf, 3},
        {1, nan, -2147483647 - 1},  {1, 3e9f, 2147483647}, {1, -3e9f, -2147483647 - 1}, {1, 12.5f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anim " << c.anim << " at " << c.position);
        AnimRaw* raw = set->getAnimationAt(c.anim)->getRaw();
        EXPECT_EQ(raw->getFrameForPosition(c.position), c.frame);
    }
}
