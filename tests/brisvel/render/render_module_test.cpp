// The render module over the recording device: start-up on the generated data
// (shaders, null and invalid textures really loaded when checked), the
// in-memory defaults, the failures that stop start-up, frames and their
// statistics, the rectangle helpers and the shadow-light list.
#include <gtest/gtest.h>

#include <string>

#include "texture_fixture.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/VertexDeclaration.h"

using namespace brisvel;
using namespace texturetest;

namespace {

// folderWith copies each of these from the generated data, so that Render_Begin finds its shaders
// in a made-up folder.
const char* const kShaders[] = {"error.qzshader", "flat.qzshader", "texture.qzshader", "shadowMap.qzshader"};

// Render_End runs in TearDown, before the base teardown, so the module's globals are cleared even
// when a test returned early on a failed ASSERT.
class RenderModuleTest : public RecordingDeviceTest {
protected:
    void TearDown() override {
        Render_End();
        RecordingDeviceTest::TearDown();
    }

    // A data folder with the generated shaders and the given files.
    static std::string folderWith(std::map<std::string, std::string> files) {
        // files is a copy. The shader entries are added to it and replace any entry of the caller
        // with the same path.
        for (const char* s : kShaders)
            files[std::string("Shaders/") + s] = testsupport::ReadFile(testsupport::DataDir() + "/Shaders/" + s);
        return makeDataFolder(files);
    }

    // The configuration of the shared render services.
    RenderConfig config(bool withTextureFiles = true) {
        // Kept as a member because the config holds only the c_str() pointer; the string must
        // outlive every use of the returned config.
        shaderDirectory = std::string(Resource_GetBaseDirectory()) + "/Shaders";
        RenderConfig c;
        c.shaderDirectory = shaderDirectory.c_str();
        // When this is false, both texture files are left unset, and start-up builds the defaults
        // in memory, as the next test but two shows.
        if (withTextureFiles) {
            c.nullTextureFile = "Textures/null.qztex";
            c.invalidTextureFile = "Textures/invalid.qztex";
        }
        return c;
    }

    std::string shaderDirectory;
};

// Columns 0-1 magenta, 2-3 green, repeating, the same on every row.
void ExpectStripes(TextureResource* r) {
    // 32 × 32 texels of 4 bytes: 4096. (x & 2) selects columns 2-3, 6-7 and so on: x = 2 is green
    // 0xFF00FF00 and x = 1 is magenta 0xFFFF00FF.
    std::vector<uint8_t> bytes = Contents(r);
    ASSERT_EQ(bytes.size(), 32u * 32u * 4u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(TexelAt(bytes, 32, x, y), (x & 2) ? 0xFF00FF00u : 0xFFFF00FFu) << x << "," << y;
}

}  // namespace

TEST_F(RenderModuleTest, StartsOnTheGeneratedDataWithBothTexturesLoaded) {
    ASSERT_FALSE(testsupport::DataDir().empty());
    startResourcesOn(testsupport::DataDir());
    RenderConfig c = config();
    // If start-up panics, the log is printed to show why.
    ASSERT_FALSE(testsupport::CatchPanic([&] { Render_Begin(c); })) << LastLog();

    ASSERT_NE(gNullTexture, nullptr);
    EXPECT_TRUE(gNullTexture->getResource()->isLoaded());
    EXPECT_STREQ(gNullTexture->getResource()->getName(), "null.qztex");
    ASSERT_NE(gInvalidTextureResource, nullptr);
    EXPECT_TRUE(gInvalidTextureResource->isLoaded());
    EXPECT_EQ(gInvalidTexture->getResource(), gInvalidTextureResource);
    // The invalid texture resource is also the texture type manager's fallback for anything that
    // cannot load.
    EXPECT_EQ(Resource_GetTypeManager(kResourceTypeTexture)->getInvalidResource(), gInvalidTextureResource);
    ExpectStripes(gInvalidTextureResource);

    for (ShaderResource* s : {gInvalidShader, gFlatShader, gTextureShader, gShadowMapShader}) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isLoaded());
    }
    EXPECT_EQ(Resource_GetTypeManager(kResourceTypeShader)->getInvalidResource(), gInvalidShader);
    ASSERT_NE(gNullMaterial, nullptr);
    EXPECT_EQ(gNullMaterial->getShader(), gFlatShader);
    EXPECT_EQ(gNullMaterial->getBlendMode(), 1);
    EXPECT_EQ(gNullMaterial->getFaceCulling(), 0);
    // The three vertex formats: flat 16 bytes, texture 24, normal 32.
    EXPECT_EQ(gFlatVertexFormat->getStride(), 16);
    EXPECT_EQ(gTextureVertexFormat->getStride(), 24);
    EXPECT_EQ(gNormalVertexFormat->getStride(), 32);

    // A texture that is not there is the invalid one.
    Texture* missing = Texture::LoadFromFile("Textures/not-there.qztex");
    EXPECT_EQ(missing, gInvalidTexture);
    missing->release();

    // Render_End clears every global checked above and unregisters both type managers.
    Render_End();
    EXPECT_EQ(gNullTexture, nullptr);
    EXPECT_EQ(gInvalidTexture, nullptr);
    EXPECT_EQ(gInvalidTextureResource, nullptr);
    EXPECT_EQ(gNullMaterial, nullptr);
    EXPECT_EQ(gTextureShader, nullptr);
    EXPECT_EQ(gFlatVertexFormat, nullptr);
    EXPECT_EQ(Resource_GetTypeManager(kResourceTypeTexture), nullptr);
    EXPECT_EQ(Resource_GetTypeManager(kResourceTypeShader), nullptr);
}

