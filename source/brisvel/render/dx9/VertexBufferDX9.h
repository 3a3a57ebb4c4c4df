// Device halves of vertex declarations and of vertex and index buffers.
#pragma once

#include "brisvel/render/VertexDeclaration.h"
#include "platform/gpu/Gpu.h"

namespace brisvel {

// The device element of one engine component (UNUSED type for unsupported ones).
gpu::VertexElement VertexDeclarationDX9_MakeElement(const VertexComponent& component);
// Device usage and pool of a buffer from its flags.
u32 BufferDX9_GetUsage(BufferObjectFlags flags);
u32 BufferDX9_GetPool(BufferObjectFlags flags);
// Device lock flags for engine access flags.
u32 BufferDX9_GetLockFlags(AccessFlags access);

class VertexDeclarationDX9 : public VertexDeclaration {
public:
    static VertexDeclarationDX9* CreateFromComponents(const VertexComponent* components, int count);
    gpu::VertexDeclaration* getDeviceDeclaration() const { return deviceDeclaration; }

protected:
    VertexDeclarationDX9(const VertexComponent* components, int count);
    ~VertexDeclarationDX9() override;

private:
    gpu::VertexDeclaration* deviceDeclaration = nullptr;  // owned
};

class VertexBufferDX9 : public VertexBuffer {
public:
    static VertexBufferDX9* CreateFromMemory(const void* data, int count, VertexDeclaration* declaration,
                                             BufferObjectFlags flags);
    static VertexBufferDX9* CreateEmpty(int count, VertexDeclaration* declaration, BufferObjectFlags flags);
    void* lock(AccessFlags access);
    void unlock();
    gpu::VertexBuffer* getDeviceBuffer() const { return buffer; }

protected:
    VertexBufferDX9(int count, VertexDeclaration* declaration, BufferObjectFlags flags);
    ~VertexBufferDX9() override;

private:
    gpu::VertexBuffer* buffer = nullptr;  // owned
};

class IndexBufferDX9 : public IndexBuffer {
public:
    static IndexBufferDX9* CreateFromMemory(const void* data, int count, DataType type, BufferObjectFlags flags);
    static IndexBufferDX9* CreateEmpty(int count, DataType type, BufferObjectFlags flags);
    void* lock(AccessFlags access);
    void unlock();
    gpu::IndexBuffer* getDeviceBuffer() const { return buffer; }

protected:
    IndexBufferDX9(int count, DataType type, BufferObjectFlags flags);
    ~IndexBufferDX9() override;

private:
    gpu::IndexBuffer* buffer = nullptr;  // owned
};

}  // namespace brisvel
