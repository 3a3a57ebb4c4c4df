// A match staged through the selector: goals, the deciding goal and the end
// screen with its rematch, sudden death by the clock and by the held button,
// hit-stop, kill zones and the unlocking of arena 5, the players' bodies,
// filters and grip joints, and shared poles.
#include <cmath>

#include "SkelvantiHarness.h"
#include "VirtualPad.h"

using namespace skelvantitest;
using Skelvanti::PlayState;

namespace {

// Area of a polygon given in pixels, in pixels squared.
float Area(const std::vector<b2Vec2>& v) {
    float a = 0.0f;
    for (size_t i = 0; i < v.size(); ++i) {
        const b2Vec2& p = v[i];
        const b2Vec2& q = v[(i + 1) % v.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) * 0.5f;
}

}  // namespace

TEST_F(SkelvantiModule, TheBallOnTheRightWallScoresOnceForTheLeftTeam) {
    Begin();
    PlayState* ps = Play();
    Frames(20);
    BallTo(19.5f, 20.0f);
    int steps = StepUntil([&] { return ps->LeftScore() > 0; }, 60);
    ASSERT_GE(steps, 0);
    EXPECT_EQ(ps->LeftScore(), 1);
    EXPECT_EQ(ps->RightScore(), 0);
    EXPECT_TRUE(ps->GetBall()->Frozen());
    EXPECT_TRUE(ps->LeftScoredLast());
    EXPECT_EQ(ps->GetTarget(1)->GetAnimation().GetData(), &Skelvanti::Target::animHit);
    EXPECT_EQ(ps->GetTarget(0)->GetAnimation().GetData(), &Skelvanti::Target::animWait);
    EXPECT_TRUE(ps->GetShockWave(1)->Active()) << "the wave of the slot opposite the scorers";
    EXPECT_NEAR(ps->BallResetTimer(), 1.4f, 0.1f);
    EXPECT_GE(ps->CaptionProgress(PlayState::kCaptionGoal), 0.0f);
    EXPECT_TRUE(ps->TimerRunning());
    Step();
    EXPECT_EQ(ps->GetBall()->Body()->GetType(), b2_staticBody);

    // Still on the wall: no second goal. 1.4 s later, a new ball and everybody
    // back at the spawn points.
    int made = ps->BallsMade();
    PlayerTo(0, 3.0f, -3.0f);
    int waited = StepUntil([&] { return ps->BallsMade() > made; }, 200);
    EXPECT_EQ(ps->LeftScore(), 1);
    EXPECT_GE(waited, 80);
    EXPECT_LE(waited, 100);
    EXPECT_FALSE(ps->GetBall()->Frozen());
    EXPECT_NEAR(ps->GetBall()->Body()->GetPosition().x, 0.0f, 0.05f);
    float spawnX = -(2800.0f + 64.0f) / 2.0f / 64.0f;
    EXPECT_NEAR(ps->GetPlayer(0)->Body()->GetPosition().x, spawnX, 0.3f);
    EXPECT_GT(ps->GetPlayer(1)->Body()->GetPosition().x, -spawnX - 0.3f);
}

TEST_F(SkelvantiModule, ADecidingGoalEndsTheMatchThroughSlowMotionFadeAndRematch) {
    Common::Save::Get()->skelvantiScoreLimit = 1.0f;
    Begin();
    PlayState* ps = Play();
    Frames(10);
    BallTo(-19.5f, -20.0f);
    // Step by step: the goal falls inside the world step, after the clock
    // has moved for that step.
    float clock = ps->TimeLeft();
    for (int i = 0; i < 60 && ps->RightScore() == 0; ++i) {
        clock = ps->TimeLeft();
        Step();
    }
    ASSERT_EQ(ps->RightScore(), 1);
    EXPECT_EQ(ps->TimeLeft(), 1.0f) << "one second left to the end";
    EXPECT_NEAR(ps->SavedTimeLeft(), clock, 1.0f / 60.0f + 1e-4f) << "the clock as the goal fell";
    EXPECT_GT(ps->SavedTimeLeft(), 170.0f);
    EXPECT_GE(ps->CaptionProgress(PlayState::kCaptionWin), 0.0f);
    EXPECT_FLOAT_EQ(ps->GetPlayer(1)->GetStats()->TimeLeft(), ps->SavedTimeLeft());
    EXPECT_FLOAT_EQ(ps->GetPlayer(0)->GetStats()->TimeLeft(), 0.0f);
    EXPECT_FALSE(ps->Decided());

    // The match is decided when that second has run out; the clock stands
    // through the goal's hit-stop.
    const int frozen = ps->HitStopFrames();
    EXPECT_EQ(frozen, 7);
    int steps = 0;
    for (; steps < 90 && !ps->Decided(); ++steps) Step();
    EXPECT_GE(steps, frozen + 59);
    EXPECT_LE(steps, frozen + 61);
    ASSERT_TRUE(ps->Decided());
    EXPECT_TRUE(Skelvanti::SongPlaying()) << "the clock decided the match";
    EXPECT_FALSE(ps->TimeOver()) << "the entry took the flag";
    EXPECT_FALSE(ps->GetPlayer(0)->Active());
    float before = ps->StepSize();
    Frame(1.0 / 60.0);
    EXPECT_LT(ps->StepSize(), before) << "slow motion";
    ASSERT_GE(StepUntil([&] { return ps->Fade() >= 0.0f; }, 200), 170);
    EXPECT_GE(StepUntil([&] { return Skelvanti::GetPlayState() == nullptr; }, 200), 80);
    Skelvanti::Result r = {};
    Frame(1.0 / 60.0);
    ASSERT_NE(Skelvanti::GetVictoryScene(), nullptr);
    r = Skelvanti::GetVictoryScene()->GetResult();
    EXPECT_EQ(r.leftScore, 0);
    EXPECT_EQ(r.rightScore, 1);
    EXPECT_EQ(r.rightWon, 1);
    EXPECT_EQ(r.fourPlayers, 0);

    // After a second a key finishes the scene and the rematch pop-up opens.
    Frames(70);
    Key(SDLK_RETURN, true);
    Frame(1.0 / 60.0);
    Key(SDLK_RETURN, false);
    ASSERT_NE(Skelvanti::GetPopUp(), nullptr);
    Frames(2);
    Key(SDLK_RETURN, true);  // the first row: Rematch
    Frame(1.0 / 60.0);
    Key(SDLK_RETURN, false);
    EXPECT_TRUE(Skelvanti::Resetting());
    for (int i = 0; i < 200 && Skelvanti::MatchesBegun() < 2; ++i) {
        Frame(1.0 / 60.0);
        WaitForLoads();
    }
    Frames(2);
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(Play()->LeftScore(), 0);
    EXPECT_EQ(Play()->RightScore(), 0);
    EXPECT_EQ(Play()->LoadCompleteRuns(), 1);
    EXPECT_EQ(Skelvanti::MatchesLoaded(), 2);
    EXPECT_EQ(Skelvanti::GetVictoryScene(), nullptr);
}

TEST_F(SkelvantiModule, ALevelTimeOutKeepsTheScoresInSuddenDeath) {
    Common::Save::Get()->skelvantiDuration = 0.05f;  // three seconds
    Begin();
    PlayState* ps = Play();
    ps->EnableTimer();
    ps->_ScoreGoal(0);
    Steps(90);  // the goal pause ends
    ps->_ScoreGoal(1);
    EXPECT_EQ(ps->LeftScore(), 1);
    EXPECT_EQ(ps->RightScore(), 1);
    ASSERT_GE(StepUntil([&] { return ps->SuddenDeath(); }, 200), 0);
    EXPECT_EQ(ps->LeftScore(), 1);
    EXPECT_EQ(ps->RightScore(), 1);
    EXPECT_FALSE(ps->Decided());
    EXPECT_EQ(ps->SoundPlays(PlayState::kGoldenGoal), 1);
    EXPECT_GE(ps->CaptionProgress(PlayState::kCaptionSuddenDeath), 0.0f);
    // The next goal decides at once: the clock goes to one second.
    Steps(3);
    ps->_ScoreGoal(0);
    EXPECT_FLOAT_EQ(ps->TimeLeft(), 1.0f);
    EXPECT_EQ(ps->SavedTimeLeft(), 0.0f);
    ASSERT_GE(StepUntil([&] { return ps->Decided(); }, 80), 50);
}

TEST_F(SkelvantiModule, TheHeldButtonOnBothTeamsStartsSuddenDeathAtNil) {
    testsupport::VirtualPad& left = Attach();
    testsupport::VirtualPad& right = Attach();
    Begin();
    PlayState* ps = Play();
    ps->_ScoreGoal(0);
    EXPECT_EQ(ps->LeftScore(), 1);
    left.pushButton(SDL_CONTROLLER_BUTTON_Y, true);
    left.pushButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Steps(3);
    EXPECT_FALSE(ps->SuddenDeath()) << "one team alone is not enough";
    right.pushButton(SDL_CONTROLLER_BUTTON_Y, true);
    right.pushButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Step();
    EXPECT_TRUE(ps->SuddenDeath());
    EXPECT_EQ(ps->LeftScore(), 0);
    EXPECT_EQ(ps->RightScore(), 0);
    EXPECT_EQ(ps->TimeLeft(), 0.0f);
    Steps(3);
    EXPECT_EQ(ps->SoundPlays(PlayState::kGoldenGoal), 1) << "once";
    // Sudden death in a two-player match: both come back with hammers.
    EXPECT_NE(ps->GetPlayer(0)->GetHammer(), nullptr);
    EXPECT_NE(ps->GetPlayer(1)->GetHammer(), nullptr);
}

TEST_F(SkelvantiModule, HitStopFreezesTheWorldForSevenStepsWithinItsBudget) {
    Begin();
    PlayState* ps = Play();
    Frames(30);
    ps->_ShockwaveAt(0, b2Vec2(0, -2), b2Vec2(-1, -2));
    EXPECT_EQ(ps->HitStopFrames(), 7);
    b2Vec2 at = ps->GetPlayer(0)->Body()->GetPosition();
    float clock = ps->TimeLeft();
    for (int i = 0; i < 7; ++i) {
        Step();
        EXPECT_EQ(ps->GetPlayer(0)->Body()->GetPosition().x, at.x) << i;
        EXPECT_EQ(ps->GetPlayer(0)->Body()->GetPosition().y, at.y) << i;
    }
    EXPECT_EQ(ps->TimeLeft(), clock);
    Step();
    EXPECT_NE(ps->GetPlayer(0)->Body()->GetPosition().y, at.y);
    // A second hit soon after freezes again; a third while the budget is at
    // 5 or more does not.
    ps->_ShockwaveAt(1, b2Vec2(0, -2), b2Vec2(1, -2));
    EXPECT_EQ(ps->HitStopFrames(), 7);
    Steps(7);
    EXPECT_EQ(ps->HitStopFrames(), 0);
    ps->_ShockwaveAt(1, b2Vec2(0, -2), b2Vec2(1, -2));
    EXPECT_GE(ps->PunchBudget(), 5.0f);
    EXPECT_EQ(ps->HitStopFrames(), 0);
    float y = ps->GetPlayer(0)->Body()->GetPosition().y;
    Step();
    EXPECT_NE(ps->GetPlayer(0)->Body()->GetPosition().y, y);
}

TEST_F(SkelvantiModule, AKillZoneRespawnsThePlayerOrUnlocksArenaFiveOnce) {
    Arena(1);
    Teams({-1, 1, -1, 1});
    Begin();
    PlayState* ps = Play();
    Frames(30);
    // Ghosts touch no kill zone: wait until the fresh players are solid.
    for (int i = 0; i < 300 && (ps->GetPlayer(0)->GetGhost() || ps->GetPlayer(2)->GetGhost()); ++i) {
        PlayerTo(0, -10.0f, -3.0f);
        PlayerTo(2, -12.0f, -3.0f);
        Frame(1.0 / 60.0);
    }
    ASSERT_FALSE(ps->GetPlayer(0)->GetGhost());
    // Below the ground line into the floor: back within the same step.
    PlayerTo(0, 0.0f, 900.0f / 64.0f);
    ASSERT_GE(StepUntil([&] { return ps->GetPlayer(0)->GetStats()->Suicides() > 0; }, 5), 0);
    EXPECT_EQ(ps->GetPlayer(0)->GetStats()->Suicides(), 1);
    EXPECT_TRUE(ps->GetPlayer(0)->GetGhost()) << "respawned as a ghost";
    EXPECT_NEAR(ps->GetPlayer(0)->Body()->GetPosition().x, -(2800.0f + 64.0f) / 128.0f, 0.5f);
    EXPECT_EQ(ps->RespawnTimer(0), 0.0f);
    EXPECT_FALSE(ps->Unlocking());

    // A left player into the right side deleter above the ground line.
    PlayerTo(2, 2168.0f / 64.0f, -3.0f);
    ASSERT_GE(StepUntil([&] { return ps->Unlocking(); }, 5), 0);
    EXPECT_EQ(Common::Save::Get()->skelvantiLevel5Unlocked, 1);
    EXPECT_EQ(ps->SoundPlays(PlayState::kSecret), 1);
    EXPECT_EQ(Skelvanti::Assets::currentLevel, 5);
    EXPECT_GE(ps->Fade(), 0.0f);
    // Another such death during the fade does not unlock again.
    PlayerTo(0, 2168.0f / 64.0f, -3.0f);
    Steps(3);
    EXPECT_EQ(ps->SoundPlays(PlayState::kSecret), 1);

    // The fade ends the match; the next one stands on arena 5 in unlocking
    // mode, with no end screen in between.
    int matches = Skelvanti::MatchesBegun();
    for (int i = 0; i < 300 && Skelvanti::MatchesBegun() == matches; ++i) {
        Frame(1.0 / 60.0);
        EXPECT_EQ(Skelvanti::GetVictoryScene(), nullptr);
    }
    ASSERT_EQ(Skelvanti::MatchesBegun(), matches + 1);
    WaitForLoads();
    Frames(2);
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(Play()->Level(), 5);
    EXPECT_TRUE(Play()->UnlockingMode());
    EXPECT_EQ(Play()->LoadCompleteRuns(), 1);
}

TEST_F(SkelvantiModule, ARandomArenaOfZeroBuildsArenaOneAndSaysSo) {
    Begin();
    Skelvanti::Assets::currentLevel = 0;
    Skelvanti::PlayState* ps = new Skelvanti::PlayState(false);
    EXPECT_EQ(ps->Level(), 1);
    EXPECT_EQ(Skelvanti::Assets::currentLevel, 1);
    delete ps;
}

TEST_F(SkelvantiModule, TheHullIsTwoConvexPiecesOfTheNineVertexHullsMass) {
    Begin();
    Skelvanti::Player* p = Play()->GetPlayer(0);
    ASSERT_NE(p->HullFixture(0), nullptr);
    ASSERT_NE(p->HullFixture(1), nullptr);
    int polygons = 0;
    for (b2Fixture* f = p->Body()->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() != b2Shape::e_polygon) continue;
        EXPECT_LE(static_cast<b2PolygonShape*>(f->GetShape())->m_count, b2_maxPolygonVertices);
        ++polygons;
    }
    EXPECT_EQ(polygons, 3) << "two hull pieces and the impale sensor";
    std::vector<b2Vec2> hull = {{16, -52},  {16, 28},  {13.857f, 35.904f}, {8, 41.69f}, {0, 43.808f},
                                {-8, 41.69f}, {-13.857f, 35.904f}, {-16, 28}, {-16, -52}};
    float expected = Area(hull) / (64.0f * 64.0f) * Skelvanti::Player::hullDensity;
    b2MassData a, b;
    p->HullFixture(0)->GetMassData(&a);
    p->HullFixture(1)->GetMassData(&b);
    EXPECT_NEAR(a.mass + b.mass, expected, 1e-4f * expected);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(p->HullFixture(i)->GetFriction(), 0.8f);
        EXPECT_EQ(p->HullFixture(i)->GetRestitution(), 0.0f);
    }
}

