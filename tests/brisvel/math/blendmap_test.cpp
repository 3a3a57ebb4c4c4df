/*
 * Checks TransformBlendMap, which gives each output entry up to four pairs of source index and
 * weight and blends the source matrices into one output matrix per entry. It also checks the
 * two-matrix blends Matrix_BlendScaled and Matrix_BlendNormal. A map is built either by
 * addInfluence calls or by CreateFromData from a record image, copied by CreateDuplicate, and
 * applied to an input list by applyNormal or applyScaled. The fixture starts and ends the kernel
 * around each test, and the record test reads gLogManager's last line after each refused load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "MathTestUtil.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/math/TransformBlendMap.h"
#include "brisvel/math/Transform.h"

using namespace brisvel;
using namespace mathtest;

namespace {

class BlendMapFixture : public ::testing::Test {
protected:
    void SetUp() override { Kernel_Begin(KernelConfig()); }
    void TearDown() override { Kernel_End(); }
};

// Pair mirrors one 8-byte slot of a record: a 4-byte int source, then a 4-byte float weight.
struct Pair {
    int source;
    float weight;
};

// A file image: 8 bytes of padding, then the entry records.
std::vector<unsigned char> MakeRecords(const std::vector<std::vector<Pair>>& entries, const std::vector<int>& usedCounts) {
    // Each record is 36 bytes: four 8-byte pair slots, then the 4-byte used count at offset 32.
    // Entry 1, for example, starts at 8 + 36 = 44.
    std::vector<unsigned char> bytes(8 + entries.size() * 36, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        unsigned char* r = bytes.data() + 8 + i * 36;
        // Pairs past the fourth are dropped and empty slots stay zero; the used count is written
        // separately, so a test can give a count that disagrees with the pairs.
        for (size_t k = 0; k < entries[i].size() && k < 4; ++k) {
            std::memcpy(r + k * 8, &entries[i][k].source, 4);
            std::memcpy(r + k * 8 + 4, &entries[i][k].weight, 4);
        }
        int used = usedCounts[i];
        std::memcpy(r + 32, &used, 4);
    }
    return bytes;
}

// A default TransformMatrix is used here as the identity, so only the translation differs.
TransformMatrix Translated(const Vector3& t) {
    TransformMatrix m;
    m.setTranslation(t);
    return m;
}

}  // namespace

TEST_F(BlendMapFixture, AddInfluenceBuildsEntriesInOrder) {
    TransformBlendMap map;
    EXPECT_EQ(map.entries.count, 0);
    // The target may be an existing entry or the one just past the end; target 0 on the empty map
    // appends entry 0.
    EXPECT_TRUE(map.addInfluence(0, 3, 1.0f));
    EXPECT_TRUE(map.addInfluence(1, 4, 0.25f));
    EXPECT_TRUE(map.addInfluence(1, 5, 0.75f));
    ASSERT_EQ(map.entries.count, 2);
    EXPECT_EQ(map.entries[1].count, 2);
    EXPECT_EQ(map.entries[1].influences[1].source, 5);
    EXPECT_EQ(map.entries[1].influences[1].weight, 0.75f);
    // Four pairs at most; targets past the next entry are refused.
    EXPECT_TRUE(map.addInfluence(1, 6, 0.0f));
    EXPECT_TRUE(map.addInfluence(1, 7, 0.0f));
    // The fifth pair for entry 1 is refused, and its count stays at 4.
    EXPECT_FALSE(map.addInfluence(1, 8, 0.0f));
    EXPECT_EQ(map.entries[1].count, 4);
    // With two entries, 5 is past the next entry and -1 is negative, so neither adds anything.
    EXPECT_FALSE(map.addInfluence(5, 0, 1.0f));
    EXPECT_FALSE(map.addInfluence(-1, 0, 1.0f));
    EXPECT_EQ(map.entries.count, 2);
}

TEST_F(BlendMapFixture, CreateFromDataReadsRecordsAndRefusesBadOnes) {
    // Entry 1's record holds three pairs but says two are used, so the third pair is ignored. The
    // 8 in data matches the padding MakeRecords writes, and the 2 matches the record count.
    std::vector<unsigned char> bytes = MakeRecords({{{2, 1.0f}}, {{0, 0.5f}, {1, 0.5f}, {9, 9.0f}}}, {1, 2});
    TransformBlendMapData data = {8, 2};
    std::unique_ptr<TransformBlendMap> map(TransformBlendMap::CreateFromData(&data, bytes.data(), u32(bytes.size())));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->entries.count, 2);
    EXPECT_EQ(map->entries[0].count, 1);
    EXPECT_EQ(map->entries[0].influences[0].source, 2);
    EXPECT_EQ(map->entries[1].count, 2);  // only the used pairs
    EXPECT_EQ(map->entries[1].influences[1].source, 1);

    // The duplicate has its own entry storage, with bytes equal to the original.
    std::unique_ptr<TransformBlendMap> copy(TransformBlendMap::CreateDuplicate(map.get()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->entries.count, 2);
    EXPECT_EQ(std::memcmp(copy->entries.items, map->entries.items, sizeof(TransformBlendMap::Entry) * 2), 0);
    EXPECT_NE(copy->entries.items, map->entries.items);

    // A record of no pairs would shift every later entry; more than four do not fit.
    for (int used : {0, 5, -1}) {
        std::vector<unsigned char> bad = MakeRecords({{{0, 1.0f}}, {{1, 1.0f}}}, {1, used});
        // Used counts of 0, 5 and -1 each make the whole load fail and log a line containing
        // "influences".
        EXPECT_EQ(TransformBlendMap::CreateFromData(&data, bad.data()), nullptr) << used;
        EXPECT_NE(std::string(gLogManager->getLastLog()).find("influences"), std::string::npos);
    }
    TransformBlendMapData negative = {8, -3};
    EXPECT_EQ(TransformBlendMap::CreateFromData(&negative, bytes.data()), nullptr);
    TransformBlendMapData tooMany = {8, 3};
    // Three records need 8 + 3 × 36 = 116 bytes, but the image holds 8 + 2 × 36 = 80, so the load
    // fails once the size is given.
    EXPECT_EQ(TransformBlendMap::CreateFromData(&tooMany, bytes.data(), u32(bytes.size())), nullptr);
    TransformBlendMapData empty = {8, 0};
    // Zero records give an empty map, not nullptr.
    std::unique_ptr<TransformBlendMap> none(TransformBlendMap::CreateFromData(&empty, bytes.data()));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->entries.count, 0);
}

TEST_F(BlendMapFixture, ApplyBlendsWeightedMatrices) {
    FlexArray<TransformMatrix> in;
    TransformMatrix scaledTurn;
    scaledTurn.buildRoll(0.5f);
    for (int i = 0; i < 12; ++i)
        if (i % 5 != 3) scaledTurn.m[i] *= 2.0f;
    scaledTurn.setTranslation(Vector3(7, 8, 9));
    in.append(Translated(Vector3(2, 0, 0)));
    in.append(Translated(Vector3(4, 0, 0)));
    in.append(scaledTurn);

    TransformBlendMap map;
    map.addInfluence(0, 2, 0.5f);  // one influence: a plain copy, whatever its weight
    map.addInfluence(1, 0, 0.5f);
    map.addInfluence(1, 1, 0.5f);
    map.addInfluence(2, 0, 0.25f);  // weights are not normalised
    map.addInfluence(2, 1, 0.25f);
    map.addInfluence(3, 9, 1.0f);  // a source past the input list: the identity
    map.addInfluence(4, 1, 1.0f);
    map.addInfluence(4, 9, 1.0f);

    FlexArray<TransformMatrix> out;
    out.append(gIdentityMatrix);  // emptied first
    map.applyNormal(&out, in);
    ASSERT_EQ(out.count, 5);
    ExpectMatrixNear(out[0], scaledTurn, 0.0f);
    // Entry 1: 0.5 × (2, 0, 0) + 0.5 × (4, 0, 0) = (3, 0, 0).
    ExpectVectorNear(out[1].getTranslation(), Vector3(3, 0, 0));
    ExpectMatrixNear(out[1], Translated(Vector3(3, 0, 0)));
    // Entry 2: 0.25 × 2 + 0.25 × 4 = 1.5. The rotation part is weighted too, so m[0] = 0.25 + 0.25
    // = 0.5, while m[15] stays 1.
    ExpectVectorNear(out[2].getTranslation(), Vector3(1.5f, 0, 0));
    EXPECT_FLOAT_EQ(out[2].m[0], 0.5f);
    EXPECT_EQ(out[2].m[15], 1.0f);
    ExpectMatrixNear(out[3], gIdentityMatrix, 0.0f);
    // Entry 4 pairs source 1 with an out-of-range source, and the result must equal in[1] exactly,
    // so that pair adds nothing.
    ExpectMatrixNear(out[4], in[1], 0.0f);

    FlexArray<TransformMatrix> scaled;
    map.applyScaled(&scaled, in);
    ASSERT_EQ(scaled.count, 5);
    // Every blended entry here mixes only unscaled translations, and the scaled source appears
    // only as a plain copy, so applyScaled must match applyNormal byte for byte.
    EXPECT_EQ(std::memcmp(scaled.items, out.items, sizeof(TransformMatrix) * 5), 0);
}

TEST(MatrixBlend, NormalAndScaled) {
    Transform a, b;
    a.set(Vector3(1, 0, 0), AxisAngle(Vector3(0, 0, 1), 0.2f), Vector3(2, 2, 2));
    b.set(Vector3(3, 4, 0), AxisAngle(Vector3(0, 0, 1), 1.0f), Vector3(4, 4, 4));
    TransformMatrix out;

    // Scaled: scale 2 and 4 at t = 0.5 give 3 on every axis, halfway turn, mean translation.
    Matrix_BlendScaled(&out, a.asMatrix(), b.asMatrix(), 0.5f);
    ExpectVectorNear(out.getScale(), Vector3(3, 3, 3), 1e-5f);
    Transform got(out);
    // The turns of 0.2 and 1.0 about z meet halfway at 0.6, and the translations (1, 0, 0) and (3,
    // 4, 0) average to (2, 2, 0).
    ExpectSameRotation(got.orientation, AxisAngle(Vector3(0, 0, 1), 0.6f));
    ExpectVectorNear(got.translation, Vector3(2, 2, 0));
    // The fourth column stays (0, 0, 0, 1).
    EXPECT_EQ(out.m[3], 0.0f);
    EXPECT_EQ(out.m[15], 1.0f);

    // Normal at t = 0: a's rotation and translation, without a's scale.
    Transform unitA = a;
    unitA.setScale(Vector3(1, 1, 1));
    Matrix_BlendNormal(&out, unitA.asMatrix(), b.asMatrix(), 0.0f);
    ExpectMatrixNear(out, unitA.asMatrix(), 1e-5f);
    // Blending two unit-scaled matrices leaves the axes at unit length.
    EXPECT_FALSE(out.isScaled());
    // At t = 1 the result is b alone, here a pure translation by (5, 0, 0).
    Matrix_BlendNormal(&out, unitA.asMatrix(), Translated(Vector3(5, 0, 0)), 1.0f);
    ExpectVectorNear(out.getTranslation(), Vector3(5, 0, 0));
    ExpectMatrixNear(out, Translated(Vector3(5, 0, 0)), 1e-5f);

    // A zero-length axis row does not divide by zero.
    TransformMatrix flat = a.asMatrix();
    flat.m[4] = flat.m[5] = flat.m[6] = 0.0f;
    Matrix_BlendScaled(&out, flat, b.asMatrix(), 0.5f);
    for (float v : out.m) EXPECT_TRUE(std::isfinite(v));
    // The y axis row of length 0, blended with b's scale of 4 at t = 0.5, gives (0 + 4) / 2 = 2.
    EXPECT_NEAR(out.getScale().y, 2.0f, 1e-4f);
}
