// The menu's screens through the selector with keys and virtual pads: the
// quote, the title with its sound cues and the save-problem notices, the game
// selection with its hidden sequences and random pick, the game pages, the
// credits pane, a walk from the quote to a random game, and the motion-pad and
// rumble notices in front of a game.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "MenuHarness.h"
#include "PopUp.h"
#include "SoundLog.h"
#include "Localization.h"
#include "SpriteSheet.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderScene.h"
#include "menu/screens/Credits.h"
#include "menu/screens/GameCarousel.h"
#include "menu/screens/Quote.h"
#include "menu/screens/SelectGame.h"

using namespace menutest;

namespace {

Menu::SelectGame::Screen* Selection(Menu::Manager* m) {
    return static_cast<Menu::SelectGame::Screen*>(m->GetScreen(Menu::kScreenSelectGame));
}
Menu::Title::Screen* TitleScreen(Menu::Manager* m) {
    return static_cast<Menu::Title::Screen*>(m->GetScreen(Menu::kScreenTitle));
}
Menu::GameCarousel::Screen* Carousel(Menu::Manager* m) {
    return static_cast<Menu::GameCarousel::Screen*>(m->GetScreen(Menu::kScreenCarousel));
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST_F(MenuModule, QuoteLeavesOnAKeyWithTheSkipSoundOrAfterSevenSeconds) {
    Open(Menu::kStartQuote);
    ASSERT_TRUE(RunTo(Menu::kScreenQuote));
    Frames(100);
    Press(SDLK_SPACE);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenTitle);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSkipShort), 1);
    End();

    Menu::ResetModule();
    Open(Menu::kStartQuote);
    ASSERT_TRUE(RunTo(Menu::kScreenQuote));
    auto* quote = static_cast<Menu::Quote::Screen*>(Mgr()->GetScreen(Menu::kScreenQuote));
    while (quote->GetTime() < 6.9f) {
        Frame();
        ASSERT_EQ(Mgr()->GetTarget(), Menu::kScreenQuote) << quote->GetTime();
    }
    Frames(10);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenTitle);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSkipShort), 0);
}

TEST_F(MenuModule, TitleKeyLeadsToTheSelectionAndASecondVisitIsCompleteAtOnce) {
    Open(Menu::kStartQuote);
    Frames(25);
    Press(SDLK_RETURN);
    ASSERT_TRUE(RunTo(Menu::kScreenTitle));
    EXPECT_LT(TitleScreen(Mgr())->GetTime(), 1.0f) << "the first visit builds the picture from the start";
    Press(SDLK_RETURN);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenSelectGame);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSelectMenu), 1);
    ASSERT_TRUE(RunTo(Menu::kScreenSelectGame));
    TitleScreen(Mgr())->Enter();
    EXPECT_GE(TitleScreen(Mgr())->GetTime(), 13.0f);
}

