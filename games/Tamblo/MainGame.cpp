// The match controller's life and state machine: construction, entering and
// leaving a match, the fixed step of every state, the countdown, the pause and
// game-over pop-ups and restarts.
#include "games/Tamblo/MainGame.h"

#include <algorithm>

#include "Input.h"
#include "PopUp.h"
#include "Save.h"
#include "Session.h"
#include "Sound.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "menu/Menu.h"

namespace Tamblo {

// Set to this by the constructor, by Enter and by every Update, and cleared by the destructor only
// while it still points at the controller being destroyed, so a newer controller keeps it.
MainGame* MainGame::current = nullptr;
MainGame::DateSource MainGame::dateSource = nullptr;
// Restored onto the stats background by ResetGame, and used when Enter creates that background.
const Point MainGame::DefaultStatsBGSize(710, 383);

namespace {

// Clearing after the deletes leaves no dangling pointers in the list, so a second call on the same
// list finds it empty and does nothing.
template <typename T>
void DeleteAll(std::vector<T*>& list) {
    for (T* p : list) delete p;
    list.clear();
}

}  // namespace

// Seeds the random generator from the low 32 bits of the high-resolution timer. The full pool of
// 12800 game-over blocks is allocated once. The in-use list is reserved to the same size so that
// filling it never reallocates. A session arena above 7 (8 and up) marks a user arena. Sounds are
// loaded once here; Enter sets them up for each match.
MainGame::MainGame(TambloGame* g, bool editor)
    : game(g), gameOverBlocks(new BackgroundBlockGameOver[kGameOverBlocks]), editorLaunch(editor) {
    current = this;
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer() & 0xFFFFFFFFu));
    gameOverBlocksInUse.reserve(kGameOverBlocks);
    arena = Common::Session::Get()->tambloLevel;
    customArena = arena > 7;
    state = kStateCountdown;
    LoadSounds();
}

// Deleting a null popUp does nothing, so this also holds after Exit or a closed pop-up.
MainGame::~MainGame() {
    // Exit deleted the objects; whatever a failed start left is deleted here.
    RemoveMainGameObjects(true);
    DeleteAll(team1Goals);
    DeleteAll(team2Goals);
    DeleteAll(obstacles);
    DeleteAll(marshTiles);
    DeleteAll(floorBlocks);
    delete popUp;
    if (current == this) current = nullptr;
}

const SpriteFrame* MainGame::LoadTexture(const char* name) const { return game ? game->LoadTexture(name) : nullptr; }

// Team 1 falls back to colour 0 and team 2 to colour 1, so the fallback colours differ. The editor
// always uses colours 0 and 1. The ball and humans are made before CreateLevel, because
// CreateLevel reads the ball's frame size to centre a user arena's ball start and then moves every
// existing player and the ball to their starts.
void MainGame::Enter(Point size) {
    current = this;
    GamePad::AssignControllers(editorLaunch);
    const Common::Session::Data* session = Common::Session::Get();
    colours.team1NameSet = int(session->teamWords[4]);
    colours.team2NameSet = int(session->teamWords[5]);
    if (colours.team1NameSet < 0 || colours.team1NameSet >= kNameSetCount) colours.team1NameSet = 0;
    if (colours.team2NameSet < 0 || colours.team2NameSet >= kNameSetCount) colours.team2NameSet = 0;
    if (editorLaunch) {
        colours.team1Colour = 0;
        colours.team2Colour = 1;
    } else {
        colours.team1Colour = int(session->teamWords[2]);
        colours.team2Colour = int(session->teamWords[3]);
        if (colours.team1Colour < 0 || colours.team1Colour >= kColorCount) colours.team1Colour = 0;
        if (colours.team2Colour < 0 || colours.team2Colour >= kColorCount) colours.team2Colour = 1;
    }
    colours.SetColors(1);
    colours.SetColors(2);
    ProcessBirthdayTrophy();

    screenSize = size;
    halfSize = Point(size.X / 2, size.Y / 2);

    InitSounds();
    const char* digitNames[4] = {"Images/3", "Images/2", "Images/1", "Images/0"};
    for (int i = 0; i < 4; ++i)
        digits[i].reset(new Sprite(LoadTexture(digitNames[i]), Vector2(float(halfSize.X - 50), float(halfSize.Y - 50)),
                                   TambloGame::Color_White, false));
    currentDigit = digits[0].get();
    CreateBall();
    CreateHumans();
    CreateLevel(arena);
    editor.reset(new LevelBuilder(this, 1));
    statsBackground.reset(new Sprite(LoadTexture("Images/Square1x1"), statsPosition, DefaultStatsBGSize,
                                     TambloGame::Color_White));
    const SpriteFrame* square = LoadTexture("Images/Square6x6");
    // The four black strips frame the 1280 x 720 field: the top one covers y -320 to 0, the bottom
    // one 720 to 1040, the left one x -320 to 0 and the right one 1280 to 1600.
    masks[0].reset(new Sprite(square, Vector2(-320, -320), Point(1920, 320), TambloGame::Color_Black));
    masks[1].reset(new Sprite(square, Vector2(-320, 720), Point(1920, 320), TambloGame::Color_Black));
    masks[2].reset(new Sprite(square, Vector2(-320, -320), Point(320, 1360), TambloGame::Color_Black));
    masks[3].reset(new Sprite(square, Vector2(1280, -320), Point(320, 1360), TambloGame::Color_Black));

    for (Ball* b : balls) b->held = false;
    for (bool& p : countdownPlayed) p = false;
    // The in-goal loop starts silent, and the other loops start at whatever volume they hold. The
    // volumes are raised later, so all loops run together from the start.
    loops[kLoopInGoal].SetVolume(0.0f);
    loops[kLoopInGoal].Play();
    loops[kLoopAmbience].Play();
    loops[kLoopOneTeam].Play();
    loops[kLoopTwoTeam].Play();
    if (editorLaunch) {
        state = kStateEditor;
        editor->EnterLevelBuilder(TambloGame::ClientBounds);
        loops[kLoopEditor].Play();
    }
}

