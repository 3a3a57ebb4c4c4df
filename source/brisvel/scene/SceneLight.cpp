/*
 * Builds the light, camera and atmosphere nodes of a scene from its node records. Each
 * CreateFromData reads the block at the record's dataOffset, creates the node and calls load with
 * the same record; the render light is set up before load and the camera's projection after it.
 * Each frame, update copies a light node's world matrix into its render light. draw hands lights,
 * ambient and fog to the global render scene when one exists. SceneLight owns its render light and
 * deletes it together with the node.
 */
#include "brisvel/scene/SceneLight.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Float.h"
#include "brisvel/math/Transform.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/scene/SceneResource.h"

namespace brisvel {

RealColor SceneAtmosphere::ToRealColor(u32 c) {
    // Example: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.5.
    return RealColor{f32(c >> 16 & 255) / 255.0f, f32(c >> 8 & 255) / 255.0f, f32(c & 255) / 255.0f,
                     f32(c >> 24 & 255) / 255.0f};
}

SceneLight* SceneLight::CreateFromData(SceneResource* resource, const SceneNodeData* record) {
    const SceneLightData* d = reinterpret_cast<const SceneLightData*>(resource->at(record->dataOffset));
    RenderLight* light = nullptr;
    // Kind 1 is a point light at the origin, 2 a spot light and 3 a directional light facing down
    // y; update then applies the node's world matrix to each.
    switch (d->kind) {
    case 1:
        light = new PointLight(Vector3(), d->radius);
        break;
    case 2: {
        SpotLight* spot = new SpotLight(Transform(), d->cone, d->radius);
        spot->setRadius(d->radius);
        spot->setFalloffRadius(d->falloffRadius);
        light = spot;
        break;
    }
    case 3:
        light = new DirectionalLight(Vector3(0, -1, 0));
        break;
    default:
        // Any other kind stops the program.
        Kernel_Panic("SceneLight: invalid light type %d", int(d->kind));
    }
    light->setDiffuseColor(SceneAtmosphere::ToRealColor(d->diffuse));
    light->setIntensity(d->intensity);
    light->setSpecularColor(SceneAtmosphere::ToRealColor(d->specular));
    light->setMask(d->mask);
    light->setShadowColor(SceneAtmosphere::ToRealColor(d->shadow));
    light->setShadowed(d->shadowed != 0);
    SceneLight* node = new SceneLight(record->object.name, light);
    node->load(resource, record);
    return node;
}

SceneLight* SceneLight::CreateWithLight(const char* name, RenderLight* light) { return new SceneLight(name, light); }

// The node deletes the light it was given, so that light must not be deleted elsewhere.
SceneLight::~SceneLight() { delete light; }

void SceneLight::update(f32 seconds) {
    SceneNode::update(seconds);
    if (!light) return;
    Transform t;
    // The transform is rebuilt after the base update, so the light follows the node's world matrix
    // as of this frame.
    t.build(getWorldMatrix());
    light->setTransform(t);
}

void SceneLight::draw() {
    if (light && gRenderScene) gRenderScene->addLight(light);
}

SceneObject* SceneLight::createDuplicate() const {
    // The copy gets the light's duplicate rather than the same pointer, because each node deletes
    // its own light.
    SceneLight* n = new SceneLight(name, light ? light->createDuplicate() : nullptr);
    n->SceneNode::copy(this);
    return n;
}

SceneCamera* SceneCamera::CreateFromData(SceneResource* resource, const SceneNodeData* record) {
    const SceneCameraData* d = reinterpret_cast<const SceneCameraData*>(resource->at(record->dataOffset));
    SceneCamera* c = new SceneCamera(record->object.name);
    c->load(resource, record);
    const f32* v = d->values;
    // A non-zero flag uses values 0, 1, 6 and 7; otherwise values 2 to 7 go to the orthographic
    // projection, and values 6 and 7 are the last two arguments in both cases.
    if (d->perspective) c->projection.setPerspective(v[0], v[1], v[6], v[7]);
    else c->projection.setOrthographic(v[2], v[3], v[4], v[5], v[6], v[7]);
    return c;
}

SceneObject* SceneCamera::createDuplicate() const {
    SceneCamera* c = new SceneCamera(name);
    c->SceneNode::copy(this);
    c->projection = projection;
    return c;
}

SceneCamera* SceneCamera::CreateDuplicate(const SceneCamera* camera) {
    return camera ? static_cast<SceneCamera*>(camera->createDuplicate()) : nullptr;
}

SceneAtmosphere* SceneAtmosphere::CreateFromData(SceneResource* resource, const SceneNodeData* record) {
    const SceneAtmosphereData* d = reinterpret_cast<const SceneAtmosphereData*>(resource->at(record->dataOffset));
    SceneAtmosphere* a = new SceneAtmosphere(record->object.name);
    a->load(resource, record);
    a->flatAmbient = ToRealColor(d->ambient);
    // The file carries no directional ambient, so it starts at zero.
    a->dirAmbient = RealColor{0, 0, 0, 0};
    // Fog is off (type 0) when near and far are nearly equal, and on (type 1) otherwise.
    a->setFog(Float_AreNearlyEqual(d->fogNear, d->fogFar) ? 0 : 1, ToRealColor(d->fog), d->fogNear, d->fogFar);
    return a;
}

SceneAtmosphere* SceneAtmosphere::CreateDefault(const char* name) { return new SceneAtmosphere(name); }

void SceneAtmosphere::setFog(FogType type, const RealColor& colour, f32 near, f32 far) {
    fogType = type;
    fogColor = colour;
    fogNear = near;
    fogFar = far;
}

void SceneAtmosphere::draw() {
    if (!gRenderScene) return;
    gRenderScene->setFlatAmbient(flatAmbient);
    gRenderScene->setDirectionalAmbient(dirAmbient);
    gRenderScene->setFog(fogType);
    // Range and colour are sent only while fog is on.
    if (fogType != 0) {
        gRenderScene->setFogRange(fogNear, fogFar);
        gRenderScene->setFogColor(fogColor);
    }
}

SceneObject* SceneAtmosphere::createDuplicate() const {
    SceneAtmosphere* a = new SceneAtmosphere(name);
    a->SceneNode::copy(this);
    a->flatAmbient = flatAmbient;
    a->dirAmbient = dirAmbient;
    a->setFog(fogType, fogColor, fogNear, fogFar);
    return a;
}

}  // namespace brisvel
