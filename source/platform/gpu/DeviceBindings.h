// The objects a device has bound, kept alike by every device of the layer:
// each bound object holds one reference, taken when it is bound and given
// back when something else takes its slot.
#pragma once

#include "platform/gpu/Gpu.h"

namespace gpu {

template <class SurfaceT, class TextureT, class DeclarationT, class ProgramT, class VertexBufferT, class IndexBufferT>
struct DeviceBindings {
    SurfaceT* targets[kMaxRenderTargets] = {};
    SurfaceT* depthTarget = nullptr;
    TextureT* textures[kMaxSamplers] = {};
    DeclarationT* declaration = nullptr;
    ProgramT* program = nullptr;
    VertexBufferT* streamBuffer = nullptr;
    u32 streamOffset = 0, streamStride = 0;
    IndexBufferT* indexBuffer = nullptr;

    // Binds o (null allowed) in the slot: o gains a reference, the object it
    // replaces loses one.
    template <class T>
    static void replace(T** slot, T* o) {
        if (o) o->addRef();
        T* old = *slot;
        *slot = o;
        if (old) old->release();
    }

    // Empties every slot that holds o, references untouched: objects call it
    // as they go away.
    void forget(const Object* o) {
        for (SurfaceT*& s : targets)
            if (s == o) s = nullptr;
        if (depthTarget == o) depthTarget = nullptr;
        for (TextureT*& t : textures)
            if (t == o) t = nullptr;
        if (declaration == o) declaration = nullptr;
        if (program == o) program = nullptr;
        if (streamBuffer == o) streamBuffer = nullptr;
        if (indexBuffer == o) indexBuffer = nullptr;
    }

    // Unbinds everything (a device going away: bound objects hold no
    // reference to it).
    void unbindAll() {
        for (SurfaceT*& s : targets) replace(&s, static_cast<SurfaceT*>(nullptr));
        replace(&depthTarget, static_cast<SurfaceT*>(nullptr));
        for (TextureT*& t : textures) replace(&t, static_cast<TextureT*>(nullptr));
        replace(&declaration, static_cast<DeclarationT*>(nullptr));
        replace(&program, static_cast<ProgramT*>(nullptr));
        replace(&streamBuffer, static_cast<VertexBufferT*>(nullptr));
        replace(&indexBuffer, static_cast<IndexBufferT*>(nullptr));
    }
};

}  // namespace gpu
