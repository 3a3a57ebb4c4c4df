#include "Launcher.h"

#include "Input.h"
#include "Save.h"
#include "SelectGame.h"
#include "brisvel/kernel/Kernel.h"

namespace Launcher {

namespace {
int selectedGame = 1;
int buttonDelay = 0;
bool shouldExit = false;
}  // namespace

void Begin() {
    shouldExit = false;
    selectedGame = 1;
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
    Common::Input::Update(1.0f / 60.0f);
    if (buttonDelay > 0) {
        --buttonDelay;
        return shouldExit;
    }
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonUp)) setGame(selectedGame - 1);
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonDown)) setGame(selectedGame + 1);
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonConfirm) && Common::Save::HasLoaded()) Choose();
    // Motion controllers: held buttons move with a delay between steps.
    for (int controller = 0; controller < 7; ++controller) {
        if (!Common::Move::Active(controller)) continue;
        Common::Move::SetColor(controller, 1.0f, 0.0f, 0.0f);
        if (Common::Move::GetButtonHeld(controller, Common::Move::Button(0x80))) {
            setGame(selectedGame - 1);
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

void Draw() {}

void setGame(int game) {
    while (game < 0) game += 10;
    while (game > 9) game -= 10;
    selectedGame = game;
}

int getGame() { return selectedGame; }

}  // namespace Launcher
