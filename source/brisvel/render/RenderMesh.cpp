/*
 * Builds meshes whose arrays come either from the heap or from the current pool of a
 * RenderMemoryManager, chosen by allocationType. Make and CustomRenderMesh::Create build a
 * disposable mesh with placement new in frame memory and register it through attachToFrame.
 * Otherwise they use new, and initArrays then draws the arrays from the same source through
 * allocate. The append methods clamp to capacity through Fitting before advancing the counts. The
 * destructor frees only heap arrays, drops the counted references and unregisters the mesh from
 * its frame pool.
 */
#include "brisvel/render/RenderMesh.h"

#include <cstring>
#include <new>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/VertexDeclaration.h"

namespace brisvel {

RenderMesh::RenderMesh(RenderMeshType type, RenderPrimitiveType primitive, i32 allocation)
    : meshType(type), primitiveType(primitive) {
    allocationType = allocation;
}

RenderMesh::~RenderMesh() {
    // Frame arrays have no per-object free; resetting the pool reclaims them.
    if (allocationType != kAllocationNotOwned) {
        Memory_Free(faceNormals);
        Memory_Free(indices);
        Memory_Free(vertexArray);
    }
    if (indexBuffer) indexBuffer->release();
    if (declaration) declaration->release();
    // Clears the mesh's slot, so a later pool reset does not run this destructor again.
    if (frameManager) frameManager->unregisterObject(this, frameSlot);
}

void* RenderMesh::allocate(size_t bytes) {
    if (allocationType == kAllocationNotOwned) {
        // Uses the manager the mesh is attached to, else the global one. Returns null when neither
        // exists or the pool is full.
        RenderMemoryManager* m = frameManager ? frameManager : gRenderMemoryManager;
        return m ? m->frameAlloc(unsigned(bytes), 4) : nullptr;
    }
    // Asks for at least one byte even when the capacity is 0.
    return Memory_Alloc(bytes ? bytes : 1, __FILE__, __LINE__);
}

void RenderMesh::freeMemory(void* p) {
    if (allocationType != kAllocationNotOwned) Memory_Free(p);
}

void RenderMesh::initArrays(int maxV, int maxI, int vertexSize, VertexDeclaration* d) {
    if (maxV < 0) maxV = 0;
    if (maxI < 0) maxI = 0;
    maxVertices = maxV;
    maxIndices = maxI;
    // With no index capacity, indices stays null and every addIndices call drops all its entries,
    // because Fitting returns 0.
    if (maxI > 0) indices = static_cast<u16*>(allocate(sizeof(u16) * size_t(maxI)));
    declaration = d;
    // This reference is dropped in the destructor.
    if (declaration) declaration->addReference();
    // Holds maxV vertices of vertexSize bytes each: 100 TextureVertex entries take 2400 bytes.
    vertexArray = allocate(size_t(maxV) * size_t(vertexSize));
}

// The number of the n new entries that still fit (what does not is dropped).
static int Fitting(int n, int count, int capacity, const char* what) {
    // With capacity 10, count 8 and n 5, room is 2: it logs 3 dropped and returns 2. A count
    // already above capacity gives a room of 0.
    if (n <= 0) return 0;
    int room = capacity - count;
    if (room < 0) room = 0;
    if (n > room) {
        Kernel_Log("render: mesh holds %d %s, %d more dropped", capacity, what, n - room);
        return room;
    }
    return n;
}

void RenderMesh::addIndices(const u16* list, int n) {
    n = Fitting(n, numIndices, maxIndices, "indices");
    if (n == 0) return;
    std::memcpy(indices + numIndices, list, sizeof(u16) * size_t(n));
    numIndices += n;
}

void RenderMesh::addIndices(const u16* list, int n, int baseVertex) {
    n = Fitting(n, numIndices, maxIndices, "indices");
    // The sum is cut to 16 bits: an index of 65535 with baseVertex 2 stores 1.
    for (int i = 0; i < n; ++i) indices[numIndices + i] = u16(list[i] + baseVertex);
    numIndices += n;
}

void RenderMesh::addFaceNormals(const float* xyz, int n) {
    if (n <= 0) return;
    // Replaces any earlier normals instead of appending. Freeing does nothing for frame memory,
    // and the old array stays until the pool resets.
    freeMemory(faceNormals);
    faceNormals = static_cast<float(*)[4]>(allocate(sizeof(float[4]) * size_t(n)));
    if (!faceNormals) {
        numFaceNormals = maxFaceNormals = 0;
        return;
    }
    for (int i = 0; i < n; ++i) {
        faceNormals[i][0] = xyz[i * 3 + 0];
        faceNormals[i][1] = xyz[i * 3 + 1];
        faceNormals[i][2] = xyz[i * 3 + 2];
        // Pads each normal to four floats, with a w of 0.
        faceNormals[i][3] = 0.0f;
    }
    numFaceNormals = maxFaceNormals = n;
}

// The arrays and capacities are kept, so the mesh can be filled again without allocating.
void RenderMesh::clear() {
    numIndices = 0;
    numVertices = 0;
    numFaceNormals = 0;
}

void RenderMesh::attachToFrame(RenderMemoryManager* manager) {
    frameManager = manager;
    // The slot is -1 when the manager's pools do not hold this object. unregisterObject then
    // ignores it.
    frameSlot = manager->registerObject(this);
}

template <class T>
T* RenderMesh::Make(bool disposable, int maxV, int maxI, RenderPrimitiveType type, int vertexSize,
                    VertexDeclaration* d) {
    // When disposable is asked but no global manager is set, the mesh goes to the heap.
    RenderMemoryManager* m = disposable ? gRenderMemoryManager : nullptr;
    T* mesh;
    if (m) {
        // The object needs its own alignment (pointers); its arrays need 4.
        void* memory = m->frameAlloc(sizeof(T), alignof(T) > 4 ? unsigned(alignof(T)) : 4u);
        if (!memory) return nullptr;
        // The allocation type passed here makes allocate draw the arrays from frame memory as
        // well.
        mesh = new (memory) T(type, kAllocationNotOwned);
        // Attaching happens before initArrays, so allocate already sees frameManager.
        mesh->attachToFrame(m);
    } else {
        mesh = new T(type, kAllocatedWithNew);
    }
    mesh->initArrays(maxV, maxI, vertexSize, d);
    return mesh;
}

// Each vertex class gets both factories, differing only in the disposable flag. Each passes its
// vertex size and its global vertex format.
#define BRISVEL_MESH_FACTORIES(Class, Vertex, Format)                                                     \
    Class* Class::CreateDisposable(int maxVertices, int maxIndices, RenderPrimitiveType type) {              \
        return Make<Class>(true, maxVertices, maxIndices, type, sizeof(Vertex), Format);                     \
    }                                                                                                        \
    Class* Class::CreatePersistent(int maxVertices, int maxIndices, RenderPrimitiveType type) {              \
        return Make<Class>(false, maxVertices, maxIndices, type, sizeof(Vertex), Format);                    \
    }

BRISVEL_MESH_FACTORIES(FlatRenderMesh, FlatVertex, gFlatVertexFormat)
BRISVEL_MESH_FACTORIES(TextureRenderMesh, TextureVertex, gTextureVertexFormat)
BRISVEL_MESH_FACTORIES(NormalRenderMesh, NormalVertex, gNormalVertexFormat)

#undef BRISVEL_MESH_FACTORIES

void NormalRenderMesh::addVertices(const NormalVertex* list, int n, const TransformMatrix& m) {
    // Only the vertices that fit are transformed. The rest are dropped and logged.
    n = Fitting(n, numVertices, maxVertices, "vertices");
    NormalVertex* out = getVertices() + numVertices;
    for (int i = 0; i < n; ++i) {
        const NormalVertex& v = list[i];
        NormalVertex& o = out[i];
        // Treats the vertex as a row vector: entries 12 to 14 add the translation to positions
        // only.
        o.x = v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12];
        o.y = v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13];
        o.z = v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14];
        // Normals use only the upper 3×3 part, with no translation. They are not renormalised
        // here.
        o.nx = v.nx * m.m[0] + v.ny * m.m[4] + v.nz * m.m[8];
        o.ny = v.nx * m.m[1] + v.ny * m.m[5] + v.nz * m.m[9];
        o.nz = v.nx * m.m[2] + v.ny * m.m[6] + v.nz * m.m[10];
        o.u = v.u;
        o.v = v.v;
    }
    numVertices += n;
}

