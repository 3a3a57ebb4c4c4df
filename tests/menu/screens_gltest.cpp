// The menu as the program runs it: the main loop on the generated data, the
// quote, the title, the game selection, the games' pages, the credits roll and
// the set-up, arena, how-to-play and calibration screens drawn into the
// 1920 x 1080 canvas, read back and kept as pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "MainLoop.h"
#include "Program.h"
#include "SelectGame.h"
#include "TestSupport.h"
#include "VirtualPad.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/text/TextForme.h"
#include "brisvel/text/TextRenderer.h"
#include "common/Localization.h"
#include "common/Save.h"
#include "common/Session.h"
#include "games/Tamblo/Colors.h"
#include "menu/Manager.h"
#include "menu/Menu.h"
#include "menu/screens/GameCarousel.h"
#include "menu/screens/Title.h"
#include "menu/settings/Elements.h"
#include "menu/settings/Screen.h"
#include "platform/sound/Sound.h"

using namespace brisvel;

namespace {

i64 sNow = 0;
i64 Clock() { return sNow += 50; }

struct Picture {
    int width = 0, height = 0;
    std::vector<u32> pixels;
    u32 at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
    // Pixels of a rectangle within `tolerance` of the colour in every channel.
    int count(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 12) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                u32 c = at(x, y);
                if (std::abs(int((c >> 16) & 0xFF) - r) <= tolerance && std::abs(int((c >> 8) & 0xFF) - g) <= tolerance &&
                    std::abs(int(c & 0xFF) - b) <= tolerance)
                    ++n;
            }
        return n;
    }
    int share(int r, int g, int b) const { return 100 * count(0, 0, width, height, r, g, b) / (width * height); }
    // Pixels of a rectangle further than `tolerance` from the colour in some channel.
    int others(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 12) const {
        return (x1 - x0) * (y1 - y0) - count(x0, y0, x1, y1, r, g, b, tolerance);
    }
};

// A rectangle of the canvas, right and bottom edges excluded.
struct Box {
    int x0, y0, x1, y1;
};

// Where a line of text lands as the text renderer lays it out: the union of
// its glyph quads (each a pixel wider than its glyph on every side).
Box TextBox(FontResource* font, float size, Vector2 at, Justification justification, const char* text) {
    TextRenderer r(font, size);
    r.setTransform(gIdentityMatrix);
    r.drawJustified(at, justification, text);
    std::unique_ptr<TextForme> forme(r.createForme());
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int b = 0; forme && b < forme->getNumBuckets(); ++b)
        for (int i = 0; i < forme->getBucketAt(b)->getNumVertices(); ++i) {
            const GlyphVertex& v = forme->getBucketAt(b)->getVertexAt(i);
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
    EXPECT_TRUE(forme) << "no glyphs for \"" << text << "\"";
    if (!forme) return {0, 0, 0, 0};
    return {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
}

// Pixels of a box that are neither its ground colour nor a blend of the ground
// with the text's ink (the letters and their smooth edges): pixels of some
// other art standing in the text's place.
int ForeignPixels(const Picture& p, const Box& b, u32 ground, u32 ink, int tolerance = 16) {
    int n = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, p.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, p.width); ++x) {
            const u32 c = p.at(x, y);
            float g[3], d[3], e[3], dot = 0.0f, len = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const int shift = 16 - 8 * k;
                g[k] = float((ground >> shift) & 0xFF);
                d[k] = float((ink >> shift) & 0xFF) - g[k];
                e[k] = float((c >> shift) & 0xFF) - g[k];
                dot += d[k] * e[k];
                len += d[k] * d[k];
            }
            const float a = std::clamp(len > 0.0f ? dot / len : 0.0f, 0.0f, 1.0f);
            for (int k = 0; k < 3; ++k)
                if (std::fabs(e[k] - a * d[k]) > float(tolerance)) {
                    ++n;
                    break;
                }
        }
    return n;
}

// The settings window's frame hides every row outside the window: above it
// (below the title and logo) and below it (above the description line) only
// the page colour shows, but for the scroll arrows' column.
void ExpectNoRowOutsideTheWindow(const Picture& p, int r, int g, int b, const char* what) {
    EXPECT_EQ(p.others(640, 185, 1920, 226, r, g, b), 0) << what << ": above the window";
    EXPECT_EQ(p.others(640, 748, 1150, 826, r, g, b), 0) << what << ": below the window, left of the arrow";
    EXPECT_EQ(p.others(1250, 748, 1920, 826, r, g, b), 0) << what << ": below the window, right of the arrow";
}

Picture ReadCanvas() {
    RenderTargetDX9* canvas = static_cast<RenderTargetDX9*>(Program::GetIntermediateTarget());
    Picture p;
    p.width = Program::kCanvasWidth;
    p.height = Program::kCanvasHeight;
    RenderDeviceWinDX9* device = static_cast<RenderDeviceWinDX9*>(gRenderDevice);
    p.pixels = testsupport::ReadPixels(device->getDevice(), canvas->getSurface(), p.width, p.height);
    return p;
}

