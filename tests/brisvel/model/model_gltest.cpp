// A model drawn lit by a point light on OpenGL: a model file written here, whose
// material names a shader file that lights it from the scene's point lights, is
// loaded through the resource system, placed in a render model and drawn
// rigidly and skinned through the engine's device; the frame is read back pixel
// by pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ModelTestUtil.h"
#include "TestSupport.h"
#include "brisvel/render/shader_file.h"
#include "brisvel/resource/ResourceTestData.h"
#include "brisvel/model/RenderModel.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"

using namespace brisvel;
using namespace modeltest;

namespace {

const int kW = 160, kH = 120;

// Lambert lighting from the scene's point lights over the flat ambient, in a
// rigid variant (one local matrix) and a skinned one (four blend indices and weights).
const char* LitShaderSource() {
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
std::vector<u8> BuildQuads() {
    Writer w;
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
    return w.bytes;
}

class LitModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("model test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        Kernel_Begin(KernelConfig());
        gpu::SetDriverFactory(nullptr);
        RenderDeviceDescriptionDX9 description;
        description.colorFormat = 124;
        device = RenderDeviceWinDX9::CreateWindowed(window, description);
        rendertest::MakeVertexFormats();
        TextureResourceDX9* null = TextureResourceDX9::CreateNullTexture();
        gNullTexture = Texture::LoadFromResource(null, 0);
        null->release();
        memory = RenderMemoryManager::CreateBasic(1 << 20, 4);
        Render_SetMemoryManager(memory);
        // The data folder: the lit shader and the model file.
        resourcetest::TocDir root;
        root.files = {"lit.qzshader", "quads.qzmodel"};
        std::string folder = resourcetest::MakeDataFolder("litmodel", root);
        shaderfile::File shaderFile = shaderfile::Write(
            LitShaderSource(), {{"lit", "vsLit", "psLit", 1, 0, 0, 0, 4}, {"skinned", "vsSkinned", "psLit", 0, 0, 4, 0, 4}}, {});
        testsupport::WriteFile(folder + "/lit.qzshader", std::string(shaderFile.bytes.begin(), shaderFile.bytes.end()));
        std::vector<u8> bytes = BuildQuads();
        testsupport::WriteFile(folder + "/quads.qzmodel", std::string(bytes.begin(), bytes.end()));
        ResourceConfig config;
        std::strcpy(config.baseDirectory, folder.c_str());
        Resource_Begin(config);
        const char* shaders[] = {"qzshader"};
        Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaders, 1);
        const char* models[] = {"qzmodel"};
        Resource_RegisterType(kResourceTypeModel, ModelResource::CreateEmpty, models, 1);
        Resource* loaded = Resource_LoadFromFile("quads.qzmodel");
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(loaded->isLoaded());
        resource = static_cast<ModelResource*>(loaded);
        ASSERT_EQ(resource->getNumMaterials(), 1);
        ASSERT_NE(resource->getMaterialAt(0), nullptr);
        model = RenderModel::CreateFromResource(resource);
    }
    void TearDown() override {
        delete model;
        if (resource) resource->release();
        Resource_End();
        Render_SetMemoryManager(nullptr);
        delete memory;
        device->clearResources();
        SafeRelease(gNullTexture);
        rendertest::ReleaseVertexFormats();
        delete device;
        RenderDeviceWinDX9::ReleaseDriver();
        Kernel_End();
        SDL_DestroyWindow(window);
    }

    // One frame: a camera at (0, 0, -3) looking along +z, the lights given, the model drawn by `draw`.
    std::vector<u32> Frame(const std::vector<RenderLight*>& lights, const std::function<void()>& draw) {
        EXPECT_TRUE(device->beginFrame());
        memory->beginFrame();
        device->setRenderTarget(0, device->getDisplay()->getRenderTarget());
        device->setDepthStencil(device->getDisplay()->getDepthStencilTarget());
        device->setViewport(0, 0, kW, kH);
        device->setClearColor({0.0f, 0.0f, 0.5f, 1.0f});
        device->clear(kRenderLayerColor | kRenderLayerDepth);
        ProjectionMatrix projection;
        projection.setPerspective(1.0f, f32(kW) / f32(kH), 0.5f, 50.0f);
        scene.setProjection(projection);
        scene.setFlatAmbient({0.1f, 0.1f, 0.1f, 1.0f});
        scene.clearLights();
        for (RenderLight* light : lights) scene.addLight(light);
        TransformMatrix camera;
        camera.setTranslation(Vector3(0, 0, -3));
        scene.beginScene(camera);
        draw();
        scene.endScene();
        std::vector<u32> pixels(size_t(kW) * kH);
        gpu::Surface* surface = device->getDisplay()->getRenderTarget()->getSurface();
        EXPECT_EQ(device->getDevice()->readPixels(surface, 0, 0, kW, kH, pixels.data()), gpu::kOk);
        device->endFrame();
        memory->endFrame();
        scene.beginScene(camera);  // lets go of the queued meshes
        scene.clearLights();
        gRenderScene = nullptr;
        return pixels;
    }