TEST_F(RenderModuleTest, WithoutTextureFilesTheDefaultsAreMadeInMemory) {
    startResourcesOn(folderWith({}));
    Render_Begin(config(false));
    // The null texture is loaded but has width 0 and no device texture behind it.
    TextureResource* null = gNullTexture->getResource();
    EXPECT_TRUE(null->isLoaded());
    EXPECT_EQ(null->width, 0);
    EXPECT_EQ(static_cast<TextureResourceDX9*>(null)->getDeviceTexture(), nullptr);
    // The in-memory invalid texture is named "!invalid!", format 2 and 32 wide, and carries the
    // same stripes as the file.
    EXPECT_STREQ(gInvalidTextureResource->getName(), "!invalid!");
    EXPECT_EQ(gInvalidTextureResource->format, 2);
    EXPECT_EQ(gInvalidTextureResource->width, 32);
    ExpectStripes(gInvalidTextureResource);
}

TEST_F(RenderModuleTest, ConfiguredTexturesThatCannotBeLoadedStopStartUp) {
    // A valid compressed block with its middle byte flipped (XOR 0x5A), so the data is corrupt.
    // "plain" is an uncompressed image with no compression around it.
    std::string broken = Compress(Block().build());
    broken[broken.size() / 2] ^= 0x5A;
    struct Case {
        const char* nullFile;
        const char* invalidFile;
        const char* message;
    };
    // A missing file panics in the resource layer. A file that is there but unreadable panics in
    // the render module, naming which texture it was and its path.
    const Case cases[] = {
        {"Textures/missing.qztex", nullptr, "resource: failed to load required file"},
        {"Textures/broken.qztex", nullptr, "render: failed to load null texture Textures/broken.qztex"},
        {nullptr, "Textures/broken.qztex", "render: failed to load invalid texture Textures/broken.qztex"},
        {nullptr, "Textures/plain.qztex", "render: failed to load invalid texture Textures/plain.qztex"},
    };
    std::string folder = folderWith({{"Textures/broken.qztex", broken}, {"Textures/plain.qztex", Block().image}});
    for (const Case& c : cases) {
        // Resources are restarted for each case, and Render_End follows each panic, so every case
        // starts from a clean module.
        startResourcesOn(folder);
        RenderConfig rc = config(false);
        rc.nullTextureFile = c.nullFile;
        rc.invalidTextureFile = c.invalidFile;
        std::string message;
        EXPECT_TRUE(testsupport::CatchPanic([&] { Render_Begin(rc); }, &message)) << c.message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        Render_End();
        stopResources();
    }
}

TEST_F(RenderModuleTest, ShaderVersionsBelowTheMinimumStopStartUp) {
    struct Case {
        int vsMajor, vsMinor, psMajor, psMinor;
        int minMinor;
        bool passes;
    };
    // 3.0/2.0 fails a minor minimum of 0 while 3.0/3.0 passes it. 4.0/4.0 passes a minor minimum
    // of 1 while 3.0/3.0 fails it, so each major and minor pair is compared as one version, not
    // field by field.
    const Case cases[] = {
        {3, 0, 2, 0, 0, false}, {3, 0, 3, 0, 0, true}, {4, 0, 4, 0, 1, true}, {3, 0, 3, 0, 1, false},
    };
    std::string folder = folderWith({});
    for (const Case& c : cases) {
        startResourcesOn(folder);
        device->vertexShaderMajor = c.vsMajor;
        device->vertexShaderMinor = c.vsMinor;
        device->pixelShaderMajor = c.psMajor;
        device->pixelShaderMinor = c.psMinor;
        RenderConfig rc = config(false);
        rc.minVertexShaderMinor = rc.minPixelShaderMinor = c.minMinor;
        std::string message;
        EXPECT_EQ(testsupport::CatchPanic([&] { Render_Begin(rc); }, &message), !c.passes)
            << c.vsMajor << "." << c.vsMinor << " / " << c.psMajor << "." << c.psMinor;
        if (!c.passes) {
            EXPECT_NE(message.find("insufficient shader version(s)"), std::string::npos) << message;
        }
        Render_End();
        stopResources();
    }
}

