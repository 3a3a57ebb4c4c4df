// On a real GL device at 1920 x 1080, with the shared render services started
// on the generated data: text in boxes through ClippedText in two fonts
// (centred and right-aligned, fitting and clipped), pop-ups (the normal board
// with its pointer, the alternative board with a cut title, the icon picker),
// and the launcher's list, each read back where glyphs and boards must be.
// VELMORACK_SCREENSHOT_DIR=<folder> keeps the frames.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "../screen/ScreenTestUtil.h"
#include "Launcher.h"
#include "Localization.h"
#include "PopUp.h"
#include "SelectGame.h"
#include "SharedRender.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextRenderer.h"

using namespace brisvel;
using screentest::Screen;

namespace {

const int kW = 1920, kH = 1080;

struct Ink {
    int count = 0;
    int left = kW, right = -1, top = kH, bottom = -1;
};

int Channel(u32 p, int shift) { return int((p >> shift) & 0xFF); }

bool Near(u32 p, u32 rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(p, shift) - Channel(rgb, shift)) > tolerance) return false;
    return true;
}

class PopUpScreen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!screen.open(kW, kH, nullptr, &why)) GTEST_SKIP() << why;
        ASSERT_NE(Font_GetDefaultFont(), nullptr);
        ASSERT_TRUE(Font_GetDefaultFont()->isLoaded());
        Common::Localization::Init();
        localized = true;
        Resource_Sync();
    }
    void TearDown() override {
        if (localized) Common::Localization::Shutdown();
        screen.close();
    }

    // One frame into the back buffer, cleared to the colour, with a 1920 x 1080
    // scene around the body unless the body makes its own.
    template <typename F>
    std::vector<u32> draw(const RealColor& clear, F body, bool ownScene = false) {
        EXPECT_TRUE(Render_BeginFrame());
        gRenderDevice->setRenderTarget(0, screen.device->getDisplay()->getRenderTarget());
        gRenderDevice->setDepthStencil(nullptr);
        gRenderDevice->setViewport(0, 0, kW, kH);
        gRenderDevice->setClearColor(clear);
        gRenderDevice->clear(kRenderLayerColor);
        if (ownScene) {
            body();
        } else {
            RenderScene scene;
            ProjectionMatrix projection;
            projection.setOrthographic(0, float(kW), 0, float(kH), 0, 100);
            scene.setProjection(projection);
            scene.beginScene(gIdentityMatrix);
            body();
            scene.endScene();
        }
        Render_EndFrame();
        return screen.readBack();
    }

    // The pixels of a region that pass the test.
    template <typename Test>
    Ink ink(const std::vector<u32>& p, int x0, int y0, int x1, int y1, Test test) {
        Ink in;
        for (int y = std::max(0, y0); y < std::min(kH, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kW, x1); ++x) {
                if (!test(p[size_t(y) * kW + size_t(x)])) continue;
                ++in.count;
                in.left = std::min(in.left, x);
                in.right = std::max(in.right, x);
                in.top = std::min(in.top, y);
                in.bottom = std::max(in.bottom, y);
            }
        return in;
    }

    u32 at(const std::vector<u32>& p, int x, int y) { return screen.at(p, x, y); }

    Screen screen;
    bool localized = false;
};

bool Lit(u32 p) { return Channel(p, 0) > 100 && Channel(p, 8) > 100 && Channel(p, 16) > 100; }
bool Dark(u32 p) { return Channel(p, 0) < 90 && Channel(p, 8) < 90 && Channel(p, 16) < 90; }

}  // namespace

