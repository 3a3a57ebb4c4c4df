// The match's own pieces on a bare room and match state: spawn thrones (ring counts,
// soft stock, release), the clash and wave audio, the camera's framing, speed and
// shake, and the display's messages, pops, clock warnings and tally shares.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "BareMatch.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Arenas.h"
#include "games/Drossifax/Audio.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Screen.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/Spawn.h"

using namespace Drossifax;

namespace {

// Fixture on BareMatch's bare room and match state; seeding brisvel's random with 11 makes
// random-dependent results, such as the frame a throne closes on, repeat on every run.
struct MatchPieces : drossifaxtest::BareMatch {
    void SetUp() override {
        BareMatch::SetUp();
        brisvel::srand(11);
    }
    void TearDown() override {
        // MakeBall is a static hook that a test fills with a lambda capturing its locals by
        // reference, so it must be cleared before those locals are gone and before the next test
        // runs.
        Spawn::MakeBall = nullptr;
        BareMatch::TearDown();
    }
    // One step of the room as the mode runs it, then its drawing.
    void Step(bool draw = true) {
        // Alarms, processing and animations run in that order each step; throne rings advance
        // through Draw, so Step(false) moves the room on without moving any ring.
        room.UpdateAlarms();
        room.Process();
        room.UpdateAnimations();
        if (draw) room.Draw();
    }
};

// ---------------------------------------------------------------- thrones

TEST_F(MatchPieces, ThronesCloseOnTheirDrawnFrame) {
    // closesOn is the first drawn frame on which the throne stops spawning, counted after one
    // undrawn step.
    const struct {
        const char* what;
        bool ball;
        bool asMatchMakesIt;
        int closesOn;
    } cases[] = {
        {"the match's throne: radius 100 at the soft stock's 1.5", false, true, 64},
        {"a bare throne: radius 200 at 1.125", false, false, 174},
        {"a ball throne: radius 300 at 1.5", true, false, 197},
    };
    for (const auto& c : cases) {
        Player* fighter = new Player(&room, 900, 1222);
        fighter->slot = 0;
        fighter->active = 0;
        // ForFighter builds the throne as the match places it, starting at radius 100; the plain
        // constructor starts a bare throne at radius 200.
        Spawn* t = c.asMatchMakesIt ? Spawn::ForFighter(&room, 0, fighter) : new Spawn(&room, 875, 1350, c.ball);
        t->StartSpawn(c.ball);
        // Playing is set after StartSpawn because the ring does not move while the match is not
        // playing.
        s->playing = 1;
        Step(false);
        int closedOn = 0;
        // 400 frames is well past the slowest case at 197; if the throne never closes, closedOn
        // stays 0 and the check fails.
        for (int frame = 1; frame <= 400 && !closedOn; ++frame) {
            t->Draw();
            if (!t->spawning) closedOn = frame;
        }
        EXPECT_EQ(closedOn, c.closesOn) << c.what;
        EXPECT_FALSE(t->visible) << c.what;
        // Step() lets the room carry out the removals, so each case starts on an empty room.
        room.RemoveObject(t);
        room.RemoveObject(fighter);
        Step();
    }
}

TEST_F(MatchPieces, TheRingWaitsWhileTheMatchIsNotPlaying) {
    Spawn* t = new Spawn(&room, 875, 1350, false);
    t->StartSpawn(false);
    s->playing = 0;
    // 300 draws that would close any throne leave the radius at its starting 200.
    for (int i = 0; i < 300; ++i) t->Draw();
    EXPECT_EQ(t->radius, 200);
    EXPECT_TRUE(t->spawning);
}

TEST_F(MatchPieces, SoftStockSlowsAThroneByItsOwnTeamsOuts) {
    // Indexed by the throne's own team's outs: 0 outs gives 1.5, and 7 or 8 outs give 0.5.
    const float speeds[] = {1.5f, 1.333f, 1.25f, 1.18f, 0.9f, 0.75f, 0.6f, 0.5f, 0.5f};
    for (int slot = 0; slot < 4; ++slot) {
        Player* fighter = new Player(&room, 0, 0);
        fighter->slot = slot;
        Spawn* t = Spawn::ForFighter(&room, slot, fighter);
        // Even slots read outs[1] and odd slots read outs[0]; for example, slot 2 gives own 1.
        const int own = slot % 2 == 0 ? 1 : 0;  // the left team's outs are the second word
        for (int outs = 0; outs <= 8; ++outs) {
            score->outs[own] = outs;
            // Setting the other team to 8 - outs makes any use of its count show up as a wrong
            // speed.
            score->outs[1 - own] = 8 - outs;  // the other team's count plays no part
            t->SetSoftStock();
            EXPECT_FLOAT_EQ(t->closeSpeed, speeds[outs]) << "slot " << slot << ", outs " << outs;
        }
        score->outs[0] = score->outs[1] = 0;
    }
}

TEST_F(MatchPieces, AThroneReleasesItsFighterUnhittableFor60Steps) {
    Player* fighter = new Player(&room, 900, 1222);
    fighter->slot = 1;
    fighter->active = 0;
    fighter->hitRect = new HitRect(&room, 900, 1222);
    Spawn* t = Spawn::ForFighter(&room, 1, fighter);
    EXPECT_FLOAT_EQ(t->x, room.start[1].x - 25);
    EXPECT_EQ(t->loopSound, 132);
    int released = 0;
    // Counts only releases of this fighter, so exactly one is expected.
    t->onRelease = [&](Player* p) { released += p == fighter; };
    t->StartSpawn(false);
    s->playing = 1;
    int frame = 0;
    while (!fighter->active && frame < 100) {
        ++frame;
        Step();
    }
    EXPECT_EQ(frame, 65) << "closed on drawn frame 64, released at the next step";
    EXPECT_EQ(released, 1);
    // After release the hit rect stays invulnerable; count the steps until it can be hit again.
    int hittable = 0;
    for (int step = 1; step <= 70 && !hittable; ++step) {
        Step();
        if (!fighter->hitRect->invulnerable) hittable = step;
    }
    EXPECT_EQ(hittable, 60);
    // A ringed-out fighter comes back through the same throne, except in sudden death.
    t->Respawn();
    EXPECT_TRUE(t->spawning && t->visible);
    EXPECT_EQ(t->radius, 100);
    // Clearing spawning by hand means the second Respawn's result comes from sudden death alone.
    t->spawning = 0;
    s->suddenDeath = 1;
    t->Respawn();
    EXPECT_FALSE(t->spawning);
}

TEST_F(MatchPieces, ABallThroneMakesTheBallAtTheSpawnPointOrTheCentre) {
    // A spawn x of -1 means no spawn point; the ball is then made at the centre, (1500, 1000).
    for (float spawnX : {1500.0f, -1.0f}) {
        room.ballStart = {spawnX, 650};
        float madeX = -99, madeY = -99;
        // Records where the throne asks for the ball and returns a plain object in the same room.
        Spawn::MakeBall = [&](Room* r, float x, float y) -> GameObject* {
            madeX = x;
            madeY = y;
            return new GameObject(r, x, y);
        };
        Spawn* t = Spawn::ForBall(&room);
        s->playing = 1;
        for (int i = 0; i < 200; ++i) Step();
        EXPECT_EQ(madeX, spawnX == -1 ? 1500 : spawnX);
        EXPECT_EQ(madeY, spawnX == -1 ? 1000 : 650);
        bool still = false;
        for (GameObject* o : room.Objects()) still = still || o == t;
        EXPECT_FALSE(still) << "the throne removes itself once the ball exists";
    }
}

// ---------------------------------------------------------------- audio

TEST_F(MatchPieces, RepeatedClashesEscalateUntilA90StepPause) {
    Audio* audio = new Audio(&room);
    Step();
    // The row climbs by one per repeat of the same pair and stays at 4 from the fourth clash on.
    const int rows[] = {1, 2, 3, 4, 4, 4};
    for (int i = 0; i < 6; ++i) {
        // Alternating the argument order still leaves one entry, so (0, 1) and (1, 0) count as the
        // same pair.
        audio->PlayClashSound(i % 2 ? 1 : 0, i % 2 ? 0 : 1);  // either order is the same pair
        EXPECT_EQ(audio->lastClashRow, rows[i]) << i;
        ASSERT_EQ(audio->clashes.size(), 1u);
        EXPECT_EQ(audio->clashes[0].count, i + 1);
        // 89 steps between clashes stays under the 90-step pause, so the pair's count survives.
        for (int k = 0; k < 89; ++k) Step();
    }
    audio->PlayClashSound(2, 3);
    EXPECT_EQ(audio->lastClashRow, 1) << "another pair starts its own count";
    Step();
    EXPECT_EQ(audio->clashes.size(), 1u) << "the first pair, left alone for 90 steps, is forgotten";
    audio->PlayClashSound(0, 1);
    EXPECT_EQ(audio->lastClashRow, 1);
}

TEST_F(MatchPieces, WavesWaitForTheHelplessToRecover) {
    Audio* audio = new Audio(&room);
    EXPECT_EQ(audio->waveAlarm, 600);
    const struct {
        int helpless;
        bool wave;
        int next;
    } steps[] = {{1, false, 60}, {2, true, 15}, {3, true, 15}, {1, true, 15}, {0, false, 60}};
    for (const auto& c : steps) {
        audio->HelplessCheck(c.helpless);
        EXPECT_EQ(bool(audio->helplessWave), c.wave) << c.helpless;
        EXPECT_EQ(audio->waveAlarm, c.next) << c.helpless;
    }
    int calls = 0;
    // The hook counts calls so the test can find the step on which the first check after EndRound
    // happens.
    audio->countHelpless = [&] {
        ++calls;
        return 0;
    };
    audio->EndRound();
    int checkedAt = 0;
    for (int step = 1; step <= 700 && !checkedAt; ++step) {
        Step(false);
        if (calls) checkedAt = step;
    }
    EXPECT_EQ(checkedAt, 601) << "the first check after a round comes 600 steps later (joined on the first)";
}

// ---------------------------------------------------------------- camera

TEST_F(MatchPieces, CameraSpeedFollowsTheFramedDiagonal) {
    Camera* cam = new Camera(&room);
    cam->introPhase = -1;
    cam->introWait = 1;
    cam->fixedView = 1;
    const struct {
        float width, height;
        float speed;
    } cases[] = {{100, 0, 25}, {199, 0, 25}, {200, 0, 25}, {400, 0, 15}, {600, 800, 1}, {800, 0, 1}, {1200, 900, 1}};
    for (const auto& c : cases) {
        cam->viewLeft = 1000;
        cam->viewRight = 1000 + c.width;
        cam->viewTop = 500;
        cam->viewBottom = 500 + c.height;
        // The speed is reset to 40 each case so no result carries over from the case before.
        cam->m_ViewSpeed = 40;
        cam->UpdateCamera();
        EXPECT_FLOAT_EQ(cam->m_ViewSpeed, c.speed) << c.width << " x " << c.height;
    }
}

TEST_F(MatchPieces, FightersCloseTogetherAreFramedAtTheArenasSmallestWidth) {
    std::unique_ptr<Room> ruins(MakeRoom(0));
    s->room = ruins.get();
    ruins->Process();
    // These objects belong to no room and live on the stack; the ball and fighters, 150 apart,
    // call for less than the arena's smallest width.
    GameObject ball(nullptr, 1500, 380), left(nullptr, 1425, 400), right(nullptr, 1575, 400);
    s->ball = &ball;
    s->players[0] = &left;
    s->players[1] = &right;
    Camera* cam = new Camera(ruins.get());
    cam->introPhase = -1;
    cam->fixedView = 0;
    // 400 updates give the view time to settle.
    for (int i = 0; i < 400; ++i) cam->UpdateCamera();
    EXPECT_FLOAT_EQ(cam->viewWidth, ruins->arenaData->value);
    EXPECT_NEAR(cam->viewHeight, ruins->arenaData->value * 2 / 3, 0.01);
    EXPECT_NEAR(cam->shownWidth, 800, 1);
    // Beyond the view limits the view opens to 800.
    left.x = 700;
    right.x = 850;
    ball.x = 775;
    for (int i = 0; i < 400; ++i) cam->UpdateCamera();
    EXPECT_FLOAT_EQ(cam->minViewWidth, 800);
    // The match state is pointed back at the fixture's room before these stack objects go out of
    // scope.
    s->players[0] = s->players[1] = nullptr;
    s->ball = nullptr;
    s->room = &room;
}

TEST_F(MatchPieces, AShakeMovesTheViewAtMostItsAmplitudeAndDecays) {
    Camera* cam = new Camera(&room);
    cam->introPhase = -1;
    cam->fixedView = 1;
    cam->viewLeft = 1000;
    cam->viewRight = 2000;
    cam->viewTop = 500;
    cam->viewBottom = 1100;
    // 200 updates bring the fixed view to rest before the shake, and its rest position is read
    // from ScreenView.
    for (int i = 0; i < 200; ++i) cam->UpdateCamera();
    const int restX = ScreenView[0], restY = ScreenView[1];
    cam->shakeTime = 12;
    cam->shakeAmpX = cam->shakeAmpY = 99;
    float amp = 99;
    for (int step = 0; step < 12; ++step) {
        cam->UpdateCamera();
        // The bound allows one pixel for rounding on top of the amplitude, which is cut to 0.9 of
        // itself each step.
        EXPECT_LE(std::abs(ScreenView[0] - restX), int(std::ceil(amp)) + 1) << step;
        EXPECT_LE(std::abs(ScreenView[1] - restY), int(std::ceil(amp)) + 1) << step;
        amp *= 0.9f;
    }
    // One update after the 12 shaking steps, the amplitude is 0 and the view is back at rest.
    cam->UpdateCamera();
    EXPECT_EQ(cam->shakeAmpX, 0);
    EXPECT_EQ(ScreenView[0], restX);
    EXPECT_EQ(ScreenView[1], restY);
}

// ---------------------------------------------------------------- display

TEST_F(MatchPieces, MessagesRiseSlowingDownAndPushEachOtherApart) {
    Screen* d = new Screen(&room);
    s->screen.hudVisible = true;
    Step(false);
    d->P1Message(200, 1000, 100, 8, 1, 1, nullptr);
    // The message rises 16 twice, then 2 less each step, then stays at 2; the rises add up to 92,
    // leaving it at 908.
    const float rises[] = {16, 16, 14, 12, 10, 8, 6, 4, 2, 2, 2};
    for (float rise : rises) {
        const float before = d->messages[0].y;
        Step(false);
        EXPECT_FLOAT_EQ(before - d->messages[0].y, rise);
    }
    // The other team's message at the same height: the new one 80 up, the first 80
    // down; one well away moves nobody.
    d->P1Message(200, 900, 100, 8, 1, 1, nullptr);
    // A new P1 message takes slot 0 again at 900; the other team's message at the same height
    // pushes the two 80 apart.
    d->P2Message(1700, 900, 100, 8, 1, 1, nullptr);
    EXPECT_FLOAT_EQ(d->messages[1].y, 820);
    EXPECT_FLOAT_EQ(d->messages[0].y, 980);
    d->P2Message(1700, 1100, 100, 8, 1, 1, nullptr);
    EXPECT_FLOAT_EQ(d->messages[1].y, 1180) << "below the other: the new one goes down";
    // The first message is back at 900, so its earlier push is undone once the other side's
    // message is replaced; 200 apart still pushes, 500 apart does not.
    EXPECT_FLOAT_EQ(d->messages[0].y, 900);
    d->P2Message(1700, 400, 100, 8, 1, 1, nullptr);
    EXPECT_FLOAT_EQ(d->messages[1].y, 400);
    EXPECT_FLOAT_EQ(d->messages[0].y, 900);
}

TEST_F(MatchPieces, AScorePopFliesIntoTheScoreWhileItsDigitWaits) {
    Screen* d = new Screen(&room);
    s->screen.hudVisible = true;
    Step(false);
    d->DoScore(0, 2);  // the right team's score: the left pop
    EXPECT_TRUE(s->screen.leftPopOn);
    // The pop starts at x 210.
    EXPECT_FLOAT_EQ(d->pops[0].x, 210);
    int shownAt = 0, endedAt = 0;
    for (int step = 1; step <= 300 && !endedAt; ++step) {
        Step(false);
        // scoreTimer turning positive marks the digit being shown again.
        if (!shownAt && d->pops[0].scoreTimer > 0) shownAt = step;
        if (!s->screen.leftPopOn) endedAt = step;
    }
    EXPECT_EQ(shownAt, 21) << "the digit hides for 20 steps";
    EXPECT_GT(endedAt, 0);
    // It flies up towards the score (896, 24) and ends once above y 32.
    EXPECT_GT(d->pops[0].x, 500);
    EXPECT_LT(d->pops[0].x, 896);
    EXPECT_LT(d->pops[0].y, 32);
    // The pop's value is 0 once it has ended.
    EXPECT_EQ(d->pops[0].value, 0);
}

// Counts the stops of a timed prop, as time-up stops every one.
struct CountingPart : Part {
    // It sits in the room at (0, 0), and HasStop returning true puts it among the props that
    // time-up stops.
    CountingPart(Room* r) : Part(r, 0, 0) {}
    void Stop() override { ++stops; }
    bool HasStop() const override { return true; }
    int stops = 0;
};

TEST_F(MatchPieces, TheClockWarnsOnceAndTriggersTimeUpOnce) {
    Screen* d = new Screen(&room);
    CountingPart* part = new CountingPart(&room);
    s->screen.hudVisible = true;
    s->minutes = 1;
    Step(false);
    const struct {
        int clock;
        int seconds;
        bool timerSound;
    } cases[] = {{3000, 10, false}, {3421, 3, true}, {3480, 2, true}, {3541, 1, true}};
    for (const auto& c : cases) {
        s->clock = c.clock;
        Step(false);
        EXPECT_EQ(d->SecondsLeft(), c.seconds);
        EXPECT_EQ(bool(d->timerSoundPlayed), c.timerSound) << c.clock;
    }
    // No prop is stopped before time up.
    EXPECT_EQ(part->stops, 0);
    s->clock = 3590;  // 0 seconds shown: the display calls time up from its drawing
    // Three drawings set time up but stop the prop only once.
    for (int i = 0; i < 3; ++i) d->DrawGUI();
    EXPECT_TRUE(s->timeUp);
    EXPECT_EQ(part->stops, 1);
}

TEST_F(MatchPieces, TallySharesTheBallTimeOfTheHalfEachTeamAttacks) {
    const struct {
        int right, left;  // steps with the ball right of the centre, left of it
        int leftShare, rightShare;
    } cases[] = {{0, 0, 50, 50}, {40, 40, 50, 50}, {30, 10, 75, 25}, {1, 2, 33, 67}};
    for (const auto& c : cases) {
        score->ballSide[0] = c.right;
        score->ballSide[1] = c.left;
        EXPECT_EQ(Screen::BallShare(0), c.leftShare);
        EXPECT_EQ(Screen::BallShare(1), c.rightShare);
    }
}

}  // namespace
