// The state flush against the recording device: its order, the mapping tables,
// the samplers, the projection, the shader constants and the clear.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/render/RenderLight.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"

using namespace brisvel;
using rendertest::RecordingFixture;

namespace {

// Each test starts from a flushed state. SetUp binds variant 0 of the standard shader and the
// texture vertex format, flushes once so the device matches the cache, and marks so calls() holds
// only what the test itself sends.
class FlushTest : public RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        shader = rendertest::MakeStandardShader();
        variant = shader->getVariantAt(0);
        // program is the device program behind variant 0, whose uniforms the tests read back with
        // rendertest::Uniform.
        program = static_cast<ShaderVariantDX9*>(variant)->getBinding(nullptr)->getProgram();
        device->setShader(variant);
        device->setVertexFormat(gTextureVertexFormat);
        device->flushState();
        mark();
    }
    // The device holds the applied variant's resource, as the reference count test shows, so
    // device resources are cleared before the test drops its own shader reference.
    void TearDown() override {
        device->clearResources();
        shader->release();
        RecordingFixture::TearDown();
    }

    // Flushes with exactly these change bits.
    std::vector<std::string> flushWith(u32 bits) {
        // Overwriting the mask discards any bits the setters raised. Only the named groups go out,
        // plus whatever the flush sends without a bit, such as new sampler bindings.
        device->changeMask = bits;
        mark();
        device->flushState();
        return calls();
    }

    ShaderResource* shader = nullptr;
    ShaderVariant* variant = nullptr;
    gpu::Program* program = nullptr;
};

// The group a device call belongs to, for checking the order of the flush.
std::string GroupOf(const std::string& call) {
    // Prefixes are tried in order and the first match wins, which is why ALPHABLENDENABLE must
    // come before the shorter ALPHA prefix used for the alpha test.
    static const std::pair<const char*, const char*> kGroups[] = {
        {"SetRenderTarget", "targets"},
        {"SetDepthStencilSurface", "targets"},
        {"SetRenderState(SRGBWRITEENABLE", "targets"},
        {"SetViewport", "viewport"},
        {"SetVertexDeclaration", "format"},
        {"SetProgram", "shader"},
        {"SetTexture", "samplers"},
        {"SetSamplerState", "samplers"},
        {"SetRenderState(SRCBLEND", "blend"},
        {"SetRenderState(DESTBLEND", "blend"},
        {"SetRenderState(ALPHABLENDENABLE", "blend"},
        {"SetRenderState(CULLMODE", "cull"},
        {"SetRenderState(FILLMODE", "fill"},
        {"SetRenderState(ZFUNC", "depth"},
        {"SetRenderState(ALPHA", "alpha"},
        {"SetRenderState(SLOPESCALEDEPTHBIAS", "bias"},
        {"SetRenderState(DEPTHBIAS", "bias"},
        {"SetRenderState(ZWRITEENABLE", "zwrite"},
        {"SetRenderState(COLORWRITEENABLE", "colorwrite"},
        {"SetMatrixArray(Program#1, sLocalMatrixList", "matrices"},
        {"SetMatrix(Program#1, sWorld", "matrices"},
        {"SetVector(Program#1, sCameraPosition", "matrices"},
        {"SetMatrix(Program#1, sProjection", "matrices"},
        {"SetMatrix(Program#1, sLocalToProj", "matrices"},
        {"SetVectorArray(Program#1, sPointLight", "lights"},
        {"SetVectorArray(Program#1, sSpotLight", "lights"},
        {"SetVectorArray(Program#1, sDirLight", "lights"},
        {"SetInt(Program#1, sNum", "lights"},
        {"SetVector(Program#1, sShadowColor", "lights"},
        {"SetVector(Program#1, sGlobalAmbient", "lights"},
        {"SetVector(Program#1, sDirAmbientColor", "lights"},
        {"SetMatrixArray(Program#1, sUVTransformList", "uv"},
        {"SetVector(Program#1, sAmbientColor", "material"},
        {"SetVector(Program#1, sDiffuseColor", "material"},
        {"SetVector(Program#1, sSpecularColor", "material"},
        {"SetFloat(Program#1, sSpecularExponent", "material"},
        {"SetFloat(Program#1, sMaterialAlpha", "material"},
        {"SetVector(Program#1, offset", "data"},
        {"SetVector(Program#1, sFog", "fog"},
        {"SetStreamSource", "buffers"},
        {"SetIndices", "buffers"},
    };
    for (const auto& g : kGroups)
        if (call.compare(0, std::strlen(g.first), g.first) == 0) return g.second;
    // An unmatched call is returned as its own group, so it shows up in the sequence and fails the
    // comparison.
    return "? " + call;
}

