// The Skelvanti module through the game selector: the fixed-step clock, the
// system pause, players' slots and spawns, the pause and rematch pop-ups,
// leaving the game, and runs with odd player counts, no pads and the debug
// drawer.
#include "SkelvantiHarness.h"
#include "brisvel/render/Render.h"
#include "games/Skelvanti/DebugRender.h"
#include "games/Skelvanti/Scenery.h"
#include "menu/Menu.h"

using namespace skelvantitest;

namespace {

// One fixed step as a float, a hair above 1/60, so three steps add up to slightly more than 0.05 s
// and a 0.05 s frame runs only two of them.
const float kStep = 0.016666668f;

}  // namespace

TEST_F(SkelvantiModule, AFrameRunsTheWholeStepsItHolds) {
    struct Case {
        double seconds;
        int steps;
        float carried;
    } cases[] = {{0.05, 2, 0.05f - 2 * kStep}, {0.06, 3, 0.06f - 3 * kStep}, {0.01, 0, 0.01f}};
    // Each case opens and closes its own match. For 0.05 s two whole steps fit and about 0.01667 s
    // is carried. For 0.06 s three fit and about 0.01 s is carried. For 0.01 s no step fits and
    // the whole frame is carried.
    for (const Case& c : cases) {
        Begin();
        ASSERT_NE(Play(), nullptr);
        Frame(c.seconds);
        EXPECT_EQ(Skelvanti::LastSteps(), c.steps) << c.seconds;
        // The 2e-6 tolerance absorbs float rounding in the subtraction of whole steps.
        EXPECT_NEAR(Skelvanti::Elapsed(), c.carried, 2e-6f) << c.seconds;
        End();
    }
}

TEST_F(SkelvantiModule, ASystemPauseEatsTimeWithoutSteps) {
    Begin();
    Skelvanti::PlayState* ps = Play();
    // The final check that the clock moved again needs the timer running, so it is switched on
    // before the pause starts.
    ps->EnableTimer();
    Step();
    float clock = ps->TimeLeft();
    float flash = ps->IntroFlash();
    Main::SelectGame::SystemPause(true);
    // Five 0.05 s frames hand the module 0.25 s, worth about fifteen steps, while the system pause
    // is on.
    for (int i = 0; i < 5; ++i) Frame(0.05);
    EXPECT_EQ(ps->TimeLeft(), clock);
    EXPECT_EQ(ps->IntroFlash(), flash);
    EXPECT_LE(Skelvanti::Elapsed(), 1.0f / 60.0f) << "the paused time is used up, not saved";
    Main::SelectGame::SystemPause(false);
    float carried = Skelvanti::Elapsed();
    Frame(0.05);
    // The expected count comes from the remainder carried out of the pause plus this one frame
    // alone, so none of the 0.25 s spent paused may turn into steps.
    EXPECT_EQ(Skelvanti::LastSteps(), int((carried + 0.05f) / kStep)) << "no burst of steps after the pause";
    EXPECT_LT(ps->TimeLeft(), clock);
}

TEST_F(SkelvantiModule, SettingsReachTheMatch) {
    Common::Save::Game* save = Common::Save::Get();
    // A duration of 2.0 reaches the match as a 120 s round, so the setting is read as minutes.
    save->skelvantiDuration = 2.0f;
    // A score limit of 5.9 must become 5: the fraction is dropped, not rounded up.
    save->skelvantiScoreLimit = 5.9f;
    save->skelvantiShowIcons = 0;
    // Arena 4 must reach both the assets and the built match, whose level width is 4652.
    Arena(4);
    Begin();
    EXPECT_FLOAT_EQ(Skelvanti::Assets::roundTime, 120.0f);
    EXPECT_EQ(Skelvanti::Assets::maxScore, 5);
    EXPECT_EQ(Skelvanti::Assets::currentLevel, 4);
    EXPECT_FALSE(Skelvanti::Assets::showIcons);
    EXPECT_EQ(Play()->Level(), 4);
    EXPECT_FLOAT_EQ(Play()->TimeLeft(), 120.0f);
    EXPECT_FLOAT_EQ(Play()->LevelWidth(), 4652.0f);
    // The match's load-complete handler has run exactly once by the time Begin returns.
    EXPECT_EQ(Play()->LoadCompleteRuns(), 1);
}

