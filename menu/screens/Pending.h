// The set-up screens not yet built (arena selection and the editor list) stand
// in the manager's table as plain screens for now: each shows the chosen
// game's colour with its heading, and back leads one step back along the
// screen's road, so that no road locks the menu.
#pragma once

#include "menu/Screen.h"

namespace Menu {
namespace Pending {

class Screen : public Menu::Screen::Screen {
public:
    explicit Screen(int id) : id(id) {}
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
    // The screen back leads to from screen id while the game is chosen.
    static int BackFrom(int id, int game);

private:
    int id;
};

}  // namespace Pending
}  // namespace Menu