// Returns the value of the last SetRenderState call for the state, with the prefix and closing
// parenthesis removed, so SetRenderState(CULLMODE, CW) gives CW. The result is empty when the
// state was not sent.
std::string StateOf(const std::vector<std::string>& calls, const char* state) {
    std::string prefix = std::string("SetRenderState(") + state + ", ";
    std::string found;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) found = c.substr(prefix.size(), c.size() - prefix.size() - 1);
    return found;
}

}  // namespace

// The global block's offset vector makes the data group appear, and invalidateState plus an
// all-ones mask then forces every other group. Samplers are absent because nothing is bound to
// them, and their calls do not depend on the mask, as the sampler test shows.
TEST_F(FlushTest, SendsEveryGroupInItsOrderAndThenNothing) {
    ShaderStateBlock global;
    global.setVector("offset", Vector4(1, 2, 3, 4));
    device->setGlobalData(&global);
    device->invalidateState();
    std::vector<std::string> sent = flushWith(0xFFFFFFFFu);
    std::vector<std::string> groups;
    for (const std::string& c : sent) {
        std::string g = GroupOf(c);
        // Consecutive calls of one group collapse into a single entry, so a group sent in two
        // separate places would appear twice and break the order.
        if (groups.empty() || groups.back() != g) groups.push_back(g);
    }
    const std::vector<std::string> expected = {"targets", "viewport", "format", "shader", "blend",
                                               "cull",    "fill",     "depth",  "alpha",  "bias",
                                               "zwrite",  "colorwrite", "matrices", "lights", "uv",
                                               "material", "data",    "fog",    "buffers"};
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(device->changeMask, 0u);

    mark();
    device->flushState();
    EXPECT_TRUE(calls().empty()) << "a clean cache sends nothing";
}

TEST_F(FlushTest, ATargetChangeBringsTheViewportAlong) {
    // The viewport is sent along with the targets even though only kChangeTargets is set.
    std::vector<std::string> sent = flushWith(kChangeTargets);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), "SetRenderTarget(0, BackBuffer#0)");
    EXPECT_EQ(GroupOf(sent.back()), "viewport");
    device->setViewport(10, 20, 300, 200);
    device->viewportWidth = 300.4f;  // as a scaled caller might leave them
    device->viewportHeight = 200.6f;
    // Fractional sizes are rounded to the nearest pixel, so 300.4 gives 300 and 200.6 gives 201.
    // The last two numbers are the depth range 0 to 1.
    sent = flushWith(kChangeViewport);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "SetViewport(10, 20, 300, 201, 0, 1)");
}

