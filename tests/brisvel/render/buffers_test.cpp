// Vertex declarations and buffers: the shared declaration list, strides and
// vertex types, device elements, buffer usage, locking and model records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/render/dx9/VertexBufferDX9.h"

using namespace brisvel;
using rendertest::RecordingFixture;

namespace {

using BuffersTest = RecordingFixture;

}  // namespace

// LoadByComponents returns the declaration already loaded when an identical component list exists,
// and each call takes a reference that release must balance. The swapped list holds the same
// entries in a different order, so order is part of the match and that list gets a declaration of
// its own.
TEST_F(BuffersTest, DeclarationsAreSharedByEqualComponentLists) {
    const VertexComponent flat[] = {{0, 7, 3, 0}, {6, 2, 4, 12}};
    VertexDeclaration* again = VertexDeclaration::LoadByComponents(flat, 2);
    EXPECT_EQ(again, gFlatVertexFormat);
    again->release();
    const VertexComponent swapped[] = {{6, 2, 4, 12}, {0, 7, 3, 0}};
    VertexDeclaration* other = VertexDeclaration::LoadByComponents(swapped, 2);
    EXPECT_NE(other, gFlatVertexFormat) << "order matters";
    // The count is taken while other is still held. Expecting it to fall by one shows that
    // releasing the last reference removes the declaration from the shared list.
    int before = VertexDeclaration::GetNumDeclarations();
    other->release();
    EXPECT_EQ(VertexDeclaration::GetNumDeclarations(), before - 1);

    // LoadByType resolves a vertex type to one of the global formats and also hands out a
    // reference that must be released.
    VertexDeclaration* byType = VertexDeclaration::LoadByType(kVertexTypeNormal);
    EXPECT_EQ(byType, gNormalVertexFormat);
    byType->release();
    std::string message;
    // An unknown type panics instead of returning null, and the search matches the panic text
    // exactly as the library writes it.
    EXPECT_TRUE(testsupport::CatchPanic([] { VertexDeclaration::LoadByType(9); }, &message));
    EXPECT_NE(message.find("render: failed to find vertex delcaration for type 9"), std::string::npos);
}

// The expected strides fit the end of the furthest component rounded up to a multiple of four: a
// one-byte component at offset 20 ends at 21 and gives 24, and one at offset 0 gives 4. Only the
// first two layouts are recognised as vertex types; the third differs from the second only in its
// texture coordinate components and is classed as other.
TEST_F(BuffersTest, StrideAndVertexTypeFollowTheComponents) {
    struct Case {
        std::vector<VertexComponent> components;
        int stride;
        VertexType type;
    };
    const Case cases[] = {
        {{{0, 7, 3, 0}, {6, 2, 4, 12}, {4, 7, 2, 16}}, 24, kVertexTypeTexture},
        {{{0, 7, 3, 0}, {1, 7, 3, 12}, {4, 7, 2, 24}}, 32, kVertexTypeNormal},
        {{{0, 7, 3, 0}, {1, 7, 3, 12}, {4, 9, 2, 24}, {5, 9, 2, 28}}, 32, kVertexTypeOther},
        {{{0, 7, 3, 0}, {6, 2, 4, 12}}, 16, kVertexTypeOther},
        {{{0, 7, 3, 0}, {8, 2, 1, 20}}, 24, kVertexTypeOther},
        {{{8, 2, 1, 0}}, 4, kVertexTypeOther},
    };
    for (const Case& c : cases) {
        VertexDeclaration* d = VertexDeclaration::LoadByComponents(c.components.data(), int(c.components.size()));
        EXPECT_EQ(d->getStride(), c.stride);
        EXPECT_EQ(d->getVertexType(), c.type);
        d->release();
    }
    // getNumIndices takes the count of the blend-indices component, four here. With only a colour
    // and a blend-weight beside the position, there are no texture coordinates.
    const VertexComponent skinned[] = {{0, 7, 3, 0}, {8, 2, 4, 12}, {9, 2, 4, 16}, {6, 2, 4, 20}};
    VertexDeclaration* d = VertexDeclaration::LoadByComponents(skinned, 4);
    EXPECT_EQ(d->getNumIndices(), 4);
    EXPECT_EQ(d->getNumColors(), 1);
    EXPECT_EQ(d->getNumTexCoords(), 0);
    d->release();
    std::string message;
    // A data type outside the known set makes LoadByComponents panic with the offending value in
    // the message.
    const VertexComponent bad[] = {{0, 8, 3, 0}};
    EXPECT_TRUE(testsupport::CatchPanic([&] { VertexDeclaration::LoadByComponents(bad, 1); }, &message));
    EXPECT_NE(message.find("VertexBuffer: invalid data type 8"), std::string::npos);
}