TEST_F(SkelvantiModule, RecordsTakeTheirTeamsSlotsAndSpawnPoints) {
    struct Case {
        std::vector<int> sides;
        int count;
        int slots;  // bit per filled slot
        int leftOut;
    } cases[] = {
        {{-1, 1}, 2, 0x3, 0},        {{1, -1}, 2, 0x3, 0},        {{-1, 1, -1, 1}, 4, 0xF, 0},
        {{-1, 1, 1}, 3, 0xB, 0},     {{-1, 0, 0, 1}, 2, 0x3, 0},  {{-1, -1, -1, 1}, 3, 0x7, 1},
        {{-1}, 1, 0x1, 0},
    };
    // Sides of -1 and 1 are placed, 0 is an empty seat. Left players take the even slots 0 and 2,
    // right players the odd slots 1 and 3. So {-1, 1, 1} fills slots 0, 1 and 3 (0xB). {-1, -1,
    // -1, 1} fills 0, 1 and 2 (0x7) and leaves one left player out, since the left side has only
    // two slots.
    for (const Case& c : cases) {
        Common::Session::Data* s = Common::Session::Get();
        for (int i = 0; i < 4; ++i) {
            s->players[i].side = Common::Session::Side(i < int(c.sides.size()) ? c.sides[i] : 0);
            s->players[i].controller = i;
        }
        Begin();
        Skelvanti::PlayState* ps = Play();
        EXPECT_EQ(ps->PlayerCount(), c.count);
        EXPECT_EQ(ps->PlayersLeftOut(), c.leftOut);
        for (int slot = 0; slot < 4; ++slot) {
            Skelvanti::Player* p = ps->GetPlayer(slot);
            EXPECT_EQ(p != nullptr, bool(c.slots & (1 << slot))) << slot;
            if (!p) continue;
            EXPECT_EQ(p->Team(), slot % 2);
            float side = slot % 2 == 0 ? -1.0f : 1.0f;
            // Spawn x is 400 out from the centre, plus 256 for the back slots 2 and 3, divided by
            // a scale of 64. Slot 0 lands at -6.25 and slot 3 at 10.25. Every slot spawns at y
            // -55/64, or -0.859375.
            float x = side * (400.0f + (slot >= 2 ? 256.0f : 0.0f)) / 64.0f;
            EXPECT_NEAR(p->Body()->GetPosition().x, x, 1e-4f);
            EXPECT_NEAR(p->Body()->GetPosition().y, -55.0f / 64.0f, 1e-4f);
            EXPECT_TRUE(p->OnPole());
            EXPECT_TRUE(p->GetGhost()) << "a respawned player ghosts for 0.3 s";
            EXPECT_EQ(p->GetStats()->Jumps(), 1) << "a respawn lifts off";
        }
        End();
    }
}


// Adds keyboard helpers that drive the pause pop-up through whole frames.
class SkelvantiPopUps : public SkelvantiModule {
protected:
    // The key is held for one 1/60 s frame and released on the next, so the module sees the press
    // and the release on separate frames.
    void Press(SDL_Keycode key) {
        Key(key, true);
        Frame(1.0 / 60.0);
        Key(key, false);
        Frame(1.0 / 60.0);
    }
    // Opens the pause pop-up from the keyboard and picks the option that
    // many rows down.
    void Choose(int rowsDown) {
        Press(SDLK_ESCAPE);
        // A failed ASSERT here returns from Choose only, and the calling test carries on.
        ASSERT_NE(Skelvanti::GetPopUp(), nullptr);
        for (int i = 0; i < rowsDown; ++i) Press(SDLK_DOWN);
        Press(SDLK_RETURN);
    }
};

