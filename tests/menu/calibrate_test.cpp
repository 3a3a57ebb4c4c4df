// The picture calibration on screens 10 and 11, driven frame by frame on a
// menu whose current screen ignores input: bounds of the scale, a second of
// holding confirm, the results of each screen, and runs with only the
// keyboard or with the confirming pad pulled out.
#include "MenuHarness.h"
#include "menu/screens/Calibrate.h"

using namespace menutest;

namespace {

// Each test starts with Tamblo selected, the menu opened on start game selection, and the current
// screen swapped for a bare Screen, so key and pad input reaches only the calibration screen being
// run.
class CalibrateScreen : public MenuModule {
protected:
    void SetUp() override {
        MenuModule::SetUp();
        // When the base setup reports the module skipped, nothing is opened or replaced.
        if (IsSkipped()) return;
        Menu::SetGame(Main::SelectGame::Tamblo);
        Open(Menu::kStartGameSelection);
        // The current screen takes no input, so keys and pads reach only the
        // calibration run below.
        int current = Mgr()->GetCurrent();
        // ReplaceScreen hands back the screen it displaced, and this fixture deletes it.
        delete Mgr()->ReplaceScreen(current, new Menu::Screen::Screen);
    }
    // The cast is unchecked, so id must name one of the two calibration screens.
    Menu::ScreenCalibrate::Screen* Calibrate(int id) {
        return static_cast<Menu::ScreenCalibrate::Screen*>(Mgr()->GetScreen(id));
    }
    // Runs the screen until it answers something other than stay; that answer
    // and the frames it took (or kResultBaseStay after `frames`).
    int Run(Menu::ScreenCalibrate::Screen* screen, int frames, int* taken = nullptr) {
        // Counting from 1 makes `taken` the number of frames including the one that answered. An
        // answer on the 60th frame gives 60. Each frame steps input first, then updates the screen
        // with a fixed 1/60 s.
        for (int i = 1; i <= frames; i++) {
            Frame();
            int result = screen->Update(1.0f / 60.0f, Snd());
            if (result != Menu::kResultBaseStay) {
                if (taken) *taken = i;
                return result;
            }
        }
        return Menu::kResultBaseStay;
    }
};

}  // namespace

TEST_F(CalibrateScreen, ScaleStaysWithinItsBoundsAndRightWinsOverLeft) {
    auto* screen = Calibrate(Menu::kScreenCalibrate);
    Common::Save::Get()->tambloScreenScale = 1.0f;
    screen->Enter();
    Key(SDLK_RIGHT, true);
    Run(screen, 20);
    EXPECT_EQ(screen->GetScale(), 1.0f);
    Key(SDLK_RIGHT, false);
    Key(SDLK_LEFT, true);
    Run(screen, 100);
    EXPECT_NEAR(screen->GetScale(), 0.9f, 0.002f) << "a thousandth a frame";
    Run(screen, 300);
    EXPECT_EQ(screen->GetScale(), 0.7f);
    // Left is still held, and the scale rising shows that right is checked before left.
    Key(SDLK_RIGHT, true);  // both held: right first
    Run(screen, 10);
    EXPECT_GT(screen->GetScale(), 0.7f);
    Key(SDLK_RIGHT, false);
    Key(SDLK_LEFT, false);
}

