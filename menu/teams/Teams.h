// The team set-up screen: every connected controller is a row; each player
// pushes their picture onto the left or right team or leaves it in the middle,
// a controller may be shared by two players where the game allows it, and the
// teams and their colours go to the session before the next step.
#pragma once

#include "common/Session.h"
#include "brisvel/kernel/Types.h"
#include "menu/Screen.h"
#include "menu/elements/ColorSelect.h"

namespace Menu {
namespace Teams {

using Common::Session::PlayerType;
using Common::Session::Side;

// One playing position of a row.
class Player {
public:
    void Setup(PlayerType type, Side side, bool activated);
    void Update(float dt, int controller, Sound* sound, Elements::ColorSelect* colors);
    void Draw(SpriteSheet* sheet, int controller, float y) const;
    void PreTransition() { appear = 1.0f; }
    void SetActivated(bool a) { activated = a; }
    // Its side while activated, else 0.
    Side GetSide() const { return activated ? side : Common::Session::kSideNone; }
    PlayerType GetType() const { return type; }
    bool IsActivated() const { return activated; }
    float GetPosition() const { return position; }

private:
    friend class Controller;
    PlayerType type = Common::Session::kPlayerWholeController;
    Side side = Common::Session::kSideNone;
    float position = 0.0f;
    float appear = 0.0f;
    bool activated = false;
};

// One controller row: the whole controller and its two halves.
class Controller {
public:
    Controller() { Setup(-1); }
    void Setup(int index);
    void AddPlayer(PlayerType type, Side side);
    void _ToggleSplit();
    void Update(float dt, bool sharingAllowed, Sound* sound, Elements::ColorSelect* colors);
    void Draw(SpriteSheet* sheet, float yOffset) const;
    void PreTransition();
    void SetY(float v) { y = v; }
    const Player& GetPlayer(int i) const { return players[i]; }
    bool GetConnected() const;
    bool GetSplit() const { return split; }
    int GetIndex() const { return index; }

private:
    int index = -1;
    float y = 0.0f;
    bool split = false;
    Player players[3];
};

class Screen : public Menu::Screen::Screen {
public:
    Screen();
    ~Screen() override;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void ClearControllers();
    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

    void _CheckControllerSetup();
    void _SaveSession(Common::Session::Teams value);
    bool _AnySplit() const;

    const Controller& GetRow(int i) const { return rows[i]; }
    bool GetTeamsValid() const { return teamsValid; }
    float GetWarning() const { return warning; }
    const Elements::ColorSelect& GetColors() const { return colors; }

private:
    SpriteSheet* sheet = nullptr;
    brisvel::RealColor fieldColor = {};
    const char* teamNames[2] = {};
    brisvel::Color32 teamColors[4] = {};
    const char* emblem = nullptr;
    float emblemX = 0.0f, emblemY = 0.0f;
    const char* warningKey = nullptr;
    bool sharingAllowed = false;
    bool pairsAllowed = false;
    Controller rows[4];
    bool teamsValid = false;
    float warning = 0.0f;
    float flagPhase = 0.0f;
    Elements::ColorSelect colors;
    float shareBlend = 0.0f;
};

}  // namespace Teams
}  // namespace Menu
