/*
 * Keeps one object per screen id in a fixed table, built at startup and deleted together at the
 * end. Each frame, a fully visible current screen returns a result code. A valid screen id, a
 * re-enter or a start-game code becomes the target. Fade then rises toward 1, the switch happens
 * at full cover, and fade falls back to 0 on the new screen. The sprite sheet is swapped at that
 * full-cover moment, only when leaving or entering a screen with a sheet of its own. Music and the
 * loading screen's tint follow the current screen and the chosen game.
 */
#include "menu/Manager.h"

#include <initializer_list>

#include "common/Loading.h"
#include "common/Save.h"
#include "common/Session.h"
#include "common/SpriteSheet.h"
#include "brisvel/render/Render.h"
#include "menu/Menu.h"
#include "menu/screens/Arena.h"
#include "menu/screens/Calibrate.h"
#include "menu/screens/Credits.h"
#include "menu/screens/GameCarousel.h"
#include "menu/screens/HowToPlay.h"
#include "menu/screens/Notices.h"
#include "menu/screens/Players.h"
#include "menu/screens/Quote.h"
#include "menu/screens/SelectGame.h"
#include "menu/screens/Title.h"
#include "menu/settings/Screen.h"
#include "menu/teams/Teams.h"

namespace Menu {

namespace Screen {
// The base answer is not a screen id or an accepted result, so Manager::Update leaves the target
// where it is.
int Screen::Update(float, Sound*) { return kResultBaseStay; }
void Screen::Draw(float, SpriteSheet*) {}
}  // namespace Screen

namespace {
// These are the only screens whose sheet differs from the common one; SheetPath must list the same
// three.
bool OwnSheet(int screen) {
    return screen == kScreenHowToPlay || screen == kScreenCredits || screen == kScreenBackers;
}
}  // namespace

const char* Manager::SheetPath(int screen) {
    switch (screen) {
        case kScreenHowToPlay: return "Textures/menu/howtoplay.ssht";
        case kScreenCredits: return "Textures/menu/credits.ssht";
        case kScreenBackers: return "Textures/menu/backers.ssht";
        default: return "Textures/menu/common.ssht";
    }
}

Music Manager::MusicFor(int screen, int game) {
    switch (screen) {
        case kScreenQuote:
        case kScreenTitle: return kMusicNone;
        case kScreenSettings: return kMusicSettings;
        case kScreenCredits: return kMusicCredits;
        case kScreenBackers: return kMusicBackers;
        case kScreenCarousel:
        case kScreenTeams:
        case kScreenArena:
        case kScreenPlayers:
        case kScreenHowToPlay:
        case kScreenDualshocks:
        case kScreenNoRumble:
            // Screens on a game's set-up road play that game's track. A game outside the four main
            // ones falls back to the main theme.
            switch (game) {
                case Main::SelectGame::Drossifax: return kMusicDrossifax;
                case Main::SelectGame::Tamblo: return kMusicTamblo;
                case Main::SelectGame::Skelvanti: return kMusicSkelvanti;
                case Main::SelectGame::Pennet: return kMusicPennet;
                default: return kMusicMainTheme;
            }
        default: return kMusicMainTheme;
    }
}

int Manager::StartScreenFor(int start, int game, bool randomGame) {
    switch (start) {
        case kStartQuote: return kScreenQuote;
        // A random pick opens on game selection rather than the chosen game's page.
        case kStartGamePage: return randomGame ? kScreenSelectGame : kScreenCarousel;
        case kStartPlayerSelection:
            // The set-up screen that follows the game's page on its own road:
            // arenas for Tamblo, players for Drossifax and Skelvanti. Pennet
            // has no set-up screens, so it reopens on its page.
            switch (game) {
                case Main::SelectGame::Tamblo: return kScreenArena;
                case Main::SelectGame::Drossifax:
                case Main::SelectGame::Skelvanti: return kScreenPlayers;
                case Main::SelectGame::Pennet: return kScreenCarousel;
                default: return kScreenSelectGame;
            }
        // kStartGameSelection, and any start value not listed, opens on game selection.
        default: return kScreenSelectGame;
    }
}

Manager::Manager() {
    Common::Session::Data* session = Common::Session::Get();
    // The quote screen uses the common sheet, so this is the default sheet for every screen
    // without its own.
    sheetPath = SheetPath(kScreenQuote);
    sheet = new SpriteSheet(sheetPath);
    screens[kScreenQuote] = new Quote::Screen;
    screens[kScreenTitle] = new Title::Screen;
    screens[kScreenSelectGame] = new SelectGame::Screen;
    screens[kScreenCarousel] = new GameCarousel::Screen;
    screens[kScreenSettings] = new Settings::Screen;
    screens[kScreenTeams] = new Teams::Screen;
    screens[kScreenArena] = new Arena::Screen(false);
    screens[kScreenEditorList] = new Arena::Screen(true);
    screens[kScreenHowToPlay] = new HowToPlay::Screen;
    screens[kScreenCalibrate] = new ScreenCalibrate::Screen(false);
    screens[kScreenCalibrateEditor] = new ScreenCalibrate::Screen(true);
    screens[kScreenPlayers] = new Players::Screen;
    screens[kScreenCredits] = new Credits::Screen;
    screens[kScreenBackers] = new Backers::Screen;
    screens[kScreenDualshocks] = new EnableDualshocks::Screen;
    screens[kScreenNoRumble] = new NoRumble::Screen;

    int start = GetStartScreen();
    bool randomGame = session->randomGame != 0;
    current = StartScreenFor(start, GetGame(), randomGame);
    // Example: a random game with start set to the game page or game selection resets the game to
    // Menu. With start at the quote or player selection, the random pick stays.
    if (randomGame && start != kStartQuote && start != kStartPlayerSelection) SetGame(Main::SelectGame::Menu);
    // The random flag is consumed here, so only the menu run right after the pick sees it.
    session->randomGame = 0;
    if (OwnSheet(current)) SwitchSheet(current);
    screens[current]->Enter();
    target = current;
    // Starting fully covered makes the first screen fade in.
    fade = 1.0f;
    sound = new Sound;
    swapSheet = false;
}

Manager::~Manager() {
    delete sound;
    for (Screen::Screen*& screen : screens) {
        delete screen;
        screen = nullptr;
    }
    delete sheet;
}

Screen::Screen* Manager::ReplaceScreen(int id, Screen::Screen* screen) {
    // On a bad id or a null screen, the slot is left alone and null is returned. Otherwise the
    // caller takes ownership of the old screen.
    if (id < 0 || id >= kScreenCount || !screen) return nullptr;
    Screen::Screen* old = screens[id];
    screens[id] = screen;
    return old;
}

void Manager::SwitchSheet(int screen) {
    delete sheet;
    sheet = nullptr;
    if (brisvel::Render_BeginFrame()) brisvel::Render_EndFrame();
    sheetPath = SheetPath(screen);
    sheet = new SpriteSheet(sheetPath);
}

bool Manager::Update(float dt) {
    Common::Loading::LoadScreen* loading = Common::Loading::GetScreen();
    // The loading screen is told whether the menu is heading for the chosen game.
    if (loading) loading->Update(dt, target == kResultStartGame);

    // Screens get no logic while any cover remains, so input during a fade is not read by any
    // screen.
    if (fade == 0.0f) {
        int result = screens[current]->Update(dt, sound);
        // The stay codes and any out-of-range value leave the target unchanged.
        if ((result >= 0 && result < kScreenCount) || result == kResultReenter || result == kResultStartGame)
            target = result;
    }
    // A save state above 4 forces the title screen on every frame it holds.
    if (Common::Save::GetState() > 4) target = kScreenTitle;

    if (target == current) {
        // At 3 per second, a full cover clears in about a third of a second.
        fade -= 3.0f * dt;
        if (fade <= 0.0f) {
            fade = 0.0f;
            swapSheet = false;  // the sheet change is behind us
        }
    } else {
        // The start-game and re-enter codes are not below kScreenCount, so they never swap the
        // sheet.
        swapSheet = target < kScreenCount && (OwnSheet(current) || OwnSheet(target));
        fade += 3.0f * dt;
        if (fade > 1.0f) {
            if (target == kResultStartGame) {
                // Leaving for a game waits until fade passes 1.5, about another 1/6 s at full
                // cover. It then reports true with fade held at 1.
                if (fade <= 1.5f) return false;
                fade = 1.0f;
                return true;
            }
            if (target == kResultReenter) {
                // Re-enter keeps the same screen and calls its Enter again, so it fades back in
                // freshly entered.
                target = current;
                fade = 1.0f;
                swapSheet = false;
                screens[current]->Enter();
            } else {
                if (current == kScreenTitle && target == kScreenSelectGame) sound->RestartMusic();
                // A set-up begun from the game's page starts with empty rows;
                // one that comes back from a later step keeps them.
                if (current == kScreenCarousel && target == kScreenTeams)
                    if (auto* teams = dynamic_cast<Teams::Screen*>(screens[kScreenTeams])) teams->ClearControllers();
                // The sheet is replaced only at full cover, when nothing drawn with the old one is
                // visible.
                if (swapSheet) SwitchSheet(target);
                fade = 1.0f;
                current = target;
                screens[current]->Enter();
            }
        }
    }

    brisvel::RealColor tint = {0.0f, 0.0f, 0.0f, 1.0f};
    Music music = MusicFor(current, GetGame());
    // Only the four game tracks tint in the game's colour; the main theme and the other tracks
    // leave it black.
    if (music >= kMusicDrossifax && music <= kMusicPennet) tint = GetGameColor(GetGame());
    if (loading) loading->SetTint(tint);
    sound->Update(music, dt);
    return false;
}

void Manager::Draw() {
    screens[current]->Draw(fade, sheet);
    Common::Loading::LoadScreen* loading = Common::Loading::GetScreen();
    if (!loading) return;
    // During a sheet swap the loading screen gets twice the fade, so it is drawn more strongly
    // than the cover alone.
    if (fade > 0.0f && swapSheet)
        loading->Draw(2.0f * fade);
    else
        loading->Draw();
}

}  // namespace Menu
