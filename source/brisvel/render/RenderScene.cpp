/*
 * Implements a per-view scene. beginScene stores the camera, derives the view matrix and view
 * volume, empties the three draw lists and makes the scene current. Meshes are queued into a list
 * picked from their material. endScene runs redrawScene, which pushes the transforms, ambient,
 * fog, visible lights and shader constants into gRenderDevice and then draws the lists in order.
 * The scene holds counted references on the material of a mesh still out, on the locked shader and
 * on the scene textures, and the destructor gives them back.
 */
#include "brisvel/render/RenderScene.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"

namespace brisvel {

namespace {

// Returns the first three entries of row r. Below, rows 0 to 2 serve as the camera axes and row 3
// as its position.
Vector3 Row(const Matrix& m, int r) { return Vector3(m.m[r * 4 + 0], m.m[r * 4 + 1], m.m[r * 4 + 2]); }

}  // namespace

RenderScene::RenderScene() {
    // Each list gets its own sort mode here, and setSortMode can change it later.
    drawLists[0].setSortMode(1);
    drawLists[1].setSortMode(3);
    drawLists[2].setSortMode(0);
}

RenderScene::~RenderScene() {
    // Stops the global pointer from outliving the scene.
    if (gRenderScene == this) gRenderScene = nullptr;
    for (DrawList& list : drawLists) list.clear();
    if (currentMaterial) currentMaterial->release();
    if (lockedShader) lockedShader->release();
    for (Texture*& t : sceneTextures) {
        if (t) t->release();
        t = nullptr;
    }
}

void RenderScene::beginScene(const TransformMatrix& c) {
    camera = c;
    // The view is the camera's inverse, computed as an orthonormal one.
    Matrix_OrthonormalInverse(&view, camera);
    viewVolume.build(camera, projection);
    for (DrawList& list : drawLists) list.clear();
    gRenderScene = this;
}

void RenderScene::endScene() {
    redrawScene();
    gRenderScene = nullptr;
}

void RenderScene::redrawScene() {
    RenderDevice* d = gRenderDevice;
    if (!d) return;
    // The lists read the current scene (depth, locked shader): that is this one
    // while it draws, also when drawn again after endScene.
    RenderScene* previous = gRenderScene;
    gRenderScene = this;
    d->setWorldTransform(view);
    d->setLocalTransform(gIdentityMatrix);
    d->setProjectionMatrix(projection);
    d->setFlatAmbient(flatAmbient);
    d->setDirectionalAmbient(directionalAmbient);
    d->setFog(fogType);
    d->setFogRange(fogStart, fogEnd);
    d->setFogColor(fogColor);
    // The device light set is rebuilt at every draw from the scene's list.
    d->clearLights();
    for (RenderLight* light : lights) {
        // Point lights are culled by their sphere of influence. Every other light type is always
        // added.
        if (light->getType() == kLightPoint &&
            !isSphereVisible(light->getPosition(), static_cast<PointLight*>(light)->radius))
            continue;
        d->addLight(light);
    }
    d->setGlobalData(&globalData);
    for (DrawList& list : drawLists) list.draw();
    if (gRenderStats) ++gRenderStats->scenesDrawn;
    // Restoring the previous scene lets a redraw inside another scene leave that scene current.
    gRenderScene = previous;
}

DrawListIndex RenderScene::ChooseDrawList(const Material* material) {
    FragmentBlendMode blend = material->getBlendMode();
    bool alphaTest = material->getAlphaTest() != 0;
    // Alpha testing decides first: an alpha-tested material goes to list 1 even with blend mode 0.
    // Blend mode 5 also gives 1, mode 0 gives 0 and any other mode gives 2.
    if (alphaTest || blend == 5) return 1;
    return blend == 0 ? 0 : 2;
}

FlatRenderMesh* RenderScene::getFlatMesh(Material* material, int maxVertices, int maxIndices,
                                         RenderPrimitiveType type) {
    FlatRenderMesh* mesh = FlatRenderMesh::CreateDisposable(maxVertices, maxIndices, type);
    if (!mesh) return nullptr;
    // Adding before releasing keeps the material alive when the same one is passed for two meshes
    // in a row.
    if (material) material->addReference();
    if (currentMaterial) currentMaterial->release();  // a mesh never handed back
    currentMesh = mesh;
    currentMaterial = material;
    return mesh;
}

TextureRenderMesh* RenderScene::getTextureMesh(Material* material, int maxVertices, int maxIndices,
                                               RenderPrimitiveType type) {
    TextureRenderMesh* mesh = TextureRenderMesh::CreateDisposable(maxVertices, maxIndices, type);
    if (!mesh) return nullptr;
    if (material) material->addReference();
    if (currentMaterial) currentMaterial->release();
    currentMesh = mesh;
    currentMaterial = material;
    return mesh;
}

void RenderScene::releaseMesh(RenderMesh* mesh) {
    currentMesh = nullptr;
    if (!mesh) return;
    // A mesh with no vertices, or with no material, is not queued. The creator's reference is
    // dropped either way.
    if (mesh->getNumVertices() > 0 && currentMaterial)
        drawLists[ChooseDrawList(currentMaterial)].addMesh(mesh, currentMaterial);
    mesh->release();
    if (currentMaterial) currentMaterial->release();
    currentMaterial = nullptr;
}

void RenderScene::drawMesh(RenderMesh* mesh, Material* material) {
    if (!mesh || !material || mesh->getNumVertices() <= 0) return;
    drawLists[ChooseDrawList(material)].addMesh(mesh, material);
}

void RenderScene::drawLocalMesh(RenderMesh* mesh, Material* material, const TransformMatrix& m,
                                const Vector3* centre) {
    if (!mesh || !material || mesh->getNumVertices() <= 0) return;
    drawLists[ChooseDrawList(material)].addLocalMesh(mesh, material, m, centre);
}

void RenderScene::drawSkinnedMesh(RenderMesh* mesh, Material* material, const TransformMatrix* matrices, int count,
                                  const Vector3* centre) {
    if (!mesh || !material || mesh->getNumVertices() <= 0) return;
    drawLists[ChooseDrawList(material)].addSkinnedMesh(mesh, material, matrices, count, centre);
}

void RenderScene::setSceneMask(DrawListIndex list, unsigned int mask) {
    // Indices outside 0 to 2 are ignored without a log.
    if (list >= 0 && list < kNumDrawLists) drawLists[list].setSceneMask(mask);
}

void RenderScene::setSortMode(DrawListIndex list, RenderSortMode mode) {
    if (list >= 0 && list < kNumDrawLists) drawLists[list].setSortMode(mode);
}

void RenderScene::clearLights() { lights.clear(); }

void RenderScene::addLight(RenderLight* light) {
    // Null is ignored. Lights are stored without taking a reference.
    if (light) lights.append(light);
}

void RenderScene::lockShader(ShaderResource* shader) {
    // A second lock replaces the first and gives its reference back.
    if (shader) shader->addReference();
    if (lockedShader) lockedShader->release();
    lockedShader = shader;
}

void RenderScene::unlockShader() {
    if (lockedShader) lockedShader->release();
    lockedShader = nullptr;
}

void RenderScene::setShaderVector(const char* name, const Vector4& v) { globalData.setVector(name, v); }

void RenderScene::setSceneTexture(int index, Texture* texture) {
    if (index < 0 || index >= kNumSceneTextures) {
        Kernel_Log("render: scene texture %d out of range", index);
        return;
    }
    // Adding before releasing lets the same texture be set twice at one index.
    if (texture) texture->addReference();
    if (sceneTextures[index]) sceneTextures[index]->release();
    sceneTextures[index] = texture;
}

Texture* RenderScene::getSceneTexture(int index) const {
    return index >= 0 && index < kNumSceneTextures ? sceneTextures[index] : nullptr;
}

bool RenderScene::isSphereVisible(const Vector3& centre, f32 radius) const {
    // With fog on, a sphere lying wholly beyond fogEnd along the camera's forward axis is hidden.
    // With the camera at the origin facing +z, a centre at z 110, a radius of 5 and fogEnd 100
    // give 105 > 100, so it is hidden.
    if (fogType != 0) {
        Vector3 d = centre - Row(camera, 3);
        if (Vector3_Dot(d, Row(camera, 2)) - radius > fogEnd) return false;
    }
    return viewVolume.isVisible(centre, radius);
}

bool RenderScene::worldToScreen(Vector2* out, const Vector3& p) const {
    Vector3 d = p - Row(camera, 3);
    // The point in camera space: its offset projected on each camera axis.
    Vector3 local(Vector3_Dot(d, Row(camera, 0)), Vector3_Dot(d, Row(camera, 1)), Vector3_Dot(d, Row(camera, 2)));
    // Points nearer than the near plane, or behind the camera, return false and leave out unset.
    if (local.z < projection.near) return false;
    Vector3 ndc;
    projection.project(&ndc, local);
    const RenderDevice* dev = gRenderDevice;
    // Without a device the viewport counts as zero size, so every visible point maps to (0, 0).
    f32 vx = dev ? dev->viewportX : 0.0f, vy = dev ? dev->viewportY : 0.0f;
    f32 vw = dev ? dev->viewportWidth : 0.0f, vh = dev ? dev->viewportHeight : 0.0f;
    *out = Vector2(vx + (1.0f + ndc.x) * 0.5f * vw, vy + (1.0f - ndc.y) * 0.5f * vh);
    return true;
}

void RenderScene::getScreenTransform(TransformMatrix* out) const {
    const RenderDevice* dev = gRenderDevice;
    // A zero width or height becomes 1, so the divisions below stay finite.
    f32 vw = dev && dev->viewportWidth != 0.0f ? dev->viewportWidth : 1.0f;
    f32 vh = dev && dev->viewportHeight != 0.0f ? dev->viewportHeight : 1.0f;
    Vector3 x = Row(camera, 0), y = Row(camera, 1), z = Row(camera, 2), pos = Row(camera, 3);
    // The plane sits just past the near plane, with its sign taken from the projection's
    // zDirection.
    f32 d = (projection.near + 0.00001f) * projection.zDirection;
    // One screen pixel steps this far along the camera's x axis. A right-left span of 2 over 800
    // pixels gives 0.0025 per pixel.
    Vector3 rx = x * ((projection.right - projection.left) / vw);
    Vector3 ry = y * ((projection.bottom - projection.top) / vh);
    // The screen origin is the top-left corner of the projection window on that plane.
    Vector3 origin = pos + x * projection.left + y * projection.top + z * d;
    *out = TransformMatrix();
    out->m[0] = rx.x;
    out->m[1] = rx.y;
    out->m[2] = rx.z;
    out->m[4] = ry.x;
    out->m[5] = ry.y;
    out->m[6] = ry.z;
    out->m[8] = z.x;
    out->m[9] = z.y;
    out->m[10] = z.z;
    out->m[12] = origin.x;
    out->m[13] = origin.y;
    out->m[14] = origin.z;
}

}  // namespace brisvel
