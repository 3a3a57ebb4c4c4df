/*
 * A plain screen that fills with the chosen game's colour and shows a heading looked up from its
 * id. On back it returns the screen that BackFrom picks for that id and game.
 */
#include "menu/screens/Pending.h"

#include "common/Input.h"
#include "common/SharedRender.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/elements/Elements.h"

namespace Menu {
namespace Pending {

// Games 0 to 3 count as chosen. Tamblo's set-up road runs teams, arena, players, while the other
// games run teams, players, arena, so back from arena and from players depends on the game.
int Screen::BackFrom(int screen, int game) {
    bool tamblo = game == Main::SelectGame::Tamblo;
    bool oneGame = game >= 0 && game <= 3;
    switch (screen) {
        case kScreenSettings: return oneGame ? kScreenCarousel : kScreenSelectGame;
        case kScreenTeams: return kScreenCarousel;
        case kScreenArena: return tamblo ? kScreenTeams : kScreenPlayers;
        case kScreenEditorList: return kScreenCarousel;
        case kScreenPlayers: return tamblo ? kScreenArena : kScreenTeams;
        case kScreenCalibrate: return kScreenSettings;
        case kScreenCalibrateEditor: return kScreenCarousel;
        default: return kScreenSelectGame;
    }
}

int Screen::Update(float, Sound* sound) {
    if (Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) {
        if (sound) sound->Play(kSfxBack);
        return BackFrom(id, GetGame());
    }
    return kResultBaseStay;
}

void Screen::Draw(float fade, SpriteSheet* sheet) {
    Main::SelectGame::Game game = GetGame();
    brisvel::RealColor color = game >= 0 && game <= 3 ? GetGameColor(game) : brisvel::RealColor{1, 1, 1, 1};
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), color);
    // Indexed by id, which must be below kScreenCount; a null entry falls back to the Options
    // heading.
    static const char* const kKeys[kScreenCount] = {nullptr,     nullptr,   nullptr,      nullptr,
                                                    "Options",   "Teams",   "SelectArena", "CreateArena",
                                                    "Players",   nullptr,   "Options",   "Options"};
    Elements::Title::Draw(game, kKeys[id] ? kKeys[id] : "Options", fade);
    Elements::DrawFrame(sheet, "velmorack_logo/velmorack_logo", 1500.0f, 87.0f);
}

}  // namespace Pending
}  // namespace Menu
