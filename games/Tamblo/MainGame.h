// The match controller: owns every object of a match and runs the match
// state machine once per fixed step (3 countdown, 4 play, 5/6/7 game over).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "games/Tamblo/Ball.h"
#include "games/Tamblo/Colors.h"
#include "games/Tamblo/Human.h"
#include "games/Tamblo/LevelBuilder.h"
#include "games/Tamblo/Levels.h"
#include "games/Tamblo/Objects.h"
#include "games/Tamblo/SoundEffect.h"
#include "games/Tamblo/SpriteBatch.h"
#include "games/Tamblo/TambloGame.h"

namespace Common {
namespace PopUp {
class PopUp;
}
}  // namespace Common

namespace Tamblo {

// Update treats 5 to 7 as one range, so the two won states and the tie must stay consecutive.
enum MatchState { kStateCountdown = 3, kStatePlay = 4, kStateTeam1Won = 5, kStateTeam2Won = 6, kStateTie = 7,
                  kStateEditor = 8 };

// The one-shot sounds of the bank.
enum SoundSlot {
    kSndCatch, kSndWoosh1a, kSndWoosh1b, kSndWoosh2a, kSndWoosh2b, kSndEnterGoal, kSndPopEnd, kSndSteal1,
    kSndSteal2, kSndTackle, kSndTackleRumble, kSndChirp, kSndThrow1, kSndThrow2, kSndThrow3, kSndThrow4,
    kSndWallHit1, kSndWallHit2, kSndWallHit3, kSndWallHit4, kSndWallHitInner, kSndGather, kSndInterception,
    // The count is fixed at 32, above the 27 named slots, so the sound bank has spare entries.
    // kSoundFiles holds one name per named slot.
    kSndCrowd, kSndStats, kSndCantPlace, kSndEditorSelect, kSoundSlotCount = 32,
};
enum LoopSlot { kLoopInGoal, kLoopAmbience, kLoopOneTeam, kLoopTwoTeam, kLoopPostGame, kLoopTaunt, kLoopEditor,
                kLoopCount };

extern const char* const kSoundFiles[kSndEditorSelect + 1];

class MainGame : public GameMode {
public:
    // kSegmentsPerGoal is 15 x 15: CreateGoalFillers makes 225 fillers for each goal.
    enum { kGameOverBlocks = 12800, kSegmentsPerGoal = 225 };

    MainGame(TambloGame* game, bool editorLaunch);
    ~MainGame() override;
    MainGame(const MainGame&) = delete;
    MainGame& operator=(const MainGame&) = delete;

    void Update(Rectangle bounds, float dt) override;
    void Draw() override;
    void Enter(Point size) override;
    void Exit() override;
    void DrawOverlay();
    // The post-game texts, drawn after the sprite batch.
    void DrawTexts();
    void ResetGame();
    void RemoveMainGameObjects(bool all);
    void CreateHumans();
    void CreateBall();
    void SetPlayersAndBallToStart();
    void VibrationToZeroAllPlayer();
    int PostGamePosModifier(const Human* human) const;
    void Restart();
    void PressAToReset();
    void PreGame2Logic();
    void PausePopUpLogic(float dt);

    // Arenas.
    void CreateLevel(int arena);
    void CreateRandomLevel();
    void CreateGoalFillers();

    // Collisions and possession.
    void HumansHoldingBallLogic();
    void BallLogic();
    void CheckCollision();
    bool InGoalZone(const Human* human) const;
    bool DoIIntersectWithAnObstacle(const Rectangle& r) const;
    void LoseBall(Human* robbed, Human* stealer);
    bool Tackle(Human* victim, Human* tackler);

    // Goals.
    void FillGoalLogic();
    void GameOverLogic();
    void MoveGoals();

    // Sound.
    void LoadSounds();
    void InitSounds();
    void InGoalSoundLogic();
    void LateGameSoundLogic();
    void EnterGoalSoundLogic();

    // Effects.
    void CreateRandomBackgroundBlock();
    void BackgroundBlockLogic();
    void CreateNonRandomBackgroundBlock(Vector2 position, brisvel::Color32 colour);
    void RemoveBackgroundBlock(BackgroundBlock* block);
    bool BackgroundBlockIsPositionTaken(Point cell) const;
    bool BackgroundBlockIsPositionTakenSameColorLast5(Point cell, brisvel::Color32 colour) const;
    void AddBackgroundBlock(Point cell, brisvel::Color32 colour);
    void CreateBackgroundBlockGameOverSet(int ring, brisvel::Color32 colour);
    void BackgroundBlockGameOverLogic();
    void CreateFoxTrax(Vector2 position, double speed, bool held, bool fromBall, Vector2 velocity);
    void RemoveFoxTrax(FoxTrax* trax);
    void CreateBallCreationParticles(Ball* ball);
    void CreateStealBallParticles(Human* human);
    void CreateExplosionParticles(Vector2 position, brisvel::Color32 colour);
    void CreateGoalFillerParticles(GoalFiller* filler);
    void RemoveBallCreationParticle(BallCreationParticle* p);
    void RemoveStealBallParticle(StealBallParticle* p);
    void RemoveExplosionParticle(ExplosionParticle* p);
    void RemoveGoalFillerParticle(GoalFillerParticle* p);

    // Post-game.
    void PostGameLogic();
    void StatsPossessionLogic();
    void StatenIslandTrophyLogic();
    void ProcessBirthdayTrophy();
    // The local date: month 0 to 11 and day of the month; false when it cannot
    // be read. Tests set dateSource to give a date of their own.
    typedef bool (*DateSource)(int* month, int* day);
    static DateSource dateSource;
    static bool LocalDate(int* month, int* day);