// CreateLevel(-1) deletes the goals, obstacles and marsh tiles and builds nothing. Its
// CreateGoalFillers call then deletes the fillers, because no goals remain. If a pop-up is still
// open, the ducked volume is restored before the pop-up is deleted.
void MainGame::Exit() {
    for (auto& d : digits) d.reset();
    currentDigit = nullptr;
    for (auto& m : masks) m.reset();
    statsBackground.reset();
    CreateLevel(-1);
    RemoveMainGameObjects(true);
    DeleteAll(floorBlocks);
    editor.reset();
    if (popUp) {
        Common::Sound::DuckVolume(false);
        delete popUp;
        popUp = nullptr;
    }
}

// Deletes the players, balls, fillers and particles, but not the arena objects or floor blocks.
// The player and ball shortcuts are nulled because their objects are gone. gameOverBlocksInUse is
// only cleared, because its entries point into the gameOverBlocks pool, which owns them.
void MainGame::RemoveMainGameObjects(bool) {
    DeleteAll(allPlayers);
    team1Players.clear();
    team2Players.clear();
    player1 = player2 = player3 = player4 = nullptr;
    DeleteAll(balls);
    ball = nullptr;
    DeleteAll(team1Fillers);
    DeleteAll(team2Fillers);
    DeleteAll(goalFillerParticles);
    DeleteAll(explosionParticles);
    DeleteAll(playerTrails);
    DeleteAll(ballTrails);
    DeleteAll(postGameObjects);
    DeleteAll(stealParticles);
    // The ball's birth particles point at the ball: they go with it.
    DeleteAll(ballCreationParticles);
    gameOverBlocksInUse.clear();
}

void MainGame::CreateBall() {
    // Subtracting 5 centres the 10 x 10 ball: on a 1280 x 720 screen it sits at (635, 355). ball
    // always refers to the most recently made ball.
    Vector2 p(float(screenSize.X / 2 - 5), float(screenSize.Y / 2 - 5));
    ball = new Ball(LoadTexture("Images/Ball"), LoadTexture("Images/BallWhite"), p, Point(10, 10), 1);
    balls.push_back(ball);
}

// Players 1 and 2 join team 1 and players 3 and 4 join team 2. Each style comes from the
// controller only when the save's player-type flag is set, and any style outside 0 to 4 becomes 4.
// The team lists are appended to, not cleared, so earlier humans must already be removed.
// allPlayers is rebuilt as team 1 followed by team 2.
void MainGame::CreateHumans() {
    static const Vector2 kPositions[4] = {{257, 57}, {997, 57}, {257, 637}, {997, 637}};
    bool types = Common::Save::Get()->tambloPlayerTypes != 0;
    Human* made[4];
    for (int i = 0; i < 4; ++i) {
        int number = i + 1;
        int style = types ? GamePad::GetCharacter(number) : 4;
        if (style < 0 || style > 4) style = 4;
        made[i] = new Human(kPositions[i], number, number, i < 2 ? 1 : 2, style);
        Team(i < 2 ? 1 : 2).push_back(made[i]);
    }
    player1 = made[0];
    player2 = made[1];
    player3 = made[2];
    player4 = made[3];
    allPlayers.clear();
    for (Human* h : team1Players) allPlayers.push_back(h);
    for (Human* h : team2Players) allPlayers.push_back(h);
}

