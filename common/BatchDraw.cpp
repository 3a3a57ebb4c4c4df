/*
 * Gathers textured quads into one scene mesh per material. Each Draw form builds a quad with
 * TextureDraw::MakeQuad and passes it to AddToMesh. AddToMesh goes through CreateMesh for a new
 * mesh when none is held, when the material changes, when the mesh is full, or when the held
 * mesh's frame memory was reused. finishMesh queues a held mesh that has quads and lets go of the
 * mesh and material references; Begin, End, the destructor and CreateMesh all go through it. The
 * stamp taken at creation is how meshIsCurrent tells a mesh whose pool was reset.
 */
#include "BatchDraw.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

using namespace brisvel;

BatchDraw::BatchDraw(int capacity_) : capacity(capacity_) {
    if (capacity < 1 || capacity > kMaxCapacity) {
        // For example, capacity 0 becomes 1 and 20000 becomes 16384.
        int fixed = capacity < 1 ? 1 : int(kMaxCapacity);
        Kernel_Log("BatchDraw: capacity %d out of range, using %d", capacity, fixed);
        capacity = fixed;
    }
}

BatchDraw::~BatchDraw() { finishMesh(); }

void BatchDraw::Begin() {
    // A mesh left from a batch that was never ended belongs to an earlier scene.
    if (mesh) finishMesh();
    active = true;
}

void BatchDraw::End() {
    finishMesh();
    active = false;
}

bool BatchDraw::meshIsCurrent() const {
    if (!mesh) return false;
    // A stamp with no manager comes from a mesh that had no frame manager when it was made, and it
    // is counted as current.
    return !meshStamp.manager || RenderMemoryManager::IsStampCurrent(meshStamp);
}

void BatchDraw::finishMesh() {
    if (mesh) {
        if (meshIsCurrent()) {
            // An empty batch (count 0) is released without a draw, and so is any batch when there
            // is no scene.
            if (count > 0 && gRenderScene) gRenderScene->drawMesh(mesh, material);
            mesh->release();
        }
        // A mesh whose pool was reset is gone already; it is only forgotten.
        mesh = nullptr;
    }
    // The material is let go here even when no mesh was held, since CreateMesh always takes the
    // two together.
    SafeRelease(material);
    count = 0;
}

TextureRenderMesh* BatchDraw::CreateMesh(Material* newMaterial) {
    finishMesh();
    RenderScene* scene = gRenderScene;
    if (!scene || !newMaterial) return nullptr;
    TextureRenderMesh* made =
        scene->getTextureMesh(newMaterial, capacity * 4, capacity * 6, kPrimitiveIndexedTriangles);
    if (!made) return nullptr;
    // The scene tracks one mesh at a time between getTextureMesh and
    // releaseMesh; the batch keeps its own reference and hands the empty mesh
    // back at once, so other drawing may use the scene while the batch fills.
    made->addReference();
    scene->releaseMesh(made);
    mesh = made;
    material = newMaterial;
    material->addReference();
    // The stamp is reset first, so a mesh without a frame manager keeps a managerless stamp rather
    // than the previous mesh's.
    meshStamp = RenderMemoryManager::Stamp();
    if (RenderMemoryManager* manager = mesh->getFrameManager()) meshStamp = manager->getStamp(mesh);
    count = 0;
    return mesh;
}

void BatchDraw::AddToMesh(const DrawInfo& info) {
    if (!info.material) return;
    // A stale mesh is dropped before its material is compared below, so a new mesh is started even
    // for the same material.
    if (mesh && !meshIsCurrent()) finishMesh();
    // For example, with capacity 2 the third quad of one material finds count 2, queues the full
    // mesh and starts another.
    if (!mesh || info.material != material || count >= capacity) {
        // If no mesh can be made, the quad is dropped; the previous mesh was already queued by
        // CreateMesh.
        if (!CreateMesh(info.material)) return;
    }
    TextureDraw::AppendQuad(mesh, info);
    ++count;
}

void BatchDraw::Draw(const SpriteFrame* frame, float x, float y, float depth, float alpha, Flip flip) {
    DrawInfo info;
    // When MakeQuad fails, nothing is added.
    if (TextureDraw::MakeQuad(&info, frame, x, y, depth, nullptr, alpha, flip)) AddToMesh(info);
}

void BatchDraw::Draw(const SpriteFrame* frame, float x, float y, float depth, Rectangle* src, float alpha, Flip flip) {
    DrawInfo info;
    if (TextureDraw::MakeQuad(&info, frame, x, y, depth, src, alpha, flip)) AddToMesh(info);
}

void BatchDraw::Draw(const SpriteFrame* frame, Rectangle* dest, float depth, Rectangle* src, float alpha, Flip flip) {
    DrawInfo info;
    if (TextureDraw::MakeQuad(&info, frame, dest, depth, src, alpha, flip)) AddToMesh(info);
}

void BatchDraw::Draw(const DrawOptions* options) {
    DrawInfo info;
    if (TextureDraw::MakeQuad(&info, options)) AddToMesh(info);
}

void BatchDraw::Draw(Material* m, Rectangle* dest, float depth, Rectangle* src, float alpha, Flip flip) {
    DrawInfo info;
    if (TextureDraw::MakeQuad(&info, m, dest, depth, src, alpha, flip)) AddToMesh(info);
}

void BatchDraw::Draw(Material* m, float x, float y, float depth, float alpha, Flip flip) {
    DrawInfo info;
    if (TextureDraw::MakeQuad(&info, m, x, y, depth, nullptr, alpha, flip)) AddToMesh(info);
}

void BatchDraw::Draw(Material* m, float x, float y, float depth, Rectangle* src, float alpha, Flip flip) {
    DrawInfo info;
    if (TextureDraw::MakeQuad(&info, m, x, y, depth, src, alpha, flip)) AddToMesh(info);
}
