// Drawing a Zonq frame: every 2 ms step since the last frame left a faint
// record of the bats and the ball, orange for the first half of the steps and
// blue for the second; drawn together with additive blending they split fast
// motion into coloured ghosts and add resting objects up to their full colour.
#include <cstring>

#include "SpriteSheet.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "modules/Zonq/Assets.h"
#include "modules/Zonq/PlayState.h"
#include "modules/Zonq/Render.h"

namespace Zonq {

namespace {

static_assert(sizeof(BatVertex) == sizeof(brisvel::TextureVertex), "bat records are textured vertices");

}  // namespace

void PlayState::DrawBats(const brisvel::TransformMatrix& matrix) {
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    brisvel::Material* material = sprites ? sprites->GetMaterial() : nullptr;
    if (!scene || !material || !batFrameReady || batVertices.empty() || batIndices.empty()) return;
    // Sized from what the steps gathered: frames that were never drawn may
    // have added more steps than the last frame's count.
    int vertexCount = int(batVertices.size());
    int indexCount = int(batIndices.size());
    brisvel::TextureRenderMesh* mesh =
        brisvel::TextureRenderMesh::CreateDisposable(vertexCount, indexCount, brisvel::kPrimitiveIndexedTriangles);
    if (!mesh) return;
    std::memcpy(mesh->getVertices(), batVertices.data(), sizeof(BatVertex) * batVertices.size());
    mesh->numVertices = vertexCount;
    mesh->addIndices(batIndices.data(), indexCount);
    scene->drawLocalMesh(mesh, material, matrix, nullptr);
    mesh->release();
}

void PlayState::DrawBall(const brisvel::Transform& view) {
    const SpriteFrame* frame = sprites ? sprites->GetSpriteFrame("ball") : nullptr;
    if (!frame) return;
    for (size_t i = 0; i < ballTrail.size(); ++i) {
        const TrailRecord& r = ballTrail[i];
        Render::DrawTransformedSprite(r.x, r.y, frame, view, TextureDraw::kFlipNone, r.angle, -1, -1, r.scale,
                                      r.scale, SubframeColor(int(i), stepsThisFrame));
    }
}

void PlayState::Draw() {
    brisvel::Transform view = camera->Transform();
    brisvel::TransformMatrix matrix;
    view.getMatrix(&matrix);

    if (anchor[0] && anchor[1]) DrawBats(matrix);
    if (ball) DrawBall(view);
    ReleaseFrame();

    Render::DrawNumber(score[0], 0, 300.0f, 100.0f, 64.0f, numbers.get());
    Render::DrawNumber(score[1], 1, 1920.0f - float(280 + score[1] / 10), 100.0f, 64.0f, numbers.get());

    if (debugRenderer && Assets::debug) {
        SceneMeshSink sink;
        debugRenderer->SetTransform(view);
        debugRenderer->SetSink(&sink);
        world->DebugDraw();
        debugRenderer->SetSink(nullptr);
    }

    if (fadeIn > 0.0f) Render::FadeScreen(fadeIn);

    UpdateRumble();
}

}  // namespace Zonq
