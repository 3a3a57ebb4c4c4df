// Shared set-up of the render tests: a device over the recording gpu driver (or,
// in the GL tests, the real one), the engine's vertex formats, a null texture
// and shaders built from GLSL text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/VertexDeclaration.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/ShaderDX9.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"
#include "platform/gpu/RecordingDevice.h"
#include "TestSupport.h"

namespace rendertest {

using namespace brisvel;

// A shader text declaring every engine uniform, one sampler, and two variants:
// a textured one (vsTex/psTex) and a flat one (vsFlat/psFlat).
inline const char* FullShaderSource() {
    return R"(
VARYING vec4 vColor;
VARYING vec2 vUV;
uniform mat4 sLocalMatrixList[48];
uniform mat4 sWorldMatrix;
uniform mat4 sProjectionMatrix;
uniform mat4 sLocalToProjMatrix;
uniform mat4 sWorldToProjMatrix;
uniform vec4 sCameraPosition;
uniform vec4 sPointLightPosList[4];
uniform vec4 sPointLightDiffuseList[4];
uniform vec4 sPointLightSpecList[4];
uniform int sNumPointLights;
uniform vec4 sSpotLightPosList[2];
uniform vec4 sSpotLightDirList[2];
uniform vec4 sSpotLightDiffuseList[2];
uniform vec4 sSpotLightSpecList[2];
uniform int sNumSpotLights;
uniform vec4 sDirLightDirList[2];
uniform vec4 sDirLightDiffuseList[2];
uniform vec4 sDirLightSpecList[2];
uniform int sNumShadowedDirLights;
uniform int sNumDirLights;
uniform vec4 sGlobalAmbient;
uniform vec4 sDirAmbientColor;
uniform vec4 sAmbientColor;
uniform vec4 sDiffuseColor;
uniform vec4 sSpecularColor;
uniform float sSpecularExponent;
uniform float sMaterialAlpha;
uniform vec4 sFogColor;
uniform vec4 sFogParams;
uniform mat4 sUVTransformList[2];
uniform mat4 sShadowMatrix;
uniform vec4 sShadowColor;
uniform vec4 offset;
uniform sampler2D sColorMap;
#ifdef VERTEX_SHADER
vec4 vsTex() { vColor = inColor0; vUV = inTexCoord0.xy; return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0); }
vec4 vsFlat() { vColor = inColor0; vUV = vec2(0.0); return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0); }
#endif
#ifdef PIXEL_SHADER
vec4 psTex() { return texture(sColorMap, vUV) * vColor * sDiffuseColor + offset * 0.0; }
vec4 psFlat() { return vColor; }
#endif
)";
}

struct VariantSpec {
    const char* name;
    const char* vertexEntry;
    const char* pixelEntry;
    int texCoords;
    int colors;
    int indices;
};

struct SamplerSpec {
    const char* name;
    const char* usage;
    int texCoordMatrix;
};

// A shader resource from GLSL text: each variant is created (and compiled) as a
// shader file's variant record would be.
inline ShaderResource* MakeShader(const char* source, std::vector<VariantSpec> variants,
                                  std::vector<SamplerSpec> samplers, unsigned firstKey = 0) {
    ShaderResource* shader = new ShaderResource;
    shader->firstKey = firstKey;
    shader->allocateSamplers(int(samplers.size()));
    for (size_t i = 0; i < samplers.size(); ++i) {
        unsigned char record[65] = {};
        std::strncpy(reinterpret_cast<char*>(record), samplers[i].name, 31);
        std::strncpy(reinterpret_cast<char*>(record + 32), samplers[i].usage, 31);
        record[64] = static_cast<unsigned char>(samplers[i].texCoordMatrix);
        shader->samplers[i].initFromData(record);
    }
    std::vector<unsigned char> data(sizeof(ShaderVariantData) + std::strlen(source));
    std::memcpy(data.data() + sizeof(ShaderVariantData), source, std::strlen(source));
    for (size_t i = 0; i < variants.size(); ++i) {
        ShaderVariantData record;
        std::memset(&record, 0, sizeof record);
        std::strncpy(record.name, variants[i].name, 31);
        record.sourceOffset = sizeof(ShaderVariantData);
        record.sourceLength = unsigned(std::strlen(source));
        std::strncpy(record.vertexEntry, variants[i].vertexEntry, 31);
        std::strncpy(record.pixelEntry, variants[i].pixelEntry, 31);
        record.numTexCoords = static_cast<i8>(variants[i].texCoords);
        record.numColors = static_cast<i8>(variants[i].colors);
        record.numIndices = static_cast<i8>(variants[i].indices);
        record.maxPointLights = 4;
        std::memcpy(data.data(), &record, sizeof record);
        shader->addVariant(ShaderVariant::CreateFromData(shader, firstKey + unsigned(i), &record, data.data()));
    }
    shader->doneLoading();
    return shader;
}

// The engine's standard shaders: texture (variants "texture" and "flat", sampler
// sColorMap of usage "color").
inline ShaderResource* MakeStandardShader(unsigned firstKey = 0) {
    return MakeShader(FullShaderSource(),
                      {{"texture", "vsTex", "psTex", 1, 1, 0}, {"flat", "vsFlat", "psFlat", 0, 1, 0}},
                      {{"sColorMap", "color", -1}}, firstKey);
}

