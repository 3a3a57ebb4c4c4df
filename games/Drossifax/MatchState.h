// The match: its objects, the start countdown, the clock against the match length,
// the win by score limit, sudden death on a tie at time-up, the end-of-round timers
// and the pause hooks; the team scores and statistics; and the gameplay mode that
// steps it all in a fixed order.
#pragma once

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/SoundManager.h"

namespace Drossifax {

class Audio;
class Camera;
class Gamepad;
class GameObject;
class Player;
class Room;
class Screen;

// The head-up display's state that the match flow sets and reads.
struct HudState {
    bool tallyVisible = false, countdownVisible = false, hudVisible = false, roundOver = false;
    bool timeUpShown = false, splashVisible = false, leftPopOn = false, rightPopOn = false, active = false;
    const char* bigMessage = nullptr;
    int nextRoundTimer = 0;
};

class GameStateManager {
public:
    static void Initialize();
    static void Finalize();
    static GameStateManager* m_Instance;

    GameStateManager();
    ~GameStateManager();
    GameStateManager(const GameStateManager&) = delete;
    GameStateManager& operator=(const GameStateManager&) = delete;

    void MakePlayers();
    void BeginUpdate();
    void Countdown();
    void IncTime();
    void DoTimeUp();
    void EndRound();
    void ShowWinScreen();
    void PauseGame();
    void UnpauseGame();
    void RumbleEveryone();
    void ConvertTime(int* a, int* b) const;
    int FighterCount() const;
    // The fighter of a slot, or none.
    Player* Fighter(int slot) const;

    brisvel::i32 characters[4] = {-1, -1, -1, -1};
    brisvel::u8 suddenDeath = 0;
    brisvel::u8 teams2v2 = 0;
    brisvel::i32 clock = 0;
    Gamepad* gamepads[4] = {};
    GameObject* players[4] = {};  // the fighters by slot
    GameObject* ball = nullptr;
    Room* room = nullptr;
    GameObject* playerFX = nullptr;
    brisvel::i32 endTimer = -1;
    brisvel::i32 clockShown = 0;
    brisvel::i32 clockStep = 0;
    brisvel::u8 timeUp = 0;
    brisvel::u8 ballDue = 0;
    brisvel::u8 playing = 0;
    brisvel::i32 minutes = 1;
    Camera* camera = nullptr;
    HudState screen;         // the display's flags that the match flow sets and reads
    Screen* display = nullptr;  // the head-up display object
    Audio* audio = nullptr;
    brisvel::i32 ballCheckWarmup = 1;
    brisvel::i32 scoreLimit = 3;
    brisvel::u8 scoringOpen = 1;
    brisvel::u8 pauseAllowed = 0;
    brisvel::i32 ballCheckTimer = -1;
    brisvel::i32 countdownValue = 4;
    brisvel::u8 countdownActive = 0;
    brisvel::i32 countdownTimer = 0;
    struct Flash {
        brisvel::i32 counter = 0;
        float x = 0;
        brisvel::Color32 colour = 0;
    };
    Flash goalFlash;
    Flash ringOutFlash[4];
};

class ScoreManager {
public:
    static void Initialize();
    static void Finalize();
    static ScoreManager* m_Instance;

    ScoreManager() { ResetScores(); }
    // Words 0, 1 and 4 to 25 to 0, winner to -1; the sudden-death copies stay.
    void ResetScores();

    brisvel::i32 scores[2] = {0, 0};  // the right team, the left team
    brisvel::i32 suddenDeathScores[2] = {0, 0};
    brisvel::i32 goals[2] = {0, 0}, outs[2] = {0, 0}, ballSide[2] = {0, 0};
    brisvel::i32 ballSteps[4] = {}, spikedOuts[4] = {}, unused[4] = {}, recoveries[4] = {};
    brisvel::i32 winner = -1;  // 1 the right team, 2 the left team
};

class GameMode {
public:
    virtual ~GameMode() = default;
    virtual void EnterMode() {}
    virtual void ExitMode() {}
    virtual void Update() {}
    virtual void Draw() {}
    virtual void DrawHUD() {}
    virtual void DismissMenu() {}
};

class GameplayMode : public GameMode {
public:
    void EnterMode() override;
    void ExitMode() override;
    void Update() override;
    void Draw() override;
    void DrawHUD() override;
    void DismissMenu() override;

    void GameStep();
    void CheckCollisions();
    void CheckBallState();
    void UpdateTally();

    brisvel::i32 tallyFrames = 0;
};

// The room of an arena id (ids above 10 build the same room as 8 and 9).
Room* MakeRoom(int arena);
// The lagoon at dusk, whose rounds earn an achievement.
enum { kArenaFlatness = 7 };

}  // namespace Drossifax