// The title's score: each sound starts once, on the frame in which the title
// clock passes its cue. A first visit builds the picture from 0 seconds and
// plays the late extra at 70; a later one starts complete at 13 seconds,
// with the pop and the idle loop on its first frame.
TEST_F(MenuModule, TheTitlesSoundsStartOnTheFrameTheirCuePasses) {
    struct Cue {
        const char* file;
        float time;
    };
    const std::vector<Cue> firstVisit = {{"Shield.ogg", 0.0f},    {"Banner.ogg", 1.0f},       {"VelMorack.ogg", 2.0f},
                                         {"TMBDude.ogg", 8.0f},   {"KVTDude.ogg", 10.0f},     {"Pop.ogg", 13.0f},
                                         {"IdleDrumLoop.ogg", 13.0f}, {"EasterEgg1.ogg", 70.0f}};
    const std::vector<Cue> laterVisit = {{"Pop.ogg", 13.0f}, {"IdleDrumLoop.ogg", 13.0f}};
    struct Case {
        const char* what;
        const std::vector<Cue>& cues;
        float until;
    } cases[] = {{"first visit", firstVisit, 71.0f}, {"later visit", laterVisit, 30.0f}};
    const std::vector<std::string> titleFiles = {"Shield.ogg",  "Banner.ogg",       "VelMorack.ogg",
                                                 "TMBDude.ogg", "KVTDude.ogg",      "Pop.ogg",
                                                 "IdleDrumLoop.ogg", "EasterEgg1.ogg"};
    drawing = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::SoundLog log;
        Open(Menu::kStartQuote);
        ASSERT_TRUE(RunTo(Menu::kScreenQuote));
        Press(SDLK_RETURN);
        ASSERT_TRUE(RunTo(Menu::kScreenTitle));
        Menu::Title::Screen* title = TitleScreen(Mgr());
        // Each title sound as it starts, with the title clock before and
        // after the frame that started it.
        struct Heard {
            std::string file;
            float from, to;
        };
        std::vector<Heard> heard;
        while (title->GetTime() < c.until) {
            const float from = title->GetTime();
            const size_t before = log.Played().size();
            Frame(0.05);
            ASSERT_EQ(Mgr()->GetCurrent(), Menu::kScreenTitle);
            for (size_t i = before; i < log.Played().size(); ++i)
                if (std::find(titleFiles.begin(), titleFiles.end(), log.Played()[i]) != titleFiles.end())
                    heard.push_back({log.Played()[i], from, title->GetTime()});
        }
        ASSERT_EQ(heard.size(), c.cues.size());
        for (size_t i = 0; i < heard.size(); ++i) {
            SCOPED_TRACE(c.cues[i].file);
            EXPECT_EQ(heard[i].file, c.cues[i].file);
            EXPECT_LE(heard[i].from, c.cues[i].time);
            EXPECT_GT(heard[i].to, c.cues[i].time);
        }
        End();
    }
}

// Whatever save.dat holds, the title says so once and then lets the players
// through to the games on the record in memory.
TEST_F(MenuModule, SaveProblemsAreReportedOnTheTitleAndNeverLockTheMenu) {
    struct Case {
        const char* what;
        int state;
    } cases[] = {{"corrupt", Common::Save::kStateSaveCorrupt}, {"unreadable", Common::Save::kStateLoadFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string save = UserFile("save.dat");
        if (c.state == Common::Save::kStateSaveCorrupt) {
            WriteUserFile("save.dat", "not a save record");
        } else {
            WriteUserFile("config.ini", "");
            mkdir(save.c_str(), 0700);  // a folder where the file should be: it opens but cannot be read
        }
        WriteUserFile("config.ini", "[menu]\nmusic_volume = 3\n");
        Menu::ResetModule();
        Menu::Title::ResetEntrances();
        Menu::SetGame(Main::SelectGame::Drossifax);
        // The menu reopens on a game's page, as after a game handed back.
        Open(Menu::kStartGamePage);
        EXPECT_EQ(Common::Save::Get()->menuMusicVolume, 3.0f) << "read before anything could write";
        EXPECT_EQ(Common::Save::GetState(), c.state);
        ASSERT_TRUE(RunTo(Menu::kScreenTitle));
        Frame();
        ASSERT_NE(TitleScreen(Mgr())->GetPopUp(), nullptr) << "the notice opens by itself";
        // "DeleteNo": closed, and asked again at the next key.
        Press(SDLK_DOWN);
        Press(SDLK_RETURN);
        EXPECT_EQ(TitleScreen(Mgr())->GetPopUp(), nullptr);
        Frames(3);
        EXPECT_EQ(TitleScreen(Mgr())->GetPopUp(), nullptr);
        Press(SDLK_RETURN);
        ASSERT_NE(TitleScreen(Mgr())->GetPopUp(), nullptr);
        EXPECT_EQ(Mgr()->GetCurrent(), Menu::kScreenTitle);
        // "DeleteYes": saved over (the old file kept aside), and through.
        Press(SDLK_RETURN);
        EXPECT_EQ(TitleScreen(Mgr())->GetPopUp(), nullptr);
        EXPECT_EQ(Common::Save::GetState(), Common::Save::kStateReady);
        if (c.state == Common::Save::kStateSaveCorrupt) {
            EXPECT_TRUE(FileExists(save + ".bak"));
            std::ifstream kept(save + ".bak");
            std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes, "not a save record");
        }
        Frames(3);
        Press(SDLK_RETURN);
        EXPECT_TRUE(RunTo(Menu::kScreenSelectGame));
        End();
        rmdir(save.c_str());
        unlink(save.c_str());
        unlink((save + ".bak").c_str());
    }
}