TEST_F(SkelvantiPopUps, ThePausePopUpBelongsToThePadThatOpenedIt) {
    Attach();
    // The first attached pad is controller 0 and the second is controller 1, which is the index
    // the pop-up must report.
    testsupport::VirtualPad& second = Attach();
    Begin();
    Skelvanti::PlayState* ps = Play();
    ps->EnableTimer();
    Step();
    // Start is pressed on the second pad only, and held across a single frame.
    second.pushButton(SDL_CONTROLLER_BUTTON_START, true);
    Frame(1.0 / 60.0);
    second.pushButton(SDL_CONTROLLER_BUTTON_START, false);
    ASSERT_NE(Skelvanti::GetPopUp(), nullptr);
    EXPECT_EQ(Skelvanti::PopUpController(), 1);
    float clock = ps->TimeLeft();
    Frames(30);
    EXPECT_EQ(ps->TimeLeft(), clock) << "the match holds while the pop-up is open";
    Press(SDLK_ESCAPE);  // pause again closes it: resume
    EXPECT_EQ(Skelvanti::GetPopUp(), nullptr);
    Frames(5);
    EXPECT_LT(ps->TimeLeft(), clock);
}

TEST_F(SkelvantiPopUps, GameSetupAndMainMenuNameTheirScreensAndLeaveAfterTheFade) {
    struct Case {
        int rows;
        Menu::StartScreen screen;
    } cases[] = {{2, Menu::kStartPlayerSelection}, {3, Menu::kStartGamePage}};
    for (const Case& c : cases) {
        // The start screen is set to the quote first, so any change the exit makes is visible.
        Menu::SetStartScreen(Menu::kStartQuote);
        Begin();
        Frames(40);  // the opening fade clears
        Choose(c.rows);
        EXPECT_TRUE(Skelvanti::Exiting());
        EXPECT_EQ(Menu::GetStartScreen(), c.screen);
        // The count Frames returns must be above 5, so the fade plays, and below 60, so the exit
        // still comes within a second.
        int left = Frames(120);
        EXPECT_GT(left, 5) << "the fade runs first";
        EXPECT_LT(left, 60);
        End();
    }
}

TEST_F(SkelvantiPopUps, RestartBuildsANewMatchThatGetsItsLoadCompleteOnce) {
    Begin();
    Frames(40);
    Skelvanti::PlayState* first = Play();
    EXPECT_EQ(first->LoadCompleteRuns(), 1);
    EXPECT_EQ(first->SoundPlays(Skelvanti::PlayState::kFanfare), 1);
    Choose(1);
    EXPECT_TRUE(Skelvanti::Resetting());
    // The loop is capped at 200 frames, and loads are finished each frame, so a restart that never
    // begins a second match fails instead of hanging.
    for (int i = 0; i < 200 && Skelvanti::MatchesBegun() < 2; ++i) {
        Frame(1.0 / 60.0);
        WaitForLoads();
    }
    ASSERT_EQ(Skelvanti::MatchesBegun(), 2);
    Frames(3);
    ASSERT_NE(Play(), nullptr);
    // The new match gets exactly one load-complete and one fanfare, not one from each match.
    EXPECT_EQ(Play()->LoadCompleteRuns(), 1);
    EXPECT_EQ(Play()->SoundPlays(Skelvanti::PlayState::kFanfare), 1);
    EXPECT_EQ(Skelvanti::MatchesLoaded(), 2);
    // The main loop's own call after the fact changes nothing.
    Main::SelectGame::LoadComplete();
    EXPECT_EQ(Play()->LoadCompleteRuns(), 1);
}