// ---------------------------------------------------------------------------
// CustomRenderMesh

CustomRenderMesh::CustomRenderMesh(VertexBuffer* vb, IndexBuffer* ib, RenderPrimitiveType type, i32 allocation)
    : RenderMesh(kRenderMeshCustom, type, allocation), vertexBuffer(vb) {
    // The buffer already holds its data, so the count equals the capacity.
    if (vertexBuffer) {
        vertexBuffer->addReference();
        declaration = vertexBuffer->getDeclaration();
        if (declaration) declaration->addReference();
        numVertices = maxVertices = vertexBuffer->getNumVertices();
    }
    indexBuffer = ib;
    if (indexBuffer) {
        indexBuffer->addReference();
        numIndices = maxIndices = indexBuffer->getNumIndices();
    }
}

CustomRenderMesh::~CustomRenderMesh() {
    if (vertexBuffer) vertexBuffer->release();
}

CustomRenderMesh* CustomRenderMesh::Create(VertexBuffer* vb, IndexBuffer* ib, RenderPrimitiveType type,
                                           bool disposable) {
    RenderMemoryManager* m = disposable ? gRenderMemoryManager : nullptr;
    if (m) {
        void* memory = m->frameAlloc(sizeof(CustomRenderMesh), unsigned(alignof(CustomRenderMesh)));
        if (!memory) return nullptr;
        CustomRenderMesh* mesh = new (memory) CustomRenderMesh(vb, ib, type, kAllocationNotOwned);
        mesh->attachToFrame(m);
        return mesh;
    }
    return new CustomRenderMesh(vb, ib, type, kAllocatedWithNew);
}

