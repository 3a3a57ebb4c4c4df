// The OpenGL device keeps Direct3D 9's rules: pixel centres on integers, row 0
// at the top, clears limited to the viewport, alpha test, culling windings,
// B, G, R, A vertex colours, texture and render-target rows, depth.
#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "TestSupport.h"
#include "platform/gpu/Gpu.h"

using namespace gpu;

namespace {

const int kW = 64, kH = 48;

const char* kSource = R"(
VARYING vec4 vColor;
VARYING vec2 vUV;
uniform mat4 uMatrix;
uniform sampler2D sMap;
#ifdef VERTEX_SHADER
vec4 vsMain() { vColor = inColor0; vUV = inTexCoord0.xy; return uMatrix * vec4(inPosition.xyz, 1.0); }
#endif
#ifdef PIXEL_SHADER
vec4 psColor() { return vColor; }
vec4 psTexture() { return texture(sMap, vUV) * vColor; }
#endif
)";

struct Vertex {
    float x, y, z;
    u32 color;  // A8R8G8B8
    float u, v;
};

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = testsupport::OpenGLWindow("gpu test", kW, kH, &why);
        ASSERT_NE(window, nullptr) << why;
        driver = CreateGLDriver();
        PresentParameters p;
        p.backBufferWidth = kW;
        p.backBufferHeight = kH;
        p.backBufferFormat = kFormatX8R8G8B8;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = kFormatD24X8;
        ASSERT_EQ(driver->createDevice(window, kCreateHardwareVertexProcessing, &p, &device), kOk) << GetLastErrorText();
        ASSERT_EQ(device->getBackBuffer(0, &backBuffer), kOk);
        decl = makeDeclaration();
        EffectCompiler* compiler = nullptr;
        std::string errors;
        ASSERT_EQ(device->createEffectCompiler(kSource, u32(std::strlen(kSource)), &compiler, &errors), kOk);
        ASSERT_EQ(compiler->compileProgram("vsMain", "psColor", &colorProgram, &errors), kOk) << errors;
        ASSERT_EQ(compiler->compileProgram("vsMain", "psTexture", &textureProgram, &errors), kOk) << errors;
        compiler->release();
        for (Program* prog : {colorProgram, textureProgram}) setPixelMatrix(prog, kW, kH);
        device->setVertexDeclaration(decl);
        device->setProgram(colorProgram);
        device->setRenderState(kRsCullMode, kCullNone);
        device->setRenderState(kRsZEnable, 0);  // the depth test turns it on
    }
    void TearDown() override {
        for (Object* o : std::vector<Object*>{decl, colorProgram, textureProgram, backBuffer, device, driver})
            if (o) o->release();
        testsupport::CloseGLWindow(window);
    }

    VertexDeclaration* makeDeclaration() {
        const VertexElement elements[] = {{0, 0, kDeclFloat3, 0, kUsagePosition, 0},
                                          {0, 12, kDeclColor, 0, kUsageColor, 0},
                                          {0, 16, kDeclFloat2, 0, kUsageTexCoord, 0},
                                          kDeclEnd};
        VertexDeclaration* d = nullptr;
        EXPECT_EQ(device->createVertexDeclaration(elements, &d), kOk);
        return d;
    }
    // Pixel coordinates (y down, z 0..1) to clip space, as an engine matrix.
    static void setPixelMatrix(Program* p, int w, int h) {
        const float m[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        p->setMatrixTranspose(p->getConstantByName("uMatrix"), m);
    }
    // A quad over pixels [x, x + w) x [y, y + h) with Direct3D's -0.5 corners.
    void drawQuad(float x, float y, float w, float h, u32 color, float z = 0.5f) {
        const Vertex v[4] = {{x - 0.5f, y - 0.5f, z, color, 0, 0},
                             {x + w - 0.5f, y - 0.5f, z, color, 1, 0},
                             {x - 0.5f, y + h - 0.5f, z, color, 0, 1},
                             {x + w - 0.5f, y + h - 0.5f, z, color, 1, 1}};
        const u16 indices[6] = {0, 1, 2, 1, 3, 2};
        ASSERT_EQ(device->drawIndexedPrimitiveUP(kPrimTriangleList, 0, 4, 2, indices, kFormatIndex16, v, sizeof(Vertex)),
                  kOk);
    }
    // A 4x4 texture whose texel (x, y) is red x * 60, green y * 60.
    Texture* makeGradient() {
        Texture* t = nullptr;
        EXPECT_EQ(device->createTexture(4, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t), kOk);
        LockedRect r;
        if (!t || t->lockRect(0, &r, 0) != kOk) return t;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<u32*>(static_cast<u8*>(r.bits) + y * r.pitch)[x] = 0xFF000000u | u32(x * 60) << 16 | u32(y * 60) << 8;
        EXPECT_EQ(t->unlockRect(0), kOk);
        return t;
    }
    std::vector<u32> read(Surface* s, int w, int h) { return testsupport::ReadPixels(device, s, w, h); }
    u32 at(const std::vector<u32>& p, int x, int y, int w = kW) { return p[size_t(y) * size_t(w) + size_t(x)]; }

    SDL_Window* window = nullptr;
    Driver* driver = nullptr;
    Device* device = nullptr;
    Surface* backBuffer = nullptr;
    VertexDeclaration* decl = nullptr;
    Program* colorProgram = nullptr;
    Program* textureProgram = nullptr;
};

}  // namespace

