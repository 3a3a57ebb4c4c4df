// The how-to-play screen through the selector with keys: pages that move
// before left and right answer again while confirm never waits, the bounds of
// each game's pages with their arrows, leaving by confirm and by back, and
// the pages' pictures and texts in the generated data.
#include <set>
#include <string>

#include "Localization.h"
#include "MenuHarness.h"
#include "SpriteSheet.h"
#include "menu/screens/HowToPlay.h"

using namespace menutest;
using Menu::HowToPlay::PageTable;

namespace {

class HowToPlayScreen : public MenuModule {
protected:
    Menu::HowToPlay::Screen* Screen() {
        return static_cast<Menu::HowToPlay::Screen*>(Mgr()->GetScreen(Menu::kScreenHowToPlay));
    }
    // Opens the menu on the game's page and follows "HowToPlay".
    void OpenHowToPlay(Main::SelectGame::Game game) {
        Menu::SetGame(game);
        Open(Menu::kStartGamePage);
        ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
        Press(SDLK_DOWN);
        Press(SDLK_RETURN);
        ASSERT_TRUE(RunTo(Menu::kScreenHowToPlay));
    }
    // Runs frames until the shown page is the target and at rest; the pages
    // shown on the way, in order.
    std::vector<int> Settle() {
        std::vector<int> shown;
        for (int i = 0; i < 200; ++i) {
            if (shown.empty() || shown.back() != Screen()->GetShown()) shown.push_back(Screen()->GetShown());
            if (Screen()->GetShown() == Screen()->GetTarget() && Screen()->GetTransition() == 0.0f) break;
            Frame();
        }
        EXPECT_EQ(Screen()->GetTransition(), 0.0f) << "the page never came to rest";
        return shown;
    }
    int Shuffles() { return Snd()->PlayCount(Menu::kSfxGameShuffle); }
    int Backs() { return Snd()->PlayCount(Menu::kSfxBack); }
};

}  // namespace

TEST_F(HowToPlayScreen, LeftAndRightWaitForTheMovingPageButConfirmDoesNot) {
    OpenHowToPlay(Main::SelectGame::Drossifax);
    ASSERT_EQ(Screen()->GetPageCount(), 7);
    EXPECT_EQ(Screen()->GetShown(), 0);

    Press(SDLK_RIGHT);
    EXPECT_EQ(Screen()->GetTarget(), 1);
    EXPECT_EQ(Shuffles(), 1);
    ASSERT_GT(Screen()->GetTransition(), 0.0f);
    EXPECT_LT(Screen()->PictureShift(), 0.0f) << "forward, the old page leaves to the left";
    Press(SDLK_RIGHT);
    Press(SDLK_LEFT);
    EXPECT_EQ(Screen()->GetTarget(), 1) << "ignored while the page moves";
    EXPECT_EQ(Shuffles(), 1);
    // The old page leaves in a quarter of a second, the new one takes another.
    int frames = 0;
    while (Screen()->GetShown() == 0 && frames < 100) {
        Frame();
        ++frames;
    }
    // Six frames went by in the presses.
    EXPECT_NEAR((6 + frames) * 0.016, 0.25, 0.02);
    EXPECT_LT(Screen()->GetTransition(), 0.0f) << "the new page arrives";
    EXPECT_EQ(Settle(), std::vector<int>{1});

    // Two quick confirms: the second lands while the page moves and counts.
    Press(SDLK_RETURN);
    Press(SDLK_RETURN);
    EXPECT_EQ(Screen()->GetTarget(), 3);
    EXPECT_EQ(Shuffles(), 3);
    EXPECT_EQ(Settle(), (std::vector<int>{1, 3})) << "page 2 is skipped";
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenHowToPlay);

    // Back a page: the pictures' slide is mirrored.
    Press(SDLK_LEFT);
    EXPECT_EQ(Screen()->GetTarget(), 2);
    EXPECT_TRUE(Screen()->IsBackwards());
    EXPECT_GT(Screen()->PictureShift(), 0.0f) << "backward, the old page leaves to the right";
    EXPECT_EQ(Settle(), (std::vector<int>{3, 2}));

    // Back leaves at once, even while a page moves, with the back sound.
    Press(SDLK_RIGHT);
    ASSERT_NE(Screen()->GetTransition(), 0.0f);
    int backs = Backs();
    Press(SDLK_ESCAPE);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenCarousel);
    EXPECT_EQ(Backs(), backs + 1);
}

