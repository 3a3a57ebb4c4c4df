// Physics drawing for Zonq: the shared drawer, whose meshes the play state
// hands to the current render scene while the world draws.
#pragma once

#include "common/DebugRender.h"

namespace Zonq {

using Common::DebugRender;
using Common::FlatMeshSink;
using Common::SceneMeshSink;
using FlatVertex = brisvel::FlatVertex;

}  // namespace Zonq