// Kept opaque: the canvas's alpha is not what the window shows.
void Keep(const Picture& p, const char* name) {
    std::vector<u32> opaque(p.pixels);
    for (u32& c : opaque) c |= 0xFF000000u;
    EXPECT_TRUE(testsupport::SaveScreenshot("menu", name, opaque, p.width, p.height));
}

class MenuProgram : public ::testing::Test {
protected:
    void SetUp() override {
        workingDirectory.emplace();
        if (!workingDirectory->HasData()) GTEST_SKIP() << "no generated data at " << testsupport::DataDir();
        home = testsupport::MakeTempDir("menu-gl-home");
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        sNow = 1000000;
        Time_SetSource(Clock);
        sound::SetDefaultOutput(sound::kOutputOffline);
        Main::SelectGame::Reset();
        Menu::ResetModule();
        Menu::Title::ResetEntrances();
    }
    void TearDown() override {
        if (loop) {
            Kernel_Shutdown(0);
            EXPECT_FALSE(loop->Pass());
            EXPECT_EQ(Program::Stop(), 0);
            delete loop;
            loop = nullptr;
        }
        sound::SetDefaultOutput(sound::kOutputAuto);
        Time_SetSource(nullptr);
        Main::SelectGame::Reset();
        Menu::ResetModule();
        Menu::Title::ResetEntrances();
        unsetenv("XDG_DATA_HOME");
        workingDirectory.reset();
    }

    // Starts the program as its entry does, then switches it to the menu.
    void Start() {
        Program::CommandLine options;
        options.screenType = Program::kScreenWindowed;
        options.windowWidth = 960;
        options.windowHeight = 540;
        Program::Start(options);
        Main::SelectGame::SelectNextGame(Main::SelectGame::Menu);
        Main::SelectGame::GotoNextGame();
        loop = new Common::MainLoop(&host);
        loop->Start();
        Settle();
    }
    // Runs the loop until nothing loads and the current screen is fully visible.
    void Settle(int screen = -1) {
        for (int i = 0; i < 1500; ++i) {
            ASSERT_TRUE(loop->Pass());
            Menu::Manager* m = Menu::GetManager();
            if (!loop->IsLoadCompletePending() && m && m->GetFade() == 0.0f &&
                (screen < 0 || m->GetCurrent() == screen))
                return;
        }
        FAIL() << "the menu never settled on screen " << screen;
    }
    // Another screen entered and drawn in the current screen's slot for a
    // number of loop passes, read back, and the slot given back.
    Picture DrawInCurrentSlot(int screen, int passes) {
        Menu::Manager* m = Menu::GetManager();
        Menu::Screen::Screen* shown = m->GetScreen(screen);
        Menu::Screen::Screen* previous = m->ReplaceScreen(m->GetCurrent(), shown);
        shown->Enter();
        for (int i = 0; i < passes; ++i) EXPECT_TRUE(loop->Pass());
        Picture p = ReadCanvas();
        m->ReplaceScreen(m->GetCurrent(), previous);
        return p;
    }
    void Press(SDL_Keycode key) {
        testsupport::PushKey(key, true);
        ASSERT_TRUE(loop->Pass());
        testsupport::PushKey(key, false);
        ASSERT_TRUE(loop->Pass());
    }

    Program::ProgramLoopHost host;
    Common::MainLoop* loop = nullptr;
    std::string home;
    std::optional<testsupport::DataWorkingDirectory> workingDirectory;
};

}  // namespace