TEST_F(FlushTest, BlendModesMapToTheirFactors) {
    // Rows are indexed by blend mode and give the source factor, the destination factor and
    // whether blending is on. Mode 0 turns blending off, and modes 4 and 5 send the same factors.
    const char* expected[7][3] = {
        {"ONE", "ZERO", "0"},         {"SRCALPHA", "INVSRCALPHA", "1"}, {"SRCALPHA", "ONE", "1"},
        {"ONE", "INVSRCALPHA", "1"},  {"ZERO", "SRCCOLOR", "1"},        {"ZERO", "SRCCOLOR", "1"},
        {"ONE", "INVSRCCOLOR", "1"},
    };
    for (int mode = 0; mode < 7; ++mode) {
        SCOPED_TRACE(mode);
        device->blendMode = mode;
        std::vector<std::string> sent = flushWith(kChangeBlend);
        EXPECT_EQ(StateOf(sent, "SRCBLEND"), expected[mode][0]);
        EXPECT_EQ(StateOf(sent, "DESTBLEND"), expected[mode][1]);
        EXPECT_EQ(StateOf(sent, "ALPHABLENDENABLE"), expected[mode][2]);
    }
    // Mode 7 lies past the table and panics; the mode is then put back so the device is not left
    // holding it.
    device->blendMode = 7;
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { flushWith(kChangeBlend); }, &message));
    EXPECT_NE(message.find("dx9: invalid blend mode 7"), std::string::npos) << message;
    device->blendMode = 0;
}

TEST_F(FlushTest, CullingFollowsTheMirrorOfTheProjectionAndTheWinding) {
    struct Case {
        int mode;
        f32 zDirection;  // -1 mirrors the projection
        int winding;
        const char* cull;
    };
    // Mode 1 culls CCW and mode 2 culls CW. A mirrored projection or the other winding each swaps
    // them, both together cancel out, and mode 0 is never swapped.
    const Case cases[] = {
        {0, 1, 0, "NONE"}, {1, 1, 0, "CCW"}, {2, 1, 0, "CW"},  {1, -1, 0, "CW"}, {2, -1, 0, "CCW"},
        {1, 1, 1, "CW"},   {2, 1, 1, "CCW"}, {1, -1, 1, "CCW"}, {0, -1, 1, "NONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " z " << c.zDirection << " winding " << c.winding);
        ProjectionMatrix p;
        p.setZDirection(c.zDirection);
        p.setOrthographic(0, 100, 0, 100, 0, 10);
        device->setProjectionMatrix(p);
        // setProjectionMatrix records the mirror in bit 0 of projectionFlags.
        EXPECT_EQ(device->projectionFlags & 1u, c.zDirection < 0 ? 1u : 0u);
        device->faceCulling = c.mode;
        device->faceWinding = c.winding;
        EXPECT_EQ(StateOf(flushWith(kChangeCulling), "CULLMODE"), c.cull);
    }
    // Cull mode 3 has no mapping and panics, and mode 1 is restored afterwards.
    device->faceCulling = 3;
    EXPECT_TRUE(testsupport::CatchPanic([&] { flushWith(kChangeCulling); }));
    device->faceCulling = 1;
}

// A mirror in x counts too. Moving from an unmirrored projection to a mirrored one also marks
// culling, while setting the same mirrored projection again marks only the projection.
TEST_F(FlushTest, AProjectionThatStartsMirroringMarksCulling) {
    ProjectionMatrix p;
    p.setOrthographic(0, 100, 0, 100, 0, 10);
    device->setProjectionMatrix(p);
    device->changeMask = 0;
    p.setXDirection(-1);
    p.setOrthographic(0, 100, 0, 100, 0, 10);
    device->setProjectionMatrix(p);
    EXPECT_EQ(device->changeMask, u32(kChangeProjection | kChangeCulling));
    device->changeMask = 0;
    device->setProjectionMatrix(p);
    EXPECT_EQ(device->changeMask, u32(kChangeProjection)) << "the projection always counts as changed";
}

// A depth target of format 27 turns depth reversal on, and setting it marks targets, viewport and
// depth test. Every ordered comparison then swaps direction, while ALWAYS, EQUAL and NOTEQUAL stay
// as they are.
TEST_F(FlushTest, DepthTestsMirrorWhileDepthIsReversed) {
    const char* normal[7] = {"ALWAYS", "LESS", "LESSEQUAL", "EQUAL", "GREATER", "GREATEREQUAL", "NOTEQUAL"};
    const char* reversed[7] = {"ALWAYS", "GREATER", "GREATEREQUAL", "EQUAL", "LESS", "LESSEQUAL", "NOTEQUAL"};
    // This target lives on the stack and must not stay bound past the test, so the original depth
    // target is restored below.
    DepthStencilTargetDX9 floating;
    floating.format = 27;
    DepthStencilTarget* original = device->getDepthStencil();
    for (int pass = 0; pass < 2; ++pass) {
        device->changeMask = 0;
        device->setDepthStencil(pass ? static_cast<DepthStencilTarget*>(&floating) : original);
        if (pass) {
            EXPECT_EQ(device->changeMask, u32(kChangeTargets | kChangeViewport | kChangeDepthTest));
        }
        for (int mode = 0; mode < 7; ++mode) {
            SCOPED_TRACE(testing::Message() << "reversed " << pass << " mode " << mode);
            device->depthTest = mode;
            EXPECT_EQ(StateOf(flushWith(kChangeDepthTest), "ZFUNC"), pass ? reversed[mode] : normal[mode]);
        }
    }
    // The viewport's depth range and the cleared depth turn round too.
    device->setViewport(0, 0, 64, 64);
    // With reversal on, the viewport's depth runs from 1 to 0, and the clear writes depth 0
    // instead of the usual 1.
    std::vector<std::string> sent = flushWith(kChangeViewport);
    EXPECT_EQ(sent.back(), "SetViewport(0, 0, 64, 64, 1, 0)");
    mark();
    device->clear(kRenderLayerColor | kRenderLayerDepth);
    EXPECT_EQ(calls().back(), "Clear(TARGET|ZBUFFER, 0x00000000, 0, 0)");
    // Restoring the original target ends reversal. Depth test 7 lies past the table and panics.
    device->setDepthStencil(original);
    EXPECT_FALSE(device->isDepthReversed());
    device->depthTest = 7;
    EXPECT_TRUE(testsupport::CatchPanic([&] { flushWith(kChangeDepthTest); }));
    device->depthTest = 0;
}

TEST_F(FlushTest, AlphaTestsMapToFunctionsAndTheEnable) {
    const char* func[7] = {"ALWAYS", "LESS", "LESSEQUAL", "EQUAL", "GREATER", "GREATEREQUAL", "NOTEQUAL"};
    // Each flush sends three states with the reference first, and only mode 0 leaves the alpha
    // test disabled.
    for (int mode = 0; mode < 7; ++mode) {
        SCOPED_TRACE(mode);
        device->setAlphaTest(mode, 100 + mode);
        std::vector<std::string> sent = flushWith(kChangeAlphaTest);
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], "SetRenderState(ALPHAREF, " + std::to_string(100 + mode) + ")");
        EXPECT_EQ(StateOf(sent, "ALPHAFUNC"), func[mode]);
        EXPECT_EQ(StateOf(sent, "ALPHATESTENABLE"), mode ? "1" : "0");
    }
    // Mode 9 panics with its value in the message and is reset afterwards.
    device->alphaTestMode = 9;
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { flushWith(kChangeAlphaTest); }, &message));
    EXPECT_NE(message.find("dx9: invalid alpha test 9"), std::string::npos);
    device->alphaTestMode = 0;
}

