// The console and the dashboards drawn through the real renderer and text
// renderer on OpenGL, with the generated data's shaders and default font, and
// read back pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "brisvel/render/texture_fixture.h"
#include "brisvel/debug/Console.h"
#include "brisvel/debug/Debug.h"
#include "brisvel/debug/DebugDashboards.h"
#include "brisvel/debug/DebugDraw.h"
#include "brisvel/image/Image.h"
#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/scene/Curve.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextRenderer.h"
#include "brisvel/util/String.h"
#include "brisvel/window/VirtualKey.h"
#include "platform/gpu/Gpu.h"

using namespace brisvel;

namespace {

const int kW = 640, kH = 360;  // a 720-line page at half scale
const u32 kClear = 0x3366CC;

struct Pixels {
    std::vector<u32> p;
    u32 at(int x, int y) const { return p[size_t(y) * kW + size_t(x)] & 0xFFFFFF; }
    // Pixels in the rectangle for which the test holds.
    template <class F>
    int count(int x0, int y0, int x1, int y1, F test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

int R(u32 c) { return int(c >> 16 & 255); }
int G(u32 c) { return int(c >> 8 & 255); }
int B(u32 c) { return int(c & 255); }
bool Bright(u32 c) { return R(c) > 150 && G(c) > 150 && B(c) > 150; }
bool Near(u32 c, u32 want, int tolerance = 6) {
    return std::abs(R(c) - R(want)) <= tolerance && std::abs(G(c) - G(want)) <= tolerance &&
           std::abs(B(c) - B(want)) <= tolerance;
}
// The clear colour under black at the given alpha.
u32 Darkened(u32 c, int alpha) {
    auto k = [alpha](int v) { return u32(v * (255 - alpha) / 255); };
    return k(R(c)) << 16 | k(G(c)) << 8 | k(B(c));
}

class DebugDrawing : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("debug test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        Kernel_Begin(KernelConfig());
        Debug_Begin();
        gpu::SetDriverFactory(nullptr);
        RenderDeviceDescriptionDX9 description;
        description.colorFormat = 124;
        device = RenderDeviceWinDX9::CreateWindowed(window, description);
        ASSERT_NE(device, nullptr);

        ResourceConfig resources;
        String_Copy(resources.baseDirectory, testsupport::DataDir().c_str(), int(sizeof resources.baseDirectory));
        Resource_Begin(resources);
        RenderConfig config;
        String_MustPrintf(shaderDirectory, sizeof shaderDirectory, "%s/Shaders", Resource_GetBaseDirectory());
        config.shaderDirectory = shaderDirectory;
        Render_Begin(config);
        memory = RenderMemoryManager::CreateBasic(4 << 20, 4);
        Render_SetMemoryManager(memory);

        Font_Begin();
        FontResource* font = FontResource::LoadFromFileAsync("Fonts/sourceCodePro.qzfnt");
        ASSERT_NE(font, nullptr);
        Resource_BlockUntilLoaded(font);
        ASSERT_TRUE(font->isLoaded());
        Font_SetDefaultFont(font);
        font->release();
    }

    void TearDown() override {
        // The dashboards (and a console's font) go before the modules they use.
        Debug_End();
        Font_End();
        Render_SetMemoryManager(nullptr);
        Render_End();
        delete memory;
        device->clearResources();
        Resource_End();
        delete device;
        RenderDeviceWinDX9::ReleaseDriver();
        Kernel_End();
        SDL_DestroyWindow(window);
    }

    // One frame on the back buffer, cleared; draw() fills it; the pixels are
    // read back before the frame ends.
    template <class F>
    Pixels frame(F draw, const char* shot) {
        Pixels pixels;
        EXPECT_TRUE(Render_BeginFrame());
        device->setRenderTarget(0, device->getDisplay()->getRenderTarget());
        device->setDepthStencil(device->getDisplay()->getDepthStencilTarget());
        device->setViewport(0, 0, kW, kH);
        device->setClearColor({0.2f, 0.4f, 0.8f, 1.0f});
        device->clear(kRenderLayerColor | kRenderLayerDepth);
        draw();
        pixels.p.resize(size_t(kW) * kH);
        gpu::Surface* surface = device->getDisplay()->getRenderTarget()->getSurface();
        EXPECT_EQ(device->getDevice()->readPixels(surface, 0, 0, kW, kH, pixels.p.data()), gpu::kOk)
            << gpu::GetLastErrorText();
        Render_EndFrame();
        std::string path = testsupport::MakeTempDir("debug") + "/" + shot + ".png";
        EXPECT_TRUE(gpu::WritePNG(path.c_str(), pixels.p.data(), kW, kH));
        if (const char* keep = std::getenv("VELMORACK_SCREENSHOT_DIR"))
            gpu::WritePNG((std::string(keep) + "/" + shot + ".png").c_str(), pixels.p.data(), kW, kH);
        return pixels;
    }

    static float LineHeight(float height) {
        TextRenderer text(Font_GetDefaultFont(), height);
        return text.getLineHeight();
    }

    SDL_Window* window = nullptr;
    RenderDeviceWinDX9* device = nullptr;
    RenderMemoryManager* memory = nullptr;
    char shaderDirectory[kFilePathMax];
};

void Press(Console* console, SDL_Keycode key) {
    KeyEvent event;
    event.type = 7;
    ASSERT_TRUE(VirtualKey_FillKeyEvent(key, 0, &event));
    console->keyDown(event);
}

}  // namespace

TEST_F(DebugDrawing, ModulesRegisterTheirDashboards) {
    EXPECT_NE(dynamic_cast<ResourceDashboard*>(Debug_GetDashboardByType(kDebugDashboardResource)), nullptr);
    EXPECT_NE(dynamic_cast<RenderDashboard*>(Debug_GetDashboardByType(kDebugDashboardRender)), nullptr);
    EXPECT_EQ(Debug_GetNumDashboards(), 2);
}

TEST_F(DebugDrawing, ConsoleVeilsTheTopOfTheScreenWithItsLinesAndPrompt) {
    Console* console = new Console();
    Debug_AddAndPassOwnershipOfDashboard(console);
    console->print("hello world");
    for (SDL_Keycode key : {SDLK_s, SDLK_t, SDLK_a, SDLK_t, SDLK_s, SDLK_RETURN, SDLK_a, SDLK_b}) Press(console, key);
    ASSERT_EQ(console->getNumLines(), 3);  // "hello world", "> STATS", "invalid command STATS"

    // Closed: nothing is drawn.
    Pixels closed = frame([] { Debug_DrawScreen(); }, "console-closed");
    EXPECT_EQ(closed.count(0, 0, kW, kH, [](u32 c) { return c != kClear; }), 0);

    Debug_SetActiveDashboard(console);
    Pixels p = frame([] { Debug_DrawScreen(); }, "console");
    const int lineHeight = int(LineHeight(16.0f));
    const int veil = 4 * lineHeight;  // three lines and the prompt
    const u32 dark = Darkened(kClear, 192);
    // The veil spans the width; text is drawn at the left, none at the right.
    EXPECT_TRUE(Near(p.at(kW - 2, 1), dark)) << std::hex << p.at(kW - 2, 1);
    EXPECT_TRUE(Near(p.at(kW - 2, veil - 2), dark)) << std::hex << p.at(kW - 2, veil - 2);
    EXPECT_EQ(p.at(kW - 2, veil + 2), kClear);
    EXPECT_EQ(p.at(10, veil + 2), kClear);
    EXPECT_EQ(p.count(0, veil + 1, kW, kH, [](u32 c) { return c != kClear; }), 0) << "nothing below the veil";
    // Each line's row holds bright glyph pixels; the longest line reaches
    // furthest right ("invalid command STATS" is 21 characters).
    for (int line = 0; line < 4; ++line)
        EXPECT_GT(p.count(0, line * lineHeight, kW, (line + 1) * lineHeight, Bright), 20) << "line " << line;
    auto rightmost = [&](int line) {
        int x = -1;
        for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
            for (int i = 0; i < kW; ++i)
                if (Bright(p.at(i, y))) x = std::max(x, i);
        return x;
    };
    EXPECT_GT(rightmost(2), rightmost(1));
    EXPECT_GT(rightmost(0), rightmost(3));  // "hello world" against "> AB_"

    // Escape closes it again.
    Press(console, SDLK_ESCAPE);
    Pixels after = frame([] { Debug_DrawScreen(); }, "console-after");
    EXPECT_EQ(after.count(0, 0, kW, kH, [](u32 c) { return c != kClear; }), 0);
}

TEST_F(DebugDrawing, MemoryDashboardGraphsScrollAcrossTheirBoxes) {
    MemoryDashboard* page = new MemoryDashboard();
    Debug_AddAndPassOwnershipOfDashboard(page);
    // Allocation counts rising and falling over a full graph.
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) {
        if (i % 60 < 30)
            blocks.push_back(Memory_Alloc(4096, __FILE__, __LINE__));
        else if (!blocks.empty()) {
            Memory_Free(blocks.back());
            blocks.pop_back();
        }
        Debug_Update(0.016f);
    }
    for (void* b : blocks) Memory_Free(b);
    ASSERT_EQ(page->getGraph(0)->getNumValues(), 240);
    Debug_SetActiveDashboard(page);