// Each game's pages from first to last and out by confirm, in one menu run:
// the arrows fade out at the ends, the ends hold, and confirm on the last
// page leaves with the back sound and no page sound.
TEST_F(HowToPlayScreen, EachGamesPagesEndAtTheirBoundsAndConfirmLeavesAfterTheLast) {
    struct Case {
        Main::SelectGame::Game game;
        int pages;
    } cases[] = {{Main::SelectGame::Drossifax, 7},
                 {Main::SelectGame::Pennet, 6},
                 {Main::SelectGame::Skelvanti, 5},
                 {Main::SelectGame::Tamblo, 6}};
    OpenHowToPlay(cases[0].game);
    for (const Case& c : cases) {
        SCOPED_TRACE(Menu::GetGameName(c.game));
        if (Mgr()->GetCurrent() != Menu::kScreenHowToPlay) {
            Menu::SetGame(c.game);
            Press(SDLK_RETURN);  // the page's list still points at "HowToPlay"
            ASSERT_TRUE(RunTo(Menu::kScreenHowToPlay));
        }
        ASSERT_EQ(Screen()->GetPageCount(), c.pages);
        Frames(20);
        EXPECT_LT(Screen()->GetLeftAlpha(), 0.01f) << "no left arrow on the first page";
        EXPECT_GT(Screen()->GetRightAlpha(), 0.99f);
        int shuffles = Shuffles();
        Press(SDLK_LEFT);
        EXPECT_EQ(Screen()->GetTarget(), 0);
        EXPECT_EQ(Shuffles(), shuffles) << "nothing before the first page";

        for (int page = 1; page < c.pages; ++page) {
            Press(SDLK_RIGHT);
            Settle();
            ASSERT_EQ(Screen()->GetShown(), page);
        }
        EXPECT_EQ(Shuffles(), shuffles + c.pages - 1);
        Frames(20);
        EXPECT_GT(Screen()->GetLeftAlpha(), 0.99f);
        EXPECT_LT(Screen()->GetRightAlpha(), 0.01f) << "no right arrow on the last page";
        Press(SDLK_RIGHT);
        EXPECT_EQ(Screen()->GetTarget(), c.pages - 1);
        EXPECT_EQ(Screen()->GetTransition(), 0.0f);
        EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenHowToPlay) << "right never leaves";

        int backs = Backs();
        Press(SDLK_RETURN);
        EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenCarousel);
        EXPECT_EQ(Backs(), backs + 1);
        EXPECT_EQ(Shuffles(), shuffles + c.pages - 1);
        ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    }
}

// Every picture, icon and arrow the pages name is in the screen's sheet and
// placed on the screen, and every text has its string.
TEST_F(MenuModule, HowToPlayPagesNameFramesAndStringsOfTheData) {
    SpriteSheet sheet("Textures/menu/howtoplay.ssht");
    Common::Localization::Init();
    WaitForLoads();
    auto placed = [&](const char* name, int maxWidth, int maxHeight) {
        const SpriteFrame* f = sheet.GetSpriteFrame(name);
        ASSERT_NE(f, nullptr) << name;
        ASSERT_NE(f->record, nullptr) << name;
        const SpriteRecord& r = *f->record;
        EXPECT_LE(r.width, maxWidth) << name;
        EXPECT_LE(r.height, maxHeight) << name;
        EXPECT_GE(r.offsetX, 0) << name;
        EXPECT_GE(r.offsetY, 0) << name;
        EXPECT_LE(r.offsetX + r.width, 1920) << name;
        EXPECT_LE(r.offsetY + r.height, 1080) << name;
    };
    int pictures = 0;
    for (int game = 0; game < 4; ++game) {
        PageTable table = Menu::HowToPlay::Screen::TableFor(game);
        ASSERT_GT(table.count, 0);
        for (int p = 0; p < table.count; ++p) {
            const Menu::HowToPlay::Page& page = table.pages[p];
            SCOPED_TRACE(testing::Message() << "game " << game << " page " << p);
            ASSERT_TRUE(page.pictureCount >= 1 && page.pictureCount <= 3);
            ASSERT_TRUE(page.textCount >= 1 && page.textCount <= 4);
            ASSERT_TRUE(page.bandCount >= 0 && page.bandCount <= 2);
            ASSERT_TRUE(page.iconCount >= 0 && page.iconCount <= 2);
            for (int i = 0; i < page.pictureCount; ++i, ++pictures) placed(page.pictures[i], 768, 432);
            for (int i = 0; i < page.textCount; ++i) {
                const char* key = page.texts[i].key;
                EXPECT_STRNE(Common::Localization::GetString(key), key) << "no string for " << key;
            }
        }
    }
    EXPECT_EQ(pictures, 33);
    EXPECT_EQ(Menu::HowToPlay::Screen::TableFor(Main::SelectGame::Menu).count, 0);
    for (const char* icon : {"xButton", "sqButton"}) {
        const SpriteFrame* f = sheet.GetSpriteFrame(icon);
        ASSERT_NE(f, nullptr) << icon;
        EXPECT_EQ(f->record->width, 52);
        EXPECT_EQ(f->record->height, 52);
    }
    for (const char* name : {"Side_ArrowL", "Side_ArrowR", "velmorack_logo"})
        EXPECT_NE(sheet.GetSpriteFrame(name), nullptr) << name;
    Common::Localization::Shutdown();
}