// Both bias values are divided by the depth range of 4, so a slope of 2 gives 0.5 and a bias of 1
// gives 0.25. The colour mask goes out in hex, and fill mode 1 is wireframe.
TEST_F(FlushTest, WritesFillAndBiasTakeTheCacheValues) {
    ProjectionMatrix p;
    p.setOrthographic(0, 10, 0, 10, 0, 4);  // depth range 4
    device->setProjectionMatrix(p);
    device->setDepthBias(2.0f, 1.0f);
    device->setDepthWrite(false);
    device->setColorWrite(5);
    device->setFillMode(1);
    std::vector<std::string> sent = flushWith(kChangeDepthBias | kChangeDepthWrite | kChangeColorWrite | kChangeFillMode);
    EXPECT_EQ(StateOf(sent, "SLOPESCALEDEPTHBIAS"), "0.5");
    EXPECT_EQ(StateOf(sent, "DEPTHBIAS"), "0.25");
    EXPECT_EQ(StateOf(sent, "ZWRITEENABLE"), "0");
    EXPECT_EQ(StateOf(sent, "COLORWRITEENABLE"), "0x5");
    EXPECT_EQ(StateOf(sent, "FILLMODE"), "WIREFRAME");
}

TEST_F(FlushTest, SamplersTakeFilterAddressAndBiasFromTheTexture) {
    struct Case {
        TextureFilterMode filter;
        TextureWrapMode wrap;
        f32 bias;
        const char* mag;
        const char* mip;
        const char* address;
        const char* sentBias;
    };
    // Filter 0 is point throughout, 1 is linear with point mips, 2 is linear with linear mips, and
    // 3 is anisotropic with linear mips; the unknown 7 gives the same result as 1. Wrap 1 wraps
    // and the other modes clamp. The bias is clamped to -16 at the bottom and to just under 16 at
    // the top.
    const Case cases[] = {
        {0, 1, 0.0f, "POINT", "POINT", "WRAP", "0"},
        {1, 0, -20.0f, "LINEAR", "POINT", "CLAMP", "-16"},
        {2, 2, 20.0f, "LINEAR", "LINEAR", "CLAMP", "15.9688"},
        {3, 1, 1.5f, "ANISOTROPIC", "LINEAR", "WRAP", "1.5"},
        {7, 1, 0.0f, "LINEAR", "POINT", "WRAP", "0"},
    };
    RenderStats frame = {};
    // Stats go to a local block for this test, and the pointer is cleared before that block goes
    // out of scope.
    gRenderStats = &frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TextureResourceDX9* t = rendertest::MakeTexture(8, 8, c.filter, c.wrap);
        t->mipBias = c.bias;
        device->getSamplerAt(3)->setTexture(t);
        // A zero mask still sends the newly bound texture together with all of its sampler states.
        std::vector<std::string> sent = flushWith(0);
        const std::string label = gpu::RecordingLabel(t->getDeviceTexture());
        std::vector<std::string> want = {
            "SetTexture(3, " + label + ")",
            std::string("SetSamplerState(3, MAGFILTER, ") + c.mag + ")",
            std::string("SetSamplerState(3, MINFILTER, ") + c.mag + ")",
            std::string("SetSamplerState(3, MIPFILTER, ") + c.mip + ")",
            std::string("SetSamplerState(3, ADDRESSU, ") + c.address + ")",
            std::string("SetSamplerState(3, ADDRESSV, ") + c.address + ")",
            std::string("SetSamplerState(3, MIPMAPLODBIAS, ") + c.sentBias + ")",
            "SetSamplerState(3, SRGBTEXTURE, 0)",
        };
        EXPECT_EQ(sent, want);
        // applied records the texture the device now has in slot 3.
        EXPECT_EQ(device->getSamplerAt(3)->applied, t);
        t->release();
    }
    // Slot 3 counts one texture change for each of the five cases, and slot 0 counts none.
    EXPECT_EQ(frame.textureChanges[3], 5u);
    EXPECT_EQ(frame.textureChanges[0], 0u);
    gRenderStats = nullptr;
}

