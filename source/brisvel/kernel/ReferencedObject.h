// The base of reference-counted engine objects (resources, materials, textures,
// meshes, render targets). release() destroys the object at its last reference.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class ReferencedObject {
public:
    enum { kAllocatedWithNew = 0, kAllocationNotOwned = 1 };

    ReferencedObject() = default;
    virtual ~ReferencedObject() = default;
    ReferencedObject(const ReferencedObject&) = delete;
    ReferencedObject& operator=(const ReferencedObject&) = delete;

    void addReference() { ++referenceCount; }
    // At count 1 the object is destroyed: storage not owned by the count (type 1)
    // runs the destructor only, anything else is deleted. Otherwise the count drops.
    void release();
    i32 getReferenceCount() const { return referenceCount; }
    i32 getAllocationType() const { return allocationType; }
    void setAllocationType(i32 type) { allocationType = type; }

protected:
    i32 referenceCount = 1;
    i32 allocationType = kAllocatedWithNew;
};

// Releases a possibly null object and clears the pointer.
template <typename T>
inline void SafeRelease(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
}

}  // namespace brisvel