TEST_F(RenderModuleTest, NoDeviceStopsStartUp) {
    // Restored afterwards, so TearDown finds the recording device again.
    RenderDevice* saved = gRenderDevice;
    gRenderDevice = nullptr;
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([] { Render_Begin(RenderConfig()); }, &message));
    EXPECT_NE(message.find("render: need a device!"), std::string::npos) << message;
    gRenderDevice = saved;
}

TEST_F(RenderModuleTest, FramesSwapTheirStatisticsAndSkipWhenTheDeviceIsLost) {
    // Four pools; each finished frame moves the manager to the next one.
    RenderMemoryManager* memory = RenderMemoryManager::CreateBasic(1 << 16, 4);
    Render_SetMemoryManager(memory);
    EXPECT_EQ(gRenderStats, nullptr);
    EXPECT_FALSE(Render_InFrame());

    ASSERT_TRUE(Render_BeginFrame());
    EXPECT_TRUE(Render_InFrame());
    ASSERT_NE(gRenderStats, nullptr);
    gRenderStats->drawCalls = 5;
    Render_EndFrame();
    EXPECT_EQ(gRenderStats, nullptr);
    // Ending the frame advanced the pool from 0 to 1.
    EXPECT_EQ(memory->getCurrentPool(), 1);

    ASSERT_TRUE(Render_BeginFrame());
    // The new frame's stats start at zero, and the previous frame's stats are kept as the last
    // frame's.
    EXPECT_EQ(gRenderStats->drawCalls, 0u) << "zeroed at the start";
    EXPECT_EQ(Render_GetLastFrameStats()->drawCalls, 5u);
    gRenderStats->drawCalls = 7;
    Render_EndFrame();

    // With both results reporting a lost device, BeginFrame returns false and leaves no stats, no
    // open frame and the pool unchanged at 2.
    recorder->presentResult = gpu::kErrDeviceLost;
    recorder->cooperativeLevel = gpu::kErrDeviceLost;
    EXPECT_FALSE(Render_BeginFrame());
    EXPECT_EQ(gRenderStats, nullptr);
    EXPECT_FALSE(Render_InFrame());
    EXPECT_EQ(memory->getCurrentPool(), 2) << "no frame memory taken";

    recorder->presentResult = gpu::kOk;
    recorder->cooperativeLevel = gpu::kOk;
    ASSERT_TRUE(Render_BeginFrame());
    // The failed begin did not replace the last frame's stats, so the 7 from the frame actually
    // drawn remains.
    EXPECT_EQ(Render_GetLastFrameStats()->drawCalls, 7u) << "the last frame drawn stays the last one";
    Render_EndFrame();
    Render_SetMemoryManager(nullptr);
    delete memory;
}

