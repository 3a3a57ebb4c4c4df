/*
 * Passes the debug drawer's flat vertices and indices to the current render scene, as one flat
 * mesh for each submission.
 */
#include "modules/SecretGame/DebugRender.h"

#include <cstring>

#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

namespace SecretGame {

// The assert ensures the memcpy below copies whole vertices of the layout the scene expects.
static_assert(sizeof(Zonq::FlatVertex) == sizeof(brisvel::FlatVertex), "debug vertices are flat vertices");

void SceneMeshSink::Submit(const Zonq::FlatVertex* vertices, int vertexCount, const brisvel::u16* indices,
                           int indexCount, Primitive primitive) {
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    // Without a scene, without the null material, or with no vertices, the submission is dropped.
    if (!scene || !brisvel::gNullMaterial || vertexCount <= 0) return;
    brisvel::FlatRenderMesh* mesh =
        scene->getFlatMesh(brisvel::gNullMaterial, vertexCount, indices ? indexCount : 0, primitive);
    if (!mesh) return;
    std::memcpy(mesh->getVertices(), vertices, sizeof(Zonq::FlatVertex) * size_t(vertexCount));
    mesh->numVertices = vertexCount;
    if (indices && indexCount > 0) mesh->addIndices(indices, indexCount);
    // The filled mesh goes back to the scene that handed it out.
    scene->releaseMesh(mesh);
}

}  // namespace SecretGame
