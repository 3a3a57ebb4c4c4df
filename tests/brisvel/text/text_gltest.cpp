// Text on OpenGL: the generated fonts loaded through the resource system with
// their page textures, text drawn centred and right-aligned in two fonts, and
// the frame read back: every glyph box holds lit pixels, nothing is lit outside
// the glyph boxes, and the text's extent is where its justification puts it; a
// clipped text stays inside its clip rectangle. VELMORACK_SCREENSHOT=<file.png>
// keeps the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextForme.h"
#include "brisvel/text/TextRenderer.h"
#include "platform/gpu/Gpu.h"

using namespace brisvel;

namespace {

const int kW = 640, kH = 360;

struct Box {
    f32 left, top, right, bottom;
};

class TextFrame : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::ReadFile(testsupport::DataDir() + "/package.toc").empty())
            GTEST_SKIP() << "no generated data folder";
        std::string why;
        ASSERT_TRUE(gl.open("text test", kW, kH, &why)) << why;
        device = gl.device;
        gl.startRenderModule(RenderConfig(), 4 << 20);
        Font_Begin();
        started = true;
    }
    void TearDown() override {
        if (!started) return;
        for (FontResource* f : fonts) f->release();
        Font_End();
        gl.close();
    }

    FontResource* Load(const char* name) {
        FontResource* font = FontResource::LoadFromFileAsync(name);
        EXPECT_NE(font, nullptr) << name;
        if (!font) return nullptr;
        Resource_BlockUntilLoaded(font);
        fonts.push_back(font);
        EXPECT_TRUE(font->isLoaded()) << name;
        EXPECT_TRUE(font->areAllDependenciesLoaded()) << name;
        return font;
    }

    // Queues the text, keeps its quads (drawn pixels), draws them.
    void Draw(TextRenderer& r, const Vector2& at, Justification j, const char* text, Box* extent) {
        Vector2 size = r.drawJustified(at, j, text);
        f32 x = at.x, y = at.y;
        if ((j & 3) == 1) x -= size.x / 2;
        if ((j & 3) >= 2) x -= size.x;
        if ((j & 12) == 4) y -= size.y / 2;
        if ((j & 12) >= 8) y -= size.y;
        *extent = Box{x, y, x + size.x, y + size.y};
        TextForme* forme = r.createForme();
        ASSERT_NE(forme, nullptr);
        for (int b = 0; b < forme->getNumBuckets(); ++b) {
            GlyphVertexBucket* bucket = forme->getBucketAt(b);
            for (int i = 0; i + 3 < bucket->getNumVertices(); i += 4) {
                const GlyphVertex& near = bucket->getVertexAt(i);
                const GlyphVertex& far = bucket->getVertexAt(i + 3);
                quads.push_back(Box{near.x, far.y, far.x, near.y});
            }
        }
        forme->draw(r.getTransform());
        delete forme;
    }

    testsupport::GLRenderDevice gl;
    RenderDeviceWinDX9* device = nullptr;
    std::vector<FontResource*> fonts;
    std::vector<Box> quads;
    bool started = false;
};

bool Lit(u32 pixel) { return ((pixel >> 16) & 0xFF) > 96 && ((pixel >> 8) & 0xFF) > 96 && (pixel & 0xFF) > 96; }

bool Inside(const Box& b, int x, int y, f32 margin) {
    return x + 0.5f >= b.left - margin && x + 0.5f <= b.right + margin && y + 0.5f >= b.top - margin &&
           y + 0.5f <= b.bottom + margin;
}

}  // namespace

