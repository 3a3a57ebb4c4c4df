// Arenas: the built-in table, user arenas from the save record (damaged ones
// included), the random choice, and the loops that follow the score.
#include "TambloHarness.h"

using namespace tamblotest;
using Tamblo::MainGame;

TEST_F(TambloModule, BuiltInArenasHaveTheirObjects) {
    Start();
    MainGame* m = Match();
    struct Case {
        int arena;
        size_t goals1, goals2, obstacles, marsh;
        const char* name;
    } cases[] = {
        {0, 2, 2, 0, 0, "New York City"}, {1, 6, 6, 56, 30, "Tokyo"},      {2, 6, 6, 0, 0, "Dallas"},
        {3, 4, 4, 52, 96, "Luanda"},      {4, 4, 4, 0, 0, "Copenhagen"},   {5, 6, 6, 36, 0, "Montreal"},
        {6, 20, 20, 0, 0, "Rio De Janeiro"}, {7, 10, 4, 48, 0, "Cairo"},
    };
    for (const Case& c : cases) {
        m->CreateLevel(c.arena);
        EXPECT_EQ(m->team1Goals.size(), c.goals1) << c.name;
        EXPECT_EQ(m->team2Goals.size(), c.goals2) << c.name;
        EXPECT_EQ(m->obstacles.size(), c.obstacles) << c.name;
        EXPECT_EQ(m->marshTiles.size(), c.marsh) << c.name;
        EXPECT_EQ(m->team1Fillers.size(), c.goals1 * 225) << c.name;
        EXPECT_EQ(m->arenaName, c.name);
        EXPECT_EQ(Tamblo::tambloLevels[c.arena].count, int(c.goals1 + c.goals2 + c.obstacles + c.marsh)) << c.name;
    }
    m->CreateLevel(Tamblo::kLevelRioDeJaneiro);
    EXPECT_EQ(m->team2Fillers.size(), 4500u);
    m->obstacles.push_back(new Tamblo::Obstacle(Tamblo::Vector2(1260, 700)));
    Tamblo::Rectangle r = m->obstacles.back()->collisionRectangle();
    EXPECT_EQ(r.X, 1260.0f);
    EXPECT_EQ(r.Width, 20);
    m->CreateLevel(-1);
    EXPECT_TRUE(m->team1Goals.empty() && m->obstacles.empty() && m->team1Fillers.empty());
    EXPECT_EQ(m->player1->position.X, 257.0f);
    EXPECT_EQ(m->ball->position.X, 635.0f);
    EXPECT_EQ(m->ball->position.Y, 355.0f);
}

TEST_F(TambloModule, ADamagedUserArenaPlaysAndOnlyTheTeamWithGoalsCanWin) {
    // Slot 5: team 1 goals only, a record of an unknown type, one off the
    // grid, start cells off the field; then an end and a record after it.
    Common::Save::TambloArenaSlot& slot = Common::Save::Get()->arenaSlots[5];
    slot = Common::Save::TambloArenaSlot();
    auto put = [&](int i, int type, int x, int y) {
        slot.cells[i].type = brisvel::u8(type);
        slot.cells[i].position[0] = brisvel::u8(x);
        slot.cells[i].position[1] = brisvel::u8(y);
    };
    put(0, 3, 0, 0);
    put(1, 1, 5, 5);
    put(2, 5, 200, 3);
    put(3, 3, 58, 30);
    put(4, 5, 30, 10);
    put(5, 0, 0, 0);
    put(6, 4, 20, 20);
    slot.starts[0] = 31 | (17 << 8);
    slot.starts[1] = 13 | (3 << 8);
    slot.starts[2] = 255 | (255 << 8);
    // Through save.dat and back.
    Common::Save::Save();
    slot = Common::Save::TambloArenaSlot();
    Common::Save::Load();
    ASSERT_NE(Common::Save::Get()->arenaSlots[5].cells[0].type, 0) << "the slot came back";
    Start(4, 8 + 5);
    MainGame* m = Match();
    EXPECT_TRUE(m->customArena);
    EXPECT_EQ(m->team1Goals.size(), 2u);
    EXPECT_TRUE(m->team2Goals.empty());
    EXPECT_EQ(m->obstacles.size(), 1u) << "the off-grid obstacle is dropped";
    EXPECT_EQ(m->playerStarts[0].X, 257.0f);
    EXPECT_EQ(m->playerStarts[0].Y, 57.0f);
    EXPECT_EQ(m->ballStart.X, 635.0f);
    EXPECT_EQ(m->ballStart.Y, 355.0f);
    ToPlay();
    Steps(50);
    // Team 2 has no goals: however much it scores, it neither fills nor wins.
    m->player3->zoneScore = 500.0f;
    Steps(3);
    EXPECT_EQ(m->state, Tamblo::kStatePlay);
    m->player1->zoneScore = 300.0f;
    Step();
    EXPECT_EQ(m->state, Tamblo::kStateTeam1Won);
    Steps(200);  // the post-game bursts only what exists
    EXPECT_EQ(m->state, Tamblo::kStateTeam1Won);
}