TEST_F(MenuProgram, QuoteTitleSelectionPagesAndCreditsAreDrawn) {
    Start();
    ASSERT_EQ(Main::SelectGame::GetCurrentGame(), Main::SelectGame::Menu);
    Menu::Manager* m = Menu::GetManager();
    ASSERT_EQ(m->GetCurrent(), Menu::kScreenQuote);
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(loop->Pass());  // the quote fades in over a second
    Picture quote = ReadCanvas();
    Keep(quote, "menu_quote.png");
    EXPECT_GT(quote.share(0, 131, 126), 60) << "the teal field";
    EXPECT_GT(quote.count(260, 360, 1660, 600, 255, 255, 255, 40), 2000) << "the quotation in white";

    // A later title visit shows the picture complete at once.
    m->GetScreen(Menu::kScreenTitle)->Enter();
    Press(SDLK_RETURN);
    Settle(Menu::kScreenTitle);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(loop->Pass());
    Picture title = ReadCanvas();
    Keep(title, "menu_title.png");
    EXPECT_GT(title.share(25, 214, 186), 25) << "the title's teal";
    EXPECT_GT(title.count(1515, 0, 1920, 500, 193, 56, 123, 30), 5000) << "Tamblo's grid slid in";
    EXPECT_GT(title.count(1567, 614, 1920, 900, 231, 193, 106, 30), 5000) << "Drossifax's island";
    // The name reads across the coat of arms: where it crosses the shield its white
    // letters stand on dark ground, and the shield's gold star stands above the name.
    const int overShield = (1180 - 960) * (470 - 400);
    EXPECT_GT(title.count(960, 400, 1180, 470, 255, 255, 255, 20), overShield / 4) << "the name's letters";
    EXPECT_GT(title.count(960, 400, 1180, 470, 0, 0, 0, 100), overShield / 4) << "dark ground round them";
    EXPECT_GT(title.count(717, 201, 1197, 369, 255, 213, 79, 40), 3000) << "the star above the name";
    EXPECT_EQ(title.count(717, 369, 1197, 489, 255, 213, 79, 40), 0) << "no point of the star among the letters";

    Press(SDLK_RETURN);
    Settle(Menu::kScreenSelectGame);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(loop->Pass());
    Picture selection = ReadCanvas();
    Keep(selection, "menu_selection.png");
    EXPECT_GT(selection.share(255, 255, 255), 25) << "white screen";
    EXPECT_GT(selection.count(233, 155, 900, 300, 255, 210, 48, 20), 5000) << "Drossifax's row in its colour";
    EXPECT_GT(selection.count(993, 155, 1769, 531, 255, 210, 48, 40), 20000) << "its screenshot";

    struct Page {
        int downs;
        int r, g, b;
        const char* file;
    } pages[] = {{0, 255, 210, 48, "menu_page_drossifax.png"}, {3, 193, 56, 123, "menu_page_tamblo.png"}};
    for (const Page& page : pages) {
        for (int i = 0; i < page.downs; ++i) Press(SDLK_DOWN);
        Press(SDLK_RETURN);
        Settle(Menu::kScreenCarousel);
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(loop->Pass());
        Picture p = ReadCanvas();
        Keep(p, page.file);
        EXPECT_GT(p.share(page.r, page.g, page.b), 20) << page.file;
        EXPECT_GT(p.count(150, 560, 700, 900, 0, 0, 0, 40), 1000) << "the list in black";
        if (page.downs == 0) {
            // The product name in the corner (320 x 90 at 1500, 87) reads whole: the hanging
            // ape, drawn elsewhere on the page, covers none of it.
            EXPECT_GT(p.count(1500, 87, 1820, 177, 255, 255, 255, 20), 1500) << "the product name";
            EXPECT_EQ(p.count(1500, 87, 1820, 177, 0x5D, 0x3A, 0x1A, 20), 0) << "an ape over the product name";
            EXPECT_GT(p.count(0, 0, 1920, 1080, 0x5D, 0x3A, 0x1A, 20), 10000) << "both apes shown";
        }
        Press(SDLK_ESCAPE);
        Settle(Menu::kScreenSelectGame);
    }

    // The extras, first with the random game's explanation shown, then on the credits
    // without it. The labels painted on the tiles read whole: no other picture stands
    // in them. Each label's box is its ink, measured on the tile alone, from where the
    // tile is drawn in the explanation box at (993, 155); the trophy fades with the
    // explanation.
    const struct Tile {
        const char* label;
        int x, y;  // the tile in the box
        Box ink;   // the label on the tile
        u32 ground, letters;
        bool fades;
    } tiles[] = {{"RUN", 40, 40, {16, 77, 144, 124}, 0xC1387B, 0xFFFFFF, false},
                 {"PAD", 300, 180, {12, 25, 169, 86}, 0x333333, 0xFFFFFF, false},
                 {"JUMP", 520, 60, {15, 83, 136, 117}, 0xFFD230, 0xFFFFFF, false},
                 {"CUP", 330, 585, {11, 44, 90, 76}, 0xE8C547, 0x000000, true}};
    auto labelsRead = [&](const Picture& shot, bool explained) {
        for (const Tile& t : tiles) {
            if (t.fades && !explained) continue;
            const Box b = {993 + t.x + t.ink.x0, 155 + t.y + t.ink.y0, 993 + t.x + t.ink.x1, 155 + t.y + t.ink.y1};
            EXPECT_GT(shot.count(b.x0, b.y0, b.x1, b.y1, int(t.letters >> 16), int(t.letters >> 8 & 0xFF),
                                 int(t.letters & 0xFF), 30),
                      300)
                << t.label << ": the letters";
            EXPECT_EQ(ForeignPixels(shot, b, t.ground, t.letters), 0) << "art over the label " << t.label;
        }
    };
    Press(SDLK_DOWN);  // Tamblo to the random game
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(loop->Pass());
    Picture random = ReadCanvas();
    Keep(random, "menu_extras_random.png");
    labelsRead(random, true);
    // The explanation's four lines, in bold at 35 centred on x 1378, 50 apart from
    // y 1279 scrolled up by 772, over the box's teal.
    for (int i = 0; i < 4; ++i) {
        const std::string key = "RandomExplanationLine" + std::to_string(i + 1);
        const char* line = Common::Localization::GetString(key.c_str());
        const Box box = TextBox(Menu::GetBoldFont(), 35.0f, Vector2(1378.0f, 1279.0f + 50.0f * float(i) - 772.0f),
                                kJustifyCentre, line);
        EXPECT_GT(random.count(box.x0, box.y0, box.x1, box.y1, 0, 0, 0, 60), 300) << line;
        EXPECT_EQ(ForeignPixels(random, box, 0x18D5B9, 0x000000), 0) << "art over \"" << line << "\"";
    }
    for (int i = 0; i < 3; ++i) Press(SDLK_DOWN);  // to the credits
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(loop->Pass());
    Picture extras = ReadCanvas();
    Keep(extras, "menu_extras.png");
    EXPECT_GT(extras.count(993, 155, 1765, 792, 25, 214, 186, 30), 20000) << "the explanation box";
    labelsRead(extras, false);
    Press(SDLK_RETURN);
    Settle(Menu::kScreenCredits);
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(loop->Pass());
    Picture credits = ReadCanvas();
    Keep(credits, "menu_credits.png");
    EXPECT_GT(credits.share(102, 51, 146), 30) << "the credits' purple";
    EXPECT_GT(credits.count(0, 0, 1920, 1080, 245, 245, 245, 12), 5000) << "the coat of arms";
}

