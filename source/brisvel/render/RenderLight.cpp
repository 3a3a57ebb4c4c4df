#include "brisvel/render/RenderLight.h"

#include "brisvel/render/Texture.h"

namespace brisvel {

RenderLight::RenderLight(RenderLightType t) : type(t) {}

RenderLight::~RenderLight() { destroyShadowMap(); }

void RenderLight::setTransform(const Transform& t) {
    transform = t;
    // The rotation applied to the z axis, times the z scale.
    transform.rotate(&direction, Vector3(0.0f, 0.0f, 1.0f));
}

void RenderLight::destroyShadowMap() {
    if (shadowMap) {
        shadowMap->release();
        shadowMap = nullptr;
    }
}

PointLight::PointLight(const Vector3& position, f32 r) : RenderLight(kLightPoint), radius(r) {
    transform.translation = position;
}

SpotLight::SpotLight(const Transform& t, f32 l, f32 r) : RenderLight(kLightSpot), length(l), radius(r) {
    setTransform(t);
}

DirectionalLight::DirectionalLight(const Vector3& d) : RenderLight(kLightDirectional) { setDirection(d); }

void DirectionalLight::setDirection(const Vector3& d) {
    RotationMatrix r;
    r.buildFromZAxis(d);
    TransformMatrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = r.m[i];
    setTransform(Transform(m));
}

}  // namespace brisvel
