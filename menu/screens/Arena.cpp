#include "menu/screens/Arena.h"

#include <initializer_list>

#include "common/Input.h"
#include "common/Save.h"
#include "common/Session.h"
#include "menu/Menu.h"
#include "menu/Screen.h"

namespace Menu {
namespace Arena {

bool Screen::AnyUserArena() {
    for (const Common::Save::TambloArenaSlot& slot : Common::Save::Get()->arenaSlots)
        if (slot.cells[0].type != 0) return true;
    return false;
}

int Screen::ConfirmingPad() {
    for (int pad : {0, 1, 2, 3, int(Common::Input::kKeyboardPad)})
        if (Common::Input::ButtonPressed(pad, Common::Input::kButtonConfirm)) return pad;
    return -1;
}

int Screen::AdvanceToEditor() {
    const Common::Save::Game* save = Common::Save::Get();
    if (AnyUserArena()) return kScreenEditorList;
    Common::Session::Data* s = Common::Session::Get();
    Main::SelectGame::Game game = GetGame();
    switch (game) {
        case Main::SelectGame::Drossifax: s->drossifaxArena = 0; break;
        case Main::SelectGame::Pennet: s->pennetArena = 0; break;
        case Main::SelectGame::Skelvanti: s->skelvantiArena = 0; break;
        case Main::SelectGame::Tamblo: s->tambloLevel = 0; break;
        default: break;
    }
    s->tambloEditorLaunch = 1;
    // The keyboard counts too, so that the calibration on the way listens
    // to the controller that is really there.
    int pad = ConfirmingPad();
    s->confirmingController[0] = 0;
    if (pad >= 0) s->confirmingController[0] = s->confirmingController[1] = brisvel::u32(pad);
    return save->tambloFlagA ? kResultStartGame : kScreenCalibrateEditor;
}

}  // namespace Arena
}  // namespace Menu