// sRGB writes follow slot 0's format at each target flush; an sRGB texture is
// read decoded only into an sRGB slot 0, also when it stays bound across the
// change of slot 0 (its sampler is not sent again then).
TEST_F(FlushTest, SrgbWritesAndReadsFollowSlotZero) {
    RenderTarget* display = device->getRenderTargetAt(0);
    RenderTargetDX9* srgbTarget = RenderTargetDX9::CreateForTexture(8, 8, 2 | kTextureFormatSrgb, 0);
    ASSERT_NE(srgbTarget, nullptr);
    TextureResourceDX9* srgbTexture = rendertest::MakeTexture(8, 8, 1, 0, 2 | kTextureFormatSrgb);
    TextureResourceDX9* linearTexture = rendertest::MakeTexture(8, 8, 1, 0, 2);
    // Slot 0 holds an sRGB texture and slot 1 a linear one, and both keep their textures through
    // all three steps.
    device->getSamplerAt(0)->setTexture(srgbTexture);
    device->getSamplerAt(1)->setTexture(linearTexture);
    struct Step {
        RenderTarget* target;
        const char* write;
        std::vector<std::string> reads;
    };
    // The linear texture in slot 1 is sent with 0 once and not again, since its value never
    // changes; only slot 0 follows the target.
    const Step steps[] = {
        {srgbTarget, "1", {"SetSamplerState(0, SRGBTEXTURE, 1)", "SetSamplerState(1, SRGBTEXTURE, 0)"}},
        {display, "0", {"SetSamplerState(0, SRGBTEXTURE, 0)"}},
        {srgbTarget, "1", {"SetSamplerState(0, SRGBTEXTURE, 1)"}},
    };
    for (const Step& s : steps) {
        device->setRenderTarget(0, s.target);
        // Passing changeMask back in keeps exactly the bits that setRenderTarget raised.
        std::vector<std::string> sent = flushWith(device->changeMask);
        EXPECT_EQ(StateOf(sent, "SRGBWRITEENABLE"), s.write);
        std::vector<std::string> reads;
        for (const std::string& c : sent)
            if (c.find("SRGBTEXTURE") != std::string::npos) reads.push_back(c);
        EXPECT_EQ(reads, s.reads) << "into slot 0 with sRGB writes " << s.write;
    }
    // The display goes back into slot 0 and is flushed before srgbTarget is deleted, so the device
    // no longer uses it.
    device->setRenderTarget(0, display);
    device->flushState();
    delete srgbTarget;
    srgbTexture->release();
    linearTexture->release();
}

