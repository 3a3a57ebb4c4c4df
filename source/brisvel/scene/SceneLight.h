// Scene nodes that hand scene-file settings to the render scene: a light that
// follows its node, a camera's projection, an atmosphere's ambient light and fog.
#pragma once

#include "brisvel/render/RenderTypes.h"
#include "brisvel/scene/SceneNode.h"

namespace brisvel {

// Scene nodes built from scene-file records or from code: a light node that holds a render light,
// a camera node that stores a projection matrix, and an atmosphere node that holds flat and
// directional ambient colours plus fog settings. Each class has private constructors, so instances
// come only from its static factories. The atmosphere starts with a 0.2 grey flat ambient and a
// 0.1 grey directional ambient, both opaque. Its fog colour starts transparent black, with the fog
// type and the near and far distances at 0, until setFog is called.
class RenderLight;

class SceneLight : public SceneNode {
public:
    // An unknown light kind stops the program.
    static SceneLight* CreateFromData(SceneResource* resource, const SceneNodeData* record);
    // Owns the light.
    static SceneLight* CreateWithLight(const char* name, RenderLight* light);
    ~SceneLight() override;

    int getType() const override { return kSceneObjectLight; }
    void update(f32 seconds) override;
    void draw() override;
    SceneObject* createDuplicate() const override;
    RenderLight* getLight() const { return light; }

private:
    SceneLight(const char* name, RenderLight* light) : SceneNode(name), light(light) {}
    RenderLight* light;
};

class SceneCamera : public SceneNode {
public:
    static SceneCamera* CreateFromData(SceneResource* resource, const SceneNodeData* record);
    static SceneCamera* CreateDuplicate(const SceneCamera* camera);

    int getType() const override { return kSceneObjectCamera; }
    SceneObject* createDuplicate() const override;
    const ProjectionMatrix& getProjection() const { return projection; }
    void setProjection(const ProjectionMatrix& p) { projection = p; }

private:
    explicit SceneCamera(const char* name) : SceneNode(name) {}
    ProjectionMatrix projection;
};

class SceneAtmosphere : public SceneNode {
public:
    static SceneAtmosphere* CreateFromData(SceneResource* resource, const SceneNodeData* record);
    static SceneAtmosphere* CreateDefault(const char* name);

    int getType() const override { return kSceneObjectAtmosphere; }
    void draw() override;
    SceneObject* createDuplicate() const override;
    void setFlatAmbient(const RealColor& c) { flatAmbient = c; }
    void setDirAmbient(const RealColor& c) { dirAmbient = c; }
    void setFog(FogType type, const RealColor& colour, f32 near, f32 far);
    const RealColor& getFlatAmbient() const { return flatAmbient; }
    const RealColor& getDirAmbient() const { return dirAmbient; }
    const RealColor& getFogColor() const { return fogColor; }
    FogType getFogType() const { return fogType; }
    f32 getFogNear() const { return fogNear; }
    f32 getFogFar() const { return fogFar; }

    // 0xAARRGGBB as four channels of 0 ... 1.
    static RealColor ToRealColor(u32 c);

private:
    explicit SceneAtmosphere(const char* name) : SceneNode(name) {}
    RealColor flatAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
    RealColor dirAmbient = {0.1f, 0.1f, 0.1f, 1.0f};
    RealColor fogColor = {0, 0, 0, 0};
    f32 fogNear = 0.0f, fogFar = 0.0f;
    FogType fogType = 0;
};

}  // namespace brisvel