TEST_F(MenuModule, HiddenSequencesStartTheHiddenGames) {
    struct Case {
        std::vector<SDL_Keycode> keys;
        Main::SelectGame::Game game;
        float secret;
    } cases[] = {
        {{SDLK_RIGHT, SDLK_DOWN, SDLK_UP, SDLK_LEFT, SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_x},
         Main::SelectGame::Zonq, 0.0f},
        {{SDLK_RIGHT, SDLK_LEFT, SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_RIGHT, SDLK_UP, SDLK_RETURN},
         Main::SelectGame::SecretGame, 1.0f},
    };
    for (const Case& c : cases) {
        Menu::ResetModule();
        OpenOnSelection();
        Menu::SelectGame::Screen* screen = Selection(Mgr());
        for (size_t i = 0; i + 1 < c.keys.size(); ++i) {
            Press(c.keys[i]);
            ASSERT_FALSE(screen->SecretStarted()) << i;
        }
        Press(c.keys.back());
        ASSERT_TRUE(screen->SecretStarted());
        EXPECT_EQ(screen->GetSecretGame(), c.secret);
        EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSecret), 1);
        EXPECT_GT(Snd()->GetDuck(), 0.9f);
        EXPECT_EQ(Menu::GetGame(), Main::SelectGame::Drossifax);
        EXPECT_EQ(Main::SelectGame::GetNextGame(), c.game);
        // The other sequence entered in full during the 1.25 s flash starts
        // nothing more, and its counter stays inside its table.
        const std::vector<SDL_Keycode>& other = (&c == &cases[0] ? cases[1] : cases[0]).keys;
        for (SDL_Keycode k : other) {
            Press(k);
            EXPECT_GE(screen->GetTrelkaProgress(), -1);
            EXPECT_LE(screen->GetTrelkaProgress(), 7);
            EXPECT_LE(screen->GetVombruProgress(), 7);
        }
        EXPECT_EQ(screen->GetSecretGame(), c.secret);
        EXPECT_EQ(Main::SelectGame::GetNextGame(), c.game);
        int left = 0;
        for (int i = 1; i <= 200 && !left; ++i)
            if (Frame()) left = i;
        EXPECT_GT(left, 0) << "the menu is left for the hidden game";
        End();
    }
}

TEST_F(MenuModule, AWrongPressResetsOneSequenceAndMayAdvanceTheOther) {
    OpenOnSelection();
    Menu::SelectGame::Screen* screen = Selection(Mgr());
    Press(SDLK_RIGHT);
    EXPECT_EQ(screen->GetTrelkaProgress(), 0);
    EXPECT_EQ(screen->GetVombruProgress(), 0);
    Press(SDLK_DOWN);  // the first's second button, wrong for the second
    EXPECT_EQ(screen->GetTrelkaProgress(), 1);
    EXPECT_EQ(screen->GetVombruProgress(), -1);
    Press(SDLK_RIGHT);  // wrong for the first, the second's first
    EXPECT_EQ(screen->GetTrelkaProgress(), -1);
    EXPECT_EQ(screen->GetVombruProgress(), 0);
}