void MainGame::SetPlayersAndBallToStart() {
    Human* ps[4] = {player1, player2, player3, player4};
    for (int i = 0; i < 4; ++i) {
        if (!ps[i]) continue;
        // The current, previous, before-that and draw positions all get the start, so the player
        // begins with no movement history.
        ps[i]->position = ps[i]->previousPosition = ps[i]->positionBeforeThat = ps[i]->drawPosition = playerStarts[i];
    }
    if (ball) ball->position = ballStart;
}

void MainGame::VibrationToZeroAllPlayer() {
    for (Human* h : team1Players) h->SetVibration(0.0f);
    for (Human* h : team2Players) h->SetVibration(0.0f);
}

int MainGame::PostGamePosModifier(const Human* h) const {
    if (!h) return 0;
    // Style 1 gives +2, style 2 gives -4, and any other style or a null player gives 0.
    return h->playerStyle == 1 ? 2 : h->playerStyle == 2 ? -4 : 0;
}

// The humans and ball are created before they are placed at their starts. The goals are kept, but
// their fillers are rebuilt. The last countdown digit is given back full alpha because the
// countdown fades it. The loops are muted here, and the countdown raises the ambience again.
void MainGame::ResetGame() {
    CreateHumans();
    CreateBall();
    SetPlayersAndBallToStart();
    CreateGoalFillers();
    state = kStateCountdown;
    postGameSteps = 0;
    ballGathered = false;
    showField = showPlayers = true;
    countdown = countdownLength;
    shakeX = shakeY = 0.0f;
    shakeCounter = 0;
    for (bool& p : countdownPlayed) p = false;
    if (ball) ball->everHeld = false;
    statsPosition = Vector2(285.0f, -385.0f);
    statsOffset = Vector2(0.0f, 0.0f);
    if (statsBackground) {
        statsBackground->X = statsPosition.X;
        statsBackground->Y = statsPosition.Y;
        statsBackground->Width = DefaultStatsBGSize.X;
        statsBackground->Height = DefaultStatsBGSize.Y;
    }
    if (digits[3]) digits[3]->colour = WithAlpha(digits[3]->colour, 255);
    currentDigit = digits[0].get();
    loops[kLoopTaunt].Stop();
    loops[kLoopTwoTeam].SetVolume(0.0f);
    loops[kLoopOneTeam].SetVolume(0.0f);
    loops[kLoopAmbience].SetVolume(0.0f);
    loops[kLoopInGoal].SetVolume(0.0f);
    playSteps = 0;
    team1Score = team2Score = team1TauntScore = team2TauntScore = 0.0f;
    loops[kLoopPostGame].Stop();
    tauntingThisStep = tauntLoopPlaying = false;
    for (int t = 0; t < 2; ++t) {
        ferryWindow[t] = 0;
        ferryGoal[t] = nullptr;
        ferrySuccess[t] = false;
        tauntWin[t] = false;
        actionsPerMinute[t * 2] = actionsPerMinute[t * 2 + 1] = 0.0f;
    }
    consecutivePasses = 0;
    enterGoalLatch = true;
    inGoal = false;
    gameOverBlocksInUse.clear();
    gameOverBlocksUsed = 0;
    waveRing = 0.0f;
    waveToggle = false;
    for (Goal* g : team1Goals) g->occupied = false;
    for (Goal* g : team2Goals) g->occupied = false;
}

// With a random arena or random game in the session, CreateRandomLevel rebuilds the arena. Its
// CreateLevel call places the players and ball and rebuilds the fillers again for the new arena.
void MainGame::Restart() {
    RemoveMainGameObjects(false);
    ResetGame();
    const Common::Session::Data* session = Common::Session::Get();
    if (session->randomTambloArena || session->randomGame) CreateRandomLevel();
    paused = false;
}

