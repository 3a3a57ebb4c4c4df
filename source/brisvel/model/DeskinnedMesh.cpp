/*
 * Makes a rigid copy of a skinned custom mesh by applying joint matrices to every vertex once, on
 * the CPU. The source declaration is scanned for a packed layout without blend indices and
 * weights. Each locked source vertex is copied into that layout, then its position and, when it is
 * three floats, its normal are replaced by weighted sums of joint-transformed values. The new
 * vertex buffer and the source's index data make a persistent custom mesh.
 */
#include "brisvel/model/DeskinnedMesh.h"

#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/VertexDeclaration.h"

namespace brisvel {

namespace {

// Bytes a component takes in the result: one per element for unsigned bytes, four otherwise.
int PackedSize(const VertexComponent& c) { return c.count * (c.dataType == kDataTypeUByte ? 1 : 4); }

// Bytes the component's data really has.
int DataSize(const VertexComponent& c) { return VertexComponent_GetElementSize(c.dataType) * c.count; }

// A null component counts as unusable; more than three floats is allowed, but only the first three
// are read.
bool IsFloat3(const VertexComponent* c) { return c && c->dataType == kDataTypeFloat && c->count >= 3; }

// memcpy lets the three floats be read at any byte offset inside a vertex, aligned or not.
void ReadVector(Vector3* out, const u8* p) {
    f32 v[3];
    std::memcpy(v, p, sizeof v);
    *out = Vector3(v[0], v[1], v[2]);
}

void WriteVector(u8* p, const Vector3& v) {
    const f32 f[3] = {v.x, v.y, v.z};
    std::memcpy(p, f, sizeof f);
}

}  // namespace

RenderMesh* Render_CreateDeskinnedMesh(RenderMesh* mesh, const TransformMatrix* joints, int count) {
    if (!mesh || mesh->getMeshType() != kRenderMeshCustom) {
        Kernel_Log("render: deskinning needs a mesh with a vertex buffer");
        return nullptr;
    }
    VertexBuffer* source = static_cast<CustomRenderMesh*>(mesh)->getVertexBuffer();
    VertexDeclaration* in = source ? source->getDeclaration() : nullptr;
    if (!in) {
        Kernel_Log("render: deskinning needs a mesh with a vertex buffer");
        return nullptr;
    }
    // With no joint array every influence index is at least count, so each one is skipped below
    // instead of being read.
    if (!joints) count = 0;

    // The result layout: every component but the blend indices and weights, packed.
    FlexArray<VertexComponent> kept;
    FlexArray<i32> keptSource;  // the matching source component positions
    int offset = 0;
    for (int i = 0; i < in->getNumComponents(); ++i) {
        const VertexComponent& c = *in->getComponentAt(i);
        if (c.index == kVertexBlendIndices || c.index == kVertexBlendWeights) continue;
        // Kept components are packed from offset 0: a three-float position takes 12 bytes, so a
        // four-byte colour after it starts at 12 and the next component at 16.
        kept.append(VertexComponent{c.index, c.dataType, c.count, offset});
        keptSource.append(i);
        offset += PackedSize(c);
    }
    const VertexComponent* position = in->getComponent(kVertexPosition);
    const VertexComponent* normal = in->getComponent(kVertexNormal);
    const VertexComponent* indices = in->getComponent(kVertexBlendIndices);
    const VertexComponent* weights = in->getComponent(kVertexBlendWeights);
    if (!IsFloat3(position)) {
        Kernel_Log("render: deskinning needs float positions");
        return nullptr;
    }
    // A normal that is not three floats is still copied through, just not transformed.
    if (!IsFloat3(normal)) normal = nullptr;
    int influences = indices ? indices->count : 0;
    // Indices are read below as single bytes, so joint numbers run from 0 to 255.
    if (indices && VertexComponent_GetElementSize(indices->dataType) != 1) {
        Kernel_Log("render: deskinning needs blend indices of one byte each");
        return nullptr;
    }
    if (weights && weights->dataType != kDataTypeFloat) {
        Kernel_Log("render: deskinning needs float blend weights");
        return nullptr;
    }

    const int numVertices = source->getNumVertices();
    const u8* bytes = static_cast<const u8*>(source->lock(kAccessRead));
    // A buffer that locked but has no vertices is unlocked before returning; only a failed lock is
    // logged.
    if (!bytes || numVertices < 1) {
        if (bytes) source->unlock();
        if (!bytes) Kernel_Log("render: deskinning could not read the vertices");
        return nullptr;
    }
    VertexDeclaration* out = VertexDeclaration::LoadByComponents(kept.items, kept.count);
    const VertexComponent* outPosition = out->getComponent(kVertexPosition);
    const VertexComponent* outNormal = out->getComponent(kVertexNormal);
    const int inStride = in->getStride();
    const int outStride = out->getStride();
    const size_t total = size_t(numVertices) * size_t(outStride);
    u8* result = static_cast<u8*>(Memory_Alloc(total, __FILE__, __LINE__));
    std::memset(result, 0, total);
    int skipped = 0;
    for (int v = 0; v < numVertices; ++v) {
        const u8* vertex = bytes + size_t(v) * size_t(inStride);
        u8* target = result + size_t(v) * size_t(outStride);
        for (int k = 0; k < kept.count; ++k) {
            const VertexComponent& c = *in->getComponentAt(keptSource[k]);
            std::memcpy(target + kept[k].offset, vertex + c.offset, size_t(DataSize(c)));
        }
        Vector3 p, n, blendedP, blendedN;
        ReadVector(&p, vertex + position->offset);
        if (normal) ReadVector(&n, vertex + normal->offset);
        for (int k = 0; k < influences; ++k) {
            int j = vertex[indices->offset + k];
            f32 w;
            // Without weights each influence gets an equal share, e.g. four influences at 0.25
            // each; influences beyond the weight count get 0.
            if (!weights) w = 1.0f / f32(influences);
            else if (k < weights->count) std::memcpy(&w, vertex + weights->offset + 4 * k, sizeof w);
            else w = 0.0f;
            // A skipped influence takes its weight with it; that weight is not given to the other
            // influences.
            if (j >= count) {
                ++skipped;
                continue;
            }
            // The point is a row vector times the matrix, with translation in m[12] to m[14]; the
            // normal uses only the upper 3x3 and is not renormalised afterwards.
            const f32* m = joints[j].m;
            blendedP += Vector3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                                p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]) * w;
            blendedN += Vector3(n.x * m[0] + n.y * m[4] + n.z * m[8], n.x * m[1] + n.y * m[5] + n.z * m[9],
                                n.x * m[2] + n.y * m[6] + n.z * m[10]) * w;
        }
        // Weights are summed as stored, without normalising, so weights adding up to 0.5 halve the
        // position.
        WriteVector(target + outPosition->offset, blendedP);
        if (normal) WriteVector(target + outNormal->offset, blendedN);
    }
    source->unlock();
    if (skipped > 0) Kernel_Log("render: deskinning left out %d influences of joints past %d", skipped, count);

    VertexBuffer* vb = VertexBuffer::CreateFromMemory(result, numVertices, out, 0);
    Memory_Free(result);
    out->release();
    if (!vb) return nullptr;
    vb->positionScale = source->positionScale;
    vb->texCoordScale = source->texCoordScale;
    // An existing index buffer is shared by taking a reference; otherwise one is built from the
    // mesh's index array as 16-bit indices.
    IndexBuffer* ib = mesh->getIndexBuffer();
    if (ib) ib->addReference();
    else if (mesh->getIndices() && mesh->getNumIndices() > 0)
        ib = IndexBuffer::CreateFromMemory(mesh->getIndices(), mesh->getNumIndices(), kDataTypeIndex16, 0);
    CustomRenderMesh* rigid = CustomRenderMesh::CreatePersistent(vb, ib, mesh->getPrimitiveType());
    vb->release();
    SafeRelease(ib);
    return rigid;
}

}  // namespace brisvel