// The int argument is ignored, and the mesh has no index source.
CustomRenderMesh* CustomRenderMesh::CreateDisposable(VertexBuffer* vb, int, RenderPrimitiveType type) {
    return Create(vb, nullptr, type, true);
}

CustomRenderMesh* CustomRenderMesh::CreatePersistent(VertexBuffer* vb, int, RenderPrimitiveType type) {
    return Create(vb, nullptr, type, false);
}

CustomRenderMesh* CustomRenderMesh::CreateDisposable(VertexBuffer* vb, IndexBuffer* ib, RenderPrimitiveType type) {
    return Create(vb, ib, type, true);
}

CustomRenderMesh* CustomRenderMesh::CreatePersistent(VertexBuffer* vb, IndexBuffer* ib, RenderPrimitiveType type) {
    return Create(vb, ib, type, false);
}

CustomRenderMesh* CustomRenderMesh::CreatePersistentFromData(VertexBuffer* vb, const FaceData* face,
                                                             const unsigned char* base) {
    CustomRenderMesh* mesh;
    // When bit 1 of the flags is clear, the indices become an IndexBuffer. Otherwise they are
    // copied as 16-bit values into the mesh's own array.
    if (!(face->flags & 1)) {
        IndexBuffer* ib = IndexBuffer::CreateFromMemory(base + face->indicesOffset, face->numIndices,
                                                        face->indexDataType, 0);
        mesh = Create(vb, ib, face->primitiveType, false);
        // Create took its own reference, so this drops the one from CreateFromMemory.
        if (ib) ib->release();
    } else {
        mesh = Create(vb, nullptr, face->primitiveType, false);
        int n = face->numIndices > 0 ? face->numIndices : 0;
        if (n > 0) {
            // The mesh is persistent, so allocate takes heap memory here.
            mesh->indices = static_cast<u16*>(mesh->allocate(sizeof(u16) * size_t(n)));
            std::memcpy(mesh->indices, base + face->indicesOffset, sizeof(u16) * size_t(n));
        }
        mesh->maxIndices = mesh->numIndices = n;
    }
    // An offset of 0 means the face data carries no normals.
    if (face->faceNormalsOffset != 0 && face->numFaces > 0)
        mesh->addFaceNormals(reinterpret_cast<const float*>(base + face->faceNormalsOffset), face->numFaces);
    return mesh;
}

}  // namespace brisvel