TEST_F(MenuModule, SelectionConfirmWaitsForTheScrollAndRandomNeedsTwoPads) {
    OpenOnSelection();
    Menu::SelectGame::Screen* screen = Selection(Mgr());
    for (int i = 0; i < 3; ++i) Press(SDLK_DOWN);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxMenuScroll), 0);
    Key(SDLK_DOWN, true);
    Frame();
    Key(SDLK_DOWN, false);
    EXPECT_EQ(screen->GetCursor(), Menu::SelectGame::kItemRandomGame);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxMenuScroll), 1) << "crossing into the extras scrolls";
    Press(SDLK_RETURN);  // still scrolling
    EXPECT_GT(screen->GetExtrasSlide(), 0.0f);
    EXPECT_LT(screen->GetExtrasSlide(), 1.0f);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenSelectGame);
    EXPECT_EQ(screen->GetShake(), 0.0f);
    Frames(40);
    ASSERT_EQ(screen->GetExtrasSlide(), 1.0f);
    Attach();  // one pad is not enough
    Frame();
    Press(SDLK_RETURN);
    EXPECT_GT(screen->GetShake(), 0.5f);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxErrorShake), 1);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenSelectGame);
    EXPECT_EQ(Common::Session::Get()->randomGame, 0);
}

TEST_F(MenuModule, EscapeOnTheSelectionEndsTheProgram) {
    OpenOnSelection();
    EXPECT_FALSE(brisvel::Kernel_HasShutdown());
    Press(SDLK_ESCAPE);
    EXPECT_TRUE(brisvel::Kernel_HasShutdown());
    EXPECT_EQ(brisvel::Kernel_GetExitCode(), 0);
}

TEST_F(MenuModule, GamePageStartsAFreshSetUpAndItsListAnswers) {
    Common::Session::Data* s = Common::Session::Get();
    s->players[1].character = 2;
    s->players[2].controller = 3;
    s->teamWords[0] = 4;
    s->skelvantiArena = 1;
    s->randomSkelvantiArena = 1;
    s->tambloEditorLaunch = 1;
    s->confirmingController[1] = 2;
    s->dualShock = 1;
    s->tambloFontChoice = 1;
    Menu::SetGame(Main::SelectGame::Pennet);
    Open(Menu::kStartGamePage);
    ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    // Everything but the font byte back at its default.
    for (const Common::Session::Player& p : s->players) {
        EXPECT_EQ(p.type, Common::Session::kPlayerWholeController);
        EXPECT_EQ(p.side, Common::Session::kSideNone);
        EXPECT_EQ(p.controller, -1);
        EXPECT_EQ(p.character, -1);
        EXPECT_EQ(p.technique, 0);
        EXPECT_EQ(p.jumps, 7);
        EXPECT_EQ(p.luck, 0);
    }
    const brisvel::u32 teamDefaults[6] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->teamWords[i], teamDefaults[i]) << i;
    EXPECT_EQ(s->drossifaxArena, 0u);
    EXPECT_EQ(s->skelvantiArena, 3u);
    EXPECT_EQ(s->randomSkelvantiArena, 0);
    EXPECT_EQ(s->tambloEditorLaunch, 0);
    EXPECT_EQ(s->confirmingController[1], 0u);
    EXPECT_EQ(s->randomGame, 0);
    EXPECT_EQ(s->dualShock, 0);
    EXPECT_EQ(s->tambloFontChoice, 1) << "the font choice is kept";

    // Pennet cannot be started from here.
    Press(SDLK_RETURN);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxErrorShake), 1);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenCarousel);

    // Paging right to Skelvanti: the page changes once the old one has faded.
    Press(SDLK_RIGHT);
    EXPECT_EQ(Carousel(Mgr())->GetShownGame(), Main::SelectGame::Pennet);
    Frames(25);
    EXPECT_EQ(Carousel(Mgr())->GetShownGame(), Main::SelectGame::Skelvanti);
    EXPECT_EQ(Menu::GetGame(), Main::SelectGame::Skelvanti);
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Skelvanti);
    // Right again to Tamblo, with its fourth item; then back to Skelvanti with the
    // cursor on it: the list shrinks and the cursor stays inside.
    Press(SDLK_RIGHT);
    Frames(25);
    ASSERT_EQ(Carousel(Mgr())->GetList().GetCount(), 4);
    for (int i = 0; i < 3; ++i) Press(SDLK_DOWN);
    EXPECT_EQ(Carousel(Mgr())->GetList().GetCursor(), 3);
    Press(SDLK_LEFT);
    Frames(25);
    EXPECT_EQ(Carousel(Mgr())->GetList().GetCount(), 3);
    EXPECT_EQ(Carousel(Mgr())->GetList().GetCursor(), 2);

    // Back and confirm on one frame: back wins.
    Key(SDLK_ESCAPE, true);
    Key(SDLK_RETURN, true);
    Frame();
    Key(SDLK_ESCAPE, false);
    Key(SDLK_RETURN, false);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenSelectGame);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxBack), 1);
    EXPECT_TRUE(RunTo(Menu::kScreenSelectGame));
}

