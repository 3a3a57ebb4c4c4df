// Render targets (colour surfaces, possibly shown as textures), depth-stencil
// targets and displays. The generic classes only have their destructors; the
// device halves are in render/dx9/RenderTargetDX9.h.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
};

class DepthStencilTarget {
public:
    virtual ~DepthStencilTarget() = default;
};

class RenderDisplay {
public:
    virtual ~RenderDisplay() = default;
};

}  // namespace brisvel