// Each single-component declaration must cause exactly one CreateVertexDeclaration call. The last
// two cases show that a type and count with no device equivalent are sent as UNUSED instead of
// being rejected.
TEST_F(BuffersTest, ComponentsBecomeDeviceElements) {
    struct Case {
        VertexComponent component;
        const char* element;
    };
    const Case cases[] = {
        {{0, 7, 3, 0}, "POSITION0 FLOAT3 @0"},      {{6, 2, 4, 12}, "COLOR0 D3DCOLOR @12"},
        {{7, 2, 4, 16}, "COLOR1 D3DCOLOR @16"},     {{8, 2, 4, 4}, "BLENDINDICES0 UBYTE4 @4"},
        {{5, 7, 2, 8}, "TEXCOORD1 FLOAT2 @8"},      {{4, 9, 2, 8}, "TEXCOORD0 FLOAT16_2 @8"},
        {{1, 9, 3, 8}, "NORMAL0 FLOAT16_4 @8"},     {{2, 3, 2, 8}, "TANGENT0 SHORT2 @8"},
        {{9, 7, 5, 8}, "BLENDWEIGHT0 UNUSED @8"},   {{3, 3, 4, 8}, "BINORMAL0 UNUSED @8"},
    };
    for (const Case& c : cases) {
        // Marking before each load is what lets the one-call assertion ignore calls from earlier
        // iterations.
        mark();
        VertexDeclaration* d = VertexDeclaration::LoadByComponents(&c.component, 1);
        std::vector<std::string> made = calls("CreateVertexDeclaration");
        ASSERT_EQ(made.size(), 1u) << c.element;
        // Only the text up to the first closing parenthesis is compared, so whatever the recorder
        // writes after it does not matter.
        EXPECT_EQ(made[0].substr(0, made[0].find(')') + 1), std::string("CreateVertexDeclaration(") + c.element + ")");
        d->release();
    }
}

// Read and write access together yield no lock flags, so such a lock neither discards nor promises
// read-only use; only write access on its own discards.
TEST_F(BuffersTest, FlagsChooseUsagePoolAndLockMode) {
    EXPECT_EQ(BufferDX9_GetUsage(0), 0u);
    EXPECT_EQ(BufferDX9_GetUsage(kBufferWritable), u32(gpu::kUsageWriteOnly));
    EXPECT_EQ(BufferDX9_GetUsage(kBufferWritable | kBufferRewritten), u32(gpu::kUsageDynamic));
    EXPECT_EQ(BufferDX9_GetPool(kBufferSystemMemory), u32(gpu::kPoolSystemMem));
    EXPECT_EQ(BufferDX9_GetPool(kBufferWritable), u32(gpu::kPoolManaged));
    EXPECT_EQ(BufferDX9_GetLockFlags(kAccessRead), u32(gpu::kLockReadOnly));
    EXPECT_EQ(BufferDX9_GetLockFlags(kAccessRead | kAccessWrite), 0u);
    EXPECT_EQ(BufferDX9_GetLockFlags(kAccessWrite), u32(gpu::kLockDiscard));

    mark();
    IndexBuffer* ib = IndexBuffer::CreateEmpty(6, kDataTypeIndex32, kBufferWritable | kBufferRewritten);
    // Six 32-bit indices give the size of 24. The 41-character prefix covers the size, the usage,
    // the index format and the first letter of the pool.
    EXPECT_EQ(calls("CreateIndexBuffer")[0].substr(0, 41), "CreateIndexBuffer(24, DYNAMIC, INDEX32, M");
    EXPECT_EQ(ib->getMemoryUsage(0), 56u);
    EXPECT_EQ(ib->getMemoryUsage(1), 0u);
    ASSERT_NE(ib->lock(kAccessWrite), nullptr);
    EXPECT_TRUE(ib->isLocked());
    ib->unlock();
    EXPECT_FALSE(ib->isLocked());
    // The lock just taken with write access is the last Lock call, and its mode is read from that
    // call's final eight characters.
    EXPECT_EQ(calls("Lock").back().substr(calls("Lock").back().size() - 8), "DISCARD)");
    ib->release();

    std::string message;
    // An invalid index type panics at creation rather than giving a null buffer.
    EXPECT_TRUE(testsupport::CatchPanic([] { IndexBuffer::CreateEmpty(3, 5, 0); }, &message));
    EXPECT_NE(message.find("invalid index type 5"), std::string::npos);
}

