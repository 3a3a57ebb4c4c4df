// Shader files compiled by OpenGL: a test shader written as a ".qzshader" file
// (two variants, two samplers, a named material constant) draws through a
// material in a render scene, with the scene's texture taking the place of its
// "scene1" sampler, and the pixels are read back. Every generated shader of the
// data folder is loaded through the resource system and compiled the same way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"
#include "shader_file.h"

using namespace brisvel;

namespace {

// Window and back-buffer size. At() reads the read-back pixels row by row with rows kW wide.
const int kW = 64, kH = 48;

// Both stages sit in one text, selected by VERTEX_SHADER and PIXEL_SHADER. Every variant record
// points at this same text and names its own entry points.
const char* kSource = R"(
// A textured variant that adds the scene's texture, scaled by a material
// constant, and a flat variant that scales the vertex colour by it.
VARYING vec4 vColor;
VARYING vec2 vUV;
uniform mat4 sLocalToProjMatrix;
uniform vec4 tint;
uniform sampler2D sColorMap;
uniform sampler2D sSceneMap;

#ifdef VERTEX_SHADER
vec4 vsTextured()
{
    vColor = inColor0;
    vUV = inTexCoord0.xy;
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
vec4 vsFlat()
{
    vColor = inColor0;
    vUV = vec2(0.5);
    return sLocalToProjMatrix * vec4(inPosition.xyz, 1.0);
}
#endif

#ifdef PIXEL_SHADER
vec4 psTextured() { return texture(sColorMap, vUV) * vColor + texture(sSceneMap, vUV) * tint; }
vec4 psFlat() { return vColor * tint; }
#endif
)";

class ShaderGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // If opening fails, the assert leaves device null, and TearDown then returns early.
        ASSERT_TRUE(gl.open("shader test", kW, kH, &why)) << why;
        device = gl.device;
        rendertest::MakeDrawBasics();
        memory = RenderMemoryManager::CreateBasic(1 << 20, 4);
        Render_SetMemoryManager(memory);
    }
    void TearDown() override {
        if (!device) return;
        // The manager is unregistered before it is deleted. Device resources are freed before the
        // basics they use are released and the window closes.
        Render_SetMemoryManager(nullptr);
        delete memory;
        device->clearResources();
        rendertest::ReleaseDrawBasics();
        gl.close();
    }

    testsupport::GLRenderDevice gl;
    RenderDeviceWinDX9* device = nullptr;
    RenderMemoryManager* memory = nullptr;
};

// The alpha byte is masked off, so pixels compare as RGB only.
u32 At(const std::vector<u32>& p, int x, int y) { return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF; }

// Each of the 2x2 texels is distinct. For example, (0,0) is 0x281E14 and (1,1) is 0x828282. The
// largest blue is 130, so adding the scene's 0x40 stays below 256 and the expected sums are exact.
u32 Texel(int x, int y) { return 0xFF000000u | u32(40 + x * 90) << 16 | u32(30 + y * 100) << 8 | u32(20 + 50 * x + 60 * y); }
// A blue-only scene texel. The tint keeps blue at 1 and has alpha 0, so it adds exactly 0x40 to
// blue.
u32 SceneTexel(int, int) { return 0xFF000040u; }

}  // namespace