    // Drawn into the caller's scene.
    Pixels p = frame(
        [] {
            RenderScene scene;
            ProjectionMatrix projection;
            projection.setOrthographic(0, kW, 0, kH, 0, 100);
            scene.setProjection(projection);
            scene.beginScene(gIdentityMatrix);
            Debug_DrawScreen();
            scene.endScene();
        },
        "memory");
    // At half scale: boxes of 120 x 100 at (50, 250) and (220, 250).
    const u32 box = Darkened(kClear, 64);
    auto green = [](u32 c) { return G(c) > 200 && R(c) < 80 && B(c) < 80; };
    auto red = [](u32 c) { return R(c) > 200 && G(c) < 80 && B(c) < 80; };
    EXPECT_TRUE(Near(p.at(51, 349), box) || green(p.at(51, 349)));
    EXPECT_TRUE(Near(p.at(110, 260), box) || green(p.at(110, 260)));
    EXPECT_EQ(p.at(110, 215), kClear) << "above the title";
    EXPECT_EQ(p.at(175, 300), kClear) << "between the boxes";
    // The first curve is green and crosses the whole box (the values rise and
    // fall); it stays inside its box. The second is red, in the second box.
    int greenColumns = 0;
    for (int x = 50; x < 170; ++x) greenColumns += p.count(x, 250, x + 1, 351, green) > 0 ? 1 : 0;
    EXPECT_GT(greenColumns, 110);
    EXPECT_GT(p.count(50, 250, 170, 300, green), 0) << "the curve reaches the upper half";
    EXPECT_GT(p.count(50, 300, 170, 351, green), 0) << "and the lower half";
    EXPECT_EQ(p.count(0, 0, kW, 249, green), 0);
    EXPECT_GT(p.count(220, 250, 341, 351, red), 0);
    EXPECT_EQ(p.count(50, 250, 170, 351, red), 0);
    // The two lines of text at the top left.
    EXPECT_GT(p.count(0, 5, 200, 40, Bright), 40);
}