TEST_F(PopUpScreen, BoxedTextInTwoFontsLandsWhereItsJustificationPutsIt) {
    FontResource* bold = FontResource::LoadFromFileAsync("Fonts/Quicksand_Bold");
    ASSERT_NE(bold, nullptr);
    Resource_BlockUntilLoaded(bold);
    const Rect centred(200, 100, 700, 60), right(200, 250, 900, 80), clippedLeft(200, 420, 300, 70),
        clippedRight(1200, 420, 260, 40);
    std::vector<u32> p = draw(RealColor{0, 0, 0, 1}, [&] {
        TextRenderer mono(Font_GetDefaultFont(), 24);
        TextRenderer quick(bold, 48);
        Common::Render::ClippedText(&mono, kJustifyCentre | kJustifyMiddle, centred, 0.25f, "Centred in its box");
        Common::Render::ClippedText(&quick, kJustifyRight | kJustifyMiddle, right, 0.25f, "Right Edge");
        // Too long: the start shows at a quarter to the next time unit (left),
        // and the start again at a quarter past for right-justified text.
        Common::Render::ClippedText(&quick, kJustifyLeft | kJustifyMiddle, clippedLeft, 0.75f,
                                    "Much too long for this box");
        Common::Render::ClippedText(&mono, kJustifyRight | kJustifyMiddle, clippedRight, 0.25f,
                                    "A monospaced line far wider than its box");
    });
    bold->release();
    screen.keep(p, "popup_boxed_text.png");

    // Fitting text: centred on the box's centre, or ending at its right edge.
    Ink c = ink(p, 0, 90, kW, 170, Lit);
    ASSERT_GT(c.count, 200);
    EXPECT_NEAR((c.left + c.right) / 2.0, 200 + 350, 6);
    EXPECT_NEAR((c.top + c.bottom) / 2.0, 130, 8);
    Ink r = ink(p, 0, 240, kW, 340, Lit);
    ASSERT_GT(r.count, 300);
    EXPECT_NEAR(r.right, 200 + 900, 6);
    EXPECT_GT(r.left, 200 + 900 - 320) << "only the text's own width left of the edge";

    // Clipped text: everything inside its box, its start 25 in from the left,
    // and cut at the box's right edge.
    for (const Rect& box : {clippedLeft, clippedRight}) {
        Ink band = ink(p, int(box.x) - 200, int(box.y) - 10, int(box.x + box.width) + 200,
                       int(box.y + box.height) + 10, Lit);
        ASSERT_GT(band.count, 200) << box.x;
        EXPECT_GE(band.left, int(box.x)) << box.x;
        EXPECT_LT(band.right, int(box.x + box.width)) << box.x;
        EXPECT_GE(band.top, int(box.y)) << box.x;
        EXPECT_LT(band.bottom, int(box.y + box.height)) << box.x;
        EXPECT_NEAR(band.left, box.x + 25, 6) << box.x;
        EXPECT_GE(band.right, int(box.x + box.width) - 4) << "cut at the edge " << box.x;
    }
}