TEST_F(ShaderGLTest, ATestShaderFileDrawsThroughAMaterialWithItsConstantAndTheScenesTexture) {
    // The flat variant takes no texture coordinates. The third sampler is not declared in the
    // source, so no program has a unit for it.
    shaderfile::File file = shaderfile::Write(
        kSource, {{"flat", "vsFlat", "psFlat", 0, 1, 0}, {"textured", "vsTextured", "psTextured", 1, 1, 0}},
        {{"sColorMap", "color", -1}, {"sSceneMap", "scene1", -1}, {"sUnused", "detail", -1}});
    Data* data = Data::CreateEmpty(unsigned(file.bytes.size()));
    std::memcpy(data->bytes, file.bytes.data(), file.bytes.size());
    // The size is set after copying the file bytes into the buffer.
    data->size = unsigned(file.bytes.size());
    ShaderResource* shader = new ShaderResource(ResourceID_Make(kResourceTypeShader, 0x500000, false));
    shader->loadFromData(data);
    // The shader stays loaded after the data reference is dropped.
    data->release();
    ASSERT_TRUE(shader->isLoaded());
    ASSERT_EQ(shader->getNumVariants(), 2);

    // Both samplers of the textured program have units; the undeclared one has none.
    ShaderBinding* textured = shader->getVariantAt(1)->getBinding(nullptr, nullptr);
    // Sampler locations are indexed by sampler record, in the order written.
    int colorUnit = textured->getSamplerLocation(0), sceneUnit = textured->getSamplerLocation(1);
    EXPECT_GE(colorUnit, 0);
    EXPECT_GE(sceneUnit, 0);
    EXPECT_NE(colorUnit, sceneUnit);
    EXPECT_EQ(textured->getSamplerLocation(2), -1);
    ShaderBinding* flatBinding = shader->getVariantAt(0)->getBinding(nullptr, nullptr);
    EXPECT_EQ(flatBinding->getSamplerLocation(0), -1) << "the flat program samples nothing";

    Texture* color = testsupport::MakeTexture(device->getDevice(), 2, 2, Texel, 0);
    Texture* sceneTexture = testsupport::MakeTexture(device->getDevice(), 2, 2, SceneTexel, 0);
    Material* m = Material::CreateEmpty(shader, 0);
    // There is one slot per sampler record, including the unused one.
    ASSERT_EQ(m->getNumTextureSlots(), 3);
    m->getTextureSlotWithUsage("color")->setTexture(color);
    // The tint keeps red and blue, halves green and has alpha 0.
    m->setShaderVector("tint", Vector4(1.0f, 0.5f, 1.0f, 0.0f));

    RenderStats stats = {};
    gRenderStats = &stats;
    ASSERT_TRUE(device->beginFrame());
    memory->beginFrame();
    gl.clearWindow({0.0f, 0.0f, 0.0f, 1.0f});

    RenderScene scene;
    // Scene texture 1 stands in for the sampler whose usage is "scene1".
    scene.setSceneTexture(1, sceneTexture);
    testsupport::BeginPixelScene(scene, kW, kH);

    // The texture 1:1 on pixels (20..21, 10..11).
    rendertest::AddPixelQuad(scene, m, 20, 10, 2, 2);

    // Flat vertices take the flat variant: colour (0x80, 0x40, 0x20) times the tint.
    FlatRenderMesh* triangle = scene.getFlatMesh(m, 3, 0, kPrimitiveTriangles);
    FlatVertex* v = triangle->getVertices();
    v[0] = {40 - 0.5f, 30 - 0.5f, 0, 0xFF804020};
    v[1] = {50 - 0.5f, 30 - 0.5f, 0, 0xFF804020};
    v[2] = {40 - 0.5f, 40 - 0.5f, 0, 0xFF804020};
    triangle->numVertices = 3;
    scene.releaseMesh(triangle);
    scene.endScene();

    std::vector<u32> p = gl.readBackBuffer();
    testsupport::KeepScreenshot(p, kW, kH);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(At(p, 20 + x, 10 + y), (Texel(x, y) & 0xFFFFFF) + 0x40) << x << "," << y << ": texel plus scene blue";
    EXPECT_EQ(At(p, 19, 10), 0u);
    EXPECT_EQ(At(p, 22, 11), 0u);
    // Pixel (41, 31) is inside the triangle with corners (40,30), (50,30) and (40,40).
    EXPECT_EQ(At(p, 41, 31), 0x802020u) << "green halved by the constant";
    // Here the offsets from the corner sum to 16, past the hypotenuse, where they sum to 10.
    EXPECT_EQ(At(p, 48, 38), 0u) << "beyond the hypotenuse";
    // The quad and the triangle are one draw each, and each uses its own variant's program.
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.shaderChanges, 2u) << "one program per variant";

    device->endFrame();
    memory->endFrame();
    gRenderStats = nullptr;
    scene.beginScene(gIdentityMatrix);  // lets go of the meshes
    // The scene lets go of the texture before it is released below.
    scene.setSceneTexture(1, nullptr);
    gRenderScene = nullptr;
    device->clearResources();
    m->release();
    color->release();
    sceneTexture->release();
    shader->release();
}

TEST_F(ShaderGLTest, EveryGeneratedShaderCompilesThroughTheResourceSystem) {
    rendertest::BeginShaderResources();
    // Each shader loads from the data folder and must give a binding for every one of its
    // variants.
    for (const char* name : rendertest::kGeneratedShaders) {
        std::string path = std::string("Shaders/") + name + ".qzshader";
        ShaderResource* s = static_cast<ShaderResource*>(Resource_LoadFromFile(path.c_str()));
        ASSERT_TRUE(s->isLoaded()) << path;
        for (int i = 0; i < s->getNumVariants(); ++i) ASSERT_NE(s->getVariantAt(i)->getBinding(nullptr, nullptr), nullptr);
        // The first variant of a shader with a colour map samples it (the
        // plasma background declares one and never reads it: no unit).
        int color = s->getSamplerIndexForUsage("color");
        if (color >= 0 && std::string(name) != "cracktrobg") {
            EXPECT_GE(s->getVariantAt(0)->getBinding(nullptr, nullptr)->getSamplerLocation(color), 0) << path;
        }
        s->release();
    }
    // Programs held by the device are freed before the shader resources are shut down.
    device->clearResources();
    rendertest::EndShaderResources();
}