void MainGame::PreGame2Logic() {
    // When both teams share a fill colour, team 2's fill and goal colour are swapped, and team 2's
    // humans and fillers recolour so that the teams differ.
    if (colours.Fill(1) == colours.Fill(2)) {
        std::swap(colours.Fill(2), colours.GoalColour(2));
        for (Human* h : team2Players) h->ResetColors();
        for (GoalFiller* f : team2Fillers) f->ResetColors();
    }
    // The countdown is decremented before it is read, so it starts at 239. Digit 0 shows from 239
    // to 180 (60 steps), digit 1 from 179 to 120, digit 2 from 119 to 60 and digit 3 from 59 down.
    // The step that finds 0 switches to play.
    if (countdown < 1) {
        if (digits[3]) digits[3]->colour = WithAlpha(digits[3]->colour, 255);
        state = kStatePlay;
    } else {
        --countdown;
    }
    int c = countdown;
    // From 0, the ambience rises to 0.1, 0.2 and then 0.3 over three steps, and stops once it
    // reaches 0.25 or more.
    if (c < 30 && loops[kLoopAmbience].Volume() < 0.25f)
        loops[kLoopAmbience].SetVolume(std::max(0.0f, loops[kLoopAmbience].Volume()) + 0.1f);
    int digit = c >= 180 ? 0 : c >= 120 ? 1 : c >= 60 ? 2 : 3;
    currentDigit = digits[digit].get();
    // countdownPlayed lets each digit sound once. The first three digits chirp at rising volumes,
    // and the last digit plays the gather sound.
    if (!countdownPlayed[digit]) {
        countdownPlayed[digit] = true;
        static const float kChirp[3] = {0.2f, 0.25f, 0.3f};
        if (digit < 3) sounds[kSndChirp].Play(kChirp[digit]);
        else sounds[kSndGather].Play(1.0f);
    }
    // The gather effect is created only once per countdown, and ResetGame clears ballGathered for
    // the next one.
    if (c >= 1 && c < 60) {
        if (digits[3]) digits[3]->FadeAway(4);
        if (!ballGathered) {
            ballGathered = true;
            CreateBallCreationParticles(ball);
        }
    }
}

void MainGame::PausePopUpLogic(float dt) {
    // The call that opens the pop-up returns before updating it, so the press that paused the game
    // cannot also answer the pop-up.
    if (!popUp) {
        popUp = new Common::PopUp::PopUp(Common::PopUp::kTypePaused, pausingPad, nullptr);
        Common::Sound::DuckVolume(true);
        // Players are not updated while paused: their latches are set now.
        for (Human* h : allPlayers) h->PauseBegan();
        VibrationToZeroAllPlayer();
        return;
    }
    // While framePressUsed is set, the pop-up is not updated; only the ducked volume is held.
    if (framePressUsed) {
        Common::Sound::DuckVolume(true);
        return;
    }
    int result = popUp->Update(dt);
    Common::Sound::DuckVolume(true);
    if (result == Common::PopUp::kResultOpen) return;
    // Main menu and game setup only choose the menu's start screen and set leave; from then on,
    // Update returns early.
    switch (result) {
        case Common::PopUp::kOptionResume: paused = false; break;
        case Common::PopUp::kOptionMainMenu:
            Menu::SetStartScreen(Menu::kStartGamePage);
            leave = true;
            break;
        case Common::PopUp::kOptionGameSetup:
            Menu::SetStartScreen(Menu::kStartPlayerSelection);
            leave = true;
            break;
        case Common::PopUp::kOptionRestart:
            Restart();
            paused = false;
            break;
        default: break;
    }
    // Every result other than an open pop-up closes it: the volume is restored, the pop-up is
    // deleted, the frame's press is marked used and the players leave pause.
    Common::Sound::DuckVolume(false);
    delete popUp;
    popUp = nullptr;
    framePressUsed = true;
    for (Human* h : allPlayers) h->PauseEnded();
}

void MainGame::PressAToReset() {
    // The pop-up can open only after 281 post-game steps, and then on any button of any pad. Pad
    // -1 is passed because no single pad owns it. Marking the press used keeps the same press from
    // answering the pop-up.
    if (postGameSteps < 281) return;
    if (!Common::Input::ButtonPressedOnAny(Common::Input::kButtonAny)) return;
    popUp = new Common::PopUp::PopUp(Common::PopUp::kTypeGameOver, -1, nullptr);
    Common::Sound::DuckVolume(true);
    framePressUsed = true;
}