TEST_F(PopUpScreen, APauseDialogShowsItsBoardTitleOptionsAndPointer) {
    Common::PopUp::PopUp popup(Common::PopUp::kTypePaused, -1, nullptr);
    popup.SetSelection(Common::PopUp::kOptionRestart);
    std::vector<u32> p = draw(RealColor{0.5f, 0.5f, 0.5f, 1}, [&] { popup.Draw(); });
    screen.keep(p, "popup_paused.png");
    const int x = 640, y = 244;  // (1920 - 640) / 2, floor((1080 - 591) / 2)
    ASSERT_EQ(popup.x, float(x));
    ASSERT_EQ(popup.y, float(y));

    EXPECT_TRUE(Near(at(p, 10, 10), 0x262626, 3)) << std::hex << at(p, 10, 10) << ": the screen darkened to 30%";
    EXPECT_TRUE(Near(at(p, x - 20, y + 300), 0x262626, 3)) << "nothing drawn left of the board";
    EXPECT_TRUE(Near(at(p, x + 100, y + 500), 0xF7F4EC, 3)) << std::hex << at(p, x + 100, y + 500);
    EXPECT_TRUE(Near(at(p, x + 9, y + 300), 0x19D6BA, 8)) << std::hex << at(p, x + 9, y + 300) << ": left rim";
    EXPECT_TRUE(Near(at(p, x + 320, y + 591 - 10), 0x19D6BA, 8)) << std::hex << at(p, x + 320, y + 581)
                                                                   << ": lower rim";
    // The pointer beside the second entry, not the first.
    EXPECT_TRUE(Near(at(p, x + 132, y + 136 + 96 + 39), 0x19D6BA, 10))
        << std::hex << at(p, x + 132, y + 136 + 96 + 39);
    EXPECT_TRUE(Near(at(p, x + 132, y + 136 + 39), 0xF7F4EC, 3));

    // The title in teal at the top left; every option in black in its row.
    Ink title = ink(p, x + 20, y + 20, x + 620, y + 130, [](u32 q) { return Near(q, 0x19D6BA, 40); });
    EXPECT_GT(title.count, 500);
    EXPECT_NEAR(title.left, x + 32, 8);
    for (int i = 0; i < 4; ++i) {
        const int rowY = y + 144 + 96 * i;
        Ink row = ink(p, x + 140, rowY - 10, x + 600, rowY + 80, Dark);
        EXPECT_GT(row.count, 300) << "option " << i;
        EXPECT_NEAR(row.left, x + 160, 8) << "option " << i;
    }
    // The logo in the lower right corner.
    Ink logo = ink(p, x + 387, y + 502, x + 608, y + 559, [](u32 q) { return Near(q, 0x19D6BA, 40); });
    EXPECT_GT(logo.count, 300);
}

TEST_F(PopUpScreen, TheAlternativeBoardCutsALongTitleAndTheIconPickerHighlightsItsChoice) {
    Common::PopUp::PopUp arena(Common::PopUp::kTypeArenaActions, -1, "A REMARKABLY LONG ARENA NAME INDEED");
    std::vector<u32> p = draw(RealColor{0.5f, 0.5f, 0.5f, 1}, [&] { arena.Draw(); });
    screen.keep(p, "popup_arena.png");
    const int x = 599, y = 295;
    EXPECT_TRUE(Near(at(p, x + 11, y + 245), 0xFF8A3D, 10)) << std::hex << at(p, x + 11, y + 245) << ": orange rim";
    Ink title = ink(p, x + 20, y + 20, x + 702, y + 120, Dark);
    EXPECT_GT(title.count, 500);
    EXPECT_NEAR(title.left, x + 32, 8);
    EXPECT_LE(title.right, x + 722 - 32) << "the title is cut to fit the board";

    Common::PopUp::PopUp picker(Common::PopUp::kTypeSelectAnIcon, -1, nullptr);
    picker.selected = 2;
    p = draw(RealColor{0.5f, 0.5f, 0.5f, 1}, [&] { picker.Draw(); });
    screen.keep(p, "popup_icons.png");
    const int px = 389, py = 117;
    // The chosen icon (a blue disc) untinted and 8 up and left, over its teal backdrop.
    EXPECT_TRUE(Near(at(p, px + 69 + 2 * 168 + 8, py + 125 + 70), 0x19D6BA, 10)) << "backdrop";
    EXPECT_TRUE(Near(at(p, px + 88 + 2 * 168 - 8 + 60, py + 143 - 8 + 60), 0x4FA8F0, 10))
        << std::hex << at(p, px + 88 + 2 * 168 - 8 + 60, py + 143 - 8 + 60);
    // Its neighbour (a green square) tinted teal, in place.
    EXPECT_TRUE(Near(at(p, px + 88 + 3 * 168 + 60, py + 143 + 60), 0x0BAA45, 12))
        << std::hex << at(p, px + 88 + 3 * 168 + 60, py + 143 + 60);
    // All 24 icons show.
    for (int i = 0; i < 24; ++i) {
        const int ix = px + 88 + (i % 6) * 168, iy = py + 143 + (i / 6) * 152;
        Ink icon = ink(p, ix - 8, iy - 8, ix + 120, iy + 120, [](u32 q) { return !Near(q, 0xF7F4EC, 12); });
        EXPECT_GT(icon.count, 1500) << "icon " << i;
    }
}