// CreateFromMemory copies the source into the device buffer at creation: three 16-bit indices make
// six bytes, which must match byte for byte.
TEST_F(BuffersTest, MemoryCopiesLandInTheDeviceBuffer) {
    const u16 indices[3] = {7, 8, 9};
    IndexBuffer* ib = IndexBuffer::CreateFromMemory(indices, 3, kDataTypeIndex16, 0);
    const std::vector<u8>* bytes = gpu::RecordedContents(static_cast<IndexBufferDX9*>(ib)->getDeviceBuffer());
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->size(), 6u);
    EXPECT_EQ(std::memcmp(bytes->data(), indices, 6), 0);
    ib->release();
}

TEST_F(BuffersTest, ModelRecordsMakeBuffers) {
    // Two vertices of position (float x 3), blend indices (4 bytes) and a colour.
    struct StoredVertex {
        f32 x, y, z;
        u8 indices[4];
        u32 color;
    };
    // The image is the header followed directly by the packed vertices, which is why
    // verticesOffset equals sizeof(VertexData).
    std::vector<u8> file(sizeof(VertexData) + 2 * sizeof(StoredVertex));
    VertexData record;
    std::memset(&record, 0, sizeof record);
    record.components[0] = {0, 7, 3, 0};
    record.components[1] = {8, 2, 4, 12};
    record.components[2] = {6, 2, 4, 16};
    record.numComponents = 3;
    record.verticesOffset = sizeof(VertexData);
    record.numVertices = 2;
    record.bytesPerVertex = sizeof(StoredVertex);
    record.flags[1] = 1;
    record.positionScale = 2.0f;
    record.texCoordScale = 0.5f;
    StoredVertex stored[2] = {{1, 2, 3, {4, 5, 6, 7}, 0xFF00FF00}, {8, 9, 10, {11, 12, 13, 14}, 0xFFFF0000}};
    std::memcpy(file.data(), &record, sizeof record);
    std::memcpy(file.data() + sizeof record, stored, sizeof stored);

    // For this record CreateFromData adds kBufferRewritten to the requested writable flag. Its
    // stride of 20 equals bytesPerVertex: 12 position bytes, 4 index bytes and a 4-byte colour.
    VertexBuffer* full = VertexBuffer::CreateFromData(&record, file.data(), kBufferWritable);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getFlags(), u32(kBufferWritable | kBufferRewritten));
    EXPECT_EQ(full->getDeclaration()->getStride(), 20);
    EXPECT_FLOAT_EQ(full->positionScale, 2.0f);
    EXPECT_TRUE(full->hasIndices());
    full->release();

    // The positions-only buffer keeps the position and blend-indices components and drops the
    // colour. The stride therefore falls to 16 and the two vertices are repacked into 32 bytes,
    // and the texture coordinate scale returns to 1 whatever the record holds.
    VertexBuffer* positions = VertexBuffer::CreateUsingOnlyPositionsFromData(&record, file.data());
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions->getDeclaration()->getNumComponents(), 2);
    EXPECT_EQ(positions->getDeclaration()->getStride(), 16);
    EXPECT_FLOAT_EQ(positions->texCoordScale, 1.0f);
    const std::vector<u8>* bytes = gpu::RecordedContents(static_cast<VertexBufferDX9*>(positions)->getDeviceBuffer());
    ASSERT_EQ(bytes->size(), 32u);
    // The second vertex starts at byte 16: its x is 8, and its first blend index, 11, sits 12
    // bytes further on. memcpy reads the float without relying on the byte vector's alignment.
    f32 x;
    std::memcpy(&x, bytes->data() + 16, 4);
    EXPECT_FLOAT_EQ(x, 8.0f);
    EXPECT_EQ((*bytes)[16 + 12], 11) << "blend indices follow the position";
    positions->release();

    // With a component count beyond the record's array, CreateFromData returns null.
    record.numComponents = 9;  // more than a record holds
    EXPECT_EQ(VertexBuffer::CreateFromData(&record, file.data(), 0), nullptr);
}
