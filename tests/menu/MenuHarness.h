// The menu on the shared module fixture: a fresh save record in the test's
// per-user folder, the menu's own module state reset, and helpers that press
// keys and run the manager to a screen.
#pragma once

#include <sys/stat.h>

#include <fstream>

#include "../support/ModuleHarness.h"
#include "Save.h"
#include "menu/Manager.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/Screen.h"
#include "menu/screens/Title.h"

namespace menutest {

using testsupport::ModuleClock;

// A screen that answers a scripted result once it runs, and counts its entrances.
struct ScriptedScreen : Menu::Screen::Screen {
    int entered = 0;
    int updates = 0;
    int answer = Menu::kResultBaseStay;
    void Enter() override { ++entered; }
    int Update(float, Menu::Sound*) override {
        ++updates;
        int a = answer;
        answer = Menu::kResultBaseStay;
        return a;
    }
};

class MenuModule : public testsupport::ModuleFixture {
protected:
    MenuModule() : ModuleFixture(Main::SelectGame::Menu, "velmorack-menu-test") {}

    void ResetModule() override {
        Menu::ResetModule();
        Menu::Title::ResetEntrances();
    }

    // A test may end just after a screen asked for another sheet: its files
    // are read before the resource system stops.
    void TearDown() override {
        if (device) brisvel::Resource_Sync();
        ModuleFixture::TearDown();
    }

    // The per-user folder's save and settings files.
    std::string UserFile(const char* name) const { return userHome + "/velmorack-menu-test/" + name; }
    void WriteUserFile(const char* name, const std::string& bytes) {
        mkdir((userHome + "/velmorack-menu-test").c_str(), 0700);
        std::ofstream(UserFile(name), std::ios::binary) << bytes;
    }

    // Begins the menu on the given start screen with a fresh save record.
    void Open(Menu::StartScreen start = Menu::kStartQuote) {
        Common::Save::Init();
        Menu::SetStartScreen(start);
        Begin();
    }

    Menu::Manager* Mgr() { return Menu::GetManager(); }
    Menu::Sound* Snd() { return Mgr()->GetSound(); }

    // A key going down on one frame and up on the next.
    void Press(SDL_Keycode key) {
        Key(key, true);
        Frame();
        Key(key, false);
        Frame();
    }
    // A pad's button going down on one frame and up on the next.
    void Tap(int pad, SDL_GameControllerButton button) {
        pads[size_t(pad)].pushButton(button, true);
        Frame();
        pads[size_t(pad)].pushButton(button, false);
        Frame();
    }
    // Runs frames until the screen is current and fully visible; false when it
    // does not come within the frames given.
    bool RunTo(int screen, int frames = 200) {
        for (int i = 0; i < frames; ++i) {
            if (Mgr()->GetCurrent() == screen && Mgr()->GetFade() == 0.0f) return true;
            Frame();
        }
        return Mgr()->GetCurrent() == screen && Mgr()->GetFade() == 0.0f;
    }
    // Opens the menu on the opening quote and confirms through the quote and
    // the title onto the game selection.
    void WalkFromTheQuote() {
        Open(Menu::kStartQuote);
        ASSERT_TRUE(RunTo(Menu::kScreenQuote));
        Press(SDLK_RETURN);
        ASSERT_TRUE(RunTo(Menu::kScreenTitle));
        Press(SDLK_RETURN);
        ASSERT_TRUE(RunTo(Menu::kScreenSelectGame));
    }
    // Opens the menu and walks it to the game selection screen.
    void OpenOnSelection() {
        Open(Menu::kStartGameSelection);
        ASSERT_TRUE(RunTo(Menu::kScreenSelectGame));
    }
};

}  // namespace menutest
