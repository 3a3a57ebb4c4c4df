#include "menu/screens/Players.h"

#include "brisvel/kernel/Kernel.h"
#include "menu/Menu.h"

namespace Menu {
namespace Players {

int NumCharacters() {
    switch (GetGame()) {
        case Main::SelectGame::Skelvanti: return 8;
        case Main::SelectGame::Tamblo: return 3;
        case Main::SelectGame::Drossifax: return 4;
        default: brisvel::Kernel_Panic("Invalid game");
    }
}

}  // namespace Players
}  // namespace Menu