TEST_F(SkelvantiModule, OddPlayerCountsNoPadsAndTheDebugDrawerRunWithoutHarm) {
    struct Case {
        std::vector<int> sides;
        bool debug;
        int arena;
    } cases[] = {{{-1}, false, 1}, {{-1, 1, 0, 1}, true, 2}, {{-1, 1, -1, 1}, true, 4}, {{0, 0, 0, 0}, false, 3},
                 {{-1, 1, 1}, false, 5}};
    for (const Case& c : cases) {
        Common::Session::Data* s = Common::Session::Get();
        for (int i = 0; i < 4; ++i) {
            s->players[i].side = Common::Session::Side(i < int(c.sides.size()) ? c.sides[i] : 0);
            s->players[i].controller = i;
        }
        Arena(c.arena);
        // The debug flag is global, so it is cleared again after each case before later tests run.
        Skelvanti::Assets::debug = c.debug;
        Begin();
        Play()->EnableTimer();
        // Every slot's shock wave exists and a hit of any slot triggers its own.
        for (int slot = 0; slot < 4; ++slot) ASSERT_NE(Play()->GetShockWave(slot), nullptr);
        // Slot 3's shock wave is fired even in cases where slot 3 holds no player.
        Play()->_ShockwaveAt(3, b2Vec2(0.0f, -3.0f), b2Vec2(1.0f, -3.0f));
        EXPECT_TRUE(Play()->GetShockWave(3)->Active());
        // 150 frames is two and a half seconds at 60 per second.
        Frames(150);
        ASSERT_NE(Play(), nullptr);
        if (c.debug) {
            ASSERT_NE(Play()->GetDebugRender(), nullptr);
            EXPECT_GT(Play()->GetDebugRender()->MeshCount(), 100);
        }
        End();
        Skelvanti::Assets::debug = false;
    }
}

// Records the menu did not fill: heads outside the eight characters and no
// controller. The match draws them (icons on, four players, the number icon
// naming no frame) and the end screen shows no name for them.
TEST_F(SkelvantiModule, HeadsOutsideTheTableAndNoControllerDrawNothingMissing) {
    struct Case {
        int character, controller;
    } cases[] = {{9, -1}, {-1, -1}, {80, 2}, {7, -1}};
    for (const Case& c : cases) {
        Teams({-1, 1, -1, 1});
        Common::Session::Data* s = Common::Session::Get();
        // The comma operator sets both the head and the controller for slots 0 and 2, the left
        // team.
        for (int i = 0; i < 4; i += 2) s->players[i].character = c.character, s->players[i].controller = c.controller;
        Arena(4);
        Begin();
        Play()->EnableTimer();
        Frames(30);
        ASSERT_NE(Play(), nullptr) << c.character;
        Skelvanti::Result r = Play()->GetResult();
        EXPECT_EQ(r.heads[0], c.character);
        Skelvanti::VictoryScene scene(r);
        // Only head 7 has a name frame, "Drabb"; every out-of-range head gets an empty name.
        EXPECT_STREQ(scene.NameFrame(0), c.character == 7 ? "Drabb" : "") << c.character;
        // Drawing happens only when a render frame can begin, so runs without a renderer still
        // check the names.
        if (brisvel::Render_BeginFrame()) {
            scene.Draw();
            brisvel::Render_EndFrame();
        }
        End();
    }
}

TEST_F(SkelvantiModule, PoleLengthsFollowTheArenaAndTheShortPoleHead) {
    struct Case {
        int arena;
        int character;
        float length;
    } cases[] = {{1, 0, 780.4f}, {5, 1, 740.4f}, {3, 7, 633.4f}, {5, 7, 633.4f}};
    for (const Case& c : cases) {
        Arena(c.arena);
        Common::Session::Get()->players[1].character = c.character;
        Begin();
        Skelvanti::Pole* pole = Play()->GetPlayer(1)->GetPole();
        EXPECT_FLOAT_EQ(pole->Length(), c.length) << c.arena << " " << c.character;
        // FrameName writes into this 16-char buffer and returns the text that is compared.
        char name[16];
        if (c.character == 7) {
            EXPECT_STREQ(pole->FrameName(name, sizeof name), "pole11");
        }
        End();
    }
}

