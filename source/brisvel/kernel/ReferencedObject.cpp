/*
 * Ends the object at its last reference; the early return keeps the destroyed object's count from
 * being touched.
 */
#include "brisvel/kernel/ReferencedObject.h"

namespace brisvel {

void ReferencedObject::release() {
    if (referenceCount == 1) {
        if (allocationType == kAllocationNotOwned)
            this->~ReferencedObject();
        else
            delete this;
        return;
    }
    --referenceCount;
}

}  // namespace brisvel