TEST_F(TextFrame, CentredAndRightAlignedTextLandsInItsGlyphBoxes) {
    FontResource* mono = Load("Fonts/sourceCodePro");
    FontResource* bold = Load("Fonts/Quicksand_Bold");
    ASSERT_TRUE(mono && bold);

    ASSERT_TRUE(Render_BeginFrame());
    gl.clearWindow({0, 0, 0, 1});
    RenderScene scene;
    testsupport::BeginPixelScene(scene, kW, kH);

    Box centred, right;
    {
        TextRenderer r(mono, 24);
        r.setColor(0xFFFFFFFFu);
        Draw(r, Vector2(320, 90), kJustifyCentre | kJustifyMiddle, "Centred: Velmorack", &centred);
    }
    const size_t monoQuads = quads.size();
    {
        TextRenderer r(bold, 48);
        r.setColor(0xFFFFFFFFu);
        Draw(r, Vector2(600, 300), kJustifyRight | kJustifyBottom, "Right Edge", &right);
    }
    const size_t boldQuads = quads.size();
    // Text cut by a clip rectangle through its glyphs.
    const Box clip{100, 200, 203, 212};
    Box clipped;
    {
        TextRenderer r(mono, 20);
        r.setColor(0xFFFFFFFFu);
        r.setClipRect(Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
        Draw(r, Vector2(93, 195), kJustifyLeft, "Clipped glyphs", &clipped);
    }
    scene.endScene();
    std::vector<u32> pixels = gl.readBackBuffer();
    Render_EndFrame();
    testsupport::KeepScreenshot(pixels, kW, kH);

    // Every lit pixel lies in a glyph's quad.
    int lit = 0, stray = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (!Lit(pixels[size_t(y) * kW + size_t(x)])) continue;
            ++lit;
            bool found = false;
            for (const Box& q : quads) found = found || Inside(q, x, y, 1.0f);
            if (!found) ++stray;
        }
    EXPECT_GT(lit, 500);
    EXPECT_EQ(stray, 0);
    // Every glyph with ink shows some of it inside its quad (spaces have none).
    int empty = 0;
    for (size_t i = 0; i < quads.size(); ++i) {
        const Box& q = quads[i];
        if (q.right - q.left < 4 || q.bottom - q.top < 4) continue;
        int inside = 0;
        for (int y = int(q.top); y <= int(q.bottom) && y < kH; ++y)
            for (int x = int(q.left); x <= int(q.right) && x < kW; ++x)
                if (y >= 0 && x >= 0 && Lit(pixels[size_t(y) * kW + size_t(x)])) ++inside;
        if (inside == 0) ++empty;
    }
    EXPECT_EQ(empty, 0);
    // The ink spans each text's extent as its justification placed it.
    auto inkOf = [&](size_t first, size_t last, Box* ink) {
        *ink = Box{1e9f, 1e9f, -1e9f, -1e9f};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (!Lit(pixels[size_t(y) * kW + size_t(x)])) continue;
                bool mine = false;
                for (size_t i = first; i < last; ++i) mine = mine || Inside(quads[i], x, y, 1.0f);
                if (!mine) continue;
                ink->left = std::min(ink->left, f32(x));
                ink->right = std::max(ink->right, f32(x + 1));
                ink->top = std::min(ink->top, f32(y));
                ink->bottom = std::max(ink->bottom, f32(y + 1));
            }
    };
    Box ink;
    inkOf(0, monoQuads, &ink);
    EXPECT_NEAR(ink.left, centred.left, 4);
    EXPECT_NEAR(ink.right, centred.right, 3);
    EXPECT_GE(ink.top, centred.top - 1);
    EXPECT_LE(ink.bottom, centred.bottom + 1);
    EXPECT_NEAR((ink.left + ink.right) / 2, 320, 3) << "centred on x";
    inkOf(monoQuads, boldQuads, &ink);
    EXPECT_NEAR(ink.right, 600, 3) << "right-aligned: the last glyph ends at x";
    EXPECT_NEAR(ink.left, right.left, 6);
    EXPECT_GE(ink.top, right.top - 1);
    EXPECT_LE(ink.bottom, right.bottom + 1);
    EXPECT_LT(ink.bottom, 300 + 1) << "nothing below the bottom";
    // The clipped text: its quads and its ink stay inside the rectangle, which
    // its glyphs fill from edge to edge.
    ASSERT_GT(quads.size(), boldQuads);
    for (size_t i = boldQuads; i < quads.size(); ++i) {
        EXPECT_GE(quads[i].left, clip.left);
        EXPECT_LE(quads[i].right, clip.right);
        EXPECT_GE(quads[i].top, clip.top);
        EXPECT_LE(quads[i].bottom, clip.bottom);
    }
    inkOf(boldQuads, quads.size(), &ink);
    EXPECT_GE(ink.left, clip.left - 1);
    EXPECT_LE(ink.right, clip.right + 1);
    EXPECT_NEAR(ink.top, clip.top, 1);
    EXPECT_NEAR(ink.bottom, clip.bottom, 1);
    EXPECT_GT(ink.right - ink.left, 90);
}