    // Helpers shared by the objects.
    const SpriteFrame* LoadTexture(const char* name) const;
    SoundEffect& Sound(SoundSlot slot) { return sounds[slot]; }
    // Any team number other than 1 selects team 2's lists.
    std::vector<GoalFiller*>& Fillers(int team) { return team == 1 ? team1Fillers : team2Fillers; }
    std::vector<Goal*>& Goals(int team) { return team == 1 ? team1Goals : team2Goals; }
    std::vector<Human*>& Team(int team) { return team == 1 ? team1Players : team2Players; }
    void Shake() {
        // A shake that is still running is not restarted or extended; the counter is reset to 4
        // only once it has fallen below 1.
        if (shakeCounter < 1) shakeCounter = 4;
    }
    Vector2 ShakeOffset() const { return Vector2(shakeX, shakeY); }

    static MainGame* current;
    static const Point DefaultStatsBGSize;

    TambloGame* game;
    // Uses the numbering of Levels: -1 is none, 0 to 7 are built in and 8 and up are user slots.
    int arena = 0;
    // Only built-in arenas set the name, so a user arena keeps the previous name.
    std::string arenaName = "New York";
    // Enter replaces both values with the size it is given.
    Point screenSize{kFieldWidth, kFieldHeight}, halfSize{kFieldWidth / 2, kFieldHeight / 2};
    Ball* ball = nullptr;
    std::vector<Human*> allPlayers;
    Human* player1 = nullptr;
    Human* player2 = nullptr;
    Human* player3 = nullptr;
    Human* player4 = nullptr;
    Colors colours;
    float fillRate = 0.222f;
    float speedScale = 0.85f;
    int segmentsPerGoal = kSegmentsPerGoal;
    // Steps before background blocks start appearing.
    int floorBlockCountdown = 10;
    float team1Score = 0.0f, team2Score = 0.0f, team1TauntScore = 0.0f, team2TauntScore = 0.0f;
    bool inGoal = false;
    // Counted in steps. Each countdown digit lasts 60 steps, and ResetGame restores countdown from
    // countdownLength.
    int countdown = 240, countdownLength = 240;
    std::unique_ptr<Sprite> digits[4];
    Sprite* currentDigit = nullptr;
    // One flag per countdown digit, so each digit's sound plays once.
    bool countdownPlayed[4] = {};
    std::unique_ptr<Sprite> masks[4];
    std::unique_ptr<Sprite> statsBackground;
    // Starts 385 units above the top, just above the 383-unit stats background.
    Vector2 statsPosition{285.0f, -385.0f};
    Vector2 statsOffset;
    float statsTargetY = 168.0f;
    // Holds a MatchState value.
    int state = kStateCountdown;
    float shakeX = 0.0f, shakeY = 0.0f;
    // Counts down every Update step and is floored at -1000.
    int shakeCounter = 0;
    bool ballGathered = false;
    int postGameSteps = 0;
    bool paused = false;
    int pausingPad = 0;
    std::unique_ptr<LevelBuilder> editor;
    // A pop-up opened or closed in this frame: the frame's presses are used,
    // later steps of the same frame neither reopen nor answer a pop-up.
    bool framePressUsed = false;
    float inGoalVolumeCap = 0.28f;
    int statsDelay = 130;
    int consecutivePasses = 0, passThreshold = 5;
    bool enterGoalLatch = true;
    // Counts only the play steps that were not paused.
    brisvel::u32 playSteps = 0;
    bool tauntingThisStep = false, tauntLoopPlaying = false;
    SoundEffect sounds[kSoundSlotCount];
    SoundEffectInstance loops[kLoopCount];
    std::vector<Ball*> balls;
    std::vector<Human*> team1Players, team2Players;
    std::vector<Goal*> team1Goals, team2Goals;
    std::vector<Obstacle*> obstacles;
    std::vector<GoalFillerParticle*> goalFillerParticles;
    std::vector<BackgroundBlock*> floorBlocks;
    std::vector<GoalFiller*> team1Fillers, team2Fillers;
    std::vector<FoxTrax*> ballTrails;
    std::vector<FoxTrax*> playerTrails;
    std::vector<StealBallParticle*> stealParticles;
    // Non-owning pointers into the gameOverBlocks pool; they are cleared, never deleted.
    std::vector<BackgroundBlockGameOver*> gameOverBlocksInUse;
    std::vector<BallCreationParticle*> ballCreationParticles;
    std::vector<ExplosionParticle*> explosionParticles;
    std::vector<Marshland*> marshTiles;
    std::vector<PostGameObject*> postGameObjects;
    Vector2 playerStarts[4];
    Vector2 ballStart;
    bool leave = false;
    // At most one pop-up at a time, owned here. It is deleted when it closes, in Exit and in the
    // destructor.
    Common::PopUp::PopUp* popUp = nullptr;
    std::unique_ptr<BackgroundBlockGameOver[]> gameOverBlocks;
    int gameOverBlocksUsed = 0;
    float waveRing = 0.0f;
    bool waveToggle = false;
    bool editorLaunch = false;
    // CreateLevel reads a save slot when this is set and the built-in table otherwise, whatever
    // number it is given.
    bool customArena = false;
    // Post-game.
    bool showField = true, showPlayers = true;
    int ferryWindow[2] = {0, 0};
    Goal* ferryGoal[2] = {nullptr, nullptr};
    bool ferrySuccess[2] = {false, false};
    bool tauntWin[2] = {false, false};
    // Trophies unlocked so far: (achievement, controller) (tests).
    std::vector<std::pair<int, int>> trophies;
    // Two entries per team: team t uses indices 2t and 2t + 1.
    float actionsPerMinute[4] = {};
};

}  // namespace Tamblo