// The orthographic range 0 to 100 becomes device depth 0 to 1 through a scale of 0.01 with no
// offset, while the x and y terms stay as the engine built them.
TEST_F(FlushTest, ProjectionIsConvertedToDeviceDepth) {
    ProjectionMatrix ortho;
    ortho.setOrthographic(0, 1920, 0, 1080, 0, 100);
    device->setProjectionMatrix(ortho);
    const Matrix& m = device->getDeviceProjection();
    EXPECT_FLOAT_EQ(m.m[0], ortho.m[0]);
    EXPECT_FLOAT_EQ(m.m[5], ortho.m[5]);
    EXPECT_FLOAT_EQ(m.m[10], 0.01f);
    EXPECT_FLOAT_EQ(m.m[12], -1.0f);
    EXPECT_FLOAT_EQ(m.m[13], 1.0f);
    EXPECT_FLOAT_EQ(m.m[14], 0.0f);
    EXPECT_FLOAT_EQ(m.m[15], 1.0f);
    EXPECT_FLOAT_EQ(device->getDepthRange(), 100.0f);

    ProjectionMatrix persp;
    persp.setPerspective(1.0f, 1.5f, 1.0f, 11.0f);
    device->setProjectionMatrix(persp);
    const Matrix& q = device->getDeviceProjection();
    // For near 1 and far 11, the depth terms are far / (far - near) = 1.1 and -near * far / (far -
    // near) = -1.1, and w is taken from z.
    EXPECT_FLOAT_EQ(q.m[10], 1.1f);
    EXPECT_FLOAT_EQ(q.m[11], 1.0f);
    EXPECT_FLOAT_EQ(q.m[14], -1.1f);
    EXPECT_FLOAT_EQ(q.m[15], 0.0f);

    ProjectionMatrix flat;
    flat.setOrthographic(0, 1, 0, 1, 5, 5.01f);
    device->setProjectionMatrix(flat);
    // A range of 0.01 is reported as 0.1.
    EXPECT_FLOAT_EQ(device->getDepthRange(), 0.1f);
}