void MainGame::Update(Rectangle bounds, float dt) {
    current = this;
    // Background blocks start only after the first 10 steps, and from then on they run every step,
    // paused or not.
    if (floorBlockCountdown > 0) --floorBlockCountdown;
    else BackgroundBlockLogic();

    // Shake sets the counter to 4. The offset is then +4 at 4, 0 at 3, -4 at 2 and 0 at 1 and
    // below. The clamp at -1000 keeps endless decrements from overflowing.
    if (shakeCounter == 4) shakeX = shakeY = 4.0f;
    else if (shakeCounter == 2) shakeX = shakeY = -4.0f;
    else shakeX = shakeY = 0.0f;
    --shakeCounter;
    if (shakeCounter < -1000) shakeCounter = -1000;

    if (leave) return;

    tauntingThisStep = false;
    // Either list may lose its last element while it is updated.
    for (size_t i = 0; i < floorBlocks.size();) {
        BackgroundBlock* b = floorBlocks[i];
        b->Update();
        // The index advances only while the same element is still at i. If an update removed its
        // own element, the element now at i is updated next instead of being skipped.
        if (i < floorBlocks.size() && floorBlocks[i] == b) ++i;
    }
    for (size_t i = 0; i < ballCreationParticles.size();) {
        BallCreationParticle* p = ballCreationParticles[i];
        p->Update();
        if (i < ballCreationParticles.size() && ballCreationParticles[i] == p) ++i;
    }

    InGoalSoundLogic();
    if (!paused) LateGameSoundLogic();

    if ((state == kStateCountdown || state == kStatePlay) && !paused) {
        for (Human* h : team1Players) h->Update(bounds);
        for (Human* h : team2Players) h->Update(bounds);
        for (Goal* g : team1Goals) g->Update();
        for (Goal* g : team2Goals) g->Update();
    }

    if (state == kStatePlay) {
        // A press belongs to its frame: the steps after a pop-up closed in the
        // same frame do not see it again.
        if (!paused && !framePressUsed) {
            // Only the first of pads 0 to 7 pressing pause is taken, and it becomes the pop-up's
            // owner.
            for (int pad = 0; pad < 8; ++pad) {
                if (Common::Input::ButtonPressed(pad, Common::Input::kButtonPause)) {
                    paused = true;
                    pausingPad = pad;
                    framePressUsed = true;
                    break;
                }
            }
        }
        if (paused) {
            PausePopUpLogic(dt);
        } else {
            Common::Sound::DuckVolume(false);
            StatenIslandTrophyLogic();
            // tauntingThisStep is cleared at the top of each step, so the taunt loop stops on the
            // first play step with no taunt and starts once when taunting begins.
            if (!tauntingThisStep) {
                tauntLoopPlaying = false;
                loops[kLoopTaunt].Stop();
            } else if (!tauntLoopPlaying) {
                tauntLoopPlaying = true;
                loops[kLoopTaunt].Play();
            }
            ++playSteps;
            FillGoalLogic();
            GameOverLogic();
            HumansHoldingBallLogic();
            BallLogic();
            MoveGoals();
            EnterGoalSoundLogic();
            for (Ball* b : balls) b->Update(bounds);
            auto updateAll = [](auto& list) {
                for (size_t i = 0; i < list.size();) {
                    auto* p = list[i];
                    p->Update();
                    if (i < list.size() && list[i] == p) ++i;
                }
            };
            updateAll(goalFillerParticles);
            for (GoalFiller* f : team1Fillers) f->Update();
            for (GoalFiller* f : team2Fillers) f->Update();
            updateAll(playerTrails);
            updateAll(ballTrails);
            updateAll(stealParticles);
            CheckCollision();
        }
    } else if (state == kStateCountdown) {
        PreGame2Logic();
    } else if (state >= kStateTeam1Won && state <= kStateTie) {
        if (popUp) {
            // The game-over pop-up steps at a fixed 1/60 s. Any closing result closes it, and only
            // rematch, main menu or game setup act further.
            int result = framePressUsed ? int(Common::PopUp::kResultOpen) : popUp->Update(1.0f / 60.0f);
            if (result != Common::PopUp::kResultOpen) {
                framePressUsed = true;
                if (result == Common::PopUp::kOptionRematch) {
                    Restart();
                } else if (result == Common::PopUp::kOptionMainMenu) {
                    Menu::SetStartScreen(Menu::kStartGamePage);
                    leave = true;
                } else if (result == Common::PopUp::kOptionGameSetup) {
                    Menu::SetStartScreen(Menu::kStartPlayerSelection);
                    leave = true;
                }
                Common::Sound::DuckVolume(false);
                delete popUp;
                popUp = nullptr;
            }
        } else {
            PostGameLogic();
            PressAToReset();
        }
        // State is checked again because a rematch has already moved to the countdown. The
        // game-over blocks move on every other step.
        if (state >= kStateTeam1Won && state <= kStateTie) {
            waveToggle = !waveToggle;
            if (waveToggle)
                for (BackgroundBlockGameOver* b : gameOverBlocksInUse) b->Update();
            for (size_t i = 0; i < explosionParticles.size();) {
                ExplosionParticle* p = explosionParticles[i];
                p->Update();
                if (i < explosionParticles.size() && explosionParticles[i] == p) ++i;
            }
        }
    } else if (state == kStateEditor && editor) {
        editor->Update(bounds, dt);
    }
}

}  // namespace Tamblo