TEST_F(TambloModule, RandomArenasAndSlotsOutsideTheSave) {
    Common::Save::Get()->arenaSlots[0].cells[0].type = 5;
    Common::Save::Get()->arenaSlots[5].cells[0].type = 6;
    Start(4, 8 + 60);  // no such slot: an empty field
    MainGame* m = Match();
    EXPECT_TRUE(m->team1Goals.empty());
    EXPECT_TRUE(m->obstacles.empty());
    bool seen[14] = {};
    for (int i = 0; i < 300; ++i) {
        m->CreateRandomLevel();
        int a = m->arena;
        ASSERT_TRUE((a >= 0 && a <= 8) || a == 13) << a;
        seen[a] = true;
        EXPECT_EQ(Common::Session::Get()->tambloLevel, a);
        EXPECT_EQ(m->customArena, a > 7);
    }
    for (int a : {0, 7, 8, 13}) EXPECT_TRUE(seen[a]) << a;
    m->CreateLevel(-1);
    Common::Save::Get()->arenaSlots[0].cells[0].type = 0;
    Common::Save::Get()->arenaSlots[5].cells[0].type = 0;
}

TEST_F(TambloModule, LoopVolumesFollowTheScoreAndTheMusicSetting) {
    Common::Save::Get()->tambloMusicVolume = 5.0f;
    Start();
    ToPlay();
    MainGame* m = Match();
    Tamblo::SoundEffectInstance& two = m->loops[Tamblo::kLoopTwoTeam];
    Tamblo::SoundEffectInstance& inGoal = m->loops[Tamblo::kLoopInGoal];
    EXPECT_NEAR(m->loops[Tamblo::kLoopAmbience].Volume(), 0.3f, 1e-4f) << "raised in the countdown's last steps";
    EXPECT_EQ(two.Volume(), 0.0f);
    m->player1->zoneScore = 170.0f;
    Steps(10);
    // The mood is set before the step's scores are summed: nine raises.
    EXPECT_NEAR(two.Volume(), 9 * 0.007f, 1e-4f) << "a team past three quarters";
    EXPECT_NEAR(two.sentVolume, two.Volume() * 0.5f, 1e-5f) << "music loops follow the setting";
    // The hum climbs while the ball lies in a goal and stops at the cap.
    m->ball->position = Tamblo::Vector2(40, 40);
    for (auto* h : m->allPlayers) h->position = Tamblo::Vector2(600, 600);
    Steps(30);
    EXPECT_GE(inGoal.Volume(), 0.28f);
    EXPECT_LT(inGoal.Volume(), 0.30f);
    EXPECT_EQ(inGoal.sentVolume, inGoal.Volume()) << "not a music loop";
    int sends = two.volumeSends;
    two.SetVolume(two.Volume());
    EXPECT_EQ(two.volumeSends, sends) << "the same volume is sent once";
    Common::Save::Get()->tambloMusicVolume = 10.0f;
}