TEST_F(DebugDrawing, RenderAndResourceDashboardsReadTheEngine) {
    // Frames of a growing number of quads give the render page its numbers.
    for (int f = 0; f < 30; ++f) {
        frame(
            [f] {
                RenderScene scene;
                ProjectionMatrix projection;
                projection.setOrthographic(0, kW, 0, kH, 0, 100);
                scene.setProjection(projection);
                scene.beginScene(gIdentityMatrix);
                for (int i = 0; i <= f % 10; ++i)
                    Render_DrawRect(gIdentityMatrix, Rect(float(10 * i), 0, 5, 5), gNullMaterial, 0xFFFFFFFFu);
                scene.endScene();
            },
            "render-frames");
        Debug_Update(0.016f);
    }
    RenderDashboard* page = static_cast<RenderDashboard*>(Debug_GetDashboardByType(kDebugDashboardRender));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getGraph(1)->getNumValues(), 30);
    EXPECT_GT(page->getGraph(1)->getMax(), page->getGraph(1)->getMin());
    Debug_SetActiveDashboard(page);
    Pixels p = frame([] { Debug_DrawScreen(); }, "render");
    // Graphs at x 25, 175, 325, 475 (half scale), y 250, 120 x 100, in red,
    // green, blue and yellow; only the last quarter of each box holds values.
    auto red = [](u32 c) { return R(c) > 200 && G(c) < 80 && B(c) < 80; };
    auto green = [](u32 c) { return G(c) > 200 && R(c) < 80 && B(c) < 80; };
    auto blue = [](u32 c) { return B(c) > 200 && R(c) < 80 && G(c) < 80; };
    auto yellow = [](u32 c) { return R(c) > 200 && G(c) > 200 && B(c) < 80; };
    EXPECT_GT(p.count(175 + 85, 250, 175 + 121, 351, green), 0);
    EXPECT_EQ(p.count(175, 250, 175 + 80, 351, green), 0) << "the empty part of the graph";
    EXPECT_GT(p.count(325 + 85, 250, 325 + 121, 351, blue), 0);
    EXPECT_GT(p.count(475 + 85, 250, 475 + 121, 351, yellow), 0);
    EXPECT_GT(p.count(25 + 85, 250, 25 + 121, 351, red), 0);
    // Seven lines of numbers at the left.
    const int lineHeight = int(LineHeight(10.0f));
    for (int line = 0; line < 7; ++line)
        EXPECT_GT(p.count(0, 10 + line * lineHeight, 200, 10 + (line + 1) * lineHeight, Bright), 5) << line;

    // The resource page: the totals and one line per type in use (shaders,
    // textures, the font).
    DebugDashboard* resources = Debug_GetDashboardByType(kDebugDashboardResource);
    Debug_SetActiveDashboard(resources);
    Pixels r = frame([] { Debug_DrawScreen(); }, "resources");
    const int rh = int(LineHeight(16.0f));
    for (int line = 0; line < 4; ++line)
        EXPECT_GT(r.count(0, 10 + line * rh, kW, 10 + (line + 1) * rh, Bright), 20) << "line " << line;
    EXPECT_EQ(r.count(0, 10 + 5 * rh, kW, kH, Bright), 0);
}

