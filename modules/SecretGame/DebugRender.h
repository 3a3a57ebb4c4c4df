// Physics drawing for SecretGame: the same drawer as Zonq's (every shape, joint
// and point of a Box2D world as a small flat mesh), here handing its meshes to
// the current render scene.
#pragma once

#include "modules/Zonq/DebugRender.h"

namespace SecretGame {

using DebugRender = Zonq::DebugRender;

// Queues the drawer's meshes on the current render scene, untextured.
class SceneMeshSink : public Zonq::FlatMeshSink {
public:
    void Submit(const Zonq::FlatVertex* vertices, int vertexCount, const brisvel::u16* indices, int indexCount,
                Primitive primitive) override;
};

}  // namespace SecretGame
