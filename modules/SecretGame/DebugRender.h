// Physics drawing for SecretGame: the shared drawer, whose meshes the play
// state hands to the current render scene while the world draws.
#pragma once

#include "common/DebugRender.h"

namespace SecretGame {

using Common::DebugRender;
using Common::SceneMeshSink;

}  // namespace SecretGame