TEST_F(SkelvantiModule, FiltersFollowGhostingBallCollisionsAndLettingGo) {
    Teams({-1, 1, -1, 1});
    Begin();
    PlayState* ps = Play();
    Skelvanti::Player* p = ps->GetPlayer(1);
    // Ghost while fresh, then the team filters once the 0.3 s run out.
    EXPECT_EQ(p->HullFixture(0)->GetFilterData().categoryBits, 0x0100);
    ASSERT_GE(StepUntil([&] { return !p->GetGhost(); }, 40), 15);
    EXPECT_EQ(p->HullFixture(0)->GetFilterData().categoryBits, 0x0004);
    EXPECT_EQ(p->HullFixture(1)->GetFilterData().maskBits, 0xFE2B);
    EXPECT_EQ(p->KickingFoot()->GetFilterData().maskBits, 0xFE22);
    EXPECT_EQ(Skelvanti::Assets::TagOf(p->GetPole()->Segment(1)->GetUserData().pointer), 1);
    EXPECT_EQ(Skelvanti::Assets::TagOf(p->GetPole()->Segment(5)->GetUserData().pointer), Skelvanti::Assets::kPole);

    // Ball collisions off for 0.6 s: the ball bit leaves the masks, then returns.
    p->SetBallCollisions(false);
    EXPECT_EQ(p->HullFixture(0)->GetFilterData().maskBits & 0x20, 0);
    EXPECT_EQ(p->GetPole()->Segment(5)->GetFixtureList()->GetFilterData().maskBits & 0x20, 0);
    EXPECT_FALSE(p->ShouldBallCollide());
    ASSERT_GE(StepUntil([&] { return p->ShouldBallCollide(); }, 60), 30);
    EXPECT_EQ(p->HullFixture(0)->GetFilterData().maskBits & 0x20, 0x20);

    // Letting go: no grip joints, the let-go filter, the kicking foot gone;
    // a kill-zone ghost afterwards reaches only what exists.
    ASSERT_NE(p->GripJoint(0), nullptr);
    p->OffPole();
    Step();
    EXPECT_FALSE(p->OnPole());
    EXPECT_EQ(p->GripJoint(0), nullptr);
    EXPECT_EQ(p->GripJoint(1), nullptr);
    EXPECT_EQ(p->KickingFoot(), nullptr);
    EXPECT_EQ(p->HullFixture(0)->GetFilterData().categoryBits, 0x0080);
    EXPECT_FLOAT_EQ(p->HullFixture(1)->GetRestitution(), 0.2f);
    EXPECT_EQ(p->GetPole()->Segment(4)->GetFixtureList()->GetFilterData().categoryBits, 0x0040);
    PlayerTo(1, 0.0f, 900.0f / 64.0f);
    ASSERT_GE(StepUntil([&] { return p->GetGhost(); }, 5), 0) << "the kill zone ghosts what is left";
    Steps(2);
    EXPECT_NEAR(p->Body()->GetPosition().x, (2800.0f + 64.0f) / 128.0f, 0.5f) << "respawned";
    EXPECT_TRUE(p->OnPole());
    EXPECT_NE(p->KickingFoot(), nullptr);
}

