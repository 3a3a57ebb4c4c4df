// The gpu layer without a GL context: stage texts around the entries, the
// reading of declarations, format sizes and the recording double's bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gpu/EffectSource.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/RecordingDevice.h"

using namespace gpu;

TEST(EffectSourceTest, StageTextsWrapTheEntriesWithTheEpilogues) {
    const std::string source = "VARYING vec4 c;\nvec4 vs() { return vec4(0.0); }\nvec4 ps() { return c; }\n";
    std::string vertex = BuildStageSource(source, kStageVertex, "vs");
    EXPECT_EQ(vertex.compare(0, 18, "#version 330 core\n"), 0);
    EXPECT_NE(vertex.find("#define VERTEX_SHADER 1"), std::string::npos);
    EXPECT_NE(vertex.find("#define VARYING out"), std::string::npos);
    EXPECT_NE(vertex.find("layout(location = 6) in vec4 inColor0;"), std::string::npos);
    EXPECT_NE(vertex.find("#line 1\n" + source), std::string::npos);
    EXPECT_NE(vertex.find("vec4 p = vs();"), std::string::npos);
    // The vertex epilogue negates y and adds a half-pixel offset scaled by w, so the offset stays
    // one half pixel after the perspective divide.
    EXPECT_NE(vertex.find("-p.y + gpuHalfPixel.y * p.w"), std::string::npos);
    EXPECT_EQ(vertex.find("PIXEL_SHADER"), std::string::npos);

    // The same source built for the pixel stage flips VARYING to "in" and, by default, keeps the
    // alpha test that can discard fragments.
    std::string pixel = BuildStageSource(source, kStagePixel, "ps");
    EXPECT_NE(pixel.find("#define PIXEL_SHADER 1"), std::string::npos);
    EXPECT_NE(pixel.find("#define VARYING in"), std::string::npos);
    EXPECT_NE(pixel.find("vec4 c = ps();"), std::string::npos);
    EXPECT_NE(pixel.find("discard"), std::string::npos);
}

TEST(EffectSourceTest, ThePixelVariantWithoutTheAlphaTestHasNoDiscard) {
    const std::string source = "VARYING vec4 c;\nvec4 ps() { return c; }\n";
    // Passing false selects the pixel variant without the alpha test, so the entry's colour is
    // written straight to gpuFragColor.
    std::string plain = BuildStageSource(source, kStagePixel, "ps", false);
    EXPECT_NE(plain.find("vec4 c = ps();"), std::string::npos);
    EXPECT_NE(plain.find("gpuFragColor = c;"), std::string::npos);
    EXPECT_EQ(plain.find("discard"), std::string::npos);
    EXPECT_EQ(plain.find("gpuAlpha"), std::string::npos);
    // The flag only changes pixel output, so both vertex texts must match byte for byte.
    EXPECT_EQ(BuildStageSource(source, kStageVertex, "ps", false), BuildStageSource(source, kStageVertex, "ps"))
        << "only the pixel stage has a variant";
}

TEST(EffectSourceTest, FunctionsAndUniformsAreFoundByName) {
    const std::string source =
        "// vec4 commented() { }\n"
        "uniform mat4 sWorldMatrix;\n"
        "uniform vec4 sLights[8], sTint;\n"
        "/* uniform float hidden; */\n"
        "uniform sampler2D sColorMap;\n"
        "vec4 vsMain ( ) { return sTint; }\n"
        "float helper(float x);\n";
    // Only a real definition counts: a name inside a line comment, a prototype ending in a
    // semicolon and a bare prefix of a longer name are all rejected.
    EXPECT_TRUE(SourceHasFunction(source, "vsMain"));
    EXPECT_FALSE(SourceHasFunction(source, "commented"));
    EXPECT_FALSE(SourceHasFunction(source, "helper")) << "a declaration is not a definition";
    EXPECT_FALSE(SourceHasFunction(source, "vsMa"));
    std::vector<UniformDecl> u = ParseUniformDecls(source);
    // Four results: the block comment hides "hidden", and the comma list yields sLights with 8
    // elements plus a separate sTint.
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[0].name, "sWorldMatrix");
    EXPECT_EQ(u[0].type, u32(kConstMat4));
    EXPECT_EQ(u[1].name, "sLights");
    EXPECT_EQ(u[1].elements, 8u);
    EXPECT_EQ(u[2].name, "sTint");
    EXPECT_EQ(u[3].type, u32(kConstSampler));
}