TEST_F(SkelvantiPopUps, RandomArenasPickTheNextMatchsArenaAndHeads) {
    Common::Session::Get()->randomSkelvantiArena = 1;
    Common::Session::Get()->randomGame = 1;
    // Only round 0 begins a match; each later round restarts from the match the round before left
    // running.
    for (int round = 0; round < 4; ++round) {
        if (round == 0) {
            Begin();
            Frames(40);
        }
        int matches = Skelvanti::MatchesBegun();
        Choose(1);  // Restart
        for (int i = 0; i < 200 && Skelvanti::MatchesBegun() == matches; ++i) {
            Frame(1.0 / 60.0);
            WaitForLoads();
        }
        ASSERT_EQ(Skelvanti::MatchesBegun(), matches + 1);
        Frames(40);
        ASSERT_NE(Play(), nullptr);
        EXPECT_GE(Play()->Level(), 1);
        EXPECT_LE(Play()->Level(), 5);
        EXPECT_EQ(Skelvanti::Assets::currentLevel, Play()->Level()) << "the arena built is the one named";
        for (int i = 0; i < 2; ++i) {
            EXPECT_GE(Common::Session::Get()->players[i].character, 0);
            // Random heads are drawn from 0 to 6, never 7, and only players 0 and 1 are checked.
            EXPECT_LT(Common::Session::Get()->players[i].character, 7);
        }
    }
}

// Arena 1's backdrop as the match builds it: the loop silent until a volume
// is set, then at the arena's gain; the flock never exceeds its 24 slots and
// reuses the lowest free one.
TEST_F(SkelvantiModule, TheBackdropKeepsItsLoopSilentAndItsFlockInItsSlots) {
    Begin();
    ASSERT_NE(Play(), nullptr);
    Skelvanti::Background* bg = Play()->GetBackground();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->Volume(), 0.0f);
    brisvel::Transform t;
    bg->SetVolume(0.5f);
    // The loop volume is the set volume times the arena's gain of 0.2, so 0.5 becomes 0.1.
    EXPECT_EQ(bg->LoopVolume(), 0.0f);  // takes effect at the next draw
    bg->Draw(t, 600.0f);
    EXPECT_NEAR(bg->LoopVolume(), 0.5f * 0.2f, 1e-6f);

    for (int i = 0; i < Skelvanti::Background::kGeese; ++i) bg->AddGoose();
    EXPECT_EQ(bg->ActiveGeese(), Skelvanti::Background::kGeese);
    // With all slots taken, AddGoose reports failure instead of overwriting a live goose.
    EXPECT_FALSE(bg->AddGoose());
    // Fly until the first birds leave past the right edge.
    for (int f = 0; f < 2000 && bg->ActiveGeese() == Skelvanti::Background::kGeese; ++f) bg->StepGeese(f % 6);
    ASSERT_LT(bg->ActiveGeese(), Skelvanti::Background::kGeese);
    int freed = -1;
    for (int i = 0; i < Skelvanti::Background::kGeese && freed < 0; ++i)
        if (!bg->GetGoose(i).active) freed = i;
    ASSERT_GE(freed, 0);
    for (int i = 0; i < Skelvanti::Background::kGeese; ++i) {
        const Skelvanti::Goose& g = bg->GetGoose(i);
        if (!g.active) continue;
        EXPECT_LE(g.vx, g.topSpeed + 1e-6f);
        // No live goose may be faster than its top speed, or more than one top-speed step past 38.
        EXPECT_LE(g.x, 38.0f + g.topSpeed);
    }
    // The next goose reuses the lowest freed slot and starts at x -24.5.
    EXPECT_TRUE(bg->AddGoose());
    EXPECT_TRUE(bg->GetGoose(freed).active);
    EXPECT_NEAR(bg->GetGoose(freed).x, -24.5f, 1e-6f);
    End();
}

// Arena 3's sea turns each splash into one droplet of its pool.
TEST_F(SkelvantiModule, TheSeaTurnsSplashesIntoDroplets) {
    Arena(3);
    Begin();
    ASSERT_NE(Play(), nullptr);
    ASSERT_EQ(Play()->Level(), 3);
    // The level check above guards this cast: only arena 3's backdrop is the sea type.
    auto* sea = static_cast<Skelvanti::Background_Level3*>(Play()->GetBackground());
    const int before = sea->Droplets()->Live();
    sea->Splash(b2Vec2(1.0f, 4.0f), b2Vec2(0.1f, -0.3f));
    sea->Splash(b2Vec2(2.0f, 4.0f), b2Vec2(-0.1f, -0.2f));
    EXPECT_EQ(sea->Droplets()->Live(), before + 2);
    End();
}