TEST_F(MenuProgram, SettingsAndTeamScreensAreDrawn) {
    Start();
    Menu::GetManager()->GetScreen(Menu::kScreenTitle)->Enter();
    Press(SDLK_RETURN);
    Settle(Menu::kScreenTitle);
    Press(SDLK_RETURN);
    Settle(Menu::kScreenSelectGame);
    struct Page {
        int downs;  // from Drossifax's row on the selection
        int r, g, b;
        const char* file;
        int scroll;           // rows moved down, so that rows lie above and below the window
        int dr, dg, db, min;  // the decoration's colour and its least number of pixels left of the window
    } pages[] = {{0, 255, 210, 48, "menu_settings_drossifax.png", 6, 194, 24, 91, 15000},
                 {1, 0, 131, 215, "menu_settings_pennet.png", 5, 141, 110, 99, 40000}};
    for (const Page& page : pages) {
        for (int i = 0; i < 8; ++i) Press(SDLK_UP);
        for (int i = 0; i < page.downs; ++i) Press(SDLK_DOWN);
        Press(SDLK_RETURN);
        Settle(Menu::kScreenCarousel);
        for (int i = 0; i < 4; ++i) Press(SDLK_DOWN);
        Press(SDLK_RETURN);
        Settle(Menu::kScreenSettings);
        for (int i = 0; i < page.scroll; ++i) Press(SDLK_DOWN);
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(loop->Pass());
        Picture p = ReadCanvas();
        Keep(p, page.file);
        EXPECT_GT(p.share(page.r, page.g, page.b), 20) << page.file;
        EXPECT_GT(p.count(640, 200, 1200, 700, 0, 0, 0, 60), 1000) << "the labels in black";
        EXPECT_GT(p.count(1200, 200, 1800, 700, 255, 255, 255, 20), 1000) << "the controls in white";
        EXPECT_GT(p.count(0, 200, 640, 900, page.dr, page.dg, page.db, 12), page.min) << "the decoration";
        ExpectNoRowOutsideTheWindow(p, page.r, page.g, page.b, page.file);
        // A slider's word under its knob (the durations' "minutes") stands clear of the
        // knob: rows 128 apart from 290 by the scroll, the knob 450 along its slot
        // from x 1252, the word centred 46 below the row.
        auto* settings = static_cast<Menu::Settings::Screen*>(Menu::GetManager()->GetScreen(Menu::kScreenSettings));
        const u32 ground = u32(page.r) << 16 | u32(page.g) << 8 | u32(page.b);
        int underLabels = 0;
        for (int i = 0; i < settings->GetVisibleCount(); ++i) {
            auto* slider = dynamic_cast<Menu::Settings::Slider*>(settings->GetElement(settings->GetVisibleId(i)));
            const float y = 290.0f + 128.0f * float(i - settings->GetTop());
            if (!slider || !slider->underLabel || y < 226.0f || y > 748.0f) continue;
            const int steps = slider->unlimited ? slider->count : slider->count - 1;
            const float bx = float(int(1252.0f + 450.0f * slider->indexVisual / float(steps)));
            const char* word = Common::Localization::GetString(slider->underLabel);
            const Box box = TextBox(Menu::GetBoldFont(), 38.0f, Vector2(bx + 5.0f, y + 46.0f),
                                    kJustifyCentre | kJustifyMiddle, word);
            EXPECT_EQ(ForeignPixels(p, box, ground, 0), 0) << page.file << ": the knob over \"" << word << "\"";
            ++underLabels;
        }
        if (page.downs == 0) {
            EXPECT_GT(underLabels, 0) << "the duration's slider in the window";
        }
        Press(SDLK_ESCAPE);
        Settle(Menu::kScreenCarousel);
        Press(SDLK_ESCAPE);
        Settle(Menu::kScreenSelectGame);
    }

    // The menu's own page: two rows, the cat, and the page colour exactly.
    Menu::SetGame(Main::SelectGame::Menu);
    Picture menuPage = DrawInCurrentSlot(Menu::kScreenSettings, 30);
    Keep(menuPage, "menu_settings_menu.png");
    // (0.098, 0.839, 0.729) through the shared fill, which truncates each channel.
    EXPECT_GT(menuPage.count(0, 0, 1920, 1080, 24, 213, 185, 0), 1000000) << "the page colour";
    EXPECT_GT(menuPage.count(0, 200, 640, 900, 232, 137, 58, 12), 20000) << "the cat";
    ExpectNoRowOutsideTheWindow(menuPage, 24, 213, 185, "menu page");
    Menu::SetGame(Main::SelectGame::Drossifax);

    // Drossifax's team screen without pads: every row a greyed-out controller.
    for (int i = 0; i < 8; ++i) Press(SDLK_UP);
    Press(SDLK_RETURN);
    Settle(Menu::kScreenCarousel);
    for (int i = 0; i < 4; ++i) Press(SDLK_UP);
    Press(SDLK_RETURN);
    Settle(Menu::kScreenTeams);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(loop->Pass());
    Picture teams = ReadCanvas();
    Keep(teams, "menu_teams_drossifax.png");
    EXPECT_GT(teams.count(143, 174, 1767, 994, 255, 178, 0, 12), 300000) << "the field";
    EXPECT_GT(teams.count(880, 269, 1040, 369, 255, 206, 96, 30), 2000) << "a greyed-out controller mid-field";
}