TEST(GpuFormatTest, SizesAndPrimitiveCounts) {
    // A8R8G8B8 uses 4 bytes per pixel, so 5 pixels give 20; DXT1 packs 4x4 blocks of 8 bytes, so 5
    // pixels need 2 blocks, 16 bytes.
    EXPECT_EQ(FormatRowPitch(kFormatA8R8G8B8, 5), 20u);
    EXPECT_EQ(FormatRowPitch(kFormatDXT1, 5), 16u);
    EXPECT_EQ(FormatRowCount(kFormatDXT3, 5), 2u);
    EXPECT_TRUE(IsDepthFormat(kFormatINTZ));
    // A fan of 3 triangles needs 3 + 2 = 5 vertices; a list of 2 lines needs 2 * 2 = 4.
    EXPECT_EQ(PrimitiveVertexCount(kPrimTriangleFan, 3), 5u);
    EXPECT_EQ(PrimitiveVertexCount(kPrimLineList, 2), 4u);
    // Colour usage 0 sits at location 6 (see the vertex text above), so usage index 1 lands at 7;
    // texcoord index 2 has no slot and gives -1.
    EXPECT_EQ(DeclAttributeLocation(kUsageColor, 1), 7);
    EXPECT_EQ(DeclAttributeLocation(kUsageTexCoord, 2), -1);
    EXPECT_STREQ(AttributeName(8), "inBlendIndices");
}

TEST(RecordingDeviceTest, KeepsStateReferencesAndUniforms) {
    RecordingDriver* driver = new RecordingDriver;
    PresentParameters p;
    p.backBufferFormat = kFormatX8R8G8B8;
    Device* device = nullptr;
    ASSERT_EQ(driver->createDevice(nullptr, 0, &p, &device), kOk);
    EXPECT_EQ(p.backBufferWidth, 640u) << "the window's size fills a zero size";
    RecordingDevice* r = driver->lastDevice;

    Texture* t = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 0, 0, kFormatA8R8G8B8, kPoolManaged, &t), kOk);
    // An 8x8 texture with 0 levels gets the full chain 8, 4, 2, 1, which is 4 levels.
    EXPECT_EQ(t->getLevelCount(), 4u) << "0 levels makes the whole chain";
    device->setTexture(2, t);
    // Binding adds one reference to the creation reference, so releasing the caller's one leaves
    // the bound slot still holding the texture.
    EXPECT_EQ(t->getRefCount(), 2u);
    t->release();
    EXPECT_EQ(r->textures[2], t) << "a bound texture stays alive";
    // Unbinding drops the device's reference, the last one left.
    device->setTexture(2, nullptr);

    const char* source = "uniform vec4 a;\nuniform sampler2D s0;\nuniform sampler2D s1;\n"
                         "vec4 vs() { return a; }\nvec4 ps() { return a; }\n";
    EffectCompiler* compiler = nullptr;
    ASSERT_EQ(device->createEffectCompiler(source, u32(std::strlen(source)), &compiler, nullptr), kOk);
    Program* program = nullptr;
    std::string errors;
    ASSERT_EQ(compiler->compileProgram("vs", "ps", &program, &errors), kOk) << errors;
    // Samplers are numbered in declaration order, so s1 is sampler 1.
    EXPECT_EQ(program->getSamplerIndex(program->getConstantByName("s1")), 1);
    const float v[4] = {1, 2, 3, 4};
    program->setVector(program->getConstantByName("a"), v);
    EXPECT_EQ(RecordedUniforms(program)->at("a").values, (std::vector<float>{1, 2, 3, 4}));
    // The recording device logs each call as text, ending with the program label, uniform name and
    // values.
    EXPECT_EQ(r->calls().back(), "SetVector(" + RecordingLabel(program) + ", a, 1, 2, 3, 4)");
    Program* broken = nullptr;
    // A missing pixel entry fails, leaves the output pointer null and names the entry in the error
    // text.
    EXPECT_NE(compiler->compileProgram("vs", "missing", &broken, &errors), kOk);
    EXPECT_EQ(broken, nullptr);
    EXPECT_NE(errors.find("missing"), std::string::npos);
    program->release();
    compiler->release();
    device->release();
    driver->release();
}
