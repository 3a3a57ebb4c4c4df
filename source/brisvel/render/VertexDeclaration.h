// Vertex layouts and the platform-neutral halves of vertex and index buffers.
// Declarations are shared: a module-wide list holds every live declaration and
// LoadByComponents returns an existing one for an equal component list, so that
// pointer equality means equal layout. The device halves are in
// render/dx9/VertexBufferDX9.h.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

struct VertexComponent {
    i32 index;     // VertexComponentIndex
    i32 dataType;  // DataType
    i32 count;     // elements
    i32 offset;    // bytes from the start of the vertex
};
inline bool operator==(const VertexComponent& a, const VertexComponent& b) {
    return a.index == b.index && a.dataType == b.dataType && a.count == b.count && a.offset == b.offset;
}

// A component record of a model file (4 bytes).
struct VertexComponentData {
    i8 index;
    i8 dataType;
    i8 count;
    i8 offset;
};

// A vertex record of a model file (64 bytes; offsets count from the file data).
struct VertexData {
    VertexComponentData components[8];
    i32 numComponents;
    u32 verticesOffset;
    i32 numVertices;
    i32 bytesPerVertex;
    u8 flags[4];  // bit 0 of byte 1 (byte 49 of the record): rewritten often
    f32 positionScale;
    f32 texCoordScale;
    u32 unused;
};
static_assert(sizeof(VertexData) == 64, "vertex records are 64 bytes");

// A face record of a model file (20 bytes).
struct FaceData {
    u32 indicesOffset;
    i32 numIndices;
    u32 faceNormalsOffset;
    i32 numFaces;
    i8 indexDataType;
    u8 unused;
    u8 flags;          // bit 0: keep the indices in memory instead of an index buffer
    u8 primitiveType;  // RenderPrimitiveType
};
static_assert(sizeof(FaceData) == 20, "face records are 20 bytes");

// Bytes of one element of a data type (0 for an invalid type).
int VertexComponent_GetElementSize(int dataType);

class VertexDeclaration : public ReferencedObject {
public:
    // The platform declaration for the components (bound to the device half).
    static VertexDeclaration* CreateFromComponents(const VertexComponent* components, int count);
    // An existing equal declaration (one more reference) or a new one.
    static VertexDeclaration* LoadByComponents(const VertexComponent* components, int count);
    // The first live declaration of that type (one more reference); none is fatal.
    static VertexDeclaration* LoadByType(VertexType type);
    // A packed declaration of the position and, when stored, blend indices and weights.
    static VertexDeclaration* LoadUsingOnlyPositionComponents(const VertexComponentData* components, int count);

    bool matchesComponents(const VertexComponent* components, int count) const;
    const VertexComponent* getComponent(VertexComponentIndex index) const;
    int getNumComponents() const { return components.count; }
    const VertexComponent* getComponentAt(int i) const { return &components[i]; }
    int getNumTexCoords() const;
    int getNumColors() const;
    int getNumIndices() const;
    int getStride() const { return stride; }
    VertexType getVertexType() const { return vertexType; }
    u32 getComponentMask() const { return componentMask; }

    // The live declarations, in order of creation.
    static int GetNumDeclarations();

protected:
    VertexDeclaration(const VertexComponent* components, int count);
    ~VertexDeclaration() override;

private:
    VertexType calcVertexType() const;

    FlexArray<VertexComponent> components;
    i32 positions[kVertexComponentCount];
    u32 componentMask = 0;
    VertexType vertexType = kVertexTypeOther;
    i32 stride = 4;
};

class VertexBuffer : public ReferencedObject {
public:
    // Device half (render/dx9).
    static VertexBuffer* CreateFromMemory(const void* data, int count, VertexDeclaration* declaration,
                                          BufferObjectFlags flags);
    static VertexBuffer* CreateEmpty(int count, VertexDeclaration* declaration, BufferObjectFlags flags);
    // From a model file's vertex record.
    static VertexBuffer* CreateFromData(const VertexData* record, const unsigned char* base, BufferObjectFlags flags);
    // Positions (and blend indices and weights) only, packed.
    static VertexBuffer* CreateUsingOnlyPositionsFromData(const VertexData* record, const unsigned char* base);

    // Locking (device half): with write access only the previous contents are discarded.
    void* lock(AccessFlags access);
    void unlock();
    // Sets the buffer as the device's vertex source with its declaration and scales.
    void bind();

    bool hasNormals() const;
    bool hasIndices() const;
    VertexType getVertexType() const;
    VertexDeclaration* getDeclaration() const { return declaration; }
    int getNumVertices() const { return numVertices; }
    BufferObjectFlags getFlags() const { return flags; }
    bool isLocked() const { return locked; }
    void* getLockedData() const { return lockedData; }
    // The three floats at the start of vertex i of the CPU copy (zero without one).
    void getPositionAt(Vector3* out, int i) const;
    void getNormalAt(Vector3* out, int i) const;
    unsigned getMemoryUsage(int region) const;

    f32 positionScale = 1.0f;
    f32 texCoordScale = 1.0f;

protected:
    VertexBuffer(VertexDeclaration* declaration, BufferObjectFlags flags);
    ~VertexBuffer() override;

    VertexDeclaration* declaration;  // counted
    u8* cpuCopy = nullptr;           // owned, may be null
    i32 numVertices = 0;
    bool locked = false;
    void* lockedData = nullptr;
    BufferObjectFlags flags;
};

class IndexBuffer : public ReferencedObject {
public:
    // Device half (render/dx9); DataType 4 (16-bit) or 6 (32-bit).
    static IndexBuffer* CreateFromMemory(const void* data, int count, DataType type, BufferObjectFlags flags);
    static IndexBuffer* CreateEmpty(int count, DataType type, BufferObjectFlags flags);
    static IndexBuffer* CreateFromData(const FaceData* record, const unsigned char* base, BufferObjectFlags flags);

    void* lock(AccessFlags access);
    void unlock();
    // Sets the buffer as the device's index source.
    void bind();

    int getNumIndices() const { return numIndices; }
    DataType getDataType() const { return dataType; }
    BufferObjectFlags getFlags() const { return flags; }
    bool isLocked() const { return locked; }
    unsigned getMemoryUsage(int region) const;

protected:
    explicit IndexBuffer(BufferObjectFlags flags);
    ~IndexBuffer() override;

    u8* cpuCopy = nullptr;
    i32 numIndices = 0;
    DataType dataType = kDataTypeIndex16;
    bool locked = false;
    void* lockedData = nullptr;
    BufferObjectFlags flags;
};

}  // namespace brisvel