TEST_F(SkelvantiModule, FourPlayerSuddenDeathSharesPolesAndDestroysEachOnce) {
    Teams({-1, 1, -1, 1});
    Arena(4);
    Begin();
    PlayState* ps = Play();
    Frames(10);
    ps->_GoSuddenDeath();
    Steps(2);
    Skelvanti::Player* owner = ps->GetPlayer(0);
    Skelvanti::Player* mate = ps->GetPlayer(2);
    ASSERT_TRUE(owner->SharingPole());
    ASSERT_TRUE(mate->OnFarEnd());
    EXPECT_EQ(owner->GetPole(), mate->GetPole());
    EXPECT_TRUE(owner->OwnsPole());
    EXPECT_FALSE(mate->OwnsPole());
    EXPECT_EQ(ps->LeftLives(), 2);
    EXPECT_EQ(ps->RightLives(), 2);
    EXPECT_FLOAT_EQ(owner->RunSpeed(), 2500.0f / 64.0f);
    EXPECT_NE(mate->GripJoint(0), nullptr);
    int deleters = 0;
    for (b2Body* b = ps->World()->GetBodyList(); b; b = b->GetNext())
        if (Skelvanti::Assets::TagOf(b->GetUserData().pointer) == Skelvanti::Assets::kDeleter) ++deleters;
    EXPECT_EQ(deleters, 3) << "arena 4 adds side deleters";

    // The far-end player lets go and comes apart: it no longer shares but
    // still does not own the pole.
    mate->OffPole();
    Steps(2);
    EXPECT_FALSE(mate->SharingPole());
    EXPECT_FALSE(mate->OwnsPole());
    // The owner respawns with a new pole: the old one goes once, and the
    // mate's hold on it is dropped.
    owner->Respawn(-10.0f, -600.0f, false, 780.4f, false, false);
    EXPECT_EQ(mate->GetPole(), nullptr);
    EXPECT_EQ(mate->GripJoint(0), nullptr);
    Steps(5);
    End();  // tearing the match down destroys nothing twice (ASan watches)
}