TEST_F(GLDeviceTest, ClearsStayInsideTheViewportAndRowZeroIsTheTop) {
    ASSERT_EQ(device->clear(kClearTarget | kClearZBuffer, 0xFF0000FF, 1.0f, 0), kOk);
    Viewport v;
    v.x = 8;
    v.y = 0;
    v.width = 16;
    v.height = 4;
    device->setViewport(v);
    device->setRenderState(kRsColorWriteEnable, 0);  // clears ignore the write mask
    device->clear(kClearTarget, 0xFFFF0000, 1.0f, 0);
    device->setRenderState(kRsColorWriteEnable, 0xF);
    std::vector<u32> p = read(backBuffer, kW, kH);
    EXPECT_EQ(at(p, 8, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(p, 23, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(p, 7, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(at(p, 24, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(at(p, 8, 4) & 0xFFFFFF, 0x0000FFu) << "row 4 is below the viewport";
}

TEST_F(GLDeviceTest, QuadsWithHalfPixelCornersCoverWholePixels) {
    device->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    drawQuad(4, 2, 8, 3, 0xFF20C040);  // vertex colour bytes B, G, R, A
    std::vector<u32> p = read(backBuffer, kW, kH);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 2 && y < 5;
            EXPECT_EQ(at(p, x, y) & 0xFFFFFF, inside ? 0x20C040u : 0u) << x << "," << y;
        }
    }
}

TEST_F(GLDeviceTest, TexelsLandOnPixelsOneToOneEvenWhenFiltered) {
    Texture* t = makeGradient();
    ASSERT_NE(t, nullptr);
    device->setTexture(0, t);
    device->setSamplerState(0, kSampMagFilter, kFilterLinear);
    device->setSamplerState(0, kSampMinFilter, kFilterLinear);
    device->setSamplerState(0, kSampAddressU, kAddressClamp);
    device->setSamplerState(0, kSampAddressV, kAddressClamp);
    // Making and filling another texture leaves the bound one in place.
    LockedRect r;
    Texture* other = nullptr;
    ASSERT_EQ(device->createTexture(2, 2, 0, 0, kFormatA8R8G8B8, kPoolManaged, &other), kOk);
    ASSERT_EQ(other->lockRect(0, &r, kLockDiscard), kOk);
    std::memset(r.bits, 0xFF, size_t(r.pitch) * 2);
    other->unlockRect(0);
    other->generateMipSubLevels();
    other->release();
    device->setProgram(textureProgram);
    device->clear(kClearTarget, 0xFF000000, 1.0f, 0);
    drawQuad(10, 20, 4, 4, 0xFFFFFFFF);
    std::vector<u32> p = read(backBuffer, kW, kH);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(p, 10 + x, 20 + y) & 0xFFFFFF, u32(x * 60) << 16 | u32(y * 60) << 8) << x << "," << y;
    EXPECT_EQ(at(p, 9, 20) & 0xFFFFFF, 0u);
    device->setTexture(0, nullptr);
    t->release();
}

// Pictures of one colour with varying alpha (font pages) and pictures of
// greys are held in fewer channels; that must not show anywhere: filtered and
// blended draws, read-backs of the texture and of its surface, rewrites in
// colour.
TEST_F(GLDeviceTest, TexturesOfWhiteOrGreyPixelsLookAndReadAsMade) {
    const int n = 16;
    auto texel = [](int kind, int x, int y) -> u32 {
        u32 a = u32((x * 37 + y * 11) & 0xFF), g = u32((x * 13 + y * 29) & 0xFF);
        if (kind == 0) return a << 24 | 0xFFFFFFu;             // white, alpha varies
        if (kind == 1) return a << 24 | g << 16 | g << 8 | g;  // greys
        return a << 24 | g << 16 | u32(x * 16) << 8 | u32(y * 16);
    };
    // Fills a texture with one kind; `spoil` makes one texel red, which
    // keeps the texture in all four channels while the drawn part is the same.
    auto make = [&](int kind, bool spoil) {
        Texture* t = nullptr;
        EXPECT_EQ(device->createTexture(n, n, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t), kOk);
        LockedRect r;
        EXPECT_EQ(t->lockRect(0, &r, kLockDiscard), kOk);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                reinterpret_cast<u32*>(static_cast<u8*>(r.bits) + y * r.pitch)[x] =
                    spoil && x == 12 && y == 12 ? 0xFFFF0000u : texel(kind, x, y);
        EXPECT_EQ(t->unlockRect(0), kOk);
        return t;
    };
    // The upper left quarter of the texture, stretched and filtered, blended
    // over a colour.
    auto draw = [&](Texture* t) {
        device->setTexture(0, t);
        device->clear(kClearTarget, 0xFF306090, 1.0f, 0);
        const float x = 3.5f, y = 2.5f, w = 41.0f, h = 37.0f;
        const Vertex v[4] = {{x, y, 0.5f, 0xFFFFFFFF, 0.01f, 0.02f},
                             {x + w, y, 0.5f, 0xFFFFFFFF, 0.45f, 0.0f},
                             {x, y + h, 0.5f, 0xFFFFFFFF, 0.0f, 0.47f},
                             {x + w, y + h, 0.5f, 0xFFFFFFFF, 0.5f, 0.5f}};
        const u16 indices[6] = {0, 1, 2, 1, 3, 2};
        EXPECT_EQ(device->drawIndexedPrimitiveUP(kPrimTriangleList, 0, 4, 2, indices, kFormatIndex16, v, sizeof(Vertex)),
                  kOk);
        device->setTexture(0, nullptr);
        return read(backBuffer, kW, kH);
    };
    device->setProgram(textureProgram);
    device->setSamplerState(0, kSampMagFilter, kFilterLinear);
    device->setSamplerState(0, kSampMinFilter, kFilterLinear);
    device->setRenderState(kRsAlphaBlendEnable, 1);
    device->setRenderState(kRsSrcBlend, kBlendSrcAlpha);
    device->setRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind == 0 ? "white" : kind == 1 ? "grey" : "colour");
        Texture* held = make(kind, false);
        Texture* full = make(kind, true);
        std::vector<u32> expected = draw(full);
        std::vector<u32> drawn = draw(held);
        EXPECT_EQ(drawn, expected);
        EXPECT_NE(at(drawn, 20, 20), 0xFF306090u) << "the texture was drawn";
        // Read back through a lock, then through the level's surface.
        LockedRect r;
        ASSERT_EQ(held->lockRect(0, &r, kLockReadOnly), kOk);
        int wrong = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                wrong += reinterpret_cast<const u32*>(static_cast<const u8*>(r.bits) + y * r.pitch)[x] != texel(kind, x, y);
        EXPECT_EQ(held->unlockRect(0), kOk);
        EXPECT_EQ(wrong, 0);
        Surface* level = nullptr;
        ASSERT_EQ(held->getSurfaceLevel(0, &level), kOk);
        std::vector<u32> surface = read(level, n, n);
        level->release();
        EXPECT_EQ(surface[5 * n + 7], texel(kind, 7, 5));
        EXPECT_EQ(draw(held), expected) << "after the read-backs";
        // Rewritten in colour, it draws in colour.
        ASSERT_EQ(held->lockRect(0, &r, 0), kOk);
        reinterpret_cast<u32*>(r.bits)[0] = 0xFF00FF00u;
        EXPECT_EQ(held->unlockRect(0), kOk);
        ASSERT_EQ(held->lockRect(0, &r, kLockReadOnly), kOk);
        EXPECT_EQ(reinterpret_cast<const u32*>(r.bits)[0], 0xFF00FF00u);
        EXPECT_EQ(reinterpret_cast<const u32*>(static_cast<const u8*>(r.bits) + 3 * r.pitch)[2], texel(kind, 2, 3));
        EXPECT_EQ(held->unlockRect(0), kOk);
        held->release();
        full->release();
    }
    device->setRenderState(kRsAlphaBlendEnable, 0);
}

TEST_F(GLDeviceTest, AlphaTestDiscardsByTheReference) {
    device->clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->setRenderState(kRsAlphaTestEnable, 1);
    device->setRenderState(kRsAlphaRef, 0x80);
    device->setRenderState(kRsAlphaFunc, kCmpGreater);
    drawQuad(0, 0, 4, 4, 0x7FFFFFFF);  // alpha 0x7F: fails
    drawQuad(8, 0, 4, 4, 0x81FFFFFF);  // alpha 0x81: passes
    device->setRenderState(kRsAlphaFunc, kCmpEqual);
    drawQuad(16, 0, 4, 4, 0x80FF0000);  // exactly the reference
    device->setRenderState(kRsAlphaTestEnable, 0);
    drawQuad(24, 0, 4, 4, 0x00FFFFFF);  // test off: drawn
    std::vector<u32> p = read(backBuffer, kW, kH);
    EXPECT_EQ(at(p, 1, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(at(p, 9, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(at(p, 17, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(p, 25, 1) & 0xFFFFFF, 0xFFFFFFu);
}

// Draws with the test off take the program's variant without it: constants set
// at any time reach both variants.
TEST_F(GLDeviceTest, ConstantsReachTheProgramWithAndWithoutTheAlphaTest) {
    device->clear(kClearTarget, 0xFF000000, 1.0f, 0);
    drawQuad(0, 0, 2, 2, 0xFFFFFFFF);  // test off, the matrix from SetUp
    setPixelMatrix(colorProgram, kW * 2, kH * 2);  // now everything lands at half the coordinates
    device->setRenderState(kRsAlphaTestEnable, 1);
    device->setRenderState(kRsAlphaRef, 0x10);
    device->setRenderState(kRsAlphaFunc, kCmpGreater);
    drawQuad(20, 0, 4, 4, 0xFFFF0000);  // at (10, 0), tested, passes
    device->setRenderState(kRsAlphaTestEnable, 0);
    drawQuad(40, 0, 4, 4, 0xFF00FF00);  // at (20, 0), untested
    std::vector<u32> p = read(backBuffer, kW, kH);
    EXPECT_EQ(at(p, 1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(at(p, 11, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(p, 21, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(at(p, 41, 1) & 0xFFFFFF, 0u);
}

TEST_F(GLDeviceTest, CullingJudgesWindingsAsSeenOnTheTarget) {
    // Clockwise on screen (y down): top-left, top-right, bottom-left.
    const Vertex cw[3] = {{0, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {16, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {0, 16, 0.5f, 0xFFFFFFFF, 0, 0}};
    const u32 modes[3] = {kCullNone, kCullCW, kCullCCW};
    const bool drawn[3] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        device->clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->setRenderState(kRsCullMode, modes[i]);
        device->drawPrimitiveUP(kPrimTriangleList, 1, cw, sizeof(Vertex));
        std::vector<u32> p = read(backBuffer, kW, kH);
        EXPECT_EQ((at(p, 2, 2) & 0xFFFFFF) != 0, drawn[i]) << RenderStateValueText(kRsCullMode, modes[i]);
    }
}

TEST_F(GLDeviceTest, NearerFragmentsWinTheDepthTest) {
    device->setRenderState(kRsZEnable, 1);
    device->clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->setRenderState(kRsZFunc, kCmpLessEqual);
    drawQuad(0, 0, 8, 8, 0xFF0000FF, 0.2f);
    drawQuad(4, 0, 8, 8, 0xFFFF0000, 0.8f);
    std::vector<u32> p = read(backBuffer, kW, kH);
    EXPECT_EQ(at(p, 6, 2) & 0xFFFFFF, 0x0000FFu) << "the nearer quad stays in front";
    EXPECT_EQ(at(p, 10, 2) & 0xFFFFFF, 0xFF0000u);
    device->setRenderState(kRsZWriteEnable, 0);
    device->clear(kClearZBuffer, 0, 1.0f, 0);  // clears ignore the write mask
    drawQuad(4, 0, 8, 8, 0xFF00FF00, 0.9f);
    p = read(backBuffer, kW, kH);
    EXPECT_EQ(at(p, 6, 2) & 0xFFFFFF, 0x00FF00u);
    device->setRenderState(kRsZWriteEnable, 1);
}

TEST_F(GLDeviceTest, RenderTargetTexturesAreUprightAndBuffersDraw) {
    Texture* target = nullptr;
    ASSERT_EQ(device->createTexture(16, 16, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &target), kOk);
    Surface* level = nullptr;
    ASSERT_EQ(target->getSurfaceLevel(0, &level), kOk);
    device->setRenderTarget(0, level);
    device->setDepthStencilSurface(nullptr);
    Viewport v;
    device->getViewport(&v);
    EXPECT_EQ(v.width, 16u) << "setting target 0 sets the viewport to the target";
    setPixelMatrix(colorProgram, 16, 16);
    device->clear(kClearTarget, 0xFF000000, 1.0f, 0);

    // The top row red through a vertex and an index buffer.
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 0xFFFF0000, 0, 0}, {15.5f, -0.5f, 0.5f, 0xFFFF0000, 0, 0},
                            {-0.5f, 0.5f, 0.5f, 0xFFFF0000, 0, 0},  {15.5f, 0.5f, 0.5f, 0xFFFF0000, 0, 0}};
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device->createVertexBuffer(sizeof quad, kUsageWriteOnly, kPoolManaged, &vb), kOk);
    ASSERT_EQ(device->createIndexBuffer(12, kUsageWriteOnly, kFormatIndex16, kPoolManaged, &ib), kOk);
    void* bits = nullptr;
    vb->lock(0, 0, &bits, 0);
    std::memcpy(bits, quad, sizeof quad);
    vb->unlock();
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    ib->lock(0, 0, &bits, 0);
    std::memcpy(bits, indices, sizeof indices);
    ib->unlock();
    device->setStreamSource(0, vb, 0, sizeof(Vertex));
    device->setIndices(ib);
    ASSERT_EQ(device->drawIndexedPrimitive(kPrimTriangleList, 0, 0, 4, 0, 2), kOk);
    std::vector<u32> p = read(level, 16, 16);
    EXPECT_EQ(at(p, 5, 0, 16) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(p, 5, 1, 16) & 0xFFFFFF, 0u);

    // Sampled onto the back buffer, the red row stays on top.
    device->setRenderTarget(0, backBuffer);
    device->setTexture(0, target);
    device->setProgram(textureProgram);
    device->clear(kClearTarget, 0xFF000000, 1.0f, 0);
    drawQuad(0, 0, 16, 16, 0xFFFFFFFF);
    p = read(backBuffer, kW, kH);
    EXPECT_EQ(at(p, 5, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(p, 5, 15) & 0xFFFFFF, 0u);
    device->setTexture(0, nullptr);
    device->setStreamSource(0, nullptr, 0, 0);
    device->setIndices(nullptr);
    for (Object* o : std::vector<Object*>{vb, ib, level, target}) o->release();
    EXPECT_EQ(device->present(), kOk);
}

// The back buffer alone, without a depth surface, is drawn in the window's own
// framebuffer; with one, in a renderbuffer of its own. Either way, and when a
// frame moves between the two, the picture is the same, before and after it is
// presented: viewports, clears, half-pixel corners, windings and textures.
TEST_F(GLDeviceTest, TheBackBufferDrawsTheSamePictureWithAndWithoutADepthSurface) {
    Surface* depth = nullptr;
    ASSERT_EQ(device->getDepthStencilSurface(&depth), kOk);
    Texture* t = makeGradient();
    ASSERT_NE(t, nullptr);

    // Each step runs with the depth surface bound or not, as the case says.
    const Vertex cw[3] = {{30, 20, 0.5f, 0xFF00FFFF, 0, 0}, {46, 20, 0.5f, 0xFF00FFFF, 0, 0}, {30, 36, 0.5f, 0xFF00FFFF, 0, 0}};
    const Vertex ccw[3] = {{48, 20, 0.5f, 0xFFFF00FF, 0, 0}, {48, 36, 0.5f, 0xFFFF00FF, 0, 0}, {63, 20, 0.5f, 0xFFFF00FF, 0, 0}};
    auto step = [&](int i) {
        switch (i) {
        case 0: device->clear(kClearTarget, 0xFF102030, 1.0f, 0); break;
        case 1: {
            Viewport v;
            v.x = 8;
            v.y = 30;
            v.width = 12;
            v.height = 10;
            device->setViewport(v);
            device->clear(kClearTarget, 0xFFFF0000, 1.0f, 0);
            v.x = 0;
            v.y = 0;
            v.width = kW;
            v.height = kH;
            device->setViewport(v);
            break;
        }
        case 2: drawQuad(4, 2, 8, 3, 0xFF20C040); break;
        case 3:
            device->setRenderState(kRsCullMode, kCullCW);
            device->drawPrimitiveUP(kPrimTriangleList, 1, cw, sizeof(Vertex));
            device->drawPrimitiveUP(kPrimTriangleList, 1, ccw, sizeof(Vertex));
            device->setRenderState(kRsCullMode, kCullNone);
            break;
        case 4:
            device->setProgram(textureProgram);
            device->setTexture(0, t);
            drawQuad(20, 4, 4, 4, 0xFFFFFFFF);
            device->setTexture(0, nullptr);
            device->setProgram(colorProgram);
            break;
        default: drawQuad(0, 40, 64, 2, 0xFFFFFFFF); break;
        }
    };
    struct Case {
        const char* name;
        bool depthAt[6];
    };
    const Case cases[] = {
        {"renderbuffer", {true, true, true, true, true, true}},
        {"window", {false, false, false, false, false, false}},
        {"window, then renderbuffer, then window", {false, false, true, true, false, false}},
        {"renderbuffer, then window, then renderbuffer", {true, true, false, false, false, true}},
    };
    std::vector<u32> expected, expectedPresented;
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i) {
            device->setDepthStencilSurface(c.depthAt[i] ? depth : nullptr);
            step(i);
        }
        std::vector<u32> p = read(backBuffer, kW, kH);
        for (u32& px : p) px &= 0xFFFFFF;
        EXPECT_EQ(at(p, 8, 30), 0xFF0000u) << c.name << ": the viewport's clear";
        EXPECT_EQ(at(p, 7, 30), 0x102030u) << c.name;
        EXPECT_EQ(at(p, 8, 29), 0x102030u) << c.name;
        EXPECT_EQ(at(p, 4, 2), 0x20C040u) << c.name;
        EXPECT_EQ(at(p, 3, 2), 0x102030u) << c.name << ": half-pixel corners";
        EXPECT_EQ(at(p, 32, 22), 0x102030u) << c.name << ": clockwise is culled";
        EXPECT_EQ(at(p, 50, 22), 0xFF00FFu) << c.name << ": counter-clockwise is drawn";
        EXPECT_EQ(at(p, 21, 6), u32(60) << 16 | u32(120) << 8) << c.name << ": texel (1, 2)";
        EXPECT_EQ(at(p, 10, 41), 0xFFFFFFu) << c.name;
        ASSERT_EQ(device->present(), kOk);
        std::vector<u32> presented = read(backBuffer, kW, kH);
        for (u32& px : presented) px &= 0xFFFFFF;
        if (expected.empty()) {
            expected = p;
            expectedPresented = presented;
            testsupport::SaveScreenshot("gpu", "gpu_backbuffer.png", p, kW, kH);
        }
        size_t differ = 0;
        while (differ < p.size() && p[differ] == expected[differ]) ++differ;
        EXPECT_EQ(differ, p.size()) << c.name << ": differs from the picture drawn in the renderbuffer at ("
                                    << differ % kW << ", " << differ / kW << ")";
        EXPECT_TRUE(presented == expectedPresented) << c.name << ": after presenting";
        EXPECT_TRUE(presented == p) << c.name << ": presenting keeps the picture";
    }
    device->setDepthStencilSurface(depth);
    depth->release();
    t->release();
}

// Every swap of the window is counted on its way to SDL: this program's own
// definition stands in front of the library's and calls it.
namespace {
int gSwaps = 0;
}
extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    ++gSwaps;
    if (real) real(window);
}

// On a software rasteriser a frame is shown (swapped) at the end of its scene,
// where its rasterisation is finished; the present that follows does not swap
// it again. A second scene in the same frame is shown at its own end, a frame
// with nothing drawn is presented as before, and the back buffer still reads
// back what was drawn. The same with the back buffer in a renderbuffer (a
// depth surface bound).
TEST_F(GLDeviceTest, SoftwareRasterisersShowAFrameAtTheEndOfItsScene) {
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer.find("llvmpipe") == std::string::npos && renderer.find("softpipe") == std::string::npos)
        GTEST_SKIP() << "not a software rasteriser: " << renderer;
    Surface* depth = nullptr;
    ASSERT_EQ(device->getDepthStencilSurface(&depth), kOk);
    auto drawn = [&] { return read(backBuffer, kW, kH)[size_t(kH / 2) * kW + kW / 2] & 0xFFFFFFu; };
    auto scene = [&](u32 colour) {
        ASSERT_EQ(device->beginScene(), kOk);
        device->clear(kClearTarget, 0xFF000000u | colour, 1.0f, 0);
        drawQuad(kW / 2, kH / 2, 1, 1, 0xFF000000u | colour);
        ASSERT_EQ(device->endScene(), kOk);
    };
    for (bool withDepth : {false, true}) {
        SCOPED_TRACE(withDepth ? "renderbuffer" : "window");
        device->setDepthStencilSurface(withDepth ? depth : nullptr);
        int swaps = gSwaps;
        scene(0x2040A0);
        EXPECT_EQ(gSwaps, swaps + 1) << "shown at the scene's end";
        ASSERT_EQ(device->present(), kOk);
        EXPECT_EQ(gSwaps, swaps + 1) << "not shown twice";
        EXPECT_EQ(drawn(), 0x2040A0u);

        scene(0x10C010);
        scene(0xC01010);
        EXPECT_EQ(gSwaps, swaps + 3) << "each scene shown at its end";
        ASSERT_EQ(device->present(), kOk);
        EXPECT_EQ(gSwaps, swaps + 3);
        EXPECT_EQ(drawn(), 0xC01010u);

        ASSERT_EQ(device->beginScene(), kOk);
        ASSERT_EQ(device->endScene(), kOk);
        EXPECT_EQ(gSwaps, swaps + 3) << "nothing new to show at the scene's end";
        ASSERT_EQ(device->present(), kOk);
        EXPECT_EQ(gSwaps, swaps + 4) << "a frame with nothing drawn is presented";
        EXPECT_EQ(drawn(), 0xC01010u);
    }
    device->setDepthStencilSurface(depth);
    depth->release();
}

TEST_F(GLDeviceTest, CompileErrorsComeBackAsText) {
    EffectCompiler* compiler = nullptr;
    const char* broken = "#ifdef VERTEX_SHADER\nvec4 vs() { return undefinedThing; }\n#endif\n"
                         "#ifdef PIXEL_SHADER\nvec4 ps() { return vec4(1.0); }\n#endif\n";
    ASSERT_EQ(device->createEffectCompiler(broken, u32(std::strlen(broken)), &compiler, nullptr), kOk);
    Program* p = nullptr;
    std::string errors;
    EXPECT_NE(compiler->compileProgram("vs", "ps", &p, &errors), kOk);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(errors.find("undefinedThing"), std::string::npos) << errors;
    EXPECT_NE(compiler->compileProgram("nothere", "ps", &p, &errors), kOk);
    EXPECT_NE(errors.find("nothere"), std::string::npos);
    compiler->release();
    // Samplers get units at link time and uniforms are found by name.
    EXPECT_EQ(textureProgram->getSamplerIndex(textureProgram->getConstantByName("sMap")), 0);
    EXPECT_EQ(colorProgram->getConstantByName("sMap"), nullptr) << "unused by the colour pixel stage";
}

namespace {

int Red(u32 pixel) { return int((pixel >> 16) & 0xFF); }

}  // namespace

// A mid-grey drawn or cleared into a target stored as sRGB is encoded while
// the write state is on (0x80 becomes 0xBC) and stored as given while it is off.
// Alpha is never encoded. Texture targets of both 8-bit formats and a
// multisampled surface (read through its copy into an sRGB texture).
TEST_F(GLDeviceTest, SrgbTargetsEncodeDrawsAndClearsOnlyUnderTheWriteState) {
    ASSERT_NEAR(testsupport::EncodeSrgb(0x80), 0xBC, 0.5);
    struct Case {
        const char* what;
        u32 format;
        u32 samples;  // 0: a texture target
    };
    const Case cases[] = {{"A8R8G8B8 texture", kFormatA8R8G8B8, 0},
                          {"X8R8G8B8 texture", kFormatX8R8G8B8, 0},
                          {"A8R8G8B8 4x surface", kFormatA8R8G8B8, 4}};
    device->setDepthStencilSurface(nullptr);
    setPixelMatrix(colorProgram, 16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture* texture = nullptr;
        Surface* level = nullptr;
        Surface* drawn = nullptr;
        ASSERT_EQ(device->createTexture(16, 16, 1, kUsageRenderTarget | kUsageSrgb, c.format, kPoolDefault, &texture),
                  kOk);
        ASSERT_EQ(texture->getSurfaceLevel(0, &level), kOk);
        if (c.samples) {
            ASSERT_EQ(device->createRenderTarget(16, 16, c.format, c.samples, 0, false, kUsageSrgb, &drawn), kOk);
        } else {
            (drawn = level)->addRef();
        }
        device->setRenderTarget(0, drawn);
        // The whole target cleared, then the right half drawn, both 0x80 grey
        // with alpha 0x80; each read in between (which moves stored bytes).
        auto readBack = [&] {
            if (c.samples) {
                EXPECT_EQ(device->stretchRect(drawn, level, kFilterPoint), kOk);
            }
            return read(level, 16, 16);
        };
        for (u32 state : {1u, 0u}) {
            device->setRenderState(kRsSrgbWriteEnable, state);
            device->clear(kClearTarget, 0x80808080, 1.0f, 0);
            const u32 cleared = at(readBack(), 12, 5, 16);
            drawQuad(8, 0, 8, 16, 0x80808080);
            const u32 pixels[2] = {cleared, at(readBack(), 12, 5, 16)};
            int want = state ? 0xBC : 0x80;
            for (int i = 0; i < 2; ++i) {
                const u32 pixel = pixels[i];
                const char* part = i ? "drawn" : "cleared";
                EXPECT_NEAR(Red(pixel), want, 1) << part << ", write state " << state;
                EXPECT_EQ(pixel & 0xFF, pixel >> 16 & 0xFF) << part;
                if (c.format == kFormatA8R8G8B8) {
                    EXPECT_EQ(pixel >> 24, 0x80u) << part << ": alpha is linear";
                }
            }
        }
        for (Object* o : std::vector<Object*>{drawn, level, texture}) o->release();
    }
    device->setRenderState(kRsSrgbWriteEnable, 0);
    device->setRenderTarget(0, backBuffer);
    // The window never encodes, whatever the state says.
    setPixelMatrix(colorProgram, kW, kH);
    device->setRenderState(kRsSrgbWriteEnable, 1);
    device->clear(kClearTarget, 0xFF808080, 1.0f, 0);
    drawQuad(0, 0, 8, 8, 0xFF808080);
    std::vector<u32> p = read(backBuffer, kW, kH);
    EXPECT_EQ(at(p, 2, 2) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(at(p, 20, 20) & 0xFFFFFF, 0x808080u);
    device->setRenderState(kRsSrgbWriteEnable, 0);
}

// A texture made as sRGB is decoded by a sampler whose sRGB state is on and
// read as stored otherwise; formats without an sRGB form are read as stored
// either way. Copies and reads of the texture move the stored bytes.
TEST_F(GLDeviceTest, SrgbTexturesAreDecodedOnlyUnderTheSamplerState) {
    struct Case {
        const char* what;
        u32 format;
        bool hasSrgbForm;
    };
    const Case cases[] = {{"A8R8G8B8", kFormatA8R8G8B8, true}, {"X8R8G8B8", kFormatX8R8G8B8, true},
                          {"DXT1", kFormatDXT1, true},         {"DXT3", kFormatDXT3, true},
                          {"L8", kFormatL8, false},            {"A8L8", kFormatA8L8, false}};
    device->setProgram(textureProgram);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture* t = nullptr;
        ASSERT_EQ(device->createTexture(4, 4, 1, kUsageSrgb, c.format, kPoolManaged, &t), kOk) << GetLastErrorText();
        LockedRect r;
        ASSERT_EQ(t->lockRect(0, &r, kLockDiscard), kOk);
        u8* bits = static_cast<u8*>(r.bits);
        if (IsCompressedFormat(c.format)) {
            // One block of one colour: 565 grey 0xBC (0xBD 0xBE 0xBD when expanded).
            u8* block = bits + (c.format == kFormatDXT3 ? 8 : 0);
            if (c.format == kFormatDXT3) std::memset(bits, 0xFF, 8);
            const u16 grey = u16((0xBC >> 3) << 11 | (0xBC >> 2) << 5 | (0xBC >> 3));
            std::memcpy(block, &grey, 2);
            std::memcpy(block + 2, &grey, 2);
            std::memset(block + 4, 0, 4);
        } else {
            std::memset(bits, 0xBC, size_t(r.pitch) * 4);
        }
        ASSERT_EQ(t->unlockRect(0), kOk);
        device->setTexture(0, t);
        for (u32 state : {1u, 0u}) {
            device->setSamplerState(0, kSampSrgbTexture, state);
            device->clear(kClearTarget, 0xFF000000, 1.0f, 0);
            drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
            std::vector<u32> p = read(backBuffer, kW, kH);
            int stored = IsCompressedFormat(c.format) ? 0xBD : 0xBC;
            double want = state && c.hasSrgbForm ? testsupport::DecodeSrgb(stored) : stored;
            EXPECT_NEAR(Red(at(p, 1, 1)), want, 1) << "sampler state " << state;
        }
        if (!IsCompressedFormat(c.format)) {
            ASSERT_EQ(t->lockRect(0, &r, kLockReadOnly), kOk);
            EXPECT_EQ(static_cast<u8*>(r.bits)[0], 0xBC) << "read back as stored";
            t->unlockRect(0);
        }
        device->setSamplerState(0, kSampSrgbTexture, 0);
        device->setTexture(0, nullptr);
        t->release();
    }
}
