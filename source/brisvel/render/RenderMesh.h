// CPU-side geometry ready for the device: a vertex array of one of the engine's
// three vertex formats (or a vertex buffer), an optional 16-bit index array (or
// index buffer), a primitive type and optional face normals. Disposable meshes
// live in per-frame memory (allocation type 1) and go away with their pool;
// persistent meshes live on the heap until their last release. flush() draws.
#pragma once

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

class VertexDeclaration;
class VertexBuffer;
class IndexBuffer;
class ShaderVariant;
class RenderMemoryManager;
struct FaceData;

struct FlatVertex {
    f32 x, y, z;
    Color32 color;
};
static_assert(sizeof(FlatVertex) == 16, "flat vertices are 16 bytes");

struct TextureVertex {
    f32 x, y, z;
    Color32 color;
    f32 u, v;
};
static_assert(sizeof(TextureVertex) == 24, "texture vertices are 24 bytes");

struct NormalVertex {
    f32 x, y, z;
    f32 nx, ny, nz;
    f32 u, v;
};
static_assert(sizeof(NormalVertex) == 32, "normal vertices are 32 bytes");

class RenderMesh : public ReferencedObject {
public:
    ~RenderMesh() override;

    virtual void bindToShader(ShaderVariant*) {}
    // Sets the sources, flushes the device state and draws (render/dx9).
    virtual void flush() {}

    // Appends n indices; the second form adds baseVertex to each (16-bit wrap).
    void addIndices(const u16* indices, int n);
    void addIndices(const u16* indices, int n, int baseVertex);
    // n face normals (x, y, z triples) into a new array of n entries.
    void addFaceNormals(const float* xyz, int n);
    // Counts to 0; capacities stay.
    void clear();

    int getNumVertices() const { return numVertices; }
    int getMaxVertices() const { return maxVertices; }
    int getNumIndices() const { return numIndices; }
    int getMaxIndices() const { return maxIndices; }
    u16* getIndices() const { return indices; }
    RenderMeshType getMeshType() const { return meshType; }
    RenderPrimitiveType getPrimitiveType() const { return primitiveType; }
    void setPrimitiveType(RenderPrimitiveType t) { primitiveType = t; }
    VertexDeclaration* getVertexDeclaration() const { return declaration; }
    IndexBuffer* getIndexBuffer() const { return indexBuffer; }
    int getNumFaceNormals() const { return numFaceNormals; }
    const float (*getFaceNormals() const)[4] { return faceNormals; }
    bool isDisposable() const { return allocationType == kAllocationNotOwned; }
    // The manager whose frame memory holds the mesh (null for heap meshes).
    RenderMemoryManager* getFrameManager() const { return frameManager; }

    // Producers that write vertices or indices directly advance the counts.
    i32 numVertices = 0;
    i32 numIndices = 0;

protected:
    RenderMesh(RenderMeshType type, RenderPrimitiveType primitive, i32 allocation);
    // Memory of the mesh's allocation kind (frame memory or heap); null on failure.
    void* allocate(size_t bytes);
    void freeMemory(void* p);
    void initArrays(int maxVertices, int maxIndices, int vertexSize, VertexDeclaration* declaration);
    // A vertex-array mesh of class T: in frame memory when `disposable` is asked
    // and a memory manager is set, else on the heap; null when frame memory fails.
    template <class T>
    static T* Make(bool disposable, int maxVertices, int maxIndices, RenderPrimitiveType type, int vertexSize,
                   VertexDeclaration* declaration);
    // Registers a mesh made in frame memory with its manager.
    void attachToFrame(RenderMemoryManager* manager);

    IndexBuffer* indexBuffer = nullptr;  // counted; custom meshes only
    u16* indices = nullptr;
    i32 maxIndices = 0;
    VertexDeclaration* declaration = nullptr;  // counted
    i32 maxVertices = 0;
    float (*faceNormals)[4] = nullptr;
    i32 numFaceNormals = 0;
    i32 maxFaceNormals = 0;
    RenderMeshType meshType;
    RenderPrimitiveType primitiveType;
    void* vertexArray = nullptr;

    // Frame memory: the manager that holds the mesh and its slot there.
    RenderMemoryManager* frameManager = nullptr;
    i32 frameSlot = -1;

    friend class RenderMemoryManager;
};

class FlatRenderMesh : public RenderMesh {
public:
    static FlatRenderMesh* CreateDisposable(int maxVertices, int maxIndices, RenderPrimitiveType type);
    static FlatRenderMesh* CreatePersistent(int maxVertices, int maxIndices, RenderPrimitiveType type);
    FlatVertex* getVertices() const { return static_cast<FlatVertex*>(vertexArray); }
    void flush() override;

private:
    friend class RenderMesh;
    FlatRenderMesh(RenderPrimitiveType type, i32 allocation) : RenderMesh(kRenderMeshFlat, type, allocation) {}
};

class TextureRenderMesh : public RenderMesh {
public:
    static TextureRenderMesh* CreateDisposable(int maxVertices, int maxIndices, RenderPrimitiveType type);
    static TextureRenderMesh* CreatePersistent(int maxVertices, int maxIndices, RenderPrimitiveType type);
    TextureVertex* getVertices() const { return static_cast<TextureVertex*>(vertexArray); }
    void flush() override;

private:
    friend class RenderMesh;
    TextureRenderMesh(RenderPrimitiveType type, i32 allocation) : RenderMesh(kRenderMeshTexture, type, allocation) {}
};

class NormalRenderMesh : public RenderMesh {
public:
    static NormalRenderMesh* CreateDisposable(int maxVertices, int maxIndices, RenderPrimitiveType type);
    static NormalRenderMesh* CreatePersistent(int maxVertices, int maxIndices, RenderPrimitiveType type);
    NormalVertex* getVertices() const { return static_cast<NormalVertex*>(vertexArray); }
    // Appends n vertices: positions by the whole matrix, normals by its rotation rows.
    void addVertices(const NormalVertex* vertices, int n, const TransformMatrix& m);
    void flush() override;

private:
    friend class RenderMesh;
    NormalRenderMesh(RenderPrimitiveType type, i32 allocation) : RenderMesh(kRenderMeshNormal, type, allocation) {}
};

class CustomRenderMesh : public RenderMesh {
public:
    static CustomRenderMesh* CreateDisposable(VertexBuffer* vb, int unused, RenderPrimitiveType type);
    static CustomRenderMesh* CreatePersistent(VertexBuffer* vb, int unused, RenderPrimitiveType type);
    static CustomRenderMesh* CreateDisposable(VertexBuffer* vb, IndexBuffer* ib, RenderPrimitiveType type);
    static CustomRenderMesh* CreatePersistent(VertexBuffer* vb, IndexBuffer* ib, RenderPrimitiveType type);
    static CustomRenderMesh* CreatePersistentFromData(VertexBuffer* vb, const FaceData* face, const unsigned char* base);
    VertexBuffer* getVertexBuffer() const { return vertexBuffer; }
    void flush() override;
    ~CustomRenderMesh() override;

private:
    CustomRenderMesh(VertexBuffer* vb, IndexBuffer* ib, RenderPrimitiveType type, i32 allocation);
    static CustomRenderMesh* Create(VertexBuffer* vb, IndexBuffer* ib, RenderPrimitiveType type, bool disposable);

    VertexBuffer* vertexBuffer;  // counted
};

}  // namespace brisvel
