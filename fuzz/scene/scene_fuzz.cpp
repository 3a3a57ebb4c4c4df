// Fuzzes the scene file reader and the trees built from accepted files. An
// input whose version word is 106 is a scene file as it is; any other input is
// a list of edits (u16 offset, byte) applied to the tests' scene of every node
// type (a model with a skeleton, a material override, anchors and a blend map,
// a light, a camera, an atmosphere, bindings of each kind, an embedded model
// and animation set). A file that passes the check is read on a device over
// the recording gpu driver; its tree is built, updated, drawn, duplicated and
// drawn again. Files the check refuses, files holding what stops the program
// (an unknown node type or light kind), files whose materials name shaders
// the empty package cannot answer and files with reference nodes (whose files
// are not there) build no tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brisvel/anim/AnimBlob.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceDatabase.h"
#include "brisvel/scene/SceneModel.h"
#include "brisvel/scene/SceneNode.h"
#include "brisvel/scene/SceneResource.h"
#include "brisvel/util/String.h"
#include "platform/gpu/RecordingDevice.h"

#include "../FuzzEnvironment.h"
#include "../anim/FuzzInput.h"
#include "../../tests/brisvel/scene/SceneFile.h"

using namespace brisvel;

namespace {

std::vector<u8> sScene;
// The owner of every input's embedded model and animation set, parsed anew for
// each input so that the embedded ids are handed out again.
AutoResourceID* sOwner = nullptr;

// The tests' scene of every node type, its materials naming a missing shader.
std::vector<u8> BuiltInScene() {
    scenefile::SceneWriter s;
    scenefile::Node root = scenefile::Named("root");
    root.bindings = {scenefile::Bind(3, kSceneAnimTransform)};
    s.add(root);
    scenefile::Node model = scenefile::Named("model");
    model.type = kSceneObjectModel;
    model.parent = 0;
    model.skeleton = 0;
    model.materials = {{0, {0, 1}}};
    scenefile::Anchor self, hand;
    self.name = "self";
    hand.name = "hand";
    hand.joint = 1;
    model.anchors = {self, hand};
    model.blendSources = {0, 1};
    model.bindings = {scenefile::Bind(6, kSceneAnimSectionVisibility), scenefile::Bind(3, kSceneAnimTransform)};
    s.add(model);
    const i16 types[3] = {kSceneObjectLight, kSceneObjectCamera, kSceneObjectAtmosphere};
    for (i16 type : types) {
        scenefile::Node n = scenefile::Named("node");
        n.type = type;
        n.parent = 1;
        s.add(n);
    }
    scenefile::Skeleton skeleton;
    skeleton.name = "bones";
    skeleton.joints = {SceneJointData{scenefile::Translation(0, 1, 0), -1}, SceneJointData{scenefile::Translation(0, 2, 0), 0}};
    s.skeletons = {skeleton};
    scenefile::MaterialSpec material;
    material.name = "paint";
    material.shader = "missing.qzshader";
    material.lightSet = 0;
    material.bindings = {scenefile::Bind(2, kSceneAnimDiffuse), scenefile::Bind(0, kSceneAnimAlpha),
                         scenefile::Bind(3, kSceneAnimTextureSlot0)};
    s.materials = {material};
    s.lightSets = {0x3};
    return s.write().bytes;
}

// Whether a shader name is one the empty package answers with the invalid
// shader: a file name of the shader type without folders (a name of no known
// type, or in a folder the package does not hold, stops the program).
bool IsPlainShaderName(const char* name) {
    const char* extension = FilePath_GetExtension(name);
    return extension && String_AreEqualCI(extension, "qzshader") && !std::strchr(name, '/') && !std::strchr(name, '\\');
}

// Whether every material of the scene and of its embedded models names such a shader.
bool ShadersArePlain(const u8* bytes, u32 size) {
    const SceneData header = Blob_Read<SceneData>(bytes);
    for (u32 i = 0; i < header.numMaterials; ++i) {
        const SceneMaterialData m = Blob_Read<SceneMaterialData>(bytes + header.materialsOffset + i * sizeof(SceneMaterialData));
        if (!IsPlainShaderName(Blob_Read<MaterialData>(bytes + m.materialOffset).shaderName)) return false;
    }
    for (u32 i = 0; i < header.numModels; ++i) {
        const ModelData model = Blob_Read<ModelData>(bytes + Blob_Read<u32>(bytes + header.modelsOffset + 4 * i));
        for (i32 m = 0; m < model.numMaterials; ++m) {
            const u64 at = u64(model.materialsOffset) + u64(u32(m)) * sizeof(MaterialData);
            if (at + sizeof(MaterialData) > size) return false;
            if (!IsPlainShaderName(Blob_Read<MaterialData>(bytes + at).shaderName)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kernel_Begin(KernelConfig());
    // A resource system on an empty package with the shader type: the
    // materials name a shader that is not there and get the invalid shader.
    fuzzenv::StartResourcesWithShaders("scene");
    Anim_Begin();
    Scene_Begin();
    fuzzenv::StartRecordingDevice();
    gNullMaterial = new Material(static_cast<ShaderResource*>(nullptr));
    sOwner = new AutoResourceID("fuzzed.qzscn", kResourceTypeScene, AutoResourceID::kDynamic);
    sScene = BuiltInScene();
    if (!SceneResource::CheckData(sScene.data(), u32(sScene.size()), nullptr)) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > 0xFFFFFF) return 0;
    Data* data = fuzzinput::FileFromInput(input, size, 106, sScene);
    if (SceneResource::InspectData(data->bytes, data->size, nullptr) != SceneResource::kCheckValid ||
        !ShadersArePlain(data->bytes, data->size)) {
        data->release();
        return 0;
    }
    Resource_GetDatabase()->getEntryForID(*sOwner)->cursor = 0;
    SceneResource* scene = static_cast<SceneResource*>(SceneResource::CreateEmpty(0));
    scene->loadFromData(data);
    data->release();
    if (!scene->isLoaded()) __builtin_trap();
    (void)scene->areAllDependenciesLoaded();

    bool references = false;
    for (int i = 0; i < scene->getNumNodes(); ++i) references |= scene->getNodeAt(i)->type == kSceneObjectReference;
    if (!references) {
        RenderScene render;
        ProjectionMatrix projection;
        projection.setPerspective(1.0f, 1.0f, 0.5f, 1000.0f);
        render.setProjection(projection);
        TransformMatrix camera;
        camera.setTranslation(Vector3(0.3f, 0.2f, -20));
        render.beginScene(camera);
        SceneNode* root = SceneNode::CreateTreeFromResource(scene, scene->getRootNode());
        if (!root) __builtin_trap();
        root->resetAnims();
        for (int step = 0; step < 4; ++step) {
            root->update(0.3f);
            root->drawTree();
        }
        FlexArray<SceneModel*> models;
        root->buildModelList(&models);
        for (SceneModel* m : models) {
            TransformMatrix out;
            for (int a = -1; a <= m->getNumAnchors(); ++a) (void)m->getAnchorMatrixAt(&out, a);
            for (int j = -1; j <= m->getNumJoints(); ++j) (void)m->getJointMatrixAt(j);
        }
        SceneNode* copy = static_cast<SceneNode*>(root->createDuplicate());
        copy->update(0.5f);
        copy->drawTree();
        copy->release();
        root->release();
        render.beginScene(camera);  // lets go of the queued meshes
        gRenderScene = nullptr;
    }
    scene->release();
    static_cast<RenderDeviceDX9*>(gRenderDevice)->releaseDelayedResources();
    fuzzenv::Driver()->calls().clear();
    return 0;
}