TEST_F(FlushTest, MatricesComposeLocalWorldAndProjection) {
    ProjectionMatrix p;
    p.setOrthographic(0, 200, 0, 100, 0, 10);
    device->setProjectionMatrix(p);
    TransformMatrix world, local;
    world.m[12] = 10;  // camera at x = -10
    local.m[0] = 2;    // scale x by 2
    local.m[12] = 5;
    device->setWorldTransform(world);
    device->setLocalTransform(local);
    // Only the world, local and projection bits are flushed, and the composed matrix, the camera
    // position and the local list must all come from that flush.
    flushWith(kChangeWorld | kChangeLocal | kChangeProjection);
    std::vector<float> l2p = rendertest::Uniform(program, "sLocalToProjMatrix");
    ASSERT_EQ(l2p.size(), 16u);
    // x = 1 -> local 7 -> world 17 -> (17 / 200) * 2 - 1.
    float x = 1.0f * l2p[0] + l2p[12];
    EXPECT_NEAR(x, 17.0f / 100.0f - 1.0f, 1e-6);
    std::vector<float> camera = rendertest::Uniform(program, "sCameraPosition");
    ASSERT_EQ(camera.size(), 4u);
    // The camera position is the negated world translation.
    EXPECT_FLOAT_EQ(camera[0], -10.0f);
    // The local list holds one matrix of 16 floats.
    EXPECT_EQ(rendertest::Uniform(program, "sLocalMatrixList").size(), 16u);
}

TEST_F(FlushTest, MaterialColoursAreReadBlueGreenRedAlpha) {
    // Each byte is divided by 255 and kept in the order it was passed, so 51 gives 0.2 and 102
    // gives 0.4.
    device->setMaterialDiffuse(Color32_Make(255, 0, 51, 102));
    device->setMaterialAlpha(0.25f);
    flushWith(kChangeMaterial);
    std::vector<float> d = rendertest::Uniform(program, "sDiffuseColor");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    EXPECT_FLOAT_EQ(d[1], 0.0f);
    EXPECT_FLOAT_EQ(d[2], 0.2f);
    EXPECT_FLOAT_EQ(d[3], 0.4f);
    EXPECT_EQ(rendertest::Uniform(program, "sMaterialAlpha"), std::vector<float>{0.25f});
}

TEST_F(FlushTest, FogOffSendsZeroVectors) {
    // With fog off, both vectors are zero whatever colour and range were set.
    device->setFogColor({1, 1, 1, 1});
    device->setFogRange(10, 30);
    flushWith(kChangeFog);
    EXPECT_EQ(rendertest::Uniform(program, "sFogColor"), std::vector<float>(4, 0.0f));
    EXPECT_EQ(rendertest::Uniform(program, "sFogParams"), std::vector<float>(4, 0.0f));
    device->setFog(1);
    flushWith(kChangeFog);
    // Fog on sends the start, 10, and the reciprocal of the range length, 1 / (30 - 10) = 0.05.
    EXPECT_EQ(rendertest::Uniform(program, "sFogParams"), (std::vector<float>{10, 0.05f, 0, 0}));
}

