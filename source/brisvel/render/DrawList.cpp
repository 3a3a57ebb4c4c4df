/*
 * Each entry collects a counted mesh and material, plus an optional run of matrices in a shared
 * transform array. Before drawing, draw() re-resolves every entry when the scene's locked shader
 * differs from the list's or when some live entry lacks a binding; it then sorts by key and issues
 * the draws. Meshes from a per-frame pool carry a stamp. An entry whose stamp is no longer current
 * is treated as gone: it is never drawn and its mesh is not released.
 */
#include "brisvel/render/DrawList.h"

#include <cstdlib>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"

namespace brisvel {

namespace {

// x x 16777215 truncated to an integer and held to 0..0xFFFFFF.
u32 DepthBits(f32 x) {
    // Computed in double. For example, x = 0.5 gives 8388607.5, which truncates to 0x7FFFFF, and x
    // = 1.5 clamps to 0xFFFFFF.
    double v = double(x) * 16777215.0;
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 16777215.0) return 0xFFFFFF;
    return u32(v);
}

}  // namespace

DrawList::~DrawList() {
    clear();
    if (lockedShader) lockedShader->release();
}

bool DrawList::isStale(const Entry& e) const {
    // Only entries whose stamp names a manager can go stale; a default stamp never does.
    return e.frameStamp.manager && !RenderMemoryManager::IsStampCurrent(e.frameStamp);
}

DrawList::Entry* DrawList::append(RenderMesh* mesh, Material* material) {
    Entry e;
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.mesh = mesh;
    e.material = material;
    e.binding = nullptr;
    e.sortKey = 0;
    e.firstTransform = -1;
    e.numTransforms = 0;
    e.frameStamp = RenderMemoryManager::Stamp();
    // Only a disposable mesh that has a frame manager gets a real stamp.
    if (mesh->isDisposable() && mesh->getFrameManager()) e.frameStamp = mesh->getFrameManager()->getStamp(mesh);
    mesh->addReference();
    material->addReference();
    entries.append(e);
    return &entries[entries.count - 1];
}

DrawList::Entry* DrawList::addMesh(RenderMesh* mesh, Material* material) { return append(mesh, material); }

DrawList::Entry* DrawList::addLocalMesh(RenderMesh* mesh, Material* material, const TransformMatrix& m,
                                        const Vector3* centre) {
    return addSkinnedMesh(mesh, material, &m, 1, centre);
}

DrawList::Entry* DrawList::addSkinnedMesh(RenderMesh* mesh, Material* material, const TransformMatrix* matrices, int n,
                                          const Vector3* centre) {
    if (n < 1) return addMesh(mesh, material);
    // The run starts at the transform count before appending, so firstTransform indexes its first
    // matrix.
    int first = transforms.count;
    for (int i = 0; i < n; ++i) transforms.append(matrices[i]);
    Entry* e = append(mesh, material);
    if (centre) e->position = Vector4(*centre, 0.0f);
    else e->position = Vector4(matrices[0].m[12], matrices[0].m[13], matrices[0].m[14], matrices[0].m[15]);
    e->firstTransform = first;
    e->numTransforms = n;
    return e;
}

void DrawList::clear() {
    for (Entry& e : entries) {
        // A disposable mesh whose pool was reset has already been destroyed
        // with it: its memory belongs to another frame now.
        if (!isStale(e)) e.mesh->release();
        e.material->release();
    }
    entries.clear();
    transforms.clear();
}

void DrawList::resolve(ShaderResource* shader) {
    for (Entry& e : entries) {
        if (isStale(e)) {
            e.binding = nullptr;
            continue;
        }
        // A null shader falls back to the material's own, and the binding is chosen for the mesh's
        // vertex declaration.
        e.binding = e.material->getShaderBinding(shader ? shader : e.material->getShader(),
                                                 e.mesh->getVertexDeclaration());
        e.sortKey = getSortKey(e.binding ? e.binding->getVariant() : nullptr,
                               Vector3(e.position.x, e.position.y, e.position.z));
    }
}

void DrawList::setLockedShader(ShaderResource* shader) {
    // Entries are resolved before the reference swap. The new shader gains its reference before
    // the old one is released, so passing the shader already held keeps it alive.
    resolve(shader);
    if (shader) shader->addReference();
    if (lockedShader) lockedShader->release();
    lockedShader = shader;
}

void DrawList::clearLockedShader() {
    resolve(nullptr);
    if (lockedShader) lockedShader->release();
    lockedShader = nullptr;
}

u32 DrawList::getSortKey(ShaderVariant* variant, const Vector3& p) const {
    u32 s = variant ? variant->getKey() : 0;
    f32 t = 0.0f;
    const RenderScene* scene = gRenderScene;
    if (scene) {
        const TransformMatrix& c = scene->getCamera();
        const ProjectionMatrix& proj = scene->getProjection();
        Vector3 d(p.x - c.m[12], p.y - c.m[13], p.z - c.m[14]);
        // Depth is the offset from the camera position, dotted with the camera matrix's elements
        // 8..10 and signed by zDirection. Then t is 0 at near and 1 at far; without a scene, t
        // stays 0.
        f32 depth = (d.x * c.m[8] + d.y * c.m[9] + d.z * c.m[10]) * proj.zDirection;
        t = (depth - proj.near) / (proj.far - proj.near);
    }
    switch (sortMode) {
    // The variant key sits above 24 depth bits, so keys group by variant first. For example,
    // variant key 3 with t = 0.5 gives 0x03000000 | 0x7FFFFF = 0x037FFFFF.
    case 1: return (s << 24) | DepthBits(t);
    // Depth fills bits 6..29 above the variant key, so ascending order puts near entries first;
    // mode 3 inverts t so far entries sort first.
    case 2: return s | (DepthBits(t) << 6);
    case 3: return s | (DepthBits(1.0f - t) << 6);
    default: return 0;
    }
}

int DrawList::CompareBySortKey(const void* a, const void* b) {
    u32 ka = static_cast<const Entry*>(a)->sortKey;
    u32 kb = static_cast<const Entry*>(b)->sortKey;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

void DrawList::draw() {
    if (entries.count == 0 || sceneMask == 0) return;
    ShaderResource* sceneShader = gRenderScene ? gRenderScene->getLockedShader() : nullptr;
    bool unresolved = false;
    // Stale entries never count as unresolved, since resolve leaves their binding null.
    for (const Entry& e : entries) unresolved = unresolved || (!e.binding && !isStale(e));
    // Entries added since the last resolution (anywhere in the list) are resolved too.
    if (sceneShader != lockedShader || unresolved) {
        if (sceneShader) setLockedShader(sceneShader);
        else clearLockedShader();
    }
    if (sortMode != 0 && entries.count >= 2)
        std::qsort(entries.items, size_t(entries.count), sizeof(Entry), CompareBySortKey);
    RenderDevice* device = gRenderDevice;
    bool first = true;
    i32 previousTransform = -1;
    for (Entry& e : entries) {
        if ((e.material->getSceneMask() & sceneMask) == 0) continue;
        if (isStale(e) || !e.binding) continue;
        // Transforms are set only when the run changes. Entries without matrices share -1, so a
        // sequence of them sets the identity once. Skipped entries do not update the previous run.
        if (first || e.firstTransform != previousTransform) {
            if (e.numTransforms > 0) device->setLocalTransforms(&transforms[e.firstTransform], e.numTransforms);
            else device->setLocalTransform(gIdentityMatrix);
        }
        first = false;
        previousTransform = e.firstTransform;
        e.material->bind(e.binding);
        e.mesh->flush();
    }
}

}  // namespace brisvel