TEST_F(MenuModule, StartGameLeadsToTheTeamsAndBackLeadsHomeStepByStep) {
    Menu::SetGame(Main::SelectGame::Drossifax);
    Open(Menu::kStartGamePage);
    ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    Press(SDLK_RETURN);
    ASSERT_TRUE(RunTo(Menu::kScreenTeams));
    Press(SDLK_ESCAPE);
    ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    // A game handed back on its set-up: Drossifax reopens on players; back leads
    // to the teams, then the page.
    End();
    Open(Menu::kStartPlayerSelection);
    ASSERT_TRUE(RunTo(Menu::kScreenPlayers));
    Press(SDLK_ESCAPE);
    ASSERT_TRUE(RunTo(Menu::kScreenTeams));
    Press(SDLK_ESCAPE);
    EXPECT_TRUE(RunTo(Menu::kScreenCarousel));
}

TEST_F(MenuModule, CreditsPaneLaysOutImagesTextsAndNameColumns) {
    OpenOnSelection();
    SpriteSheet sheet("Textures/menu/credits.ssht");
    Common::Names::List names("Text/special_thanks.names");
    WaitForLoads();
    ASSERT_GT(names.Length(), 3);
    const SpriteFrame* image = sheet.GetSpriteFrame("pane/pennet");
    ASSERT_NE(image, nullptr);
    int h = image->record->height;

    auto measure = [&](Menu::Elements::CreditsPane& pane) {
        EXPECT_EQ(pane.GetHeight(), 1080) << "before the first draw";
        if (brisvel::Render_BeginFrame()) {
            brisvel::RenderScene scene;
            scene.beginScene(brisvel::gIdentityMatrix);
            pane.Draw(&sheet, 0);
            scene.endScene();
            brisvel::Render_EndFrame();
        }
        return pane.GetHeight();
    };
    Menu::Elements::CreditsPane empty;
    EXPECT_EQ(measure(empty), 0);
    // The last row, an image, has 408 above it.
    Menu::Elements::CreditsPane lone;
    lone.AddImage("pane/pennet");
    EXPECT_EQ(measure(lone), 408 + h);
    // Before a section title 408 too; before a role 108.
    Menu::Elements::CreditsPane titled, roled;
    titled.AddImage("pane/pennet");
    titled.AddText(Menu::Elements::kTextSectionTitle, "X");
    roled.AddImage("pane/pennet");
    roled.AddText(Menu::Elements::kTextRole, "X");
    int titledHeight = measure(titled), roledHeight = measure(roled);
    EXPECT_GT(titledHeight, 408 + h + 408);
    EXPECT_GT(roledHeight, 108 + h + 108);
    EXPECT_LT(roledHeight, 408 + h + 200);
    // An image before a name list: 108 above and 108 more below; the names
    // split into two columns, so the list is about half as tall as its names.
    Menu::Elements::CreditsPane listed;
    listed.AddImage("pane/pennet");
    listed.AddNameList(&names, Menu::Elements::kNameMedium);
    int listedHeight = measure(listed);
    int listHeight = listedHeight - (108 + h + 108);
    EXPECT_GT(listHeight, 0);
    int oneLine = 35 + 48 / 2;  // spacing and at least half the font's size
    EXPECT_GE(listHeight, (names.Length() / 2) * oneLine);
    EXPECT_LT(listHeight, (names.Length() / 2 + 3) * (35 + 2 * 48));
}

