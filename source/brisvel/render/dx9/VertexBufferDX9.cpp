/*
 * Turns engine vertex layouts and buffer flags into device vertex declarations, vertex buffers and
 * index buffers. Buffers are created empty with a usage and pool taken from their flags, then
 * optionally filled through a whole-buffer lock. Each object's device part is released through the
 * device's deferred release when a device exists, and at once otherwise. lock and unlock keep the
 * locked pointer and flag so that unlock only reaches the device after a successful lock.
 */
#include "brisvel/render/dx9/VertexBufferDX9.h"

#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"

namespace brisvel {

namespace {

RenderDeviceDX9* Device() { return static_cast<RenderDeviceDX9*>(gRenderDevice); }

u32 IndexFormat(DataType type) {
    if (type == kDataTypeIndex16) return gpu::kFormatIndex16;
    if (type == kDataTypeIndex32) return gpu::kFormatIndex32;
    // Any other data type stops the program.
    Kernel_Panic("invalid index type %d", type);
}

// 4 bytes for 32-bit indices and 2 for 16-bit; other types stop the program inside IndexFormat.
u32 IndexSize(DataType type) { return IndexFormat(type) == gpu::kFormatIndex32 ? 4 : 2; }

}  // namespace

gpu::VertexElement VertexDeclarationDX9_MakeElement(const VertexComponent& c) {
    // Starts as an unused element at the component's offset, so unknown indices and types fall
    // through harmlessly.
    gpu::VertexElement e = {0, u16(c.offset), gpu::kDeclUnused, 0, gpu::kUsagePosition, 0};
    switch (c.index) {
    case 0: e.usage = gpu::kUsagePosition; break;
    case 1: e.usage = gpu::kUsageNormal; break;
    case 2: e.usage = gpu::kUsageTangent; break;
    case 3: e.usage = gpu::kUsageBinormal; break;
    case 4:
    case 5:
        e.usage = gpu::kUsageTexCoord;
        // Example: component index 5 becomes texture coordinate usage with usageIndex 1.
        e.usageIndex = u8(c.index - 4);
        break;
    case 6:
    case 7:
        e.usage = gpu::kUsageColor;
        e.usageIndex = u8(c.index - 6);
        break;
    case 8: e.usage = gpu::kUsageBlendIndices; break;
    case 9: e.usage = gpu::kUsageBlendWeight; break;
    default: return e;  // no usage: the element stays unused
    }
    // The float type is an offset from kDeclFloat1. Example: count 3 gives kDeclFloat1 + 2. Any
    // data type or count not matched here leaves the type unused.
    if (c.dataType == kDataTypeFloat && c.count >= 1 && c.count <= 4) e.type = u8(gpu::kDeclFloat1 + (c.count - 1));
    else if (c.dataType == kDataTypeUByte) e.type = (c.index == 6 || c.index == 7) ? gpu::kDeclColor : gpu::kDeclUByte4;
    else if (c.dataType == kDataTypeShort && c.count == 2) e.type = gpu::kDeclShort2;
    else if (c.dataType == kDataTypeHalf) e.type = c.count == 2 ? gpu::kDeclFloat16x2 : gpu::kDeclFloat16x4;
    return e;
}

u32 BufferDX9_GetUsage(BufferObjectFlags flags) {
    // Non-writable buffers get no usage flags; rewritten ones are dynamic; others are write-only.
    if (!(flags & kBufferWritable)) return 0;
    return (flags & kBufferRewritten) ? gpu::kUsageDynamic : gpu::kUsageWriteOnly;
}

u32 BufferDX9_GetPool(BufferObjectFlags flags) {
    return (flags & kBufferSystemMemory) ? gpu::kPoolSystemMem : gpu::kPoolManaged;
}

u32 BufferDX9_GetLockFlags(AccessFlags access) {
    // No write access means a read-only lock, read and write means no flags, and write alone
    // discards the previous contents.
    if (!(access & kAccessWrite)) return gpu::kLockReadOnly;
    if (access & kAccessRead) return 0;
    return gpu::kLockDiscard;
}

// ---------------------------------------------------------------------------
// VertexDeclarationDX9

VertexDeclarationDX9::VertexDeclarationDX9(const VertexComponent* components, int count)
    : VertexDeclaration(components, count) {
    RenderDeviceDX9* d = Device();
    if (!d) return;
    // One extra slot holds the end marker the device expects.
    gpu::VertexElement* elements = new gpu::VertexElement[size_t(count) + 1];
    for (int i = 0; i < count; ++i) elements[i] = VertexDeclarationDX9_MakeElement(components[i]);
    elements[count] = gpu::kDeclEnd;
    // A failed device declaration leaves it null, so the destructor has nothing to release.
    if (gpu::Failed(d->getDevice()->createVertexDeclaration(elements, &deviceDeclaration))) deviceDeclaration = nullptr;
    delete[] elements;
}

VertexDeclarationDX9::~VertexDeclarationDX9() {
    if (!deviceDeclaration) return;
    RenderDeviceDX9* d = Device();
    if (d) d->delayedRelease(static_cast<gpu::Object*>(deviceDeclaration));
    else deviceDeclaration->release();
}

VertexDeclarationDX9* VertexDeclarationDX9::CreateFromComponents(const VertexComponent* components, int count) {
    return new VertexDeclarationDX9(components, count);
}

// ---------------------------------------------------------------------------
// VertexBufferDX9

VertexBufferDX9::VertexBufferDX9(int count, VertexDeclaration* declaration, BufferObjectFlags flags)
    : VertexBuffer(declaration, flags) {
    numVertices = count;
}

VertexBufferDX9::~VertexBufferDX9() {
    if (!buffer) return;
    RenderDeviceDX9* d = Device();
    if (d) d->delayedRelease(static_cast<gpu::Resource*>(buffer));
    else buffer->release();
}

VertexBufferDX9* VertexBufferDX9::CreateEmpty(int count, VertexDeclaration* declaration, BufferObjectFlags flags) {
    RenderDeviceDX9* d = Device();
    // Logged and null, not fatal, when there is no device, no declaration or a count below 1.
    if (!d || !declaration || count <= 0) {
        Kernel_Log("dx9: cannot create a vertex buffer of %d vertices", count);
        return nullptr;
    }
    VertexBufferDX9* vb = new VertexBufferDX9(count, declaration, flags);
    // Example: 1000 vertices with a 32-byte stride give 32000 bytes.
    u32 length = u32(count) * u32(declaration->getStride());
    gpu::Result r = d->getDevice()->createVertexBuffer(length, BufferDX9_GetUsage(flags), BufferDX9_GetPool(flags),
                                                      &vb->buffer);
    if (gpu::Failed(r)) {
        Kernel_Log("dx9: failed to create vertex buffer (0x%x)", unsigned(r));
        // Releasing the half-made object also runs its destructor, which checks the buffer first.
        vb->release();
        return nullptr;
    }
    return vb;
}

VertexBufferDX9* VertexBufferDX9::CreateFromMemory(const void* data, int count, VertexDeclaration* declaration,
                                                   BufferObjectFlags flags) {
    VertexBufferDX9* vb = CreateEmpty(count, declaration, flags);
    if (!vb) return nullptr;
    void* bits = nullptr;
    // Offset and size 0 lock the whole buffer, with no flags.
    if (gpu::Failed(vb->buffer->lock(0, 0, &bits, 0))) {
        Kernel_Log("dx9: failed to lock vertex buffer");
        vb->release();
        return nullptr;
    }
    // Copies count × stride bytes from data, exactly the size CreateEmpty allocated.
    std::memcpy(bits, data, size_t(count) * size_t(declaration->getStride()));
    vb->buffer->unlock();
    return vb;
}

void* VertexBufferDX9::lock(AccessFlags access) {
    void* bits = nullptr;
    // On failure, the locked state is left as it was.
    if (!buffer || gpu::Failed(buffer->lock(0, 0, &bits, BufferDX9_GetLockFlags(access)))) return nullptr;
    lockedData = bits;
    locked = true;
    return bits;
}

void VertexBufferDX9::unlock() {
    // The device is unlocked only after a successful lock, and the state is cleared either way, so
    // repeated unlocks do nothing.
    if (buffer && locked) buffer->unlock();
    lockedData = nullptr;
    locked = false;
}

// ---------------------------------------------------------------------------
// IndexBufferDX9

IndexBufferDX9::IndexBufferDX9(int count, DataType type, BufferObjectFlags flags) : IndexBuffer(flags) {
    numIndices = count;
    dataType = type;
}

IndexBufferDX9::~IndexBufferDX9() {
    if (!buffer) return;
    RenderDeviceDX9* d = Device();
    if (d) d->delayedRelease(static_cast<gpu::Resource*>(buffer));
    else buffer->release();
}

IndexBufferDX9* IndexBufferDX9::CreateEmpty(int count, DataType type, BufferObjectFlags flags) {
    // Checked first, so an invalid type stops the program even without a device.
    u32 format = IndexFormat(type);
    RenderDeviceDX9* d = Device();
    if (!d || count <= 0) {
        Kernel_Log("dx9: cannot create an index buffer of %d indices", count);
        return nullptr;
    }
    IndexBufferDX9* ib = new IndexBufferDX9(count, type, flags);
    gpu::Result r = d->getDevice()->createIndexBuffer(u32(count) * IndexSize(type), BufferDX9_GetUsage(flags), format,
                                                     BufferDX9_GetPool(flags), &ib->buffer);
    if (gpu::Failed(r)) {
        Kernel_Log("dx9: failed to create index buffer (0x%x)", unsigned(r));
        ib->release();
        return nullptr;
    }
    return ib;
}

IndexBufferDX9* IndexBufferDX9::CreateFromMemory(const void* data, int count, DataType type, BufferObjectFlags flags) {
    IndexBufferDX9* ib = CreateEmpty(count, type, flags);
    if (!ib) return nullptr;
    void* bits = nullptr;
    if (gpu::Failed(ib->buffer->lock(0, 0, &bits, 0))) {
        Kernel_Log("dx9: failed to lock index buffer");
        ib->release();
        return nullptr;
    }
    // Copies count × index size bytes, matching the buffer's allocated length.
    std::memcpy(bits, data, size_t(count) * IndexSize(type));
    ib->buffer->unlock();
    return ib;
}

void* IndexBufferDX9::lock(AccessFlags access) {
    void* bits = nullptr;
    if (!buffer || gpu::Failed(buffer->lock(0, 0, &bits, BufferDX9_GetLockFlags(access)))) return nullptr;
    lockedData = bits;
    locked = true;
    return bits;
}

void IndexBufferDX9::unlock() {
    if (buffer && locked) buffer->unlock();
    lockedData = nullptr;
    locked = false;
}

}  // namespace brisvel
