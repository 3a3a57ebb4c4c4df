// The physics debug drawer of Skelvanti: Box2D's shapes and joints as
// half-transparent flat meshes over the match, placed by the camera's
// transform. The drawing is the one Zonq's drawer does; this one hands its
// meshes to the current render scene.
#pragma once

#include "modules/Zonq/DebugRender.h"

namespace Skelvanti {

class DebugRender : public Zonq::DebugRender {
public:
    DebugRender();
    ~DebugRender() override;
    // Meshes drawn since construction (tests read it).
    int MeshCount() const;

private:
    class SceneSink;
    SceneSink* sceneSink;
};

}  // namespace Skelvanti
