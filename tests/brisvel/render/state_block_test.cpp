// Named shader constants.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/ShaderStateBlock.h"

using namespace brisvel;

namespace {

// Each test runs inside a kernel begun in SetUp and ended in TearDown, with a freshly constructed
// block member.
class StateBlockTest : public ::testing::Test {
protected:
    void SetUp() override { Kernel_Begin(KernelConfig()); }
    void TearDown() override { Kernel_End(); }
    ShaderStateBlock block;
};

}  // namespace

TEST_F(StateBlockTest, NamesKeepOneRecordAndTheirSlots) {
    const Vector4 list[3] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    // The three listed vectors take slots 0 to 2, so the next new name starts at slot 3.
    block.setVectorList("lights", list, 3);
    block.setVector("tint", Vector4(9, 8, 7, 6));
    // Setting an existing name overwrites its value in place: two records, not three.
    block.setVector("tint", Vector4(5, 5, 5, 5));
    ASSERT_EQ(block.getNumUniforms(), 2);
    const ShaderStateBlock::Uniform* tint = block.findUniform("tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->index, 3u);
    EXPECT_EQ(tint->type, u32(ShaderStateBlock::kUniformVector));
    EXPECT_EQ(block.findUniform("lights")->type, u32(ShaderStateBlock::kUniformVectorList));
    // Value index 1 is the second record, tint, holding the last value set.
    EXPECT_EQ(*static_cast<const Vector4*>(block.getUniformValueAt(1)), Vector4(5, 5, 5, 5));

    Matrix m;
    m.m[12] = 4;
    block.setMatrix("shadow", m);
    EXPECT_FLOAT_EQ(static_cast<const Matrix*>(block.getUniformValueAt(2))->m[12], 4.0f);

    // clear empties both records and slots, so the next new name starts again at slot 0.
    block.clear();
    EXPECT_TRUE(block.isEmpty());
    block.setVector("again", Vector4());
    EXPECT_EQ(block.findUniform("again")->index, 0u);
}

TEST_F(StateBlockTest, ALongerListForAnExistingNameStaysInItsSlots) {
    const Vector4 two[2] = {{1, 1, 1, 1}, {2, 2, 2, 2}};
    const Vector4 five[5] = {{10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}, {13, 0, 0, 0}, {14, 0, 0, 0}};
    block.setVectorList("a", two, 2);
    block.setVector("b", Vector4(7, 7, 7, 7));
    // "a" keeps its two slots: only five[0] and five[1] are written, b's slot 2 is untouched and
    // no slot is added.
    block.setVectorList("a", five, 5);
    EXPECT_EQ(block.getNumVectors(), 3) << "no vectors were written past the list";
    EXPECT_EQ(block.getVectors()[0], five[0]);
    EXPECT_EQ(block.getVectors()[1], five[1]);
    EXPECT_EQ(block.getVectors()[2], Vector4(7, 7, 7, 7)) << "the neighbour keeps its value";
    // A shorter list overwrites only its own slots.
    block.setVectorList("a", two, 1);
    EXPECT_EQ(block.getVectors()[1], five[1]);
}

TEST_F(StateBlockTest, ANewNameWithoutVectorsIsNotStored) {
    // A record with no value would send a vector from past the stored ones.
    const Vector4 one[1] = {{1, 2, 3, 4}};
    // A count of 0, a negative count and a null list each leave a new name unstored.
    block.setVectorList("empty", one, 0);
    block.setVectorList("negative", one, -2);
    block.setVectorList("nothing", nullptr, 3);
    EXPECT_TRUE(block.isEmpty());
    EXPECT_EQ(block.getNumVectors(), 0);
    // A name that exists keeps its value when given none.
    block.setVector("kept", one[0]);
    block.setVectorList("kept", nullptr, 1);
    block.setVectorList("kept", one, 0);
    EXPECT_EQ(*static_cast<const Vector4*>(block.getUniformValueAt(0)), one[0]);
}

TEST_F(StateBlockTest, NamesOfThirtyOneCharactersFitAndLongerOnesStop) {
    const std::string fits(31, 'n');
    block.setVector(fits.c_str(), Vector4());
    ASSERT_NE(block.findUniform(fits.c_str()), nullptr);
    std::string message;
    const std::string tooLong(32, 'x');
    // A 32-character name panics; the message is captured but not compared.
    EXPECT_TRUE(testsupport::CatchPanic([&] { block.setVector(tooLong.c_str(), Vector4()); }, &message));
}

TEST_F(StateBlockTest, CopyMakesAnEqualBlock) {
    block.setVector("v", Vector4(1, 2, 3, 4));
    block.setMatrix("m", Matrix());
    ShaderStateBlock copy;
    copy.setVector("old", Vector4());
    // copyFrom replaces copy's own contents: "old" disappears and block's two records take its
    // place.
    copy.copyFrom(block);
    EXPECT_EQ(copy.getNumUniforms(), 2);
    EXPECT_EQ(copy.findUniform("old"), nullptr);
    EXPECT_EQ(*static_cast<const Vector4*>(copy.getUniformValueAt(0)), Vector4(1, 2, 3, 4));
}