TEST_F(MenuProgram, PlayerScreensAreDrawn) {
    struct Page {
        Main::SelectGame::Game game;
        int r, g, b;
        const char* file;
    } pages[] = {{Main::SelectGame::Drossifax, 255, 210, 48, "menu_players_drossifax.png"},
                 {Main::SelectGame::Skelvanti, 0, 131, 128, "menu_players_skelvanti.png"}};
    Menu::SetGame(pages[0].game);
    Menu::SetStartScreen(Menu::kStartPlayerSelection);
    Start();
    for (const Page& page : pages) {
        Menu::SetGame(page.game);
        Settle(Menu::kScreenPlayers);
        Common::Session::Data* s = Common::Session::Get();
        for (int i = 0; i < 4; ++i) {
            s->players[i] = Common::Session::Player();
            s->players[i].side = i % 2 == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
            s->players[i].controller = i;
            // Four different Skelvanti characters (OVRID, BEAR, ZORT, LUNMIRA).
            const int kvtCharacters[4] = {1, 2, 5, 6};
            if (page.game == Main::SelectGame::Skelvanti) s->players[i].character = kvtCharacters[i];
        }
        Menu::GetManager()->GetScreen(Menu::kScreenPlayers)->Enter();
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(loop->Pass());
        Picture p = ReadCanvas();
        Keep(p, page.file);
        if (page.game == Main::SelectGame::Skelvanti) {
            // The same character in all four boxes: the heads on the left look the
            // other way from those on the right, as their bodies do. KELVO faces
            // right in its frame, his dark hair at the back (left) of his head.
            for (int i = 0; i < 4; ++i) s->players[i].character = 0;
            Menu::GetManager()->GetScreen(Menu::kScreenPlayers)->Enter();
            for (int i = 0; i < 20; ++i) ASSERT_TRUE(loop->Pass());
            Picture same = ReadCanvas();
            const int boxX[4] = {152, 1179, 152, 1179}, boxY[4] = {202, 202, 630, 630};
            double offset[4];
            for (int b = 0; b < 4; ++b) {
                const int cx = boxX[b] + 210 + 85;
                double sum = 0;
                int n = 0;
                for (int y = boxY[b] + 83; y < boxY[b] + 203; ++y)
                    for (int x = cx - 85; x < cx + 85; ++x) {
                        const u32 c = same.at(x, y);
                        if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 120) sum += x - cx, ++n;
                    }
                ASSERT_GT(n, 300) << "box " << b << ": the dark hair";
                offset[b] = sum / n;
            }
            // Left of a left box's middle lies his face, so its dark pixels sit
            // further right than in the right box beside it.
            EXPECT_GT(offset[0] - offset[1], 3.0) << "the upper left head looks left";
            EXPECT_GT(offset[2] - offset[3], 3.0) << "the lower left head looks left";
        }
    }

    // Tamblo: each explanation line fades in over the first twentieth of its
    // four-second cycle, which starts again on entry.
    Menu::SetGame(Main::SelectGame::Tamblo);
    Menu::GetManager()->GetScreen(Menu::kScreenPlayers)->Enter();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(loop->Pass());
    Picture early = ReadCanvas();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(loop->Pass());
    Picture later = ReadCanvas();
    Keep(later, "menu_players_tamblo.png");
    const int shown = later.count(152 + 49, 202 + 36, 152 + 549, 202 + 86, 255, 255, 255, 30);
    EXPECT_GT(shown, 300) << "the line shown";
    EXPECT_LT(early.count(152 + 49, 202 + 36, 152 + 549, 202 + 86, 255, 255, 255, 30), shown / 4) << "still fading in";
}

