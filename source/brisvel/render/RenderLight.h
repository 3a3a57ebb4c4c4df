// The lights a render scene hands to the device: placement, colours, intensity,
// a light mask and the shadow data. (Shadow passes and the shadow-light list
// come with the lights module.)
#pragma once

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Transform.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

class Texture;

class RenderLight {
public:
    explicit RenderLight(RenderLightType type);
    virtual ~RenderLight();
    RenderLight(const RenderLight&) = delete;
    RenderLight& operator=(const RenderLight&) = delete;

    void setTransform(const Transform& t);
    void setPosition(const Vector3& p) { transform.translation = p; }
    void setMask(u32 m) { mask = m; }
    void setDiffuseColor(const RealColor& c) { diffuse = Vector3(c.r, c.g, c.b); }
    void setSpecularColor(const RealColor& c) { specular = c; }
    void setIntensity(f32 i) { intensity = i; }
    void setShadowColor(const RealColor& c) { shadowColor = c; }

    RenderLightType getType() const { return type; }
    bool isShadowed() const { return shadowed; }
    const Vector3& getPosition() const { return transform.translation; }
    const Vector3& getDirection() const { return direction; }
    Texture* getShadowMap() const { return shadowMap; }
    void destroyShadowMap();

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
};

class PointLight : public RenderLight {
public:
    PointLight(const Vector3& position, f32 radius);
    void setRadius(f32 r) { radius = r; }
    f32 radius;
};

class SpotLight : public RenderLight {
public:
    SpotLight(const Transform& transform, f32 length, f32 radius);
    void setLength(f32 l) { length = l; }
    void setRadius(f32 r) { radius = r; }
    void setFalloffRadius(f32 r) { falloffRadius = r; }
    f32 length, radius, falloffRadius = 0.0f;
};

class DirectionalLight : public RenderLight {
public:
    explicit DirectionalLight(const Vector3& direction);
    void setDirection(const Vector3& direction);
};

}  // namespace brisvel
