/*
 * Builds, shares and classifies vertex layouts, and creates vertex and index buffers from stored
 * mesh records. Every live VertexDeclaration sits in one registry: the constructor adds it, the
 * destructor removes it, and LoadByComponents and LoadByType search it and add a reference to any
 * match, so equal layouts are shared. Vertex buffers hold a reference to their declaration and use
 * its stride and offsets to read their CPU copy. CreateUsingOnlyPositionsFromData repacks a record
 * into a smaller layout that keeps only positions and, when present, blend indices and weights.
 */
#include "brisvel/render/VertexDeclaration.h"

#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"

namespace brisvel {

namespace {

// A function-local static, so the registry exists before the first declaration is built, whatever
// the order of initialisation.
FlexArray<VertexDeclaration*>& DeclarationList() {
    static FlexArray<VertexDeclaration*> list;
    return list;
}

int CheckedElementSize(int dataType) {
    int size = VertexComponent_GetElementSize(dataType);
    // A size of 0 means an unknown type; the program stops here rather than build a stride from
    // it.
    if (size == 0) Kernel_Panic("VertexBuffer: invalid data type %d", dataType);
    return size;
}

// This rounds up to a multiple of 4 by adding 3 and clearing the low two bits: 3 becomes 4, 5
// becomes 8 and 8 stays 8.
int RoundUp4(int n) { return (n + 3) & ~3; }

// Bytes copyComponent moves for one component: 1- and 2-byte types rounded up
// to a multiple of 4, 4-byte types exactly; 0 for other types.
int CopySize(int dataType, int count) {
    // Examples: type 1 with count 3 moves 4 bytes, type 3 with count 3 moves 8, and type 5 with
    // count 3 moves 12.
    switch (VertexComponent_GetElementSize(dataType)) {
    case 1: return RoundUp4(count);
    case 2: return RoundUp4(count * 2);
    case 4: return count * 4;
    default: return 0;
    }
}

}  // namespace

int VertexComponent_GetElementSize(int dataType) {
    // Types 1 and 2 are one byte, types 3, 4 and 9 are two bytes, and types 5, 6 and 7 are four
    // bytes. Type 8 and every other value give 0.
    switch (dataType) {
    case 1:
    case 2: return 1;
    case 3:
    case 4:
    case 9: return 2;
    case 5:
    case 6:
    case 7: return 4;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// VertexDeclaration

VertexDeclaration::VertexDeclaration(const VertexComponent* list, int count) {
    // -1 marks a slot with no component, which getComponent turns into null.
    for (i32& p : positions) p = -1;
    int maxEnd = 0;
    for (int i = 0; i < count; ++i) {
        const VertexComponent& c = list[i];
        components.append(c);
        // Each component takes at least 4 bytes.
        int size = CheckedElementSize(c.dataType) * c.count;
        // The stride is the furthest end of any component. For position floats x3 at 0, colour
        // bytes x4 at 12 and texture coordinates floats x2 at 16, the ends are 12, 16 and 24, so
        // the stride is 24.
        int end = c.offset + (size < 4 ? 4 : size);
        if (end > maxEnd) maxEnd = end;
        // A component with an out-of-range index still counts in the list and the stride, but
        // getComponent and the mask cannot reach it.
        if (c.index < 0 || c.index >= kVertexComponentCount) {
            Kernel_Log("render: vertex component index %d out of range", c.index);
            continue;
        }
        // If two components share an index, the later one wins the slot.
        positions[c.index] = i;
        componentMask |= 1u << c.index;
    }
    stride = maxEnd < 4 ? 4 : maxEnd;
    // Classification needs the final stride, so it runs after the loop.
    vertexType = calcVertexType();
    DeclarationList().append(this);
}

VertexDeclaration::~VertexDeclaration() {
    FlexArray<VertexDeclaration*>& list = DeclarationList();
    int i = list.indexOf(this);
    if (i >= 0) {
        // The removed entry is replaced by the last one, so the registry order is not kept.
        list[i] = list[list.count - 1];
        --list.count;
    }
}

int VertexDeclaration::GetNumDeclarations() { return DeclarationList().count; }

VertexType VertexDeclaration::calcVertexType() const {
    const VertexComponent* pos = getComponent(kVertexPosition);
    const VertexComponent* uv = getComponent(kVertexTexCoord0);
    // Only the two exact layouts below are classified; any other stride, offset or type gives
    // kVertexTypeOther.
    if (stride == 32) {
        const VertexComponent* normal = getComponent(kVertexNormal);
        if (pos && pos->offset == 0 && pos->dataType == kDataTypeFloat && normal && normal->offset == 12 &&
            normal->dataType == kDataTypeFloat && uv && uv->offset == 24)
            return uv->dataType == kDataTypeFloat ? kVertexTypeNormal : kVertexTypeOther;
        return kVertexTypeOther;
    }
    if (stride == 24) {
        const VertexComponent* color = getComponent(kVertexColor0);
        if (pos && pos->offset == 0 && pos->dataType == kDataTypeFloat && color && color->offset == 12 &&
            color->dataType == kDataTypeUByte && uv && uv->offset == 16)
            return uv->dataType == kDataTypeFloat ? kVertexTypeTexture : kVertexTypeOther;
        return kVertexTypeOther;
    }
    return kVertexTypeOther;
}

VertexDeclaration* VertexDeclaration::LoadByComponents(const VertexComponent* list, int count) {
    for (VertexDeclaration* d : DeclarationList()) {
        // Matching is exact and in order, so the same components listed in another order create a
        // separate declaration.
        if (d->matchesComponents(list, count)) {
            d->addReference();
            return d;
        }
    }
    return CreateFromComponents(list, count);
}

VertexDeclaration* VertexDeclaration::LoadByType(VertexType type) {
    for (VertexDeclaration* d : DeclarationList()) {
        if (d->vertexType == type) {
            d->addReference();
            return d;
        }
    }
    // The program stops when no live declaration has the requested type.
    Kernel_Panic("render: failed to find vertex delcaration for type %d", type);
}

VertexDeclaration* VertexDeclaration::LoadUsingOnlyPositionComponents(const VertexComponentData* records, int count) {
    const VertexComponentData* pos = nullptr;
    const VertexComponentData* indices = nullptr;
    const VertexComponentData* weights = nullptr;
    for (int i = 0; i < count; ++i) {
        // Only the first record for each index is used.
        if (records[i].index == kVertexPosition && !pos) pos = &records[i];
        if (records[i].index == kVertexBlendIndices && !indices) indices = &records[i];
        if (records[i].index == kVertexBlendWeights && !weights) weights = &records[i];
    }
    if (!pos) {
        Kernel_Log("render: vertex data without positions");
        return nullptr;
    }
    VertexComponent list[3];
    int n = 0;
    int offset = 0;
    // Positions always sit at offset 0, which getPositionAt relies on when it reads a vertex.
    list[n++] = VertexComponent{kVertexPosition, pos->dataType, pos->count, 0};
    // Each component takes the bytes copyComponent moves, so that none overlaps the next.
    offset += CopySize(pos->dataType, pos->count);
    if (indices) {
        list[n++] = VertexComponent{kVertexBlendIndices, indices->dataType, indices->count, offset};
        offset += CopySize(indices->dataType, indices->count);
        // Weights are kept only together with blend indices.
        if (weights) {
            // CopySize is never called for weights here, so their type is checked directly against
            // the types with a known size.
            if (weights->dataType < 1 || weights->dataType > 9 || weights->dataType == 8)
                Kernel_Panic("VertexBuffer: invalid data type %d", weights->dataType);
            list[n++] = VertexComponent{kVertexBlendWeights, weights->dataType, weights->count, offset};
        }
    }
    // The packed list goes through LoadByComponents, so an identical declaration already alive is
    // shared.
    return LoadByComponents(list, n);
}

bool VertexDeclaration::matchesComponents(const VertexComponent* list, int count) const {
    if (count != components.count) return false;
    for (int i = 0; i < count; ++i)
        if (!(components[i] == list[i])) return false;
    return true;
}

const VertexComponent* VertexDeclaration::getComponent(VertexComponentIndex index) const {
    // Null when the index is outside the table or no component holds it.
    if (index < 0 || index >= kVertexComponentCount || positions[index] < 0) return nullptr;
    return &components[positions[index]];
}

int VertexDeclaration::getNumTexCoords() const {
    return (getComponent(kVertexTexCoord0) ? 1 : 0) + (getComponent(kVertexTexCoord1) ? 1 : 0);
}

int VertexDeclaration::getNumColors() const {
    return (getComponent(kVertexColor0) ? 1 : 0) + (getComponent(kVertexColor1) ? 1 : 0);
}

int VertexDeclaration::getNumIndices() const {
    const VertexComponent* c = getComponent(kVertexBlendIndices);
    return c ? c->count : 0;
}

// ---------------------------------------------------------------------------
// VertexBuffer

VertexBuffer::VertexBuffer(VertexDeclaration* d, BufferObjectFlags f) : declaration(d), flags(f) {
    // This reference is dropped in the destructor, so the declaration outlives the buffer.
    if (declaration) declaration->addReference();
}

VertexBuffer::~VertexBuffer() {
    if (declaration) declaration->release();
    Memory_Free(cpuCopy);
}

bool VertexBuffer::hasNormals() const { return declaration && declaration->getComponent(kVertexNormal); }

bool VertexBuffer::hasIndices() const { return declaration && declaration->getComponent(kVertexBlendIndices); }

VertexType VertexBuffer::getVertexType() const { return declaration ? declaration->getVertexType() : kVertexTypeOther; }

void VertexBuffer::getPositionAt(Vector3* out, int i) const {
    *out = Vector3();
    // Reads three f32 values at the start of vertex i. Without a CPU copy or a declaration, or for
    // an index outside 0 to numVertices - 1, the result stays the zero vector.
    if (!cpuCopy || !declaration || i < 0 || i >= numVertices) return;
    const f32* p = reinterpret_cast<const f32*>(cpuCopy + size_t(i) * size_t(declaration->getStride()));
    *out = Vector3(p[0], p[1], p[2]);
}

void VertexBuffer::getNormalAt(Vector3* out, int i) const {
    *out = Vector3();
    const VertexComponent* c = declaration ? declaration->getComponent(kVertexNormal) : nullptr;
    if (!cpuCopy || !c || i < 0 || i >= numVertices) return;
    // Reads three f32 values at the normal's offset within vertex i; a missing normal component
    // gives the zero vector.
    const f32* p = reinterpret_cast<const f32*>(cpuCopy + size_t(i) * size_t(declaration->getStride()) + size_t(c->offset));
    *out = Vector3(p[0], p[1], p[2]);
}

unsigned VertexBuffer::getMemoryUsage(int region) const {
    if (region == 1) return 0;
    // Region 1 counts nothing. Otherwise a stride of 24 with 100 vertices reports 24 * 100 + 40 =
    // 2440.
    return unsigned((declaration ? declaration->getStride() : 0) * numVertices + 40);
}

void VertexBuffer::bind() {
    // The buffer is bound to the global device together with its format, its position scale and
    // the scale of texture coordinate set 0.
    RenderDevice* d = gRenderDevice;
    d->setVertexFormat(declaration);
    d->setVertexBuffer(this);
    d->setPositionScale(positionScale);
    d->setTexCoordScale(0, texCoordScale);
}

VertexBuffer* VertexBuffer::CreateFromData(const VertexData* record, const unsigned char* base, BufferObjectFlags flags) {
    int count = record->numComponents;
    // Records are limited to 8 components, the size of the local list below.
    if (count < 0 || count > 8 || record->numVertices < 0) {
        Kernel_Log("render: invalid vertex record (%d components, %d vertices)", count, record->numVertices);
        return nullptr;
    }
    VertexComponent list[8];
    for (int i = 0; i < count; ++i) {
        const VertexComponentData& c = record->components[i];
        list[i] = VertexComponent{c.index, c.dataType, c.count, c.offset};
    }
    VertexDeclaration* declaration = VertexDeclaration::LoadByComponents(list, count);
    // Bit 0 of the record's second flag byte adds kBufferRewritten to the caller's flags.
    if (record->flags[1] & 1) flags |= kBufferRewritten;
    VertexBuffer* vb = CreateFromMemory(base + record->verticesOffset, record->numVertices, declaration, flags);
    if (vb) {
        vb->positionScale = record->positionScale;
        vb->texCoordScale = record->texCoordScale;
    }
    // The reference LoadByComponents took is dropped here, whether or not a buffer was made.
    declaration->release();
    return vb;
}

VertexBuffer* VertexBuffer::CreateUsingOnlyPositionsFromData(const VertexData* record, const unsigned char* base) {
    int count = record->numComponents;
    if (count < 0 || count > 8 || record->numVertices < 0) {
        Kernel_Log("render: invalid vertex record (%d components, %d vertices)", count, record->numVertices);
        return nullptr;
    }
    VertexDeclaration* declaration = VertexDeclaration::LoadUsingOnlyPositionComponents(record->components, count);
    if (!declaration) return nullptr;
    int stride = declaration->getStride();
    size_t bytes = size_t(stride) * size_t(record->numVertices);
    // At least one byte is allocated for a record with no vertices. The memset still clears only
    // the real size.
    u8* packed = static_cast<u8*>(Memory_Alloc(bytes ? bytes : 1, __FILE__, __LINE__));
    // Zero-filling leaves the padding that CopySize adds, and any unused slot, as zero bytes.
    std::memset(packed, 0, bytes);
    static const VertexComponentIndex kCopied[3] = {kVertexPosition, kVertexBlendIndices, kVertexBlendWeights};
    for (VertexComponentIndex index : kCopied) {
        const VertexComponentData* stored = nullptr;
        for (int i = 0; i < count && !stored; ++i)
            if (record->components[i].index == index) stored = &record->components[i];
        const VertexComponent* declared = declaration->getComponent(index);
        if (!stored || !declared) continue;
        int size = CopySize(stored->dataType, stored->count);
        if (size == 0) Kernel_Panic("VertexBuffer: invalid data type %d", stored->dataType);
        const u8* from = base + record->verticesOffset + stored->offset;
        u8* to = packed + declared->offset;
        // Each vertex copies CopySize bytes from a source spaced bytesPerVertex apart into a
        // destination spaced by the new stride. Positions x3 float and indices x4 byte give a
        // stride of 16.
        for (int v = 0; v < record->numVertices; ++v) {
            std::memcpy(to, from, size_t(size));
            from += record->bytesPerVertex;
            to += stride;
        }
    }
    VertexBuffer* vb = CreateFromMemory(packed, record->numVertices, declaration, 0);
    // The staging buffer is freed once CreateFromMemory returns, and the declaration reference
    // taken above is dropped.
    Memory_Free(packed);
    declaration->release();
    if (vb) {
        vb->positionScale = record->positionScale;
        // The repacked layout has no texture coordinates, so their scale is reset to 1.
        vb->texCoordScale = 1.0f;
    }
    return vb;
}

// ---------------------------------------------------------------------------
// IndexBuffer

IndexBuffer::IndexBuffer(BufferObjectFlags f) : flags(f) {}

IndexBuffer::~IndexBuffer() { Memory_Free(cpuCopy); }

void IndexBuffer::bind() { gRenderDevice->setIndexBuffer(this); }

unsigned IndexBuffer::getMemoryUsage(int region) const {
    if (region == 1) return 0;
    // 300 16-bit indices report 2 * 300 + 32 = 632 bytes. Any index type other than 16- or 32-bit
    // stops the program.
    if (dataType == kDataTypeIndex16) return unsigned(2 * numIndices + 32);
    if (dataType == kDataTypeIndex32) return unsigned(4 * numIndices + 32);
    Kernel_Panic("invalid index type %d", dataType);
}

IndexBuffer* IndexBuffer::CreateFromData(const FaceData* record, const unsigned char* base, BufferObjectFlags flags) {
    // The index data starts at the record's offset from base, with the count and index type taken
    // from the record.
    return CreateFromMemory(base + record->indicesOffset, record->numIndices, record->indexDataType, flags);
}

}  // namespace brisvel