TEST_F(MenuProgram, CalibrationIsDrawnWhiteInsideAndTealOutside) {
    Menu::SetGame(Main::SelectGame::Tamblo);
    Menu::SetStartScreen(Menu::kStartPlayerSelection);
    Start();
    Settle();
    // Screen 11 shown in the current slot: it draws from its own sheet.
    Common::Save::Get()->tambloScreenScale = 0.85f;
    Picture p = DrawInCurrentSlot(Menu::kScreenCalibrateEditor, 10);
    Keep(p, "menu_calibration.png");
    // The picture rectangle: 1632 x 918 from (144, 81).
    EXPECT_GT(p.count(200, 120, 1700, 280, 255, 255, 255, 8), 150000) << "white inside";
    EXPECT_GT(p.count(0, 0, 140, 1080, 24, 213, 185, 12), 140000) << "teal left of it";
    EXPECT_GT(p.count(0, 0, 1920, 78, 24, 213, 185, 12), 130000) << "teal above it";
    EXPECT_GT(p.count(200, 300, 1700, 420, 0, 0, 0, 60), 2000) << "the instructions in black";
    // "HOLD     TO CONFIRM": the button (placed at 814, 724) stands in the gap between the
    // words with clear space on both sides, touching neither the D nor the T.
    std::vector<bool> ink(1920, false);
    for (int x = 0; x < 1920; ++x) ink[size_t(x)] = p.count(x, 740, x + 1, 806, 0, 0, 0, 60) > 0;
    int left = 852, right = 852;
    ASSERT_TRUE(ink[852]) << "the button";
    while (ink[size_t(left - 1)]) --left;
    while (ink[size_t(right + 1)]) ++right;
    int d = left - 1, t = right + 1;
    while (d > 0 && !ink[size_t(d)]) --d;
    while (t < 1919 && !ink[size_t(t)]) ++t;
    EXPECT_GE(left - d - 1, 15) << "space between the D and the button";
    EXPECT_GE(t - right - 1, 15) << "space between the button and the T";
    EXPECT_GT(right - left, 40) << "the button's width";
}

TEST_F(MenuProgram, ArenaScreenShowsATambloPreviewAndADrossifaxScreenshot) {
    Menu::SetGame(Main::SelectGame::Tamblo);
    Menu::SetStartScreen(Menu::kStartPlayerSelection);
    Start();
    Settle(Menu::kScreenArena);
    Press(SDLK_RIGHT);  // Tokyo: goals of both teams, obstacle rows, marsh
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(loop->Pass());
    Picture p = ReadCanvas();
    Keep(p, "menu_arena.png");
    // Three columns of 247: the preview stands 24.5 right of the grid's 930.
    const int x0 = 955, x1 = 1774, y0 = 212, y1 = 673;
    EXPECT_GT(p.count(x0, y0, x1, y1, 248, 248, 255, 3), 200000) << "the preview's floor";
    auto channels = [](Color32 c, int shift) { return int((c >> shift) & 0xFF); };
    for (int team = 0; team < 2; ++team) {
        Color32 c = Tamblo::GetColor(team, 1);
        EXPECT_GT(p.count(x0, y0, x1, y1, channels(c, 16), channels(c, 8), channels(c, 0), 6), 20000)
            << "team " << team << "'s goals";
    }
    EXPECT_GT(p.count(x0, y0, x1, y1, 0, 0, 0, 10), 5000) << "obstacles in black";
    EXPECT_GT(p.count(x0, 400, x1, 480, 154, 169, 140, 12), 1000) << "marsh tiles";
    EXPECT_GT(p.count(140, 212, 930, 940, 222, 76, 136, 6), 40000) << "the highlighted tile";
    EXPECT_GT(p.count(140, 212, 930, 940, 141, 50, 102, 6), 300000) << "the other tiles";
    EXPECT_GT(p.count(140, 212, 930, 940, 255, 255, 255, 20), 5000) << "icons and names in white";

    // Drossifax: a screenshot with the water and the team bands in front.
    Menu::SetGame(Main::SelectGame::Drossifax);
    Menu::GetManager()->GetScreen(Menu::kScreenArena)->Enter();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(loop->Pass());
    Picture drx = ReadCanvas();
    Keep(drx, "menu_arena_drossifax.png");
    EXPECT_GT(drx.count(x0, y0, x1, y1, 255, 64, 64, 20), 10000) << "the rainbow of the first arena";
    EXPECT_GT(drx.count(140, 212, 930, 940, 255, 178, 0, 6), 200000) << "Drossifax's tiles";

    // The full list of user arenas, shown in the current slot: no create
    // entry, the note in the field, more rows below the grid.
    Menu::SetGame(Main::SelectGame::Tamblo);
    for (int slot = 0; slot < Common::Save::kArenaSlotCount; ++slot) {
        Common::Save::TambloArenaSlot& a = Common::Save::Get()->arenaSlots[slot];
        a.icon = u8(slot % 24);
        a.cells[0] = {Common::Save::kCellObstacle, {u8(slot), u8(slot % 36)}};
    }
    Picture list = DrawInCurrentSlot(Menu::kScreenEditorList, 20);
    Keep(list, "menu_arena_editor_list.png");
    EXPECT_GT(list.count(955, 880, 1774, 940, 255, 255, 255, 20), 1500) << "the note";
    EXPECT_GT(list.count(500, 950, 570, 1000, 255, 255, 255, 20), 300) << "the arrow to the rows below";
}