TEST_F(TextFrame, RightAlignedLineClippedAtItsOwnWidthKeepsItsLastStroke) {
    // Pennet's track name: right-aligned in a clip box that ends where the line
    // does. Its last glyph is drawn its x offset right of the pen, so its ink
    // must be moved in for the clip not to cut the last stroke.
    FontResource* vevey = Load("Fonts/vevey");
    ASSERT_TRUE(vevey);
    const char* kText = "Sonata No. 5, III";
    const f32 kRight = 600, kClippedY = 40, kFreeY = 140, kBand = 80;

    ASSERT_TRUE(Render_BeginFrame());
    gl.clearWindow({0, 0, 0, 1});
    RenderScene scene;
    testsupport::BeginPixelScene(scene, kW, kH);
    f32 width = 0, offset = 0;
    {
        TextRenderer r(vevey, 43);
        const GlyphEntry* last = r.getSize()->lookupChar('I');
        ASSERT_NE(last, nullptr);
        offset = last->glyph->xOffset * r.getSizeScale();
        ASSERT_GE(offset, 1.0f) << "the last glyph needs an x offset to show the fault";
        r.setColor(0xFFFFFFFFu);
        width = r.getStringSize(kText).x;
        r.setClipRect(Rect(kRight - width, kClippedY, width, kBand));
        r.drawJustified(Vector2(kRight, kClippedY + kBand / 2), kJustifyRight | kJustifyMiddle, kText);
        r.clearClipRect();
        r.drawJustified(Vector2(kRight, kFreeY + kBand / 2), kJustifyRight | kJustifyMiddle, kText);
    }
    scene.endScene();
    std::vector<u32> pixels = gl.readBackBuffer();
    Render_EndFrame();
    testsupport::SaveScreenshot("text", "text_right_aligned_clipped.png", pixels, kW, kH);

    // Lit pixels per column in each band.
    auto columns = [&](f32 top) {
        std::vector<int> lit(kW, 0);
        for (int y = int(top); y < int(top + kBand); ++y)
            for (int x = 0; x < kW; ++x) lit[size_t(x)] += Lit(pixels[size_t(y) * kW + size_t(x)]) ? 1 : 0;
        return lit;
    };
    const std::vector<int> clipped = columns(kClippedY), unclipped = columns(kFreeY);
    int rightmost = -1, leftmost = kW;
    for (int x = 0; x < kW; ++x)
        if (unclipped[size_t(x)] > 0) {
            rightmost = x;
            leftmost = std::min(leftmost, x);
        }
    ASSERT_GT(rightmost, 0) << "the text shows";
    EXPECT_GE(rightmost, int(kRight) - 2) << "the ink ends at the right edge";
    EXPECT_LT(rightmost, int(kRight)) << "and not beyond it";
    EXPECT_GT(leftmost, int(kRight - width) - 3);
    // The clip of the line's own width takes nothing from its right-hand half
    // (its first glyph's ink may start a pixel left of the measured width).
    const size_t half = size_t(kRight - width / 2);
    EXPECT_EQ(std::vector<int>(clipped.begin() + half, clipped.end()),
              std::vector<int>(unclipped.begin() + half, unclipped.end()));
}