// The walk the players take: quote, title, selection, a random game with two pads.
TEST_F(MenuModule, WalkFromTheQuoteToARandomGame) {
    Attach();
    Attach();
    ASSERT_NO_FATAL_FAILURE(WalkFromTheQuote());
    for (int i = 0; i < 4; ++i) Press(SDLK_DOWN);
    Frames(40);
    ASSERT_EQ(Selection(Mgr())->GetCursor(), Menu::SelectGame::kItemRandomGame);
    Press(SDLK_RETURN);
    ASSERT_EQ(Mgr()->GetTarget(), Menu::kResultStartGame);
    int left = 0;
    for (int i = 1; i <= 60 && !left; ++i)
        if (Frame()) left = i;
    ASSERT_GT(left, 0);
    Main::SelectGame::Game game = Menu::GetGame();
    EXPECT_EQ(Main::SelectGame::GetNextGame(), game);
    ASSERT_TRUE(game == Main::SelectGame::Drossifax || game == Main::SelectGame::Skelvanti ||
                game == Main::SelectGame::SecretGame || game == Main::SelectGame::Zonq)
        << game;
    const Common::Session::Data* s = Common::Session::Get();
    EXPECT_EQ(s->randomGame, 1);
    if (game == Main::SelectGame::Drossifax || game == Main::SelectGame::Skelvanti) {
        // Word by word: two players on pads 0 and 1, on either side.
        for (int k = 0; k < 2; ++k) {
            const Common::Session::Player& p = s->players[k];
            EXPECT_EQ(p.type, Common::Session::kPlayerWholeController);
            EXPECT_EQ(p.side, k ? Common::Session::kSideRight : Common::Session::kSideLeft);
            EXPECT_EQ(p.controller, k);
            EXPECT_GE(p.character, 0);
            EXPECT_LT(p.character, game == Main::SelectGame::Skelvanti ? 7 : 4);
            EXPECT_TRUE(p.technique == 0 || p.technique == 1);
            EXPECT_EQ(p.jumps, 7);
            EXPECT_EQ(p.luck, 0);
        }
        for (int k = 2; k < 4; ++k) {
            EXPECT_EQ(s->players[k].side, Common::Session::kSideNone);
            EXPECT_EQ(s->players[k].controller, -1);
            EXPECT_EQ(s->players[k].character, -1);
            EXPECT_EQ(s->players[k].jumps, 7);
        }
        EXPECT_NE(s->teamWords[0], s->teamWords[1]);
        EXPECT_EQ(s->teamWords[2], 0u);
        EXPECT_EQ(s->teamWords[3], 1u);
        EXPECT_EQ(s->teamWords[4], 0u);
        EXPECT_EQ(s->teamWords[5], 0u);
        EXPECT_NE(s->drossifaxArena, 5u);
        EXPECT_LT(s->skelvantiArena, 5u);
        EXPECT_EQ(s->pennetArena, 0u);
        EXPECT_EQ(s->tambloEditorLaunch, 0);
    }
}