// Tamblo's page keeps its art out of the list's words in every frame of its
// animations (the runner's sparkle and lightning move): the pages are stepped by
// the loop, a frame at a time at most, until every animation has come round.
TEST_F(MenuProgram, TambloPageArtKeepsClearOfTheListThroughItsCycle) {
    Menu::SetGame(Main::SelectGame::Tamblo);
    Menu::SetStartScreen(Menu::kStartGamePage);
    Start();
    Settle(Menu::kScreenCarousel);
    auto* carousel = static_cast<Menu::GameCarousel::Screen*>(Menu::GetManager()->GetScreen(Menu::kScreenCarousel));
    ASSERT_EQ(carousel->GetShownGame(), Main::SelectGame::Tamblo);
    // The list as it draws itself at (222, 588): a line every 80, the cursor's
    // item in bold 3 higher.
    const Menu::Elements::ListMenu& list = carousel->GetList();
    ASSERT_EQ(list.GetCount(), 4);
    std::vector<Box> words;
    for (int i = 0; i < list.GetCount(); ++i) {
        const bool bold = i == list.GetCursor();
        words.push_back(TextBox(bold ? Menu::GetBoldFont() : Menu::GetFont(), 52.0f,
                                Vector2(222.0f, 588.0f + 80.0f * float(i) - (bold ? 3.0f : 0.0f)), kJustifyLeft,
                                Common::Localization::GetString(list.GetKey(i))));
    }
    const u32 ground = Menu::GetGameColor32(Main::SelectGame::Tamblo) & 0xFFFFFF;
    Menu::GamePage* page = carousel->GetPage(Main::SelectGame::Tamblo);
    const size_t n = size_t(page->AnimationCount());
    std::vector<float> last(n);
    std::vector<int> shown(n, -1);
    std::vector<bool> cameRound(n, false);
    for (size_t a = 0; a < n; ++a) last[a] = page->GetAnimation(int(a))->GetPos();
    std::vector<int> worst(words.size(), 0);
    int pictures = 0;
    for (int pass = 0; pass < 4000 && std::count(cameRound.begin(), cameRound.end(), false) > 0; ++pass) {
        ASSERT_TRUE(loop->Pass());
        bool changed = false;
        for (size_t a = 0; a < n; ++a) {
            const float pos = page->GetAnimation(int(a))->GetPos();
            if (pos < last[a]) {
                cameRound[a] = true;
            } else {
                ASSERT_LT(pos - last[a], 1.0f) << "animation " << a << " skipped a frame";
            }
            last[a] = pos;
            if (int(pos) != shown[a]) shown[a] = int(pos), changed = true;
        }
        if (!changed) continue;
        Picture p = ReadCanvas();
        ++pictures;
        for (size_t w = 0; w < words.size(); ++w) worst[w] = std::max(worst[w], ForeignPixels(p, words[w], ground, 0));
    }
    EXPECT_EQ(std::count(cameRound.begin(), cameRound.end(), false), 0) << "a whole cycle of every animation";
    EXPECT_GT(pictures, 80);
    for (size_t w = 0; w < words.size(); ++w)
        EXPECT_EQ(worst[w], 0) << "art over \"" << Common::Localization::GetString(list.GetKey(int(w))) << "\"";
}

