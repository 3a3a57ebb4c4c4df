// The physics debug drawer of Skelvanti: the shared drawer, handing Box2D's
// shapes and joints as half-transparent flat meshes to the current render
// scene, placed by the camera's transform.
#pragma once

#include "common/DebugRender.h"

namespace Skelvanti {

class DebugRender : public Common::DebugRender {
public:
    DebugRender() { SetSink(&sceneSink); }
    // Meshes drawn since construction (tests read it).
    int MeshCount() const { return sceneSink.Count(); }

private:
    Common::SceneMeshSink sceneSink;
};

}  // namespace Skelvanti
