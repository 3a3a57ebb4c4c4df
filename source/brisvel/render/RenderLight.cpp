#include "brisvel/render/RenderLight.h"

#include <cmath>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/RenderTarget.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"

namespace brisvel {

namespace {

// The pass in progress: its scene, its light and the scene that was current before it.
RenderScene* sShadowScene = nullptr;
RenderLight* sShadowSceneLight = nullptr;
RenderScene* sSceneBeforeShadow = nullptr;

// What the pass replaced on the device: the first colour target, the depth
// target and the viewport, given back when the pass ends.
struct DeviceTargets {
    RenderTarget* color = nullptr;
    DepthStencilTarget* depth = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};
DeviceTargets sTargetsBeforeShadow;

// The shadow-map targets, made for the size of the last pass that needed them.
RenderTarget* sShadowColor = nullptr;
DepthStencilTarget* sShadowDepth = nullptr;
int sShadowTargetWidth = 0, sShadowTargetHeight = 0;

// Makes (or keeps) the shadow-map targets of that size; false (logged) when
// either cannot be made. The colour target is never read: where the device has
// null targets it is a bare surface of the null format.
bool AcquireShadowTargets(int width, int height) {
    if (sShadowColor && sShadowDepth && sShadowTargetWidth == width && sShadowTargetHeight == height) return true;
    Render_DestroyShadowTargets();
    if (width <= 0 || height <= 0) {
        Kernel_Log("render: invalid shadow-map size %dx%d", width, height);
        return false;
    }
    sShadowColor = RenderTargetDX9::CreateForShadowMap(width, height);
    sShadowDepth = sShadowColor ? DepthStencilTargetDX9::CreateForShadowMap(width, height) : nullptr;
    if (!sShadowColor || !sShadowDepth) {
        Kernel_Log("render: no shadow-map targets of %dx%d; the shadow pass does not run", width, height);
        Render_DestroyShadowTargets();
        return false;
    }
    sShadowTargetWidth = width;
    sShadowTargetHeight = height;
    return true;
}

void SetRow(Matrix* m, int r, const Vector3& v) {
    m->m[r * 4 + 0] = v.x;
    m->m[r * 4 + 1] = v.y;
    m->m[r * 4 + 2] = v.z;
}

// Binds again what the pass found on the device.
void RestoreDeviceTargets() {
    RenderDevice* d = gRenderDevice;
    const DeviceTargets saved = sTargetsBeforeShadow;
    sTargetsBeforeShadow = DeviceTargets();
    if (!d) return;
    d->setRenderTarget(0, saved.color);
    d->setDepthStencil(saved.depth);
    d->setViewport(saved.x, saved.y, saved.width, saved.height);
}

// Ends the pass's scene and gives the device's locks back.
void FinishShadowScene() {
    if (!sShadowScene) return;
    sShadowScene->clearLights();
    sShadowScene->endScene();
    delete sShadowScene;
    sShadowScene = nullptr;
    sShadowSceneLight = nullptr;
    gRenderScene = sSceneBeforeShadow;
    sSceneBeforeShadow = nullptr;
    if (RenderDevice* d = gRenderDevice) {
        d->unlockFaceCulling();
        d->unlockColorWrite();
    }
}

}  // namespace

RenderScene* Render_GetShadowScene() { return sShadowScene; }

void Render_DestroyShadowTargets() {
    delete sShadowColor;
    delete sShadowDepth;
    sShadowColor = nullptr;
    sShadowDepth = nullptr;
    sShadowTargetWidth = sShadowTargetHeight = 0;
}

// ---------------------------------------------------------------------------
// RenderLight

RenderLight::RenderLight(RenderLightType t) : type(t) {}

RenderLight::~RenderLight() {
    // A pass this light began is abandoned: it has no light to keep its map.
    if (sShadowSceneLight == this) {
        FinishShadowScene();
        RestoreDeviceTargets();
    }
    destroyShadowMap();
    if (shadowed) Render_RemoveShadowLight(this);
}

void RenderLight::setTransform(const Transform& t) {
    transform = t;
    // The rotation applied to the z axis, times the z scale.
    transform.rotate(&direction, Vector3(0.0f, 0.0f, 1.0f));
}

void RenderLight::destroyShadowMap() { SafeRelease(shadowMap); }

void RenderLight::setShadowed(bool shadow) {
    if (shadow == shadowed) return;
    if (shadow) {
        Render_AddShadowLight(this);
    } else {
        destroyShadowMap();
        Render_RemoveShadowLight(this);
    }
    shadowed = shadow;
}

void RenderLight::copy(const RenderLight& other) {
    if (&other == this) return;
    destroyShadowMap();
    if (shadowed) Render_RemoveShadowLight(this);
    setTransform(other.transform);
    diffuse = other.diffuse;
    intensity = other.intensity;
    specular = other.specular;
    shadowColor = other.shadowColor;
    mask = other.mask;
    shadowMapWidth = other.shadowMapWidth;
    shadowMapHeight = other.shadowMapHeight;
    shadowed = other.shadowed;
    if (shadowed) Render_AddShadowLight(this);
}

void RenderLight::getShadowView(TransformMatrix* camera, ProjectionMatrix* projection, const Box& box) const {
    *camera = TransformMatrix();
    if (type != kLightDirectional) {
        transform.getMatrix(camera);
        projection->setPerspective(0.5f, 1.0f, 0.1f, 10.0f);
        return;
    }
    const Vector3 c = (box.minimum + box.maximum) * 0.5f;
    const Vector3& d = direction;
    Vector3 auxiliary = std::fabs(d.x) > std::fabs(d.y) && std::fabs(d.x) > std::fabs(d.z) ? Vector3(0, 0, 1)
                                                                                           : Vector3(1, 0, 0);
    Vector3 side1 = Vector3_Normalize(Vector3_Cross(d, auxiliary));
    Vector3 side2 = Vector3_Normalize(Vector3_Cross(side1, d));
    // The box's extent along the direction and the two side axes, about its centre.
    f32 lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    const Vector3 axes[3] = {d, side1, side2};
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 p((corner & 1) ? box.maximum.x : box.minimum.x, (corner & 2) ? box.maximum.y : box.minimum.y,
                  (corner & 4) ? box.maximum.z : box.minimum.z);
        Vector3 r = p - c;
        for (int a = 0; a < 3; ++a) {
            f32 v = Vector3_Dot(r, axes[a]);
            if (v < lo[a]) lo[a] = v;
            if (v > hi[a]) hi[a] = v;
        }
    }
    const f32 hd = (hi[0] - lo[0]) * 0.5f, h1 = (hi[1] - lo[1]) * 0.5f, h2 = (hi[2] - lo[2]) * 0.5f;
    const f32 m1 = (hi[1] + lo[1]) * 0.5f, m2 = (hi[2] + lo[2]) * 0.5f;
    SetRow(camera, 0, side2);
    SetRow(camera, 1, side1);
    SetRow(camera, 2, d);
    camera->setTranslation(c + side1 * m1 + side2 * m2 - d * (hd + 1.0f));
    projection->setOrthographic(-h2, h2, h1, -h1, 1.0f, 2.0f * hd + 1.0f);
}