// On both screens, 59 frames of confirm still answer stay, and releasing resets the count without
// saving. Down held 50 frames takes 0.8 to 0.75. Confirm then answers on exactly the 60th frame,
// with settings or start game depending on the screen, and stores the flag and the scale.
TEST_F(CalibrateScreen, FiftyNineHeldFramesSaveNothingSixtySaveAndLeave) {
    struct Case {
        int id;
        int result;
    } cases[] = {{Menu::kScreenCalibrate, Menu::kScreenSettings}, {Menu::kScreenCalibrateEditor, Menu::kResultStartGame}};
    for (const Case& c : cases) {
        auto* screen = Calibrate(c.id);
        Common::Save::Get()->tambloScreenScale = 0.8f;
        Common::Save::Get()->tambloFlagA = 0;
        screen->Enter();
        Key(SDLK_RETURN, true);
        EXPECT_EQ(Run(screen, 59), Menu::kResultBaseStay);
        EXPECT_EQ(screen->GetHoldFrames(), 59);
        Key(SDLK_RETURN, false);
        Run(screen, 1);
        EXPECT_EQ(screen->GetHoldFrames(), 0) << "the count starts again";
        EXPECT_EQ(Common::Save::Get()->tambloFlagA, 0);
        Key(SDLK_DOWN, true);
        Run(screen, 50);
        Key(SDLK_DOWN, false);
        Key(SDLK_RETURN, true);
        int taken = 0;
        EXPECT_EQ(Run(screen, 80, &taken), c.result);
        Key(SDLK_RETURN, false);
        Frame();
        EXPECT_EQ(taken, 60);
        EXPECT_EQ(Common::Save::Get()->tambloFlagA, 1);
        EXPECT_NEAR(Common::Save::Get()->tambloScreenScale, 0.75f, 0.002f);
    }
    // Ending the module and reloading the save reads both values back from storage, proving that
    // the confirm wrote them out.
    End();
    Common::Save::Init();
    Common::Save::Load();
    EXPECT_NEAR(Common::Save::Get()->tambloScreenScale, 0.75f, 0.002f) << "in config.ini";
    EXPECT_EQ(Common::Save::Get()->tambloFlagA, 1) << "in save.dat";
}

// Back's answer depends on the editor launch flag, the player types setting and whether arena slot
// 5 holds a user arena. Holding up first gives the screen a chance to move the scale, but back
// must leave the saved 0.9 exactly.
TEST_F(CalibrateScreen, BackFromEachScreenKeepsTheOldScale) {
    struct Case {
        int id;
        bool editorLaunch, playerTypes, userArena;
        int result;
    } cases[] = {
        {Menu::kScreenCalibrate, false, false, false, Menu::kScreenSettings},
        {Menu::kScreenCalibrateEditor, false, true, false, Menu::kScreenPlayers},
        {Menu::kScreenCalibrateEditor, false, false, false, Menu::kScreenArena},
        {Menu::kScreenCalibrateEditor, true, false, false, Menu::kScreenCarousel},
        {Menu::kScreenCalibrateEditor, true, false, true, Menu::kScreenEditorList},
    };
    for (const Case& c : cases) {
        Common::Save::Game* save = Common::Save::Get();
        save->tambloScreenScale = 0.9f;
        save->tambloPlayerTypes = c.playerTypes;
        // An obstacle in the first cell of slot 5 marks a user arena. With an editor launch, that
        // leads back to the editor list instead of the carousel.
        save->arenaSlots[5].cells[0].type = c.userArena ? Common::Save::kCellObstacle : 0;
        Common::Session::Get()->tambloEditorLaunch = c.editorLaunch;
        auto* screen = Calibrate(c.id);
        screen->Enter();
        Key(SDLK_UP, true);
        Run(screen, 30);
        Key(SDLK_UP, false);
        Key(SDLK_ESCAPE, true);
        // The streamed fields identify which row failed.
        EXPECT_EQ(Run(screen, 2), c.result) << c.id << c.editorLaunch << c.playerTypes << c.userArena;
        Key(SDLK_ESCAPE, false);
        Frame();
        EXPECT_EQ(save->tambloScreenScale, 0.9f);
    }
}

// Two pads are attached, and the session names pad 1 as the confirming one. While pad 1 is
// attached, B on pad 0 is ignored. Once pad 1 is detached, the same press answers settings in one
// frame.
TEST_F(CalibrateScreen, ListensToTheConfirmingPadAndToAnyWhileItIsAbsent) {
    Attach();
    Attach();
    auto* screen = Calibrate(Menu::kScreenCalibrate);
    Common::Session::Get()->confirmingController[1] = 1;
    screen->Enter();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(Run(screen, 1), Menu::kResultBaseStay) << "another pad while the confirming one is there";
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_B, false);
    Frame();
    pads[1].detach();
    Frame();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(Run(screen, 1), Menu::kScreenSettings) << "any pad once it is pulled";
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_B, false);
    Frame();

    // A keyboard-only run: the word names a pad that never was.
    Common::Session::Get()->confirmingController[1] = 3;
    screen->Enter();
    Key(SDLK_RETURN, true);
    EXPECT_EQ(Run(screen, 70), Menu::kScreenSettings);
    Key(SDLK_RETURN, false);
}