// The games' pages move their art with their phases, stepped through the
// pages' own Update: the Drossifax sea looks the same on both sides of the end
// of its sway cycle (where the sway jumps by 600 px), and the Pennet notes move.
TEST_F(MenuProgram, CarouselArtMovesWithItsPhases) {
    Menu::SetGame(Main::SelectGame::Drossifax);
    Menu::SetStartScreen(Menu::kStartGamePage);
    Start();
    Settle(Menu::kScreenCarousel);
    auto* carousel = static_cast<Menu::GameCarousel::Screen*>(Menu::GetManager()->GetScreen(Menu::kScreenCarousel));
    Menu::GamePage* drx = carousel->GetPage(Main::SelectGame::Drossifax);
    const float before = drx->GetPhase(3);
    ASSERT_TRUE(loop->Pass());
    const float perPass = drx->GetPhase(3) - before;
    ASSERT_GT(perPass, 0.0f);
    ASSERT_LT(perPass, 0.01f);
    // To a pass short of the cycle's end (the sway phase runs at a third of a cycle a second).
    const float target = 1.0f - 0.5f * perPass;
    const float p = drx->GetPhase(3);
    drx->Update(3.0f * (target - perPass - p + (target - perPass < p ? 1.0f : 0.0f)), nullptr);
    ASSERT_TRUE(loop->Pass());
    const float atEnd = drx->GetPhase(3);
    Picture end = ReadCanvas();
    ASSERT_TRUE(loop->Pass());
    const float atStart = drx->GetPhase(3);
    Picture start = ReadCanvas();
    EXPECT_GT(atEnd, 0.98f);
    EXPECT_LT(atStart, 0.02f);
    // The sea runs to the left edge in both, and barely moved.
    const int band = 200 * 200;
    EXPECT_GT(end.count(0, 760, 200, 960, 0x5A, 0xB4, 0xF0, 20), band / 2);
    EXPECT_GT(start.count(0, 760, 200, 960, 0x5A, 0xB4, 0xF0, 20), band / 2);
    int changed = 0;
    for (int y = 760; y < 960; ++y)
        for (int x = 0; x < 200; ++x) {
            u32 a = end.at(x, y), b = start.at(x, y);
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) {
                    ++changed;
                    break;
                }
        }
    EXPECT_LT(changed, band / 10) << "the sea jumped at the end of its cycle";

    // Pennet: half a second on, the notes along the scale have moved.
    Menu::GetManager()->GetScreen(Menu::kScreenCarousel)->Enter();
    Press(SDLK_RIGHT);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(loop->Pass());
    ASSERT_EQ(carousel->GetShownGame(), Main::SelectGame::Pennet);
    Picture first = ReadCanvas();
    Keep(first, "menu_page_pennet.png");
    carousel->GetPage(Main::SelectGame::Pennet)->Update(0.5f, nullptr);
    ASSERT_TRUE(loop->Pass());
    Picture second = ReadCanvas();
    auto notes = [](const Picture& pic, long* sumX) {
        int n = 0;
        *sumX = 0;
        for (int y = 600; y < 800; ++y)
            for (int x = 900; x < 1460; ++x)
                if ((pic.at(x, y) & 0xFFFFFF) == 0) ++n, *sumX += x;
        return n;
    };
    long x1 = 0, x2 = 0;
    const int n1 = notes(first, &x1), n2 = notes(second, &x2);
    ASSERT_GT(n1, 2000);
    ASSERT_GT(n2, 2000);
    EXPECT_GT(std::abs(x1 / n1 - x2 / n2), 20) << "the notes' mean x";
}

TEST_F(MenuProgram, HowToPlayPageIsDrawn) {
    Menu::SetGame(Main::SelectGame::Drossifax);
    Menu::SetStartScreen(Menu::kStartGamePage);
    Start();
    Settle(Menu::kScreenCarousel);
    Press(SDLK_DOWN);
    Press(SDLK_RETURN);
    Settle(Menu::kScreenHowToPlay);
    // The fourth page (three pictures, four lines and an icon): confirm pages
    // on while a page moves, so three quick presses lead straight there.
    for (int page = 0; page < 3; ++page) Press(SDLK_RETURN);
    for (int i = 0; i < 36; ++i) ASSERT_TRUE(loop->Pass());
    Picture p = ReadCanvas();
    Keep(p, "menu_howtoplay.png");
    EXPECT_GT(p.count(0, 164, 1920, 333, 254, 239, 143, 12), 200000) << "the pale text band";
    EXPECT_GT(p.count(300, 180, 1620, 320, 0, 0, 0, 60), 2000) << "its two lines in black";
    EXPECT_GT(p.count(300, 790, 780, 900, 0, 0, 0, 60), 500) << "the lines left below the pictures";
    EXPECT_GT(p.count(1034, 194, 1086, 246, 79, 140, 240, 20), 300) << "the button icon";
    EXPECT_GT(p.count(0, 333, 1920, 1080, 255, 210, 48, 12), 300000) << "the game's yellow around the pictures";
    EXPECT_GT(p.count(210, 380, 1660, 1020, 102, 187, 106, 20), 20000) << "the pictures' grass";
    EXPECT_GT(p.count(146, 448, 192, 632, 255, 255, 255, 20), 2000) << "the left arrow past the first page";
}