TEST_F(RenderModuleTest, RectanglesPutTheFirstTextureRowOnTheUpperEdge) {
    startResourcesOn(folderWith({}));
    Render_Begin(config(false));
    // A texture whose used part is 3/4 by 1/2 of it.
    TextureResource* padded = new TextureResource;
    // An 8 × 8 texture whose image is 6 × 4, so the used part spans u up to 6/8 = 0.75 and v up to
    // 4/8 = 0.5.
    padded->initCommon(8, 8, 1, 2, 1, 0);
    padded->imageWidth = 6;
    padded->imageHeight = 4;
    padded->doneLoading();
    Texture* texture = Texture::LoadFromResource(padded, 0);
    padded->release();
    Material* material = Material::CreateFromTexture(texture, 0);

    // Room for exactly two rectangles: 4 vertices and 6 indices each.
    TextureRenderMesh* mesh = TextureRenderMesh::CreatePersistent(8, 12, kPrimitiveIndexedTriangles);
    RenderScene scene;
    ProjectionMatrix down;
    down.setOrthographic(0, 1920, 0, 1080, 0, 100);
    scene.setProjection(down);
    scene.beginScene(gIdentityMatrix);
    unsigned int colors[4] = {1, 2, 3, 4};
    TransformMatrix m;
    m.m[12] = 100.0f;  // moved right by 100
    // The rectangle is x 10..40 and y 20..60, moved to x 110..140. Under this projection, texture
    // row v = 0 lies at y = 20 and v = 0.5 at y = 60.
    Render_DrawRect(mesh, m, Rect(10, 20, 30, 40), material, colors);
    scene.endScene();

    ProjectionMatrix up;
    up.setOrthographic(0, 1920, 1080, 0, 0, 100);
    scene.setProjection(up);
    scene.beginScene(gIdentityMatrix);
    // Without a material the whole 0..1 range is used. Under the flipped projection, v = 0 lies at
    // y = 60 and v = 1 at y = 20.
    Render_DrawRect(mesh, gIdentityMatrix, Rect(10, 20, 30, 40), nullptr, colors);
    scene.endScene();

    ASSERT_EQ(mesh->getNumVertices(), 8);
    ASSERT_EQ(mesh->getNumIndices(), 12);
    const TextureVertex* v = mesh->getVertices();
    const float expected[8][4] = {
        {110, 20, 0, 0}, {140, 20, 0.75f, 0}, {110, 60, 0, 0.5f}, {140, 60, 0.75f, 0.5f},  // y down
        {10, 60, 0, 0},  {40, 60, 1, 0},      {10, 20, 0, 1},     {40, 20, 1, 1},          // y up
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].color, colors[i % 4]) << i;
    }
    // The second rectangle's indices are the first's offset by its 4 vertices.
    const u16 indices[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(mesh->getIndices()[i], indices[i]) << i;

    // A full mesh is left alone.
    Render_DrawRect(mesh, gIdentityMatrix, Rect(0, 0, 1, 1), nullptr, colors);
    // A third rectangle does not fit in the 8/12 capacity and adds nothing.
    EXPECT_EQ(mesh->getNumVertices(), 8);
    EXPECT_EQ(mesh->getNumIndices(), 12);

    mesh->release();
    material->release();
    texture->release();
}

TEST_F(RenderModuleTest, ALineRectangleLiesAlongItsLine) {
    startResourcesOn(folderWith({}));
    Render_Begin(config(false));
    RenderScene scene;
    ProjectionMatrix down;
    down.setOrthographic(0, 1920, 0, 1080, 0, 100);
    scene.setProjection(down);
    scene.beginScene(gIdentityMatrix);
    Render_DrawLineRect(Vector2(10, 10), Vector2(10, 30), 2.0f, 0xFF00FF00u);
    // The line is drawn with the null material, whose blending sends it to draw list 2.
    DrawList* blended = scene.getDrawList(2);
    ASSERT_EQ(blended->getNumEntries(), 1) << "drawn with the null material, which blends";
    const TextureRenderMesh* mesh = static_cast<const TextureRenderMesh*>(blended->getEntryAt(0).mesh);
    const TextureVertex* v = mesh->getVertices();
    // Along +y: centred on (10, 20), 2 to each side, reaching 10 past each end.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
        EXPECT_EQ(v[i].color, 0xFF00FF00u);
    }
    EXPECT_NEAR(minX, 8.0f, 1e-4f);
    EXPECT_NEAR(maxX, 12.0f, 1e-4f);
    EXPECT_NEAR(minY, 0.0f, 1e-4f);
    EXPECT_NEAR(maxY, 40.0f, 1e-4f);
    scene.endScene();
}

TEST_F(RenderModuleTest, ShadowLightsAndDepthFormats) {
    PointLight a(Vector3(0, 0, 0), 1), b(Vector3(1, 0, 0), 1), c(Vector3(2, 0, 0), 1);
    Render_AddShadowLight(&a);
    Render_AddShadowLight(&b);
    Render_AddShadowLight(&c);
    // Removing b moves the last light, c, into its slot, so the order is a, c.
    Render_RemoveShadowLight(&b);
    ASSERT_EQ(Render_GetNumShadowLights(), 2);
    EXPECT_EQ(Render_GetShadowLightAt(0), &a);
    EXPECT_EQ(Render_GetShadowLightAt(1), &c) << "the last light takes the gap";
    Render_RemoveShadowLight(&b);  // absent: ignored
    EXPECT_EQ(Render_GetNumShadowLights(), 2);
    Render_RemoveShadowLight(&a);
    Render_RemoveShadowLight(&c);
    EXPECT_EQ(Render_GetNumShadowLights(), 0);

    // Formats 0 to 129: only 23 to 28 and 30 count as depth formats.
    for (TextureFormat f = 0; f < 130; ++f)
        EXPECT_EQ(Render_IsDepthFormat(f), (f >= 23 && f <= 28) || f == 30) << f;
}
