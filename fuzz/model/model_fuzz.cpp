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

using namespace brisvel;

namespace brisvel {
// The debug drawing module's sphere: nothing to draw here.
void Debug_DrawSolidSphere(const Vector3&, float, u32) {}
}  // namespace brisvel

namespace {

gpu::RecordingDriver* sDriver = nullptr;

gpu::Driver* MakeDriver() {
    sDriver = new gpu::RecordingDriver;
    return sDriver;
}

class Writer {
public:
    u32 alloc(size_t size) {
        size_t at = (bytes.size() + 3) & ~size_t(3);
        bytes.resize(at + size, 0);
        return u32(at);
    }
    template <class T>
    void put(u32 at, const T& value) {
        std::memcpy(&bytes[at], &value, sizeof value);
    }
    template <class T>
    u32 add(const T* values, size_t n) {
        u32 at = alloc(sizeof(T) * n);
        std::memcpy(&bytes[at], values, sizeof(T) * n);
        return at;
    }
    std::vector<u8> bytes;
};

VertexComponentData Component(int index, int type, int count, int offset) {
    return VertexComponentData{i8(index), i8(type), i8(count), i8(offset)};
}

// One skinned section (position, normal, blend indices and weights; palette 1,
// 3) with a material of a shader file that is not there, one rigid section
// (position, normal, uv; 32-bit indices) with the null material, four joints
// and a tetrahedron edge mesh.
std::vector<u8> BuildModel() {
    Writer w;
    u32 header = w.alloc(sizeof(ModelData));
    u32 material = w.alloc(sizeof(MaterialData));
    u32 slot = w.alloc(sizeof(TextureSlotData));
    u32 vector = w.alloc(sizeof(ShaderVectorData));
    MaterialData md;
    std::memset(&md, 0, sizeof md);
    std::strcpy(md.shaderName, "missing.qzshader");
    md.diffuse = 0xFFFFFFFFu;
    md.textureSlotOffset = slot;
    md.numTextureSlots = 1;
    md.shaderVectorOffset = vector;
    md.numShaderVectors = 1;
    w.put(material, md);
    TextureSlotData ts;
    std::memset(&ts, 0, sizeof ts);
    std::strcpy(ts.usage, "color");
    w.put(slot, ts);
    ShaderVectorData sv;
    std::memset(&sv, 0, sizeof sv);
    std::strcpy(sv.name, "tint");
    w.put(vector, sv);
    u32 sections = w.alloc(2 * sizeof(ModelSectionData));
    u32 meshes = w.alloc(2 * sizeof(TriangleMeshData));
    const f32 skinned[4][11] = {{0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0.5f, 0.5f, 0, 0},
                                {0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}};
    const u8 blend[4][4] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {3, 0, 0, 0}, {0, 0, 0, 0}};
    u32 v0 = w.alloc(4 * 44);
    for (int v = 0; v < 4; ++v) {
        std::memcpy(&w.bytes[v0 + u32(v) * 44], skinned[v], 24);
        std::memcpy(&w.bytes[v0 + u32(v) * 44 + 24], blend[v], 4);
        std::memcpy(&w.bytes[v0 + u32(v) * 44 + 28], &skinned[v][7], 16);
    }
    const u16 i0[6] = {0, 1, 2, 0, 2, 3};
    u32 indices0 = w.add(i0, 6);
    const u16 palette[2] = {1, 3};
    u32 palette0 = w.add(palette, 2);
    const f32 rigid[3][8] = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
    u32 v1 = w.add(&rigid[0][0], 24);
    const u32 i1[3] = {0, 1, 2};
    u32 indices1 = w.add(i1, 3);
    u32 skeleton = w.alloc(sizeof(SkeletonData));
    u32 joints = w.alloc(4 * sizeof(JointData));
    u32 edgeMesh = w.alloc(sizeof(EdgeMeshData));
    const f32 tetra[4][6] = {{0, 0, 0, -1, -1, -1}, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}};
    u32 edgeVertices = w.add(&tetra[0][0], 24);
    const u16 faces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    u32 edgeIndices = w.add(faces, 12);
    const f32 normals[12] = {0, 0, -1, 0, -1, 0, -1, 0, 0, 0.577f, 0.577f, 0.577f};
    u32 edgeNormals = w.add(normals, 12);
    const EdgeData edges[6] = {{0, 1, 0, 1}, {0, 2, 0, 2}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 1, 3}, {2, 3, 2, 3}};
    u32 edgeRecords = w.add(edges, 6);

    ModelData h;
    std::memset(&h, 0, sizeof h);
    h.version = 42;
    std::strcpy(h.name, "fuzzmodel");
    h.sectionsOffset = sections;
    h.numSections = 2;
    h.materialsOffset = material;
    h.numMaterials = 1;
    h.edgeMeshOffset = edgeMesh;
    h.skeletonOffset = skeleton;
    h.sphere = SphereData{0, 0, 0, 3};
    w.put(header, h);
    for (int s = 0; s < 2; ++s) {
        ModelSectionData section;
        std::memset(&section, 0, sizeof section);
        section.meshesOffset = meshes + u32(s) * sizeof(TriangleMeshData);
        section.numMeshes = 1;
        section.materialIndex = s == 0 ? 0 : 0xFFFFFFFFu;
        section.sphere = SphereData{0, 0, 0, 2};
        w.put(sections + u32(s) * sizeof(ModelSectionData), section);
    }
    TriangleMeshData m;
    std::memset(&m, 0, sizeof m);
    m.vertices.components[0] = Component(0, 7, 3, 0);
    m.vertices.components[1] = Component(1, 7, 3, 12);
    m.vertices.components[2] = Component(8, 2, 4, 24);
    m.vertices.components[3] = Component(9, 7, 4, 28);
    m.vertices.numComponents = 4;
    m.vertices.verticesOffset = v0;
    m.vertices.numVertices = 4;
    m.vertices.bytesPerVertex = 44;
    m.faces.indicesOffset = indices0;
    m.faces.numIndices = 6;
    m.faces.indexDataType = 4;
    m.faces.primitiveType = 2;
    m.sphere = SphereData{0.5f, 0.5f, 0, 1};
    m.paletteOffset = palette0;
    m.numPaletteEntries = 2;
    w.put(meshes, m);
    std::memset(&m, 0, sizeof m);
    m.vertices.components[0] = Component(0, 7, 3, 0);
    m.vertices.components[1] = Component(1, 7, 3, 12);
    m.vertices.components[2] = Component(4, 7, 2, 24);
    m.vertices.numComponents = 3;
    m.vertices.verticesOffset = v1;
    m.vertices.numVertices = 3;
    m.vertices.bytesPerVertex = 32;
    m.faces.indicesOffset = indices1;
    m.faces.numIndices = 3;
    m.faces.indexDataType = 6;
    m.faces.primitiveType = 2;
    w.put(meshes + u32(sizeof(TriangleMeshData)), m);
    w.put(skeleton, SkeletonData{joints, 4});
    for (int j = 0; j < 4; ++j) {
        JointData joint;
        std::memset(&joint, 0, sizeof joint);
        joint.bind = TransformData{{f32(j), 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};
        joint.sphere = SphereData{0, 0, 0, 0.5f};
        joint.sections[0] = j < 2 ? 1 : 2;
        w.put(joints + u32(j) * sizeof(JointData), joint);
    }
    EdgeMeshData e;
    std::memset(&e, 0, sizeof e);
    e.vertices.components[0] = Component(0, 7, 3, 0);
    e.vertices.components[1] = Component(1, 7, 3, 12);
    e.vertices.numComponents = 2;
    e.vertices.verticesOffset = edgeVertices;
    e.vertices.numVertices = 4;
    e.vertices.bytesPerVertex = 24;
    e.faces.indicesOffset = edgeIndices;
    e.faces.numIndices = 12;
    e.faces.faceNormalsOffset = edgeNormals;
    e.faces.numFaces = 4;
    e.edgesOffset = edgeRecords;
    e.numEdges = 6;
    w.put(edgeMesh, e);
    return w.bytes;
}