bool RenderLight::beginShadowScene(const Box& worldBox) {
    if (sShadowScene) {
        Kernel_Log("render: a shadow pass is already running");
        return false;
    }
    destroyShadowMap();
    RenderDevice* d = gRenderDevice;
    if (!d) return false;
    if (!AcquireShadowTargets(shadowMapWidth, shadowMapHeight)) return false;
    sTargetsBeforeShadow.color = d->getRenderTargetAt(0);
    sTargetsBeforeShadow.depth = d->getDepthStencil();
    sTargetsBeforeShadow.x = int(d->viewportX);
    sTargetsBeforeShadow.y = int(d->viewportY);
    sTargetsBeforeShadow.width = int(d->viewportWidth);
    sTargetsBeforeShadow.height = int(d->viewportHeight);
    d->setRenderTarget(0, sShadowColor);
    d->setDepthStencil(sShadowDepth);
    d->setViewport(0, 0, shadowMapWidth, shadowMapHeight);
    d->clear(kRenderLayerDepth);
    d->lockColorWrite(0);
    d->lockFaceCulling(2);

    TransformMatrix camera;
    ProjectionMatrix projection;
    getShadowView(&camera, &projection, worldBox);
    Matrix view, viewProjection;
    Matrix_OrthonormalInverse(&view, camera);
    Matrix_Mul4x4(&viewProjection, projection, view);
    Matrix bias;
    bias.m[0] = 0.5f;
    bias.m[5] = -0.5f;
    bias.m[10] = 0.5f;
    bias.m[12] = 0.5f + 0.5f / f32(shadowMapWidth);
    bias.m[13] = 0.5f + 0.5f / f32(shadowMapHeight);
    bias.m[14] = 0.4975f;
    bias.m[15] = 1.0f;
    Matrix_Mul4x4(&shadowMatrix, bias, viewProjection);

    sSceneBeforeShadow = gRenderScene;
    sShadowScene = new RenderScene;
    sShadowSceneLight = this;
    sShadowScene->lockShader(gShadowMapShader);
    sShadowScene->setProjection(projection);
    sShadowScene->beginScene(camera);
    // Blended geometry casts no shadow.
    sShadowScene->setSceneMask(2, 0);
    return true;
}

void RenderLight::endShadowScene() {
    if (!sShadowScene || sShadowSceneLight != this) {
        Kernel_Log("render: no shadow pass of this light is running");
        return;
    }
    FinishShadowScene();
    // The map is what the device's depth-stencil target now holds.
    RenderDevice* d = gRenderDevice;
    DepthStencilTarget* depth = d ? d->getDepthStencil() : nullptr;
    SafeRelease(shadowMap);
    shadowMap = depth ? depth->captureToTexture() : nullptr;
    // The scene that was current before the pass draws where it drew before.
    RestoreDeviceTargets();
}

// ---------------------------------------------------------------------------
// The kinds of light

PointLight::PointLight(const Vector3& position, f32 r) : RenderLight(kLightPoint), radius(r) {
    transform.translation = position;
}

RenderLight* PointLight::createDuplicate() const {
    PointLight* light = new PointLight(transform.translation, radius);
    light->copy(*this);
    return light;
}

SpotLight::SpotLight(const Transform& t, f32 l, f32 r) : RenderLight(kLightSpot), length(l), radius(r) {
    setTransform(t);
}

RenderLight* SpotLight::createDuplicate() const {
    SpotLight* light = new SpotLight(transform, length, radius);
    light->falloffRadius = falloffRadius;
    light->copy(*this);
    return light;
}

DirectionalLight::DirectionalLight(const Vector3& d) : RenderLight(kLightDirectional) { setDirection(d); }

void DirectionalLight::setDirection(const Vector3& d) {
    RotationMatrix r;
    r.buildFromZAxis(d);
    TransformMatrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = r.m[i];
    setTransform(Transform(m));
}

RenderLight* DirectionalLight::createDuplicate() const {
    Vector3 d;
    transform.rotate(&d, Vector3(0.0f, 0.0f, 1.0f));
    DirectionalLight* light = new DirectionalLight(d);
    light->copy(*this);
    return light;
}

}  // namespace brisvel