TEST_F(MenuModule, BackersRollReachesItsEndAndBackLeadsToTheSelection) {
    OpenOnSelection();
    for (int i = 0; i < 6; ++i) Press(SDLK_DOWN);
    Frames(40);
    Press(SDLK_RETURN);
    ASSERT_TRUE(RunTo(Menu::kScreenBackers));
    auto* backers = static_cast<Menu::Backers::Screen*>(Mgr()->GetScreen(Menu::kScreenBackers));
    drawing = false;  // the pane keeps the height it measured
    float limit = float(backers->GetPane().GetHeight() + 1130);
    ASSERT_GT(limit, 3000.0f) << "the names were measured";
    Key(SDLK_DOWN, true);  // held: the roll speeds up
    int frames = 0;
    while (!backers->AchievementGiven() && frames < 3000) {
        Frame();
        ++frames;
        EXPECT_GE(backers->GetScroller().GetScroll(), -limit);
    }
    Key(SDLK_DOWN, false);
    ASSERT_TRUE(backers->AchievementGiven());
    EXPECT_EQ(backers->GetScroller().GetScroll(), -limit);
    EXPECT_GT(frames, int(1.0f / 0.016f)) << "the roll waits a second first";
    Frames(10);
    EXPECT_EQ(backers->GetScroller().GetScroll(), -limit) << "it stays at the end";
    Press(SDLK_ESCAPE);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxBack), 1);
    EXPECT_TRUE(RunTo(Menu::kScreenSelectGame));
}

// The two notices in front of a game, opened from its page: back returns to
// the page, "Yes" to motion pads opens the settings with the session's flag
// set, "No" (where the cursor starts) starts the game, and the rumble
// notice's "Back" returns to the page; each answer with its own sound.
TEST_F(MenuModule, TheNoticesAnswerBackYesAndNoEachWithItsSound) {
    struct Case {
        const char* what;
        int notice;
        std::vector<SDL_Keycode> keys;
        int result;
        Menu::Sfx sound;
        bool dualShock;
    } cases[] = {
        {"motion pads, back", Menu::kScreenDualshocks, {SDLK_ESCAPE}, Menu::kScreenCarousel, Menu::kSfxBack, false},
        {"motion pads, yes", Menu::kScreenDualshocks, {SDLK_UP, SDLK_RETURN}, Menu::kScreenSettings, Menu::kSfxSelect,
         true},
        {"motion pads, no", Menu::kScreenDualshocks, {SDLK_RETURN}, Menu::kResultStartGame, Menu::kSfxSelectGame,
         false},
        {"no rumble, back", Menu::kScreenNoRumble, {SDLK_ESCAPE}, Menu::kScreenCarousel, Menu::kSfxBack, false},
        {"no rumble, its button", Menu::kScreenNoRumble, {SDLK_RETURN}, Menu::kScreenCarousel, Menu::kSfxSelect,
         false},
    };
    const Menu::Sfx answers[] = {Menu::kSfxBack, Menu::kSfxSelect, Menu::kSfxSelectGame};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu::SetGame(Main::SelectGame::Pennet);
        Common::Session::Get()->dualShock = 0;
        Open(Menu::kStartGamePage);
        // The game's page, as when its checks call for the notice.
        auto* page = new ScriptedScreen;
        delete Mgr()->ReplaceScreen(Menu::kScreenCarousel, page);
        ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
        page->answer = c.notice;
        ASSERT_TRUE(RunTo(c.notice));
        for (SDL_Keycode key : c.keys) {
            ASSERT_EQ(Mgr()->GetTarget(), c.notice) << "answered early";
            Press(key);
        }
        EXPECT_EQ(Mgr()->GetTarget(), c.result);
        for (Menu::Sfx sfx : answers) EXPECT_EQ(Snd()->PlayCount(sfx), sfx == c.sound ? 1 : 0) << sfx;
        EXPECT_EQ(Common::Session::Get()->dualShock, c.dualShock ? 1 : 0);
        End();
    }
}
