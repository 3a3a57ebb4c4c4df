// Fuzzes the model reader. An input whose version word is 42 is a model file as
// it is; any other input is a list of edits (u16 offset, byte) applied to a
// valid built-in model, so that deep tables are reached without a seed corpus.
// A file that passes the check is built on a device
// over the recording gpu driver, placed in a render model and drawn rigidly and
// skinned into a scene; its edge mesh finds and extrudes its silhouettes and
// each mesh is deskinned. Nothing may read or write outside what it owns, and a
// file the check refuses builds nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/model/DeskinnedMesh.h"
#include "brisvel/model/EdgeMesh.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/model/RenderModel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "platform/gpu/RecordingDevice.h"

#include "../../tests/brisvel/model/ModelFile.h"

#include "../FuzzEnvironment.h"

using namespace brisvel;

namespace {

std::vector<u8> sModel;

Material* sMaterial = nullptr;
TransformMatrix sJoints[256];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kernel_Begin(KernelConfig());
    // A resource system on an empty package with the shader type: material
    // records name shaders that are not there and get the invalid shader.
    fuzzenv::StartResourcesWithShaders("model");
    fuzzenv::StartRecordingDevice();
    sMaterial = new Material(static_cast<ShaderResource*>(nullptr));
    gNullMaterial = sMaterial;
    // The tests' model (a material of a shader file that is not there), as the base of the edits.
    sModel = modeltest::BuildTestModel(nullptr, "missing.qzshader").bytes;
    if (!ModelResource::CheckData(sModel.data(), u32(sModel.size()), 0, nullptr)) __builtin_trap();
    for (int j = 0; j < 256; ++j) sJoints[j].setTranslation(Vector3(0, 0, 10));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > 0xFFFFFF) return 0;
    std::vector<u8> file;
    u32 version = 0;
    if (size >= 8) std::memcpy(&version, input + 4, 4);
    if (version == 42) {
        file.assign(input, input + size);
    } else {
        file = sModel;
        for (size_t i = 0; i + 3 <= size; i += 3) {
            size_t at = (size_t(input[i]) | size_t(input[i + 1]) << 8) % file.size();
            file[at] = input[i + 2];
        }
    }
    // A private copy at the alignment files are read into.
    Data* data = Data::CreateEmpty(unsigned(file.size()));
    std::memcpy(data->bytes, file.data(), file.size());
    data->size = unsigned(file.size());
    // Another version stops the program by design: only the check sees those.
    bool ok = ModelResource::CheckData(data->bytes, data->size, 0, nullptr);
    if (!ok) {
        data->release();
        return 0;
    }
    ModelResource* model = static_cast<ModelResource*>(ModelResource::CreateEmpty(0));
    model->loadFromData(data);
    data->release();
    if (!model->isLoaded()) __builtin_trap();

    RenderModel* drawable = RenderModel::CreateFromResource(model);
    for (int i = 0; i < drawable->getNumSections(); ++i) drawable->getSectionAt(i)->setMaterial(sMaterial);
    volatile int counts = drawable->getNumVerts() + drawable->getNumTris();
    (void)counts;

    RenderScene scene;
    ProjectionMatrix projection;
    projection.setPerspective(1.0f, 1.0f, 0.5f, 1000.0f);
    scene.setProjection(projection);
    TransformMatrix camera;
    camera.setTranslation(Vector3(0.3f, 0.2f, -5));
    scene.beginScene(camera);
    TransformMatrix placed;
    placed.setTranslation(Vector3(0, 0, 10));
    drawable->draw(placed);
    drawable->drawSkinned(sJoints, 256);
    drawable->drawSkinned(sJoints, 3);
    drawable->drawJointSpheres(sJoints, 256);
    if (EdgeMesh* edges = model->getEdgeMesh()) {
        EdgeMesh::EdgeChainList chains;
        edges->getSilhouetteChains(&chains, placed);
        edges->drawSilhouetteEdges(placed, 0.25f, sMaterial);
        edges->drawSilhouetteEdges(placed);
    }
    for (int s = 0; s < model->getNumSections(); ++s) {
        const ModelResource::Section& section = model->getSection(s);
        for (int m = 0; m < section.numMeshes; ++m) {
            RenderMesh* rigid = Render_CreateDeskinnedMesh(section.meshes[m].renderMesh, sJoints, 256);
            if (rigid) rigid->release();
        }
    }
    scene.beginScene(camera);  // lets go of the queued meshes
    gRenderScene = nullptr;
    delete drawable;
    model->release();
    // Device buffers go away at the end of a frame.
    static_cast<RenderDeviceDX9*>(gRenderDevice)->releaseDelayedResources();
    // The recording device's journal would grow without end.
    fuzzenv::Driver()->calls().clear();
    return 0;
}
