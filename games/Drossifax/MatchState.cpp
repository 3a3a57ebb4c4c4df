/*
 * Runs a match and the gameplay mode that steps it. GameStateManager and ScoreManager are
 * singletons reached through their static m_Instance; EnterMode creates both, builds the room, the
 * fighters, the HUD, the camera and the audio, and ExitMode tears them down. Update calls the
 * steps in a fixed order each frame, some of them only while playing is set. A round ends either
 * in CheckBallState, when a team reaches the score limit, or in IncTime, when the clock runs out.
 * Either way endTimer is armed, and BeginUpdate calls EndRound when it expires and shows the
 * tally, which UpdateTally turns into a game-over request on a button press.
 */
#include "games/Drossifax/MatchState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DrxSprites.h"
#include "Input.h"
#include "Social.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Audio.h"
#include "games/Drossifax/Ball.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/Jumps.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/PlayerFX.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Screen.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/Spawn.h"

namespace Drossifax {

GameStateManager* GameStateManager::m_Instance = nullptr;
ScoreManager* ScoreManager::m_Instance = nullptr;

// ---------------------------------------------------------------- scores

void ScoreManager::Initialize() {
    // Any earlier instance is deleted first, so a repeated Initialize does not leak; the
    // constructor zeroes the scores through ResetScores.
    delete m_Instance;
    m_Instance = new ScoreManager();
}

void ScoreManager::Finalize() {
    delete m_Instance;
    m_Instance = nullptr;
}

void ScoreManager::ResetScores() {
    scores[0] = scores[1] = 0;
    goals[0] = goals[1] = outs[0] = outs[1] = ballSide[0] = ballSide[1] = 0;
    for (int i = 0; i < 4; ++i) ballSteps[i] = spikedOuts[i] = unused[i] = recoveries[i] = 0;
    // -1 matches neither team, so EndRound plays no tally loop until CheckBallState or IncTime
    // sets 1 or 2.
    winner = -1;
}

// ---------------------------------------------------------------- match state

void GameStateManager::Initialize() {
    delete m_Instance;
    m_Instance = new GameStateManager();
}

void GameStateManager::Finalize() {
    delete m_Instance;
    m_Instance = nullptr;
}

GameStateManager::GameStateManager() {
    // One gamepad per slot by index, owned here and deleted by the destructor even if the slot
    // never gets a fighter.
    for (int i = 0; i < 4; ++i) gamepads[i] = new Gamepad(i);
}

GameStateManager::~GameStateManager() {
    for (Gamepad*& g : gamepads) {
        delete g;
        g = nullptr;
    }
}

int GameStateManager::FighterCount() const {
    int n = 0;
    // Counts filled slots only; for example, fighters in slots 0 and 2 give 2.
    for (GameObject* p : players) n += p ? 1 : 0;
    return n;
}

void GameStateManager::MakePlayers() {
    for (int slot = 0; slot < 4; ++slot) {
        const int character = CurrentSettings.character[slot];
        // A slot set to -1 is empty. Any other slot records its character even without a room, but
        // a fighter is only built once the room exists.
        if (character == -1) continue;
        characters[slot] = character;
        if (!room) continue;
        const Room::Point start = room->start[slot];
        // Ids outside 0 to BALL-1 fall back to MONK; for example, BALL itself or -2 become MONK.
        const int c = character >= 0 && character < Constants::BALL ? character : Constants::MONK;
        Player* p = new Player(room, start.x, start.y, slot, static_cast<Constants::Character>(c), false);
        p->chargeMove = CurrentSettings.special[slot] ? 1 : 0;
        // The jump speeds hold 16 entries, so a fighter has 1 to 16 jumps.
        p->maxJumps = std::min(std::max(static_cast<int>(CurrentSettings.maxJumps[slot]), 1),
                               static_cast<int>(Player::kMaxJumpsLimit));
        p->SetupCharacter();
        // The fighter starts inactive and hidden; the throne's release below makes it drawn and
        // visible again, but does not set active.
        p->active = 0;
        p->visible = 0;
        p->drawn = 0;
        // A fighter left in the slot from an earlier call is removed from the room before it is
        // replaced.
        if (players[slot]) room->RemoveObject(players[slot]);
        players[slot] = p;
        // Its throne, which the intro starts and every ring-out restarts.
        Spawn* throne = Spawn::ForFighter(room, slot, p);
        throne->onRelease = [](Player* f) {
            f->drawn = 1;
            f->visible = 1;
        };
        p->spawn = throne;
    }
    if (room) {
        // PlayerFX is replaced the same way, so at most one set stays in the room.
        if (playerFX) room->RemoveObject(playerFX);
        playerFX = new PlayerFX(room, 0, 0);
    }
    teams2v2 = TwoAgainstTwo();
    // In sudden death the first goal decides the round.
    if (suddenDeath) scoreLimit = 1;
    else scoreLimit = teams2v2 ? CurrentSettings.scoreLimit2v2 : CurrentSettings.scoreLimit1v1;
    minutes = teams2v2 ? CurrentSettings.duration2v2 : CurrentSettings.duration1v1;
}

Player* GameStateManager::Fighter(int slot) const {
    // Out-of-range slots give null. The cast takes every entry of players to be a Player.
    return slot >= 0 && slot < 4 ? static_cast<Player*>(players[slot]) : nullptr;
}

void GameStateManager::BeginUpdate() {
    // endTimer is idle at -1. A positive value counts down once per frame, and reaching 0 ends the
    // round once; the next frame takes it to -1.
    if (endTimer >= 0 && --endTimer == 0) {
        EndRound();
        screen.tallyVisible = true;
    }
    for (Gamepad* g : gamepads)
        if (g) g->Step();
}

void GameStateManager::Countdown() {
    // countdownTimer climbs by one per call up to 1. Each number then waits 31 more calls after
    // being reset to -30, so from value 4 the countdown shows 4, 3, 2, 1 and then ends.
    if (countdownTimer < 1) {
        ++countdownTimer;
        return;
    }
    screen.countdownVisible = true;
    // At 0 the countdown hides itself, clears countdownActive and gives every Part a start timer
    // of 60 steps. The HUD stays hidden in sudden death.
    if (countdownValue < 1) {
        screen.countdownVisible = false;
        countdownActive = 0;
        if (!suddenDeath) screen.hudVisible = true;
        if (room)
            for (GameObject* o : room->Objects())
                if (o->kind & kKindPart) static_cast<Part*>(o)->startTimer = 60;
        return;
    }
    countdownTimer = -30;
    --countdownValue;
}

void GameStateManager::IncTime() {
    // 3600 clock units per minute. For example, 2 minutes give 7200, and time is up only once
    // clock passes 7201. In sudden death the clock never ends the round.
    const int limit = minutes * 3600;
    clock += clockStep;
    clockShown = clock;
    if (clock <= limit + 1 || suddenDeath) return;
    ScoreManager* s = ScoreManager::m_Instance;
    if (!s) return;
    screen.timeUpShown = true;
    playing = 0;
    pauseAllowed = 0;
    // A tie: EndRound clears the round and suddenDeath, so suddenDeath is set back to 1 only after
    // it. The sudden-death scores are zeroed by hand because ResetScores leaves them.
    if (s->scores[0] == s->scores[1]) {
        EndRound();
        screen.bigMessage = "SUDDEN\nDEATH";
        s->scores[0] = s->scores[1] = s->suddenDeathScores[0] = s->suddenDeathScores[1] = 0;
        s->ResetScores();
        screen.active = true;
        // The next round waits on this negative timer, during which the big message shows.
        screen.nextRoundTimer = -300;
        suddenDeath = 1;
        SoundManager::PlaySound(kSoundSuddenDeath);
        return;
    }
    // A decided round waits 105 steps, longer than the 60 of a score-limit win. Scores 2 to 1 give
    // winner 1, and 1 to 2 give winner 2.
    endTimer = 105;
    screen.hudVisible = false;
    screen.roundOver = true;
    s->winner = s->scores[0] > s->scores[1] ? 1 : 2;
}

void GameStateManager::DoTimeUp() {
    // Every Part that reports HasStop is stopped, such as the fire breathers and fountains; the
    // others keep running.
    timeUp = 1;
    if (room)
        for (GameObject* o : room->Objects())
            if ((o->kind & kKindPart) && static_cast<Part*>(o)->HasStop()) static_cast<Part*>(o)->Stop();
}

void GameStateManager::EndRound() {
    if (audio) audio->EndRound();
    ScoreManager* s = ScoreManager::m_Instance;
    // The tally loop plays only for a clear winner, and only for a character id from 0 to 2. The
    // character is taken from slot winner-1, so winner 1 uses slot 0.
    if (s && s->scores[0] != s->scores[1] && (s->winner == 1 || s->winner == 2)) {
        const int character = CurrentSettings.character[s->winner - 1];
        if (character >= 0 && character <= 2) SoundManager::PlaySound(kSoundTallyLoop1 + character);
    }
    SoundManager::PlaySound(kSoundRoundEnd);
    if (camera) camera->active = 0;
    // A round played to its end on the lagoon at dusk, for everyone who fought in it.
    if (CurrentSettings.arena == kArenaFlatness)
        for (int slot = 0; slot < 4; ++slot) {
            const Player* p = Fighter(slot);
            if (p && p->gamepad && p->gamepad->controller >= 0)
                Common::Achievements::UnlockAchievement(Common::Achievements::kAchievement12, p->gamepad->controller);
        }
    // Fighters, ball, spawns and PlayerFX leave the room, and each pointer is cleared so the
    // manager keeps no removed object.
    if (room) {
        for (GameObject*& p : players) {
            room->RemoveObject(p);
            p = nullptr;
        }
        room->RemoveObject(ball);
        ball = nullptr;
        for (GameObject* o : room->Objects()) {
            if (o->kind & kKindSpawn) room->RemoveObject(o);
            if ((o->kind & kKindPart) && static_cast<Part*>(o)->HasStop()) static_cast<Part*>(o)->Stop();
        }
        room->RemoveObject(playerFX);
        playerFX = nullptr;
    }
    // All round flags are cleared; suddenDeath too, which IncTime sets again after calling this.
    screen.roundOver = screen.hudVisible = screen.splashVisible = screen.leftPopOn = screen.rightPopOn = false;
    suddenDeath = 0;
    if (camera) camera->resetFlag = 1;
}

void GameStateManager::ShowWinScreen() {
    // Ends the round at once, the same as endTimer expiring in BeginUpdate.
    EndRound();
    screen.tallyVisible = true;
}

void GameStateManager::PauseGame() {
    // Pausing and unpausing outside play does nothing; otherwise each present fighter is told.
    if (!playing) return;
    for (int slot = 0; slot < 4; ++slot)
        if (Player* p = Fighter(slot)) p->GamePaused();
}

void GameStateManager::UnpauseGame() {
    if (!playing) return;
    for (int slot = 0; slot < 4; ++slot)
        if (Player* p = Fighter(slot)) p->GameUnpaused();
}

void GameStateManager::RumbleEveryone() {
    for (int slot = 0; slot < 4; ++slot)
        if (players[slot] && gamepads[slot]) gamepads[slot]->Shake(Gamepad::kShakeHeavy);
}

void GameStateManager::ConvertTime(int* a, int* b) const {
    // Remaining clock units split by 60. For example, 1 minute with clock 1000 leaves 2601, which
    // gives 43 and 21. Past the limit both come out negative. Either pointer may be null.
    const int remaining = minutes * 3600 - clock + 1;
    if (a) *a = remaining / 60;
    if (b) *b = remaining % 60;
}

// ---------------------------------------------------------------- gameplay mode

void GameplayMode::EnterMode() {
    GameStateManager::Initialize();
    ScoreManager::Initialize();
    SoundManager::PlaySound(kSoundWaveLoop);
    GameStateManager* s = GameStateManager::m_Instance;
    // The room must exist before MakePlayers, which otherwise builds no fighters, and MakeBall is
    // set before any throne can ask for a ball.
    s->room = MakeRoom(CurrentSettings.arena);
    s->room->Init();
    // A ball throne brings the ball into play, active at once.
    Spawn::MakeBall = [](Room* room, float x, float y) -> GameObject* {
        Ball* ball = new Ball(room, x, y);
        ball->active = 1;
        return ball;
    };
    s->MakePlayers();
    new Jumps(s->room, -16, -16);
    s->display = new Screen(s->room);
    s->camera = new Camera(s->room);
    s->audio = new Audio(s->room);
    // The waves wait while two or more fighters are down to their last jump.
    s->audio->countHelpless = [] {
        GameStateManager* m = GameStateManager::m_Instance;
        int n = 0;
        for (int slot = 0; m && slot < 4; ++slot)
            if (Player* p = m->Fighter(slot)) n += p->maxJumps <= p->jumpsUsed + 1;
        return n;
    };
    tallyFrames = 0;
}

void GameplayMode::ExitMode() {
    GameStateManager* s = GameStateManager::m_Instance;
    if (s) {
        // The room is deleted and the object pointers created with it are cleared, so none
        // outlives it; the singletons go last.
        delete s->room;
        s->room = nullptr;
        s->display = nullptr;
        s->camera = nullptr;
        s->audio = nullptr;
    }
    SoundManager::StopSound(kSoundWaveLoop);
    ScoreManager::Finalize();
    GameStateManager::Finalize();
}

namespace {
// One phase of the step for each fighter, then for the ball, looked up afresh: an
// earlier phase may have removed it (stuck, or out) or brought a new one.
void FightersThenBall(GameStateManager* s, void (Player::*phase)()) {
    for (int slot = 0; slot < 4; ++slot)
        if (Player* p = s->Fighter(slot)) (p->*phase)();
    // Ball is driven through the same Player member pointer as the fighters.
    if (Player* ball = static_cast<Ball*>(s->ball)) (ball->*phase)();
}
}  // namespace

void GameplayMode::Update() {
    GameStateManager* s = GameStateManager::m_Instance;
    // Nothing steps until EnterMode has built the room.
    if (!s || !s->room) return;
    if (s->countdownActive) s->Countdown();
    s->BeginUpdate();
    if (s->playing) {
        Ball* ball = static_cast<Ball*>(s->ball);
        // Active fighters refresh their sprite and hitboxes before collisions are tested, so the
        // boxes match this frame's image.
        for (int slot = 0; slot < 4; ++slot) {
            Player* p = s->Fighter(slot);
            if (!p || !p->active) continue;
            p->CheckWorldBounds();
            p->CharacterSprite();
            p->ManualImageIndex();
            p->SyncHitboxes();
        }
        if (ball) ball->CheckWorldBounds();
        CheckCollisions();
        for (int slot = 0; slot < 4; ++slot)
            if (Player* p = s->Fighter(slot)) p->ScrManageInput();
    }
    s->room->UpdateAlarms();
    s->room->Process();
    GameStep();
    UpdateTally();
    FightersThenBall(s, &Player::ScrMovement);
    // ballCheckTimer is idle below 0. CheckBallState runs on the frame it reaches 0, and may
    // re-arm it to 1 for its warm-up.
    if (s->ballCheckTimer >= 0) {
        --s->ballCheckTimer;
        if (s->ballCheckTimer == 0) CheckBallState();
    }
    FightersThenBall(s, &Player::EndStep);
    // The clock only runs while playing, so countdown, tally and pauses do not use up time.
    if (s->playing) s->IncTime();
    s->room->UpdateAnimations();
}

void GameplayMode::GameStep() {
    GameStateManager* s = GameStateManager::m_Instance;
    if (!s || !s->playing) return;
    for (int slot = 0; slot < 4; ++slot)
        if (Player* p = s->Fighter(slot)) p->PlayerStep();
    if (Ball* ball = static_cast<Ball*>(s->ball)) ball->BallStep();
    // Each phase runs for everyone before the next begins, so every hit is found before any is
    // taken, and every hit is taken before hit pause is checked.
    FightersThenBall(s, &Player::CheckHitSomeone);
    FightersThenBall(s, &Player::CheckBeenHit);
    FightersThenBall(s, &Player::CheckHitPause);
    int asker = -1;
    // Of the eight input channels, the highest one pressing the button asks for the pause.
    for (int c = 0; c < 8; ++c)
        if (Common::Input::ButtonPressed(c, static_cast<Common::Input::Button>(30))) asker = c;
    if (asker >= 0) RequestPause(asker);
}

void GameplayMode::CheckCollisions() {
    GameStateManager* s = GameStateManager::m_Instance;
    if (!s || !s->room) return;
    // Ball grabbing: a catchable ball, and a fighter free to catch whose hurt box meets
    // the ball's throw box.
    Ball* ball = static_cast<Ball*>(s->ball);
    // The ball can only be caught while its releaseTimer is non-zero and it is neither bouncing
    // nor in hit pause.
    if (ball && ball->releaseTimer != 0 && !Ball::Bouncing(ball) && ball->state != Constants::HITPAUSED) {
        Player* catchers[4] = {};
        for (int slot = 0; slot < 4; ++slot) {
            Player* p = s->Fighter(slot);
            if (!p || !p->canCatch || !p->hitRect || !p->active) continue;
            const int st = p->state;
            if (st == Constants::HITPAUSED || st == Constants::HITLAGGED || st == Constants::TUMBLING ||
                st == Constants::HITSTUNNED)
                continue;
            if (p->hitRect->InstancePlace(p->hitRect->x, p->hitRect->y, kKindBallThrowRect)) catchers[slot] = p;
        }
        // Catchers are collected first and then tried in slot order. A grab is only tried while
        // s->ball is still this ball, so once a grab changes it the rest skip.
        for (Player* p : catchers)
            if (p && s->ball == ball) p->GrabBall(ball);
    }
    // Attack boxes that meet each other clash; each fighter records, under its own slot,
    // the fighter whose box its box found first. A box whose first find is the ball's
    // own box has met nobody.
    auto active = [](const AttackRect* b) { return b && b->attack && b->GetSprite() != &Sprites::sNone; };
    Player* clashes[4] = {};
    for (int slot = 0; slot < 4; ++slot) {
        Player* p = s->Fighter(slot);
        if (!p || p->isBall || !active(p->attackRect)) continue;
        AttackRect* box = p->attackRect;
        // Only the first attack box found is considered, which may be the fighter's own.
        AttackRect* other = static_cast<AttackRect*>(box->InstancePlace(box->x, box->y, kKindAttackRect));
        if (!other || other->isBall || !other->owner || other->owner->isBall || !active(other)) continue;
        // No clash with a fighter that either box has already damaged.
        if (box->DamagedArrayContains(other->owner) || other->DamagedArrayContains(p)) continue;
        clashes[slot] = other->owner;
        // Two boxes meeting over the ball knock it loose, as hard as the other box hits; only
        // a recorded clash does, so boxes that stay overlapped don't pop it every step.
        if (Ball* loose = static_cast<Ball*>(box->InstancePlace(box->x, box->y, kKindBall)))
            loose->DoBallPop(std::fabs(other->knockbackX) + std::fabs(other->knockbackY));
    }
    // The clashes, from the highest slot down. Each clears the entries that name the
    // slot's own fighter, so that the mirrored pair is not run again; entries naming the
    // other fighter stay, and that fighter may clash once more with a third.
    for (int slot = 3; slot >= 0; --slot) {
        Player* p = s->Fighter(slot);
        Player* other = clashes[slot];
        if (!p || !other) continue;
        p->DoClash(other);
        other->DoClash(p);
        // The effect appears midway between the pair, 32 units lower.
        FX* fx = new FX(s->room, (p->x + other->x) / 2, (p->y + other->y) / 2 + 32);
        fx->SetSprite(&Sprites::sClashHeavy);
        fx->xscale = fx->yscale = 3;
        fx->imageSpeed = 0.5f;
        fx->colour = Colors::White;
        SoundManager::PlaySound((brisvel::rand() & 1) ? kSoundClashA : kSoundClashB);
        if (s->audio) s->audio->PlayClashSound(slot, other->slot);
        for (Player*& c : clashes)
            if (c == p) c = nullptr;
    }
    // Attack boxes against bodies: a bouncing ball's box against every fighter but its
    // thrower, then each fighter's box against the other fighters and the ball. A held
    // ball shows no hurt mask and is not struck.
    ball = static_cast<Ball*>(s->ball);
    if (Ball::Bouncing(ball) && ball->attackRect)
        for (int slot = 0; slot < 4; ++slot) {
            Player* q = s->Fighter(slot);
            if (q && q != ball->thrower) ball->attackRect->CheckMeeting(q);
        }
    for (int slot = 0; slot < 4; ++slot) {
        Player* p = s->Fighter(slot);
        if (!p || !p->attackRect || !p->attackRect->attack) continue;
        for (int other = 0; other < 4; ++other) {
            Player* q = s->Fighter(other);
            if (q && q != p) p->attackRect->CheckMeeting(q);
        }
        if (ball) p->attackRect->CheckMeeting(ball);
    }
}

void GameplayMode::CheckBallState() {
    GameStateManager* s = GameStateManager::m_Instance;
    ScoreManager* score = ScoreManager::m_Instance;
    if (!s || !score || !s->playing) return;
    // The warm-up skips one check and re-arms the timer for the next frame. It only applies after
    // something sets ballCheckWarmup below 1, since it starts at 1.
    if (s->ballCheckWarmup < 1) {
        s->ballCheckTimer = 1;
        ++s->ballCheckWarmup;
        return;
    }
    int winner = 0;
    // The first team is tested first, so it wins if both teams reach the limit.
    if (score->scores[0] >= s->scoreLimit) winner = 1;
    else if (score->scores[1] >= s->scoreLimit) winner = 2;
    if (winner) {
        score->winner = winner;
        s->scoringOpen = 0;
        s->playing = 0;
        s->screen.hudVisible = false;
        SoundManager::PlaySound(kSoundPlayerOut);
        s->endTimer = 60;
        s->screen.roundOver = true;
        return;
    }
    // A due ball gets a new throne once no team has won.
    if (s->ballDue) {
        Spawn::ForBall(s->room);
        s->ballDue = 0;
    }
}

void GameplayMode::UpdateTally() {
    GameStateManager* s = GameStateManager::m_Instance;
    if (!s || !s->screen.tallyVisible) return;
    ++tallyFrames;
    // The tally ignores buttons for its first 60 frames; tallyFrames is only reset in EnterMode.
    if (tallyFrames < 60) return;
    for (Gamepad* g : s->gamepads)
        if (g && g->GetAnyButtonPressed()) {
            s->screen.roundOver = false;
            RequestGameOver();
            return;
        }
}

void GameplayMode::Draw() {
    GameStateManager* s = GameStateManager::m_Instance;
    if (!s || !s->room) return;
    s->room->Draw();
    const float y = static_cast<float>(s->room->height);
    auto flash = [&](GameStateManager::Flash& f, bool goal) {
        if (f.counter > 0) {
            // Counter 100 gives frame 0. At counter 80, fr reaches 10 and the goal sprite stops.
            // Goals keep the out-of-bounds sprite until fr reaches 13, at counter 74, while
            // ring-outs show the explosion for fr 10 to 12.5.
            const float fr = (100 - f.counter) * 0.5f;
            const int frame = static_cast<int>(fr);
            // Flashes are drawn at the room's bottom edge, at their own x.
            if (fr < 10) DrawManager::DrawSpriteExt(&Sprites::sGoalNew, frame, f.x, y, 8, 8, 0, f.colour, 1);
            if (goal) {
                if (fr < 13) DrawManager::DrawSpriteExt(&Sprites::sOutofBounds, frame, f.x, y, 16, 16, 0, f.colour, 1);
            } else if (fr >= 10 && fr < 13) {
                DrawManager::DrawSpriteExt(&Sprites::sExplosion, frame, f.x, y, 8, 8, 0, f.colour, 1);
            }
        }
    };
    flash(s->goalFlash, true);
    // The goal flash stops at 0. Ring-out counters keep falling below 0, and the counter > 0 test
    // keeps them from drawing.
    if (s->goalFlash.counter > 0) --s->goalFlash.counter;
    for (GameStateManager::Flash& f : s->ringOutFlash) {
        flash(f, false);
        --f.counter;
    }
}

void GameplayMode::DrawHUD() {
    GameStateManager* s = GameStateManager::m_Instance;
    if (s && s->display) s->display->DrawGUI();
}

void GameplayMode::DismissMenu() {
    GameStateManager* s = GameStateManager::m_Instance;
    if (!s) return;
    // Every gamepad is stepped twice in a row, with no gameplay in between.
    for (Gamepad* g : s->gamepads)
        if (g) {
            g->Step();
            g->Step();
        }
}

}  // namespace Drossifax
