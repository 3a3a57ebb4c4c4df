// The lights a render scene hands to the device: placement, colours, intensity,
// a light mask, and an optional shadow map rendered from the light's point of
// view. Point, spot and directional lights differ in their extra parameters and
// in how the shadow pass looks from them.
//
// Shadows: a light given setShadowed(true) joins the render module's list of
// shadow lights. A shadow pass, beginShadowScene(box) ... endShadowScene(),
// draws the casters (the opaque and alpha-tested draw lists; blended geometry
// casts no shadow) with the shadow-map shader into the module's shadow-map
// targets, seen from the light, and keeps the depth as the light's shadow map
// with the matrix that maps world positions to shadow-map coordinates. Only one
// pass runs at a time. The pass binds the shadow-map targets as render target 0
// and depth-stencil target and sets the viewport to the shadow-map size; the
// caller binds its own targets and viewport again afterwards. A pass for which
// no shadow-map target can be made (no format the device accepts) does not run
// and the light keeps no shadow map.
#pragma once

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Box.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Transform.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

class Texture;
class RenderScene;

class RenderLight {
public:
    virtual ~RenderLight();
    RenderLight(const RenderLight&) = delete;
    RenderLight& operator=(const RenderLight&) = delete;

    // A new light of the same class with this light's settings (not its shadow map).
    virtual RenderLight* createDuplicate() const = 0;

    // Stores the transform and derives the direction from it.
    void setTransform(const Transform& t);
    // The translation only; the direction stays.
    void setPosition(const Vector3& p) { transform.translation = p; }
    void setMask(u32 m) { mask = m; }
    void setDiffuseColor(const RealColor& c) { diffuse = Vector3(c.r, c.g, c.b); }
    void setSpecularColor(const RealColor& c) { specular = c; }
    void setIntensity(f32 i) { intensity = i; }
    void setShadowColor(const RealColor& c) { shadowColor = c; }
    // Used by the next shadow pass.
    void setShadowMapSize(int width, int height) {
        shadowMapWidth = width;
        shadowMapHeight = height;
    }
    // Joins or leaves the render module's shadow-light list; leaving drops the shadow map.
    void setShadowed(bool shadow);
    // Takes the other light's transform (and so its direction), colours,
    // intensity, mask, shadow-map size and shadowed flag; drops this light's
    // shadow map. The type, shadow matrix and shadow map stay this light's.
    void copy(const RenderLight& other);

    RenderLightType getType() const { return type; }
    bool isShadowed() const { return shadowed; }
    const Transform& getTransform() const { return transform; }
    const Vector3& getPosition() const { return transform.translation; }
    const Vector3& getDirection() const { return direction; }
    Texture* getShadowMap() const { return shadowMap; }
    const Matrix& getShadowMatrix() const { return shadowMatrix; }
    void destroyShadowMap();

    // The shadow pass (see above). beginShadowScene is false, and nothing is
    // begun, while another pass runs, without a device, or when no shadow-map
    // target of this light's shadow-map size can be made.
    bool beginShadowScene(const Box& worldBox);
    void endShadowScene();

    Transform transform;
    Vector3 direction{0.0f, 0.0f, 1.0f};
    Vector3 diffuse{1.0f, 1.0f, 1.0f};
    f32 intensity = 1.0f;
    RealColor specular = {1, 1, 1, 1};
    RealColor shadowColor = {0, 0, 0, 1};
    u32 mask = 0xFFFFFFFFu;
    RenderLightType type;
    Matrix shadowMatrix;
    Texture* shadowMap = nullptr;  // counted
    i32 shadowMapWidth = 512, shadowMapHeight = 512;
    bool shadowed = false;

protected:
    explicit RenderLight(RenderLightType type);
    // The light's camera and projection for the shadow pass.
    void getShadowView(TransformMatrix* camera, ProjectionMatrix* projection, const Box& worldBox) const;
};

class PointLight : public RenderLight {
public:
    PointLight(const Vector3& position, f32 radius);
    RenderLight* createDuplicate() const override;
    void setRadius(f32 r) { radius = r; }
    f32 radius;
};

class SpotLight : public RenderLight {
public:
    SpotLight(const Transform& transform, f32 length, f32 radius);
    RenderLight* createDuplicate() const override;
    void setLength(f32 l) { length = l; }
    void setRadius(f32 r) { radius = r; }
    void setFalloffRadius(f32 r) { falloffRadius = r; }
    f32 length, radius, falloffRadius = 0.0f;
};

class DirectionalLight : public RenderLight {
public:
    explicit DirectionalLight(const Vector3& direction);
    RenderLight* createDuplicate() const override;
    // The transform of the rotation whose z axis is the direction.
    void setDirection(const Vector3& direction);
};

// The scene of the shadow pass in progress, else null.
RenderScene* Render_GetShadowScene();
// Deletes the shadow-map targets (the render module calls it when it ends and
// when the device is lost; the next shadow pass makes them again).
void Render_DestroyShadowTargets();

}  // namespace brisvel