TEST_F(SkelvantiModule, AwardsFollowTheStatistics) {
    Begin();
    PlayState* ps = Play();
    Skelvanti::Stats* s0 = ps->GetPlayer(0)->GetStats();
    Skelvanti::Stats* s1 = ps->GetPlayer(1)->GetStats();
    // Fresh players each have one jump from the respawn: nothing done, award 5.
    EXPECT_EQ(ps->CalculateAward(0), 5);
    s0->AddKick();
    s0->AddKick();  // accuracy 2 over one jump
    EXPECT_EQ(ps->CalculateAward(0), 13);
    for (int i = 0; i < 20; ++i) s1->AddSuicide();
    s1->AddKick();
    s1->AddJump();
    s1->AddJump();
    s1->AddJump();
    EXPECT_EQ(ps->CalculateAward(1), 4);
    Skelvanti::Result r = ps->GetResult();
    EXPECT_EQ(r.awards[0], 13);
    EXPECT_EQ(r.awards[1], 4);
    EXPECT_EQ(r.heads[1], ps->GetPlayer(1)->GetHeadNumber());
    EXPECT_EQ(r.rightWon, 1) << "0:0 counts for the right team";
}

TEST_F(SkelvantiModule, ASideOnCollisionInTheAirKnocksTheLowerPlayerOffOnce) {
    Begin();
    PlayState* ps = Play();
    Skelvanti::Player* a = ps->GetPlayer(0);
    Skelvanti::Player* b = ps->GetPlayer(1);
    // Wait out the ghosting and the spawn boost, which drives the poles.
    for (int i = 0; i < 300 && (a->GetGhost() || b->GetGhost() || a->BoostTime() > 0.0f || b->BoostTime() > 0.0f);
         ++i) {
        PlayerTo(0, -12.0f, -1.0f);
        PlayerTo(1, 12.0f, -1.0f);
        Frame(1.0 / 60.0);
    }
    ASSERT_FALSE(a->GetGhost());
    ASSERT_FALSE(b->GetGhost());
    // Side by side high in the air, the right player a little lower, their
    // hulls overlapping.
    PlayerTo(0, -3.0f, -9.0f);
    PlayerTo(1, -2.6f, -8.7f);
    int steps = StepUntil([&] { return a->GetStats()->Kills() + b->GetStats()->Kills() > 0; }, 10);
    ASSERT_GE(steps, 0);
    EXPECT_EQ(a->GetStats()->Kills(), 1);
    EXPECT_EQ(b->GetStats()->Deaths(), 1);
    EXPECT_EQ(a->GetStats()->Deaths(), 0) << "one knock-off per pair and step";
    EXPECT_FALSE(b->OnPole());
    EXPECT_TRUE(a->OnPole());
    EXPECT_NEAR(ps->RespawnTimer(1), 3.0f, 0.1f);
    EXPECT_TRUE(ps->TimerRunning());
    EXPECT_TRUE(ps->GetShockWave(0)->Active()) << "the victim is the second of the pair";
    EXPECT_GT(b->Body()->GetLinearVelocity().x, 0.0f) << "pushed away from the attacker";
}