TEST_F(FlushTest, LightsFillTheShaderSlotsAndNoteOverflow) {
    RenderStats frame = {};
    gRenderStats = &frame;
    std::vector<PointLight*> points;
    // Six lights are more than the four point-light slots.
    for (int i = 0; i < 6; ++i) {
        points.push_back(new PointLight(Vector3(f32(i), 0, 0), 2.0f));
        points.back()->setDiffuseColor({1, 0.5f, 0, 1});
        points.back()->setIntensity(2.0f);
        device->addLight(points.back());
    }
    // Light 1's mask 2 shares no bit with the device mask 1, so that light is skipped. Five lights
    // pass, four fill the slots, and the stats note the overflow.
    points[1]->setMask(2);
    device->setLightMask(1);  // light 1 is filtered out
    flushWith(kChangeLights);
    // Each slot holds four floats, beginning with the position.
    std::vector<float> pos = rendertest::Uniform(program, "sPointLightPosList");
    ASSERT_EQ(pos.size(), 16u) << "four slots";
    EXPECT_FLOAT_EQ(pos[0], 0.0f);
    EXPECT_FLOAT_EQ(pos[3], 0.25f);
    EXPECT_FLOAT_EQ(pos[4], 2.0f) << "the second slot holds light 2";
    std::vector<float> diffuse = rendertest::Uniform(program, "sPointLightDiffuseList");
    // Diffuse is the colour times intensity 2: red 1 gives 2, green 0.5 gives 1, and alpha 1 gives
    // 2.
    EXPECT_FLOAT_EQ(diffuse[0], 2.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(diffuse[3], 2.0f);
    EXPECT_EQ(rendertest::Uniform(program, "sNumPointLights"), std::vector<float>{4});
    EXPECT_EQ(frame.tooManyPointLights, 1);
    EXPECT_EQ(rendertest::Uniform(program, "sNumDirLights"), std::vector<float>{0});
    // Directional slots are sent even with no directional lights: two slots of four floats each.
    std::vector<float> dirSpec = rendertest::Uniform(program, "sDirLightSpecList");
    ASSERT_EQ(dirSpec.size(), 8u);
    EXPECT_FLOAT_EQ(dirSpec[3], 1.0f) << "an empty specular slot has 1 in its fourth value";
    // The device's lights are cleared before the lights are deleted, so the device holds no
    // pointers to freed lights.
    device->clearLights();
    for (PointLight* l : points) delete l;
    gRenderStats = nullptr;
}

TEST_F(FlushTest, ShaderChangeResendsConstantsAndCounts) {
    RenderStats frame = {};
    gRenderStats = &frame;
    ShaderVariant* flat = shader->getVariantAt(1);
    device->setShader(flat);
    // The shader bit alone brings the new shader's constants and the buffer bindings with it, and
    // it counts one shader change.
    std::vector<std::string> sent = flushWith(kChangeShader);
    EXPECT_EQ(frame.shaderChanges, 1u);
    gpu::Program* flatProgram = static_cast<ShaderVariantDX9*>(flat)->getBinding(nullptr)->getProgram();
    EXPECT_EQ(sent[0], "SetProgram(" + gpu::RecordingLabel(flatProgram) + ")");
    bool stream = false, fog = false;
    for (const std::string& c : sent) {
        stream = stream || c.compare(0, 15, "SetStreamSource") == 0;
        fog = fog || c.find("sFogColor") != std::string::npos;
    }
    EXPECT_TRUE(stream && fog) << "the new shader's constants and the buffers are sent again";
    EXPECT_EQ(device->appliedShader, flat);
    // Switching from variant 0 to variant 1 of the same resource leaves the count at the test's
    // reference plus one for the applied variant.
    EXPECT_EQ(shader->getReferenceCount(), 2) << "the applied variant holds its resource once";
    gRenderStats = nullptr;
}

TEST_F(FlushTest, ClearTakesTheViewportColourAndAvailableLayers) {
    device->setViewport(0, 0, 32, 16);
    device->setClearColor({1.2f, 0.5f, -1.0f, 1.0f});
    device->setDepthStencil(nullptr);
    mark();
    // clear flushes the targets and viewport first: their bits are clear afterwards, and the
    // viewport set above appears among the calls.
    device->clear(kRenderLayerColor | kRenderLayerDepth);
    std::vector<std::string> sent = calls();
    ASSERT_FALSE(sent.empty());
    // Colour components are clamped to 0..1 and packed as alpha, red, green, blue, so 1.2 gives
    // 0xFF, 0.5 gives 0x7F and -1 gives 0x00.
    EXPECT_EQ(sent.back(), "Clear(TARGET, 0xFFFF7F00, 1, 0)") << "no depth target: colour only";
    EXPECT_EQ(device->changeMask & (kChangeTargets | kChangeViewport), 0u);
    bool viewport = false;
    for (const std::string& c : sent) viewport = viewport || c == "SetViewport(0, 0, 32, 16, 0, 1)";
    EXPECT_TRUE(viewport);
}
