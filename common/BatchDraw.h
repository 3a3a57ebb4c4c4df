// Batched sprite drawing: textured quads that share a material go into one
// disposable mesh of the current scene, so a screenful of sprites from one
// sheet costs a few draw calls. The draw forms and the quads are those of
// TextureDraw; a change of material or a full mesh starts a new mesh and
// queues the previous one in the scene.
//
// Use: Begin, draws, End, within one scene. End lets go of the mesh in every
// case, so nothing made in one frame's memory is touched in a later frame.
#pragma once

#include "TextureDraw.h"
#include "brisvel/render/RenderMemoryManager.h"

class BatchDraw {
public:
    typedef TextureDraw::Rectangle Rectangle;
    typedef TextureDraw::Flip Flip;
    typedef TextureDraw::DrawOptions DrawOptions;
    typedef TextureDraw::Quad DrawInfo;

    enum { kMaxCapacity = 16384 };  // quads a mesh of 16-bit indices can hold

    // Quads per mesh: 1 to kMaxCapacity (other values are brought into range).
    explicit BatchDraw(int capacity);
    // Queues a mesh still held in the current scene.
    ~BatchDraw();
    BatchDraw(const BatchDraw&) = delete;
    BatchDraw& operator=(const BatchDraw&) = delete;

    void Begin();
    // Queues the current mesh when it holds quads, and lets go of it.
    void End();

    // Queues the current mesh (when there is one) and starts a new one for the
    // material in the current scene; null when there is no scene or no memory.
    brisvel::TextureRenderMesh* CreateMesh(brisvel::Material* material);
    void AddToMesh(const DrawInfo& info);

    void Draw(const SpriteFrame* frame, float x, float y, float depth, float alpha, Flip flip);
    void Draw(const SpriteFrame* frame, float x, float y, float depth, Rectangle* src, float alpha, Flip flip);
    void Draw(const SpriteFrame* frame, Rectangle* dest, float depth, Rectangle* src, float alpha, Flip flip);
    void Draw(const DrawOptions* options);
    void Draw(brisvel::Material* material, Rectangle* dest, float depth, Rectangle* src, float alpha, Flip flip);
    void Draw(brisvel::Material* material, float x, float y, float depth, float alpha, Flip flip);
    void Draw(brisvel::Material* material, float x, float y, float depth, Rectangle* src, float alpha, Flip flip);

    int GetCapacity() const { return capacity; }
    bool IsActive() const { return active; }
    int GetCount() const { return count; }
    brisvel::Material* GetMaterial() const { return material; }
    brisvel::TextureRenderMesh* GetMesh() const { return mesh; }

private:
    // Queues the held mesh when it has quads and it is still valid, then lets
    // go of it and of its material.
    void finishMesh();
    // True while the held mesh's frame memory has not been reused.
    bool meshIsCurrent() const;

    int capacity;
    bool active = false;
    int count = 0;
    brisvel::Material* material = nullptr;       // counted while a mesh is held
    brisvel::TextureRenderMesh* mesh = nullptr;  // one reference while held
    brisvel::RenderMemoryManager::Stamp meshStamp;
};
