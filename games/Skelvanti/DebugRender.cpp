/*
 * Feeds the shared debug drawer's flat meshes into the current render scene through a sink this
 * class owns. It counts every submission for tests.
 */
#include "games/Skelvanti/DebugRender.h"

#include <cstring>

#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

namespace Skelvanti {

// Equal sizes let Submit copy vertex arrays with one memcpy.
static_assert(sizeof(Zonq::FlatVertex) == sizeof(brisvel::FlatVertex), "debug vertices are flat vertices");

class DebugRender::SceneSink : public Zonq::FlatMeshSink {
public:
    void Submit(const Zonq::FlatVertex* vertices, int vertexCount, const brisvel::u16* indices, int indexCount,
                Primitive primitive) override {
        // Counted before the checks, so skipped submissions count too.
        ++count;
        brisvel::RenderScene* scene = brisvel::gRenderScene;
        if (!scene || !brisvel::gNullMaterial || vertexCount <= 0) return;
        brisvel::FlatRenderMesh* mesh =
            scene->getFlatMesh(brisvel::gNullMaterial, vertexCount, indices ? indexCount : 0, primitive);
        if (!mesh) return;
        std::memcpy(mesh->getVertices(), vertices, sizeof(Zonq::FlatVertex) * size_t(vertexCount));
        mesh->numVertices = vertexCount;
        if (indices && indexCount > 0) mesh->addIndices(indices, indexCount);
        scene->releaseMesh(mesh);
    }
    int count = 0;
};

DebugRender::DebugRender() : sceneSink(new SceneSink) { SetSink(sceneSink); }

DebugRender::~DebugRender() {
    // Detached first, so the base never keeps a pointer to the deleted sink.
    SetSink(nullptr);
    delete sceneSink;
}

int DebugRender::MeshCount() const { return sceneSink->count; }

}  // namespace Skelvanti
