/*
 * Runs the game-picker screen from file-scope state: the selected index (0 to 9), an exit flag and
 * a countdown that blocks input. Begin resets that state and starts input. Update reads the
 * buttons once per frame and returns true once a game has been chosen. Draw lists ten names and
 * marks the selected one, and End shuts input down. A game can be chosen only after the save data
 * has loaded.
 */
#include "Launcher.h"

#include "Input.h"
#include "Save.h"
#include "SelectGame.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextRenderer.h"

namespace Launcher {

namespace {
int selectedGame = 1;
int buttonDelay = 0;
bool shouldExit = false;
}  // namespace

void Begin() {
    shouldExit = false;
    selectedGame = 1;
    // The first ten updates after Begin read no buttons.
    buttonDelay = 10;
    brisvel::Kernel_Log("Launcher: Input::Init");
    Common::Input::Init();
}

void End() {
    brisvel::Kernel_Log("Launcher: Input::Shutdown");
    Common::Input::Shutdown();
}

namespace {
void Choose() {
    Main::SelectGame::SelectNextGame(Main::SelectGame::Game(selectedGame));
    shouldExit = true;
}
}  // namespace

bool Update() {
    // Input always advances by a fixed 1/60 s, whatever time really passed.
    Common::Input::Update(1.0f / 60.0f);
    if (buttonDelay > 0) {
        --buttonDelay;
        // While counting down, no button is read, but a choice that was already made is still
        // reported.
        return shouldExit;
    }
    // setGame wraps the index, so Up at 0 selects 9.
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonUp)) setGame(selectedGame - 1);
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonDown)) setGame(selectedGame + 1);
    // A confirm press before the save has loaded is dropped, not queued.
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonConfirm) && Common::Save::HasLoaded()) Choose();
    // Motion controllers: held buttons move with a delay between steps.
    for (int controller = 0; controller < 7; ++controller) {
        if (!Common::Move::Active(controller)) continue;
        // Every active controller among 0 to 6 is lit red on each update that reads input.
        Common::Move::SetColor(controller, 1.0f, 0.0f, 0.0f);
        if (Common::Move::GetButtonHeld(controller, Common::Move::Button(0x80))) {
            setGame(selectedGame - 1);
            // Held buttons repeat, with one step every 21 updates: this one plus the 20 that are
            // skipped.
            buttonDelay = 20;
        }
        if (Common::Move::GetButtonHeld(controller, Common::Move::Button(0x40))) {
            setGame(selectedGame + 1);
            buttonDelay = 20;
        }
        if (Common::Move::GetButtonHeld(controller, Common::Move::Button(0x80000)) && Common::Save::HasLoaded()) Choose();
    }
    return shouldExit;
}

void Draw() {
    using namespace brisvel;
    RenderScene scene;
    ProjectionMatrix projection;
    // The projection makes text coordinates frame pixels on a 1920 x 1080 frame.
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(gIdentityMatrix);
    {
        TextRenderer text(Font_GetDefaultFont(), 24.0f);
        for (int id = 0; id < 10; ++id)
            text.drawf(80.0f, 80.0f + 40.0f * float(id), "%s%s", id == selectedGame ? "> " : "",
                       Main::SelectGame::GameName(id));
        // The save state goes below the list (its ten rows reach down to 440).
        text.drawf(10.0f, 480.0f, "%s", Common::Save::HasLoaded() ? "Loaded save data." : "Waiting for load");
        text.flush();
    }
    scene.endScene();
}

void setGame(int game) {
    while (game < 0) game += 10;
    while (game > 9) game -= 10;
    // Values wrap by tens, so -1 becomes 9 and 10 becomes 0.
    selectedGame = game;
}

int getGame() { return selectedGame; }

}  // namespace Launcher