    // The pixel where a world point lands (the scene of the last frame).
    u32 At(const std::vector<u32>& p, const Vector3& world) {
        Vector2 screen;
        EXPECT_TRUE(scene.worldToScreen(&screen, world));
        int x = int(screen.x), y = int(screen.y);
        EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH);
        return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF;
    }
    static int Red(u32 c) { return int((c >> 16) & 0xFF); }

    void Keep(const std::vector<u32>& p, const char* name) {
        const std::string shot = testsupport::MakeTempDir("model") + "/" + name;
        EXPECT_TRUE(gpu::WritePNG(shot.c_str(), p.data(), kW, kH));
        if (const char* keep = std::getenv("VELMORACK_SCREENSHOT")) gpu::WritePNG(keep, p.data(), kW, kH);
    }

    SDL_Window* window = nullptr;
    RenderDeviceWinDX9* device = nullptr;
    RenderMemoryManager* memory = nullptr;
    ModelResource* resource = nullptr;
    RenderModel* model = nullptr;
    RenderScene scene;
};

const u32 kClear = 0x00007F;

}  // namespace

TEST_F(LitModelTest, APointLightLightsTheModelByDistanceAndAngle) {
    PointLight lamp(Vector3(-0.55f, 0, -0.6f), 2.0f);
    std::vector<u32> lit = Frame({&lamp}, [&] { model->draw(gIdentityMatrix); });
    Keep(lit, "lit.png");
    const Vector3 nearLamp(-0.55f, 0, 0), farSide(0.9f, 0, 0), innerSide(0.2f, 0, 0);
    // Right in front of the lamp: ambient 0.1 plus nearly all of the light.
    EXPECT_GT(Red(At(lit, nearLamp)), 220) << std::hex << At(lit, nearLamp);
    // Further away and at a slant: dimmer, and dimmer still at the far edge.
    EXPECT_LT(Red(At(lit, innerSide)), Red(At(lit, nearLamp)) - 60);
    EXPECT_LT(Red(At(lit, farSide)), Red(At(lit, innerSide)));
    EXPECT_GT(Red(At(lit, farSide)), 20);
    // Lit surfaces are grey: the light is white.
    EXPECT_EQ(At(lit, nearLamp) & 0xFF, u32(Red(At(lit, nearLamp))));
    // The gap between the quads and the space around them keep the clear colour.
    EXPECT_EQ(At(lit, Vector3(0, 0, 0)), kClear);
    EXPECT_EQ(At(lit, Vector3(-0.55f, 0.8f, 0)), kClear);

    // Without the lamp only the ambient light remains.
    std::vector<u32> dark = Frame({}, [&] { model->draw(gIdentityMatrix); });
    EXPECT_NEAR(Red(At(dark, nearLamp)), 26, 3);
    EXPECT_NEAR(Red(At(dark, farSide)), 26, 3);

    // A lamp whose radius does not reach the model adds nothing.
    PointLight faint(Vector3(-0.55f, 0, -0.6f), 0.3f);
    std::vector<u32> faintFrame = Frame({&faint}, [&] { model->draw(gIdentityMatrix); });
    EXPECT_NEAR(Red(At(faintFrame, nearLamp)), 26, 3);
}

TEST_F(LitModelTest, SkinnedDrawingMovesTheSectionsWithTheirJoints) {
    PointLight lamp(Vector3(0, 0, -2), 10.0f);
    // Joint 1 lifts the skinned quad by 0.8.
    TransformMatrix joints[2];
    joints[1].setTranslation(Vector3(0, 0.8f, 0));
    std::vector<u32> p = Frame({&lamp}, [&] { model->drawSkinned(joints, 2); });
    Keep(p, "skinned.png");
    EXPECT_NE(At(p, Vector3(-0.55f, 0, 0)), kClear) << "the rigid quad stays";
    EXPECT_NE(At(p, Vector3(0.55f, 1.0f, 0)), kClear) << "the skinned quad moved up";
    EXPECT_EQ(At(p, Vector3(0.55f, -0.4f, 0)), kClear) << "and left its place";

    // Culled: the model placed behind the camera draws nothing at all.
    TransformMatrix behind;
    behind.setTranslation(Vector3(0, 0, -10));
    std::vector<u32> none = Frame({&lamp}, [&] { model->draw(behind); });
    for (u32 c : none) ASSERT_EQ(c & 0xFFFFFF, kClear);
}