TEST_F(DebugDrawing, ShapesLandWhereTheyAreDrawn) {
    // A red disc, a green box, a blue arrow pointing right and a white strip
    // along a curve, in a screen-sized orthographic scene (y down).
    Curve curve;
    curve.addControlPoint(Vector3(40, 280, 50), Vector3(280, 0, 0));
    curve.addControlPoint(Vector3(600, 280, 50), Vector3(280, 0, 0));
    Pixels p = frame(
        [&] {
            RenderScene scene;
            ProjectionMatrix projection;
            projection.setOrthographic(0, kW, 0, kH, 0, 100);
            scene.setProjection(projection);
            scene.beginScene(gIdentityMatrix);
            Debug_DrawSolidCircle(Vector3(100, 100, 50), 40, 0xFFFF0000u);
            TransformMatrix box;
            box.setTranslation(Vector3(300, 100, 50));
            Debug_DrawSolidBox(box, Vector3(40, 40, 10), 0xFF00FF00u);
            Debug_DrawSolidArrow(Vector3(420, 100, 50), Vector3(580, 100, 50), 30, 0xFF0000FFu);
            Debug_DrawSolidCurve(&curve, 20, 20, 0xFFFFFFFFu);
            scene.endScene();
        },
        "debug_shapes");
    auto red = [](u32 c) { return R(c) > 200 && G(c) < 60 && B(c) < 60; };
    auto green = [](u32 c) { return G(c) > 200 && R(c) < 60 && B(c) < 60; };
    auto blue = [](u32 c) { return B(c) > 200 && R(c) < 60 && G(c) < 60; };
    auto white = [](u32 c) { return R(c) > 240 && G(c) > 240 && B(c) > 240; };
    EXPECT_TRUE(red(p.at(100, 100))) << std::hex << p.at(100, 100);
    EXPECT_TRUE(red(p.at(100, 70)));
    EXPECT_EQ(p.at(100, 50), kClear);  // beyond the radius
    EXPECT_EQ(p.at(135, 135), kClear);  // outside the disc, inside its square
    EXPECT_TRUE(green(p.at(300, 100)));
    EXPECT_TRUE(green(p.at(335, 135)));
    EXPECT_EQ(p.at(345, 100), kClear);
    // The shaft is narrow near the tail, the head wide near the neck.
    EXPECT_TRUE(blue(p.at(430, 100)));
    EXPECT_EQ(p.at(430, 120), kClear);
    EXPECT_TRUE(blue(p.at(530, 120)));
    EXPECT_TRUE(blue(p.at(575, 100)));
    EXPECT_EQ(p.at(590, 100), kClear);
    // The strip covers the curve from end to end, 20 wide.
    for (int x : {45, 200, 400, 595}) EXPECT_TRUE(white(p.at(x, 280))) << x;
    EXPECT_EQ(p.at(300, 295), kClear);
    EXPECT_EQ(p.at(300, 265), kClear);
    EXPECT_EQ(p.at(20, 280), kClear);
}

