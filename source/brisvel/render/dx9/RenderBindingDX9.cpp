// The generic render classes bound to this platform: each generic member that
// needs the device calls the Direct3D-9-style member directly. Also the one
// place where drawing happens: the flush of the four mesh kinds.
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/VertexDeclaration.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/render/dx9/VertexBufferDX9.h"

namespace brisvel {

namespace {

// Both helpers cast without a check, so the generic device must really be a RenderDeviceDX9 (and,
// for Win, a RenderDeviceWinDX9) or every call through them is undefined.
RenderDeviceDX9* DX9(RenderDevice* d) { return static_cast<RenderDeviceDX9*>(d); }
RenderDeviceWinDX9* Win(RenderDevice* d) { return static_cast<RenderDeviceWinDX9*>(d); }

}  // namespace

// ---------------------------------------------------------------------------
// RenderDevice

bool RenderDevice::beginFrame() { return Win(this)->beginFrame(); }
void RenderDevice::endFrame() { Win(this)->endFrame(); }
// These are empty on this platform because RenderDeviceWinDX9::beginFrame presents the previous
// frame. Vsync comes from the presentation interval chosen when the device was created.
void RenderDevice::sendToDisplay(RenderTarget*, RenderDisplay*) {}
void RenderDevice::waitForVSync() {}
RenderDisplay* RenderDevice::getMainDisplay() { return Win(this)->getDisplay(); }
void RenderDevice::setRenderTarget(int slot, RenderTarget* target) { DX9(this)->setRenderTarget(slot, target); }
void RenderDevice::setDepthStencil(DepthStencilTarget* target) { DX9(this)->setDepthStencil(target); }
int RenderDevice::getMaxRenderTargets() { return DX9(this)->getMaxRenderTargets(); }
RenderTarget* RenderDevice::getRenderTargetAt(int slot) { return DX9(this)->getRenderTargetAt(slot); }
DepthStencilTarget* RenderDevice::getDepthStencil() { return DX9(this)->getDepthStencil(); }
void RenderDevice::clear(RenderLayerMask mask) { DX9(this)->clear(mask); }
void RenderDevice::flushState() { DX9(this)->flushState(); }
void RenderDevice::invalidateState() { DX9(this)->invalidateState(); }
void RenderDevice::setProjectionMatrix(const ProjectionMatrix& p) { DX9(this)->setProjectionMatrix(p); }
void RenderDevice::addShadowSamplers(int first) { DX9(this)->addShadowSamplers(first); }
int RenderDevice::getNumSamplers() { return DX9(this)->getNumSamplers(); }
Sampler* RenderDevice::getSamplerAtLocation(int location) { return DX9(this)->getSamplerAtLocation(location); }

// Uses the width of the colour target in slot 0. Without one it uses the depth target's width, and
// with neither it returns 0.
int RenderDevice::getTargetWidth() {
    RenderTargetDX9* t = static_cast<RenderTargetDX9*>(getRenderTargetAt(0));
    if (t) return t->width;
    DepthStencilTargetDX9* d = static_cast<DepthStencilTargetDX9*>(getDepthStencil());
    return d ? d->width : 0;
}

// Falls back the same way as getTargetWidth: colour target in slot 0, then depth target, then 0.
int RenderDevice::getTargetHeight() {
    RenderTargetDX9* t = static_cast<RenderTargetDX9*>(getRenderTargetAt(0));
    if (t) return t->height;
    DepthStencilTargetDX9* d = static_cast<DepthStencilTargetDX9*>(getDepthStencil());
    return d ? d->height : 0;
}

// ---------------------------------------------------------------------------
// Declarations and buffers

VertexDeclaration* VertexDeclaration::CreateFromComponents(const VertexComponent* components, int count) {
    return VertexDeclarationDX9::CreateFromComponents(components, count);
}

VertexBuffer* VertexBuffer::CreateFromMemory(const void* data, int count, VertexDeclaration* declaration,
                                             BufferObjectFlags flags) {
    return VertexBufferDX9::CreateFromMemory(data, count, declaration, flags);
}

VertexBuffer* VertexBuffer::CreateEmpty(int count, VertexDeclaration* declaration, BufferObjectFlags flags) {
    return VertexBufferDX9::CreateEmpty(count, declaration, flags);
}

void* VertexBuffer::lock(AccessFlags access) { return static_cast<VertexBufferDX9*>(this)->lock(access); }
void VertexBuffer::unlock() { static_cast<VertexBufferDX9*>(this)->unlock(); }

IndexBuffer* IndexBuffer::CreateFromMemory(const void* data, int count, DataType type, BufferObjectFlags flags) {
    return IndexBufferDX9::CreateFromMemory(data, count, type, flags);
}

IndexBuffer* IndexBuffer::CreateEmpty(int count, DataType type, BufferObjectFlags flags) {
    return IndexBufferDX9::CreateEmpty(count, type, flags);
}

void* IndexBuffer::lock(AccessFlags access) { return static_cast<IndexBufferDX9*>(this)->lock(access); }
void IndexBuffer::unlock() { static_cast<IndexBufferDX9*>(this)->unlock(); }

// ---------------------------------------------------------------------------
// Mesh flush

namespace {

// Describes one device draw call. count is in primitives, not vertices.
struct Primitive {
    u32 type;      // device primitive
    i32 count;     // primitives
    bool indexed;  // drawn with indices
};

// Turns a vertex count v and an index count i into a device primitive count. For example, a strip
// of 5 vertices gives 3 triangles, and 9 indices give 3 indexed triangles. A line strip of 0
// vertices gives -1, which the clamp below raises to 0. Unknown types keep count 0 and draw
// nothing.
Primitive PrimitiveFor(RenderPrimitiveType type, i32 v, i32 i) {
    Primitive p = {gpu::kPrimTriangleList, 0, false};
    switch (type) {
    case kPrimitiveTriangles: p.count = v / 3; break;
    case kPrimitiveIndexedTriangles:
        p.count = i / 3;
        p.indexed = true;
        break;
    case kPrimitiveLineStrip:
        p.type = gpu::kPrimLineStrip;
        p.count = v - 1;
        break;
    case kPrimitiveLines:
        p.type = gpu::kPrimLineList;
        p.count = v / 2;
        break;
    case kPrimitiveTriangleFan:
        p.type = gpu::kPrimTriangleFan;
        p.count = v - 2;
        break;
    case kPrimitiveTriangleStrip:
        p.type = gpu::kPrimTriangleStrip;
        p.count = v - 2;
        break;
    // Takes the indexed path with count 0, so the draw call covers no primitives.
    case kPrimitiveIndexedNone: p.indexed = true; break;
    default: break;
    }
    if (p.count < 0) p.count = 0;
    return p;
}

// Adds to the statistics only when gRenderStats exists. Lines add vertices but no triangles; a fan
// of 6 vertices adds 4 triangles and 6 vertices.
void CountDraw(RenderPrimitiveType type, i32 v, i32 i) {
    if (!gRenderStats) return;
    ++gRenderStats->drawCalls;
    i32 t = 0;
    if (type == kPrimitiveTriangles) t = v / 3;
    else if (type == kPrimitiveIndexedTriangles) t = i / 3;
    else if (type == kPrimitiveTriangleFan || type == kPrimitiveTriangleStrip) t = v - 2;
    if (t > 0) gRenderStats->triangles += u32(t);
    if (v > 0) gRenderStats->vertices += u32(v);
}

// Flush of the meshes whose vertices and indices live in client memory.
void FlushClientMesh(VertexDeclaration* declaration, const void* vertices, i32 v, u32 stride, const u16* indices,
                     i32 i, RenderPrimitiveType type, bool texCoords) {
    RenderDeviceDX9* d = DX9(gRenderDevice);
    d->setVertexFormat(declaration);
    // Vertices and indices go to the device as raw client memory. setIndexData takes a byte size,
    // 2 bytes per 16-bit index.
    d->setVertexData(vertices, v * i32(stride));
    d->setIndexData(indices, i * 2);
    // The scales go back to 1 so that scales left by a previously bound VertexBuffer do not apply
    // to these vertices.
    d->setPositionScale(1.0f);
    if (texCoords) d->setTexCoordScale(0, 1.0f);
    d->flushState();
    Primitive p = PrimitiveFor(type, v, i);
    gpu::Device* device = d->getDevice();
    // Indexed client meshes are always drawn as a triangle list, whatever p.type holds. v is the
    // range of vertices the indices may reach.
    if (p.indexed)
        device->drawIndexedPrimitiveUP(gpu::kPrimTriangleList, 0, u32(v > 0 ? v : 0), u32(p.count), indices,
                                       gpu::kFormatIndex16, vertices, stride);
    else
        device->drawPrimitiveUP(p.type, u32(p.count), vertices, stride);
    CountDraw(type, v, i);
}

}  // namespace

void FlatRenderMesh::flush() {
    FlushClientMesh(declaration, vertexArray, numVertices, sizeof(FlatVertex), indices, numIndices, primitiveType,
                    false);
}

void TextureRenderMesh::flush() {
    FlushClientMesh(declaration, vertexArray, numVertices, sizeof(TextureVertex), indices, numIndices, primitiveType,
                    true);
}

void NormalRenderMesh::flush() {
    FlushClientMesh(declaration, vertexArray, numVertices, sizeof(NormalVertex), indices, numIndices, primitiveType,
                    true);
}

void CustomRenderMesh::flush() {
    RenderDeviceDX9* d = DX9(gRenderDevice);
    // Without a vertex buffer nothing is drawn or counted.
    if (!vertexBuffer) return;
    i32 v = vertexBuffer->getNumVertices();
    // The index count comes from the index buffer when there is one, otherwise from the indices
    // held in memory.
    Primitive p = PrimitiveFor(primitiveType, v, indexBuffer ? indexBuffer->getNumIndices() : numIndices);
    // Indices kept in memory are drawn through an index buffer made at the first draw.
    if (!indexBuffer && p.indexed && indices && numIndices > 0)
        indexBuffer = IndexBuffer::CreateFromMemory(indices, numIndices, kDataTypeIndex16, 0);
    // The buffers set the device sources and scales first. flushState then pushes all pending
    // state before the draw.
    vertexBuffer->bind();
    if (indexBuffer) indexBuffer->bind();
    d->flushState();
    gpu::Device* device = d->getDevice();
    i32 i = indexBuffer ? indexBuffer->getNumIndices() : 0;
    if (indexBuffer) {
        // The indexed draw starts at vertex 0 and index 0 and covers the whole index buffer.
        device->drawIndexedPrimitive(p.type, 0, 0, u32(numVertices > 0 ? numVertices : 0), 0, u32(p.count));
    } else if (!p.indexed) {
        // A mesh without indices draws its vertices in order.
        device->drawPrimitive(p.type, 0, u32(p.count));
    } else {
        // Logged and skipped, so such a mesh also stays out of the statistics.
        Kernel_Log("render: indexed mesh without indices not drawn");
        return;
    }
    CountDraw(primitiveType, v, i);
}

}  // namespace brisvel