TEST_F(PopUpScreen, TheLauncherListsEveryModuleInTheDefaultFont) {
    Main::SelectGame::Reset();
    Launcher::Begin();
    std::vector<u32> p = draw(RealColor{0, 0, 0, 1}, [] { Launcher::Draw(); }, true);
    Launcher::End();
    screen.keep(p, "launcher.png");
    for (int id = 0; id < 10; ++id) {
        Ink row = ink(p, 0, 80 + 40 * id, kW, 80 + 40 * id + 30, Lit);
        EXPECT_GT(row.count, 50) << Main::SelectGame::GameName(id);
        EXPECT_NEAR(row.left, 80, 4) << Main::SelectGame::GameName(id);
        // The chosen module (1) carries "> " before its name: the cell of the
        // blank (the second of the monospaced font) is empty only there.
        Ink secondCell = ink(p, 96, 80 + 40 * id, 107, 80 + 40 * id + 30, Lit);
        if (id == 1)
            EXPECT_EQ(secondCell.count, 0);
        else
            EXPECT_GT(secondCell.count, 0) << Main::SelectGame::GameName(id);
    }
    // The save state below the list, clear of its last rows.
    Ink status = ink(p, 0, 480, kW, 510, Lit);
    EXPECT_GT(status.count, 100);
    EXPECT_NEAR(status.left, 10, 4);
    EXPECT_EQ(ink(p, 0, 0, kW, 75, Lit).count, 0) << "nothing above the list";
    Ink cracktro = ink(p, 0, 400, 79, 430, Lit);
    EXPECT_EQ(cracktro.count, 0) << "nothing written over the list's rows";
}

TEST_F(PopUpScreen, EveryKindDrawsItsBoardCentredOnTheCanvas) {
    for (int type = 0; type < Common::PopUp::kTypeCount; ++type) {
        Common::PopUp::PopUp popup(Common::PopUp::Type(type), -1, type == 3 ? "ARENA" : nullptr);
        popup.icon = 4;
        std::vector<u32> p = draw(RealColor{0.5f, 0.5f, 0.5f, 1}, [&] { popup.Draw(); });
        if (std::getenv("VELMORACK_SCREENSHOT_DIR")) screen.keep(p, "popup_type" + std::to_string(type) + ".png");
        const int x = int(popup.x), y = int(popup.y), w = int(popup.width), h = int(popup.height);
        const bool alt = (Common::PopUp::Popups[type].flags & Common::PopUp::kFlagAltBoard) != 0;
        const u32 rim = alt ? 0xFF8A3D : 0x19D6BA;
        SCOPED_TRACE(testing::Message() << "type " << type);
        EXPECT_TRUE(Near(at(p, 5, 5), 0x262626, 3));
        EXPECT_TRUE(Near(at(p, x + 10, y + h / 2), rim, 10)) << std::hex << at(p, x + 10, y + h / 2);
        EXPECT_TRUE(Near(at(p, x + w - 11, y + h / 2), rim, 10)) << std::hex << at(p, x + w - 11, y + h / 2);
        EXPECT_TRUE(Near(at(p, x + w / 2, y + 10), rim, 10)) << std::hex << at(p, x + w / 2, y + 10);
        EXPECT_TRUE(Near(at(p, x + w / 2, y + h - 11), rim, 10)) << std::hex << at(p, x + w / 2, y + h - 11);
        EXPECT_TRUE(Near(at(p, x - 20, y + h / 2), 0x262626, 3)) << "nothing beyond the board";
        // Some black text on every board but the icon picker's.
        if (type != Common::PopUp::kTypeSelectAnIcon) {
            EXPECT_GT(ink(p, x + 20, y + 20, x + w - 20, y + h - 20, Dark).count, 1000);
        }
    }
}