TEST_F(DebugDrawing, TexturesLandInTheirRectangleTheRightWayUp) {
    // A 2 x 2 texture: red, green on the top row; blue, white below.
    const std::string tga = texturetest::Tga32(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    Image* image = Image::LoadFromTGA(tga.data(), unsigned(tga.size()), kImageColorFormatBGRA8);
    ASSERT_NE(image, nullptr);
    Texture* texture = Texture::CreateFromImage(image);
    delete image;
    ASSERT_NE(texture, nullptr);
    Debug_DrawTexture(texture, Rect{0, 0, 50, 50});  // no scene: nothing queued, no fault
    Pixels p = frame(
        [&] {
            RenderScene scene;
            ProjectionMatrix projection;
            projection.setOrthographic(0, kW, 0, kH, 0, 100);
            scene.setProjection(projection);
            scene.beginScene(gIdentityMatrix);
            Debug_DrawTexture(texture, Rect{100, 60, 200, 160});
            Debug_DrawTexture(nullptr, Rect{400, 60, 100, 100});
            scene.endScene();
        },
        "debug_texture");
    struct Probe {
        int x, y;
        u32 want;
    };
    const Probe probes[] = {
        {150, 100, 0xFF0000}, {250, 100, 0x00FF00}, {150, 180, 0x0000FF}, {250, 180, 0xFFFFFF},  // quarter centres
        {95, 140, kClear},    {305, 140, kClear},   {200, 55, kClear},    {200, 225, kClear},    // just outside
        {450, 110, kClear},                                                                       // a null texture
    };
    for (const Probe& q : probes)
        EXPECT_TRUE(Near(p.at(q.x, q.y), q.want, 12)) << q.x << "," << q.y << ": " << std::hex << p.at(q.x, q.y);
    texture->release();
}
