// The arena editor: one pad moves a cursor over the 64 x 36-cell field,
// places, paints, deletes and undoes goals, obstacles and marsh tiles, moves
// the four player starts and the ball start, and saves the arena into its
// slot of the save record. It keeps its own object lists; the match's arena
// lists are not touched.
#pragma once

#include <string>
#include <vector>

#include "games/Tamblo/GamePad.h"
#include "games/Tamblo/Types.h"

class SpriteFrame;

namespace Tamblo {

class MainGame;
class Goal;
class Obstacle;
class Marshland;

struct Vector3 {
    float X = 0.0f, Y = 0.0f, Z = 0.0f;  // Z: the kind
    Vector3() = default;
    Vector3(float x, float y, float z) : X(x), Y(y), Z(z) {}
};

class LevelBuilder {
public:
    // The editable kinds; also the kinds of undo entries.
    enum Kind {
        kGoalTeam1 = 1, kGoalTeam2 = 2, kObstacle = 3, kMarsh = 4, kPlayer1 = 5, kPlayer4 = 8, kBall = 9,
    };
    enum { kUndoCapacity = 10000, kBlockedLength = 10 };

    LevelBuilder(MainGame* match, int playerNumber);
    ~LevelBuilder();
    LevelBuilder(const LevelBuilder&) = delete;
    LevelBuilder& operator=(const LevelBuilder&) = delete;

    void EnterLevelBuilder(Rectangle bounds);
    void Update(Rectangle bounds, float dt);
    void Draw();
    void DrawBackground();
    void LoadLevel();
    // Writes the slot and save.dat; false when the slot is not one of the
    // save record's or save.dat was not written (the slot in memory stays
    // written then).
    bool OutputToCode();
    void Undo(Rectangle area);
    void UndoLogic();
    void RemoveObjectFromUndoList(int kind, float x, float y);
    void TrimObjectList();
    bool InAnOkaySpot();
    void MoveIfAllowed(Vector2 delta);
    bool PutPlayerOrBallInOriginalPosition(int kind);
    void PlaceObjectLogic();
    void DeleteLogic();
    void ScrollThroughObjectsLogic();
    void MoveObjectLogic();
    void QuitWithoutSaving();

    GamePadState GetGamePadState() const;
    Vector2 direction() const;
    bool ButtonAHeld() const { return pad.buttons[GamePadState::kA] != 0; }
    bool ButtonBHeld() const { return pad.buttons[GamePadState::kB] != 0; }
    bool ButtonXHeld() const { return pad.buttons[GamePadState::kX] != 0; }
    bool ButtonL1Held() const { return pad.buttons[GamePadState::kL1] != 0; }
    bool ButtonR1Held() const { return pad.buttons[GamePadState::kR1] != 0; }
    bool ButtonL2Held() const { return pad.leftTrigger > 0.5f; }
    bool ButtonR2Held() const { return pad.rightTrigger > 0.5f; }

    // The confirming controller of the session (0 to 7; 0 for any other
    // value).
    static int ConfirmingController();

    MainGame* match;
    std::vector<Vector3> undoList;
    std::vector<Goal*> team1Goals, team2Goals;
    std::vector<Obstacle*> obstacles;
    std::vector<Marshland*> marshTiles;
    Vector2 players[4];
    const SpriteFrame* playerFrames[4] = {};
    Vector2 ballPosition{-999.0f, -999.0f};
    Vector2 ballOffset{15.0f, 15.0f};
    Vector2 playerOffset{-3.0f, -3.0f};
    bool startLatch = true;
    Vector2 moveDelta;
    Rectangle editArea{0.0f, 0.0f, kFieldWidth, kFieldHeight};
    brisvel::Color32 gridColour;
    const SpriteFrame* goalFrame = nullptr;
    const SpriteFrame* obstacleFrame = nullptr;
    const SpriteFrame* marshFrame = nullptr;
    const SpriteFrame* ballFrame = nullptr;
    const SpriteFrame* ballCursorFrame = nullptr;
    const SpriteFrame* lineFrame = nullptr;
    int playerNumber = 1;
    int kind = kGoalTeam1;
    Vector2 cursor;
    brisvel::Color32 pulseColour, playerCursorColour, objectCursorColour;
    bool pulseRising = false;
    brisvel::Color32 team1GoalColour, team2GoalColour, team1CursorColour, team2CursorColour, blockedColour;
    int countdown = 0, repeatDelay = 13, startDelay = 13, speedUpPeriod = 13, speedUpCounter = 0, fastDelay = 1;
    bool heldRight = false, heldLeft = false, heldDown = false, heldUp = false;
    int grid = kCellSize;
    int blockedCounter = 0, blockedLength = kBlockedLength;
    int undoRepeatCounter = 0;
    int r1Counter = 0, l1Counter = 0;
    bool r1Repeating = false, l1Repeating = false;
    int r1Delay = 60, l1Delay = 60;
    GamePadState pad;
    bool aLatch = true, deleteSoundLatch = true, r1Latch = true, l1Latch = true, xLatch = true, inputGuard = true;
    int icon = 0;
    std::string name;
    bool instructionsAtEntry = false;
    int pausingPad = 0;

private:
    void Pulse();
    void Editing();
    void PauseMenu(float dt);
    void OpenPopUp(int type);
    void StepKind(int by);
    bool Paused() const;
    int Footprint() const;
};

}  // namespace Tamblo
