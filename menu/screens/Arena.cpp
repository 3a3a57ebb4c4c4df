#include "menu/screens/Arena.h"

#include "common/Input.h"
#include "common/Save.h"
#include "common/Session.h"
#include "menu/Menu.h"
#include "menu/Screen.h"

namespace Menu {
namespace Arena {

int Screen::AdvanceToEditor() {
    const Common::Save::Game* save = Common::Save::Get();
    for (const Common::Save::TambloArenaSlot& slot : save->arenaSlots)
        if (slot.cells[0].type != 0) return kScreenEditorList;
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
    s->confirmingController[0] = 0;
    for (int pad = 0; pad < 4; ++pad)
        if (Common::Input::ButtonPressed(pad, Common::Input::kButtonConfirm)) {
            s->confirmingController[0] = s->confirmingController[1] = brisvel::u32(pad);
            break;
        }
    return save->tambloFlagA ? kResultStartGame : kScreenCalibrateEditor;
}

}  // namespace Arena
}  // namespace Menu