std::vector<u8> sModel;

Material* sMaterial = nullptr;
TransformMatrix sJoints[256];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kernel_Begin(KernelConfig());
    // A resource system on an empty package, with the shader type: material
    // records name shaders that are not there, and their materials are refused.
    char folder[] = "/tmp/velmorack-model-fuzz-XXXXXX";
    if (!mkdtemp(folder)) __builtin_trap();
    u8 toc[92] = {};
    toc[4] = 3;
    toc[8] = 92;
    std::string tocPath = std::string(folder) + "/package.toc";
    FILE* f = std::fopen(tocPath.c_str(), "wb");
    if (!f || std::fwrite(toc, 1, sizeof toc, f) != sizeof toc) __builtin_trap();
    std::fclose(f);
    ResourceConfig config;
    std::strcpy(config.baseDirectory, folder);
    Resource_Begin(config);
    const char* shaders[] = {"qzshader"};
    ResourceTypeManager* shaderType = Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaders, 1);
    // As in the running program, a missing shader gives the invalid shader.
    AutoResourceID invalidId("invalid", kResourceTypeShader, AutoResourceID::kDynamic);
    Resource* invalid = ShaderResource::CreateEmpty(invalidId);
    invalid->doneLoading();
    shaderType->setInvalidResource(invalid);
    invalid->release();
    gpu::SetDriverFactory(MakeDriver);
    RenderDeviceDescriptionDX9 description;
    RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
    sMaterial = new Material(static_cast<ShaderResource*>(nullptr));
    gNullMaterial = sMaterial;
    sModel = BuildModel();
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
    sDriver->calls().clear();
    return 0;
}