TEST_F(SkelvantiModule, ArenaFourWrapsPlayersAroundAndGhostsThemNearTheEdges) {
    Arena(4);
    Begin();
    PlayState* ps = Play();
    Frames(5);
    const float w = 4652.0f;
    PlayerTo(0, -(w / 2.0f + 420.0f) / 64.0f, -3.0f);
    float poleBefore = ps->GetPlayer(0)->GetPole()->Segment(5)->GetPosition().x;
    Step();
    float x = ps->GetPlayer(0)->Body()->GetPosition().x;
    EXPECT_NEAR(x, (-(w / 2.0f + 420.0f) + w + 824.0f) / 64.0f, 0.3f);
    EXPECT_NEAR(ps->GetPlayer(0)->GetPole()->Segment(5)->GetPosition().x - poleBefore, (w + 824.0f) / 64.0f, 0.5f);
    EXPECT_TRUE(ps->GetPlayer(0)->GetGhost()) << "beyond the inner edge";
}

TEST_F(SkelvantiModule, SuddenDeathWithThreePlayersUsesTheTwoPlayerFormation) {
    Teams({-1, 1, 1});
    Begin();
    PlayState* ps = Play();
    ASSERT_EQ(ps->PlayerCount(), 3);
    ASSERT_EQ(ps->GetPlayer(2), nullptr);
    ps->_GoSuddenDeath();
    Steps(3);
    EXPECT_NE(ps->GetPlayer(0)->GetHammer(), nullptr);
    EXPECT_NE(ps->GetPlayer(1)->GetHammer(), nullptr);
    EXPECT_FALSE(ps->GetPlayer(1)->SharingPole());
    EXPECT_EQ(ps->GetPlayer(3)->GetHammer(), nullptr) << "the third player keeps an ordinary pole";
    EXPECT_TRUE(ps->GetPlayer(3)->OnPole());
    Skelvanti::Result r = ps->GetResult();
    EXPECT_EQ(r.fourPlayers, 1);
    EXPECT_EQ(r.heads[2], 0) << "the empty slot has no head";
    Steps(60);
}
