// One view of the world for one pass: a projection, a camera, the scene's lights,
// ambient and fog, named shader constants, scene textures and three draw lists
// (0 opaque, 1 alpha-tested, 2 blended). Between beginScene and endScene the
// scene is the current one (gRenderScene); 2D code asks it for a disposable
// mesh, fills it and hands it back, and the mesh is queued in the list that
// suits its material. endScene pushes the scene state into the device cache and
// draws the lists in order.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"
#include "brisvel/math/ViewVolume.h"
#include "brisvel/render/DrawList.h"
#include "brisvel/render/RenderTypes.h"
#include "brisvel/render/ShaderStateBlock.h"

namespace brisvel {

class RenderMesh;
class FlatRenderMesh;
class TextureRenderMesh;
class Material;
class RenderLight;
class ShaderResource;
class Texture;

class RenderScene {
public:
    enum { kNumDrawLists = 3, kNumSceneTextures = 8 };

    RenderScene();
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    void setProjection(const ProjectionMatrix& p) { projection = p; }
    const ProjectionMatrix& getProjection() const { return projection; }
    const TransformMatrix& getCamera() const { return camera; }
    const TransformMatrix& getView() const { return view; }

    void beginScene(const TransformMatrix& camera);
    void endScene();
    void redrawScene();

    FlatRenderMesh* getFlatMesh(Material* material, int maxVertices, int maxIndices, RenderPrimitiveType type);
    TextureRenderMesh* getTextureMesh(Material* material, int maxVertices, int maxIndices, RenderPrimitiveType type);
    void releaseMesh(RenderMesh* mesh);
    void drawMesh(RenderMesh* mesh, Material* material);
    void drawLocalMesh(RenderMesh* mesh, Material* material, const TransformMatrix& m, const Vector3* centre);
    void drawSkinnedMesh(RenderMesh* mesh, Material* material, const TransformMatrix* matrices, int count,
                         const Vector3* centre);
    // The list for a material: 0 opaque, 1 alpha-tested, 2 blended.
    static DrawListIndex ChooseDrawList(const Material* material);

    void setSceneMask(DrawListIndex list, unsigned int mask);
    void setSortMode(DrawListIndex list, RenderSortMode mode);
    DrawList* getDrawList(DrawListIndex list) { return &drawLists[list]; }

    void clearLights();
    void addLight(RenderLight* light);
    void setFlatAmbient(const RealColor& c) { flatAmbient = c; }
    void setDirectionalAmbient(const RealColor& c) { directionalAmbient = c; }
    void setFog(FogType type) { fogType = type; }
    void setFogRange(f32 start, f32 end) {
        fogStart = start;
        fogEnd = end;
    }
    void setFogColor(const RealColor& c) { fogColor = c; }

    // Every list then draws with this shader; a second lock replaces the first.
    void lockShader(ShaderResource* shader);
    void unlockShader();
    ShaderResource* getLockedShader() const { return lockedShader; }

    void setShaderVector(const char* name, const Vector4& v);
    const ShaderStateBlock& getGlobalData() const { return globalData; }
    void setSceneTexture(int index, Texture* texture);
    Texture* getSceneTexture(int index) const;

    bool isSphereVisible(const Vector3& centre, f32 radius) const;
    bool worldToScreen(Vector2* out, const Vector3& p) const;
    void getScreenTransform(TransformMatrix* out) const;

private:
    ProjectionMatrix projection;
    TransformMatrix camera;
    TransformMatrix view;
    ViewVolume viewVolume;
    RenderMesh* currentMesh = nullptr;
    Material* currentMaterial = nullptr;  // counted while a mesh is out
    DrawList drawLists[kNumDrawLists];
    RealColor flatAmbient = {0.3f, 0.3f, 0.3f, 1.0f};
    RealColor directionalAmbient = {0, 0, 0, 0};
    FlexArray<RenderLight*> lights;
    FogType fogType = 0;
    f32 fogStart = 0.0f, fogEnd = 0.0f;
    RealColor fogColor = {0, 0, 0, 0};
    ShaderResource* lockedShader = nullptr;  // counted
    ShaderStateBlock globalData;
    Texture* sceneTextures[kNumSceneTextures] = {};  // counted
};

}  // namespace brisvel