inline void MakeVertexFormats() {
    const VertexComponent flat[] = {{0, 7, 3, 0}, {6, 2, 4, 12}};
    const VertexComponent tex[] = {{0, 7, 3, 0}, {6, 2, 4, 12}, {4, 7, 2, 16}};
    const VertexComponent normal[] = {{0, 7, 3, 0}, {1, 7, 3, 12}, {4, 7, 2, 24}};
    gFlatVertexFormat = VertexDeclaration::LoadByComponents(flat, 2);
    gTextureVertexFormat = VertexDeclaration::LoadByComponents(tex, 3);
    gNormalVertexFormat = VertexDeclaration::LoadByComponents(normal, 3);
}

inline void ReleaseVertexFormats() {
    SafeRelease(gFlatVertexFormat);
    SafeRelease(gTextureVertexFormat);
    SafeRelease(gNormalVertexFormat);
}

// Counts the device events the render device sends.
class EventCounter : public SystemEventDelegate {
public:
    void renderDeviceLost() override { ++lost; }
    void renderDeviceGained() override { ++gained; }
    int lost = 0;
    int gained = 0;
};

// A texture resource over a fresh device texture.
inline TextureResourceDX9* MakeTexture(int w, int h, TextureFilterMode filter = 1, TextureWrapMode wrap = 0,
                                       TextureFormat format = 2) {
    gpu::Device* device = static_cast<RenderDeviceDX9*>(gRenderDevice)->getDevice();
    gpu::Texture* t = nullptr;
    device->createTexture(unsigned(w), unsigned(h), 1, 0, gpu::kFormatA8R8G8B8, gpu::kPoolManaged, &t);
    return TextureResourceDX9::CreateFromRef(t, w, h, format, filter, wrap);
}

// The shader files of the generated data folder, by name.
const char* const kGeneratedShaders[] = {"error",      "flat",     "texture", "shadowMap",  "bloom",     "cracktro",
                                         "cracktrobg", "drxwhite", "flicker", "pennetchar", "kvtshader", "zonq"};

// Starts the resource module on the generated data folder with ".qzshader"
// files as shaders; EndShaderResources stops it.
inline void BeginShaderResources() {
    ResourceConfig config;
    String_Copy(config.baseDirectory, testsupport::DataDir().c_str(), int(sizeof config.baseDirectory));
    Resource_Begin(config);
    const char* extensions[] = {"qzshader"};
    Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, extensions, 1);
}

inline void EndShaderResources() {
    Resource_UnregisterType(kResourceTypeShader);
    Resource_End();
}

// A white quad of the material's texture over pixels [x, x + w) x [y, y + h)
// of a pixel scene, corners on -0.5 so that texels land on pixels one to one.
inline void AddPixelQuad(RenderScene& scene, Material* material, int x, int y, int w, int h) {
    TextureRenderMesh* quad = scene.getTextureMesh(material, 4, 6, kPrimitiveIndexedTriangles);
    TextureVertex* q = quad->getVertices();
    const f32 left = f32(x) - 0.5f, top = f32(y) - 0.5f, right = f32(x + w) - 0.5f, bottom = f32(y + h) - 0.5f;
    q[0] = {left, top, 0, 0xFFFFFFFF, 0, 0};
    q[1] = {right, top, 0, 0xFFFFFFFF, 1, 0};
    q[2] = {left, bottom, 0, 0xFFFFFFFF, 0, 1};
    q[3] = {right, bottom, 0, 0xFFFFFFFF, 1, 1};
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    quad->addIndices(indices, 6);
    quad->numVertices = 4;
    scene.releaseMesh(quad);
}

// What drawing needs when the render module is not started: the engine's
// vertex formats and the null texture.
inline void MakeDrawBasics() {
    MakeVertexFormats();
    TextureResourceDX9* null = TextureResourceDX9::CreateNullTexture();
    gNullTexture = Texture::LoadFromResource(null, 0);
    null->release();
}

inline void ReleaseDrawBasics() {
    SafeRelease(gNullTexture);
    ReleaseVertexFormats();
}

// A device over the recording driver with the engine's formats and null texture.
class RecordingFixture : public ::testing::Test {
protected:
    static gpu::RecordingDriver*& Driver() {
        static gpu::RecordingDriver* d = nullptr;
        return d;
    }
    static gpu::Driver* MakeDriver() {
        Driver() = new gpu::RecordingDriver;
        return Driver();
    }

    void SetUp() override {
        KernelConfig config;
        config.systemDelegate = &events;
        Kernel_Begin(config);
        gpu::SetDriverFactory(MakeDriver);
        RenderDeviceDescriptionDX9 description;
        device = RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
        driver = Driver();
        recorder = driver->lastDevice;
        MakeDrawBasics();
    }

    void TearDown() override {
        ReleaseDrawBasics();
        delete device;
        RenderDeviceWinDX9::ReleaseDriver();
        gpu::SetDriverFactory(nullptr);
        gRenderStats = nullptr;
        Kernel_End();
    }

    // The device calls since the last mark.
    void mark() { recorder->clearCalls(); }
    std::vector<std::string> calls() { return recorder->calls(); }
    std::vector<std::string> calls(const char* prefix) { return recorder->callsStartingWith(prefix); }

    EventCounter events;
    RenderDeviceWinDX9* device = nullptr;
    gpu::RecordingDriver* driver = nullptr;
    gpu::RecordingDevice* recorder = nullptr;
    RenderStats stats = {};
};

// The value last given to a uniform of a recording program.
inline std::vector<float> Uniform(gpu::Program* program, const char* name) {
    const auto* u = gpu::RecordedUniforms(program);
    if (!u) return {};
    auto it = u->find(name);
    return it == u->end() ? std::vector<float>() : it->second.values;
}

}  // namespace rendertest
