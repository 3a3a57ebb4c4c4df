// A model lit by the scene's point lights, shared by the OpenGL tests of models
// and scenes: the shader source ("lit.qzshader" with a rigid and a skinned
// variant), the model of two quads that uses it, and a window with a device to
// draw and read back frames.
#pragma once

#include <SDL.h>

#include <cstring>
#include <vector>

#include "ModelFile.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderTestUtil.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/render/shader_file.h"

namespace modeltest {

// Lambert lighting from the scene's point lights over the flat ambient, in a
// rigid variant (one local matrix) and a skinned one (four blend indices and weights).
inline const char* LitShaderSource() {
    return R"(
VARYING vec3 vWorld;
VARYING vec3 vNormal;
uniform mat4 sLocalMatrixList[8];
uniform mat4 sWorldToProjMatrix;
uniform vec4 sPointLightPosList[4];
uniform vec4 sPointLightDiffuseList[4];
uniform int sNumPointLights;
uniform vec4 sGlobalAmbient;
uniform vec4 sDiffuseColor;
#ifdef VERTEX_SHADER
vec4 place(mat4 m) {
    vec4 w = m * vec4(inPosition.xyz, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(m) * inNormal.xyz;
    return sWorldToProjMatrix * w;
}
vec4 vsLit() { return place(sLocalMatrixList[0]); }
vec4 vsSkinned() {
    mat4 m = sLocalMatrixList[int(inBlendIndices.x)] * inBlendWeights.x
           + sLocalMatrixList[int(inBlendIndices.y)] * inBlendWeights.y
           + sLocalMatrixList[int(inBlendIndices.z)] * inBlendWeights.z
           + sLocalMatrixList[int(inBlendIndices.w)] * inBlendWeights.w;
    return place(m);
}
#endif
#ifdef PIXEL_SHADER
vec4 psLit() {
    vec3 n = normalize(vNormal);
    vec3 c = sGlobalAmbient.rgb;
    for (int i = 0; i < sNumPointLights; ++i) {
        vec3 l = sPointLightPosList[i].xyz - vWorld;
        float fade = max(0.0, 1.0 - dot(l, l) * sPointLightPosList[i].w);
        c += sPointLightDiffuseList[i].rgb * max(dot(n, normalize(l)), 0.0) * fade;
    }
    return vec4(c * sDiffuseColor.rgb, 1.0);
}
#endif
)";
}

// Two quads in the z = 0 plane facing -z: section 0 a rigid one from x = -1 to
// -0.1, section 1 a skinned one from 0.1 to 1 bound to joint 1 (palette 1);
// two joints bound at the origin, joint 0 moving section 0 and joint 1 section
// 1. Both sections use the one material: "lit.qzshader", white, no culling.
// Writes the model at the end of `w` (its offsets count from w's first byte)
// and returns the offset of its header.
inline u32 WriteQuads(Writer& w) {
    u32 header = w.alloc(sizeof(ModelData));
    u32 material = w.alloc(sizeof(MaterialData));
    MaterialData md;
    std::memset(&md, 0, sizeof md);
    std::strcpy(md.shaderName, "lit.qzshader");
    md.ambient = md.diffuse = md.specular = 0xFFFFFFFFu;
    md.specularPower = 1.0f;
    md.sceneMask = md.lightMask = 0xFFFFFFFFu;
    w.put(material, md);
    u32 sections = w.alloc(2 * sizeof(ModelSectionData));
    u32 meshes = w.alloc(2 * sizeof(TriangleMeshData));
    const u16 quad[6] = {0, 1, 2, 1, 3, 2};
    u32 indices = w.add(std::vector<u16>(quad, quad + 6));
    u32 rigid = w.add(std::vector<NormalVertex>{{-1, 0.5f, 0, 0, 0, -1, 0, 0},
                                                {-0.1f, 0.5f, 0, 0, 0, -1, 1, 0},
                                                {-1, -0.5f, 0, 0, 0, -1, 0, 1},
                                                {-0.1f, -0.5f, 0, 0, 0, -1, 1, 1}});
    u32 skinned = w.add(std::vector<SkinnedVertex>{{{0.1f, 0.5f, 0}, {0, 0, -1}, {0, 0, 0, 0}, {1, 0, 0, 0}},
                                                   {{1, 0.5f, 0}, {0, 0, -1}, {0, 0, 0, 0}, {1, 0, 0, 0}},
                                                   {{0.1f, -0.5f, 0}, {0, 0, -1}, {0, 0, 0, 0}, {1, 0, 0, 0}},
                                                   {{1, -0.5f, 0}, {0, 0, -1}, {0, 0, 0, 0}, {1, 0, 0, 0}}});
    u32 palette = w.add(std::vector<u16>{1});
    u32 skeleton = w.alloc(sizeof(SkeletonData));
    u32 joints = w.alloc(2 * sizeof(JointData));

    ModelData h;
    std::memset(&h, 0, sizeof h);
    h.version = 42;
    std::strcpy(h.name, "quads");
    h.sectionsOffset = sections;
    h.numSections = 2;
    h.materialsOffset = material;
    h.numMaterials = 1;
    h.skeletonOffset = skeleton;
    h.sphere = SphereData{0, 0, 0, 1.2f};
    w.put(header, h);
    for (int s = 0; s < 2; ++s) {
        ModelSectionData section;
        std::memset(&section, 0, sizeof section);
        section.meshesOffset = meshes + u32(s) * sizeof(TriangleMeshData);
        section.numMeshes = 1;
        section.materialIndex = 0;
        section.sphere = SphereData{s == 0 ? -0.55f : 0.55f, 0, 0, 0.7f};
        w.put(sections + u32(s) * sizeof(ModelSectionData), section);
    }
    TriangleMeshData m;
    std::memset(&m, 0, sizeof m);
    m.vertices.components[0] = Component(0, 7, 3, 0);
    m.vertices.components[1] = Component(1, 7, 3, 12);
    m.vertices.components[2] = Component(4, 7, 2, 24);
    m.vertices.numComponents = 3;
    m.vertices.verticesOffset = rigid;
    m.vertices.numVertices = 4;
    m.vertices.bytesPerVertex = 32;
    m.vertices.positionScale = m.vertices.texCoordScale = 1.0f;
    m.faces.indicesOffset = indices;
    m.faces.numIndices = 6;
    m.faces.indexDataType = 4;
    m.faces.primitiveType = 2;
    w.put(meshes, m);
    m.vertices.components[2] = Component(8, 2, 4, 24);
    m.vertices.components[3] = Component(9, 7, 4, 28);
    m.vertices.numComponents = 4;
    m.vertices.verticesOffset = skinned;
    m.vertices.bytesPerVertex = 44;
    m.paletteOffset = palette;
    m.numPaletteEntries = 1;
    w.put(meshes + u32(sizeof(TriangleMeshData)), m);
    w.put(skeleton, SkeletonData{joints, 2});
    for (int j = 0; j < 2; ++j) {
        JointData joint;
        std::memset(&joint, 0, sizeof joint);
        joint.bind = TransformData{{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};
        joint.sphere = SphereData{0, 0, 0, 1.5f};
        joint.sections[0] = u8(1 << j);
        w.put(joints + u32(j) * sizeof(JointData), joint);
    }
    return header;
}

// The bytes of "lit.qzshader".
inline std::vector<u8> LitShaderFile() {
    return shaderfile::Write(LitShaderSource(),
                             {{"lit", "vsLit", "psLit", 1, 0, 0, 0, 4}, {"skinned", "vsSkinned", "psLit", 0, 0, 4, 0, 4}}, {})
        .bytes;
}

inline std::vector<u8> BuildQuads() {
    Writer w;
    WriteQuads(w);
    return w.bytes;
}

// A hidden OpenGL window of w x h with the kernel, a device, the vertex
// formats, the null texture and frame memory.
class LitWindow {
public:
    // False when the window or the device could not be made.
    bool start(const char* title, int width, int height) {
        w = width;
        h = height;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        window = SDL_CreateWindow(title, 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return false;
        Kernel_Begin(KernelConfig());
        gpu::SetDriverFactory(nullptr);
        RenderDeviceDescriptionDX9 description;
        description.colorFormat = 124;
        device = RenderDeviceWinDX9::CreateWindowed(window, description);
        if (!device) return false;
        rendertest::MakeVertexFormats();
        TextureResourceDX9* null = TextureResourceDX9::CreateNullTexture();
        gNullTexture = Texture::LoadFromResource(null, 0);
        null->release();
        memory = RenderMemoryManager::CreateBasic(1 << 20, 4);
        Render_SetMemoryManager(memory);
        return true;
    }
    // After the resource system has ended.
    void stop() {
        Render_SetMemoryManager(nullptr);
        delete memory;
        if (device) device->clearResources();
        SafeRelease(gNullTexture);
        rendertest::ReleaseVertexFormats();
        delete device;
        RenderDeviceWinDX9::ReleaseDriver();
        Kernel_End();
        if (window) SDL_DestroyWindow(window);
    }
    // Begins a frame on the back buffer, cleared to dark blue (0x00007F).
    bool beginFrame() {
        const bool began = device->beginFrame();
        memory->beginFrame();
        device->setRenderTarget(0, device->getDisplay()->getRenderTarget());
        device->setDepthStencil(device->getDisplay()->getDepthStencilTarget());
        device->setViewport(0, 0, w, h);
        device->setClearColor({0.0f, 0.0f, 0.5f, 1.0f});
        device->clear(kRenderLayerColor | kRenderLayerDepth);
        return began;
    }
    // Reads the frame back into `pixels` and ends it; false when the read failed.
    bool endFrame(std::vector<u32>* pixels) {
        pixels->assign(size_t(w) * size_t(h), 0);
        gpu::Surface* surface = device->getDisplay()->getRenderTarget()->getSurface();
        const bool read = device->getDevice()->readPixels(surface, 0, 0, w, h, pixels->data()) == gpu::kOk;
        device->endFrame();
        memory->endFrame();
        return read;
    }

    SDL_Window* window = nullptr;
    RenderDeviceWinDX9* device = nullptr;
    RenderMemoryManager* memory = nullptr;
    int w = 0, h = 0;
};

}  // namespace modeltest
