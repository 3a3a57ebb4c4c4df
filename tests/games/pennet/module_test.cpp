// Pennet through the selector: seat binding, registration, the round and the
// pause pop-up, with virtual pads, keys, offline sound and the injected clock.
#include "PennetHarness.h"
#include "PopUp.h"
#include "menu/Menu.h"

namespace pennettest {

using Pennet::kPhaseMidRound;
using Pennet::kPhasePostRound;
using Pennet::kPhaseRegistration;

TEST_F(PennetModule, SeatsBindPadsKeyboardSeatsAndTheConductor) {
    drawing = false;
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();
    // An accelerometer sample makes a pad bind as a DualShock4; a pad without one binds as a
    // DualShock.
    Still(a);
    Still(b);
    Begin();
    Frame();
    ASSERT_NE(G(), nullptr);
    EXPECT_EQ(G()->Bound(0)->Type(), Pennet::kTypeDualShock4);
    EXPECT_EQ(G()->Bound(1)->Type(), Pennet::kTypeDualShock4);
    // Each pad's seat follows its controller index.
    EXPECT_EQ(G()->Bound(1)->GetControllerIndex(), 1);
    EXPECT_EQ(G()->Bound(2)->Type(), Pennet::kTypeNull);

    // Digit 3 with C switches keyboard seat 2 on; letters alone do nothing.
    Key(SDLK_c, true);
    Frame();
    EXPECT_EQ(G()->Bound(2)->Type(), Pennet::kTypeNull);
    // Digit 3 names seat 2 (digits count from 1, seats from 0); C and the digit are held together
    // over two frames.
    Key(SDLK_3, true);
    Frame();
    Frame();
    Key(SDLK_c, false);
    Key(SDLK_3, false);
    Frame();
    EXPECT_EQ(G()->Bound(2)->Type(), Pennet::kTypeKeyboard);
    EXPECT_EQ(G()->Bound(2)->GetControllerIndex(), 2);
    EXPECT_EQ(G()->Bound(3)->Type(), Pennet::kTypeNull);
    // A third pad, without an accelerometer, takes seat 2 from the keyboard
    // as a DualShock.
    Attach();
    Frame();
    EXPECT_EQ(G()->Bound(2)->Type(), Pennet::kTypeDualShock);
    EXPECT_EQ(G()->Bound(3)->Type(), Pennet::kTypeNull);

    // An unplugged pad leaves its seat empty and reset.
    pads[1].detach();
    Frame();
    Frame();
    EXPECT_EQ(G()->Bound(1)->Type(), Pennet::kTypeNull);
    EXPECT_FALSE(G()->GetPlayer(1).IsActive());
}

TEST_F(PennetModule, TheLowestBoundControllerConducts) {
    drawing = false;
    // With the conductor option on, the lowest bound controller (index 0) conducts instead of
    // playing, so seat 0 stays empty and seat 1 gets a DualShock4.
    Options().conductor = 1;
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();
    Still(a);
    Still(b);
    Begin();
    Frame();
    EXPECT_TRUE(G()->GetSetup().conductorActive);
    EXPECT_EQ(G()->Bound(0)->Type(), Pennet::kTypeNull);
    EXPECT_EQ(G()->Bound(1)->Type(), Pennet::kTypeDualShock4);
    ASSERT_NE(G()->GetConductor().GetController(), nullptr);
    EXPECT_EQ(G()->GetConductor().GetController()->Type(), Pennet::kTypeDualShock4);
    EXPECT_EQ(G()->GetConductor().GetController()->GetControllerIndex(), 0);
}

TEST_F(PennetModule, TwoPadsJoiningStartTheCountdownAndTheCuesFireOnTime) {
    drawing = false;
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    Pennet::Phase::Registration& reg = G()->GetRegistration();
    Frame(0.05);
    // Banner 0 is shown before anyone has joined.
    EXPECT_EQ(reg.GetBanner(), 0);  // press any button to join
    Tap(a, SDL_CONTROLLER_BUTTON_A);
    // One joined pad is not enough to start the countdown; the second is.
    EXPECT_FALSE(reg.started);
    Tap(b, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(reg.started);
    // The countdown had started within the two frames of the second tap.
    EXPECT_LT(reg.timer, 0.2f);
    EXPECT_TRUE(G()->GetPlayer(0).IsPlaying());
    EXPECT_TRUE(G()->GetPlayer(1).IsPlaying());

    // Announcer 0: get ready at 2.8 s, go at 5.55 s, the round at 5.67 + 1.5 s.
    Pennet::Audio& audio = G()->GetAudio();
    while (reg.timer + 0.05f < 2.8f) Frame(0.05);
    EXPECT_NE(audio.LastAnnouncement(), Pennet::kAnnounceGetReady);
    Frame(0.05);
    Frame(0.05);
    EXPECT_EQ(audio.LastAnnouncement(), Pennet::kAnnounceGetReady);
    while (reg.timer + 0.05f < 5.55f) Frame(0.05);
    EXPECT_NE(audio.LastAnnouncement(), Pennet::kAnnounceGo);
    Frame(0.05);
    Frame(0.05);
    EXPECT_EQ(audio.LastAnnouncement(), Pennet::kAnnounceGo);
    // The round must start within two seconds of the go cue.
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 2.0));
    EXPECT_GT(reg.timer, 5.67f + 1.5f);
    EXPECT_EQ(audio.GetSpeed(), Pennet::Speed::kSlow);
}

TEST_F(PennetModule, TwoForceStartsStartTheCountdownOneNever) {
    drawing = false;
    for (int holders : {1, 2}) {
        SCOPED_TRACE(holders);
        VirtualPad& a = Attach();
        VirtualPad& b = Attach();
        // The third pad is active but never joins, so two joined pads alone do not start the
        // countdown; only the hold does.
        Attach();  // active, never joins
        Begin();
        ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
        Tap(a, SDL_CONTROLLER_BUTTON_A);
        Tap(b, SDL_CONTROLLER_BUTTON_A);
        Pennet::Phase::Registration& reg = G()->GetRegistration();
        ASSERT_FALSE(reg.started);
        // A is held down, not tapped, and kept down through the loop.
        a.button(SDL_CONTROLLER_BUTTON_A, true);
        if (holders == 2) b.button(SDL_CONTROLLER_BUTTON_A, true);
        double held = 0.0;
        while (!reg.started && held < 8.0) {
            Frame(0.05);
            held += 0.05;
        }
        if (holders == 2) {
            EXPECT_TRUE(reg.started);
            // A second of holding, then 5 s of progress.
            EXPECT_GT(held, 5.9);
            EXPECT_LT(held, 6.3);
            EXPECT_NEAR(reg.timer, 0.8f, 0.06f);
        } else {
            EXPECT_FALSE(reg.started);
            // One holder alone builds no progress at all.
            EXPECT_EQ(reg.forceStartProgress, 0.0f);
        }
        // Each pass ends the module and unplugs its pads so the next pass starts from none.
        End();
        for (VirtualPad& p : pads) p.detach();
        pads.clear();
    }
}

// Keyboard seats force the start the same way: their digits with a colour
// letter held for a second, then five seconds of progress.
TEST_F(PennetModule, TwoKeyboardSeatsHoldingAColourForceTheStart) {
    drawing = false;
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    // A third seat is switched on and never joins, so the countdown waits.
    Key(SDLK_3, true);
    Key(SDLK_c, true);
    Frame(0.05);
    Key(SDLK_c, false);
    Key(SDLK_3, false);
    Frame(0.05);
    // Seats 0 and 1 join; seat 2, switched on above, stays out.
    JoinKeyboardSeats(2);
    Pennet::Phase::Registration& reg = G()->GetRegistration();
    ASSERT_TRUE(G()->GetPlayer(0).IsPlaying());
    ASSERT_TRUE(G()->GetPlayer(1).IsPlaying());
    ASSERT_FALSE(reg.started);
    Key(SDLK_1, true);
    Key(SDLK_2, true);
    // R is the colour letter held with both digits.
    Key(SDLK_r, true);
    double held = 0.0;
    while (!reg.started && held < 8.0) {
        Frame(0.05);
        held += 0.05;
    }
    EXPECT_TRUE(reg.started);
    // The start comes after the same one second of holding and five of progress as with pads.
    EXPECT_GT(held, 5.9);
    EXPECT_LT(held, 6.3);
}

TEST_F(PennetModule, AStillPadLivesAndAWiggledStickWarnsThenDies) {
    drawing = false;
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();  // no accelerometer: its sticks count as motion
    Still(a);
    ASSERT_TRUE(BeginAndJoin({&a, &b}));
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));
    Pennet::Player& still = G()->GetPlayer(0);
    Pennet::Player& wiggler = G()->GetPlayer(1);
    // Two seconds of stillness, with b's sticks left alone, harm neither player.
    for (int i = 0; i < 40; ++i) {
        Still(a);
        Frame(0.05);
    }
    EXPECT_TRUE(still.IsAlive());
    EXPECT_TRUE(wiggler.IsAlive());
    EXPECT_FALSE(wiggler.IsWarning());

    bool warned = false, died = false, diedAfterWarning = false;
    for (int i = 0; i < 40 && !died; ++i) {
        // The left stick swings between its two ends every frame, which counts as motion for a pad
        // without an accelerometer.
        b.axis(SDL_CONTROLLER_AXIS_LEFTX, i % 2 ? 32767 : -32768);
        Still(a);
        Frame(0.05);
        if (wiggler.IsWarning() || wiggler.ShouldDie()) warned = true;
        if (wiggler.IsDeadNow()) {
            died = true;
            // Death only counts as after a warning if a warning or ShouldDie was seen on an
            // earlier or the same frame.
            diedAfterWarning = warned;
        }
    }
    EXPECT_TRUE(died);
    EXPECT_TRUE(diedAfterWarning);
    EXPECT_TRUE(still.IsAlive());
    ASSERT_TRUE(RunUntilPhase(kPhasePostRound, 1.0));
    // The still player wins the round and scores 1; the wiggler scores 0.
    EXPECT_EQ(G()->GetPostRound().winner, still.GetPlayerColor());
    EXPECT_EQ(still.GetScore(), 1);
    EXPECT_EQ(wiggler.GetScore(), 0);
}

TEST_F(PennetModule, MutualDestructionSparesTheStillest) {
    drawing = false;
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();
    Still(a);
    Still(b);
    ASSERT_TRUE(BeginAndJoin({&a, &b}));
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));
    for (int i = 0; i < 30; ++i) {
        Still(a);
        Still(b);
        Frame(0.05);
    }
    // Both shake hard, pad 1 harder: pad 0 is kept alive and wins.
    for (int i = 0; i < 40 && G()->GetPhaseIndex() == kPhaseMidRound; ++i) {
        // Both pads shake from side to side each 0.08 s frame, pad 1 at 30 against pad 0's 20.
        const float s = i % 2 ? 1.0f : -1.0f;
        a.pushAccelerometer(20.0f * s, 9.8f, 0.0f);
        b.pushAccelerometer(30.0f * s, 9.8f, 0.0f);
        Frame(0.08);
    }
    ASSERT_EQ(G()->GetPhaseIndex(), kPhasePostRound);
    // Of the two shaking pads, the one that shook less stays alive.
    EXPECT_TRUE(G()->GetPlayer(0).IsAlive());
    EXPECT_FALSE(G()->GetPlayer(1).IsAlive());
}

TEST_F(PennetModule, NoValidMusicFallsBackToTheBuiltInTracks) {
    drawing = false;
    Attach();
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    Pennet::Audio& audio = G()->GetAudio();
    // A playlist whose only track is missing leaves no valid music.
    audio.SetPlaylist(std::make_unique<Pennet::OneTrackPlaylist>("Broken", "pennet/music/missing.ogg", "Missing",
                                                                  Pennet::AudioSettings{}));
    Frame(0.05);
    // One frame later banner 8 is up and the playlist is back on the built-in Kestrane tracks;
    // music is there a frame after that.
    EXPECT_EQ(G()->GetRegistration().GetBanner(), 8);
    EXPECT_STREQ(audio.PlaylistName(), "Kestrane");
    Frame(0.05);
    EXPECT_TRUE(audio.AnyValidMusicYet());
    EXPECT_NE(audio.Music(), nullptr);
    // The banner stays six seconds.
    for (int i = 0; i < 130; ++i) Frame(0.05);
    EXPECT_NE(G()->GetRegistration().GetBanner(), 8);
}

TEST_F(PennetModule, PauseRestartAndMainMenu) {
    drawing = false;
    Attach();
    Begin();
    // No pop-up in the first half second.
    TapKey(SDLK_ESCAPE);
    EXPECT_EQ(G()->GetPopUp(), nullptr);
    for (int i = 0; i < 10; ++i) Frame(0.05);
    TapKey(SDLK_ESCAPE);
    ASSERT_NE(G()->GetPopUp(), nullptr);
    // The intro's timer is read while the pop-up is open and must not move in the next frame.
    const float intro = static_cast<Pennet::Phase::Intro*>(G()->GetPhase(0))->timer;
    Frame(0.05);
    EXPECT_EQ(static_cast<Pennet::Phase::Intro*>(G()->GetPhase(0))->timer, intro);  // held

    // Restart (the second option): registration.
    for (int i = 0; i < 20; ++i) Frame(0.05);
    // One Down selects the second option, Restart.
    TapKey(SDLK_DOWN);
    TapKey(SDLK_RETURN);
    // The pop-up closes within a second of the choice.
    for (int i = 0; i < 20 && G()->GetPopUp(); ++i) Frame(0.05);
    EXPECT_EQ(G()->GetPopUp(), nullptr);
    EXPECT_EQ(G()->GetPhaseIndex(), kPhaseRegistration);

    // Main menu (the fourth): screen 2, then the module leaves after the fade.
    Frame(0.05);
    TapKey(SDLK_ESCAPE);
    ASSERT_NE(G()->GetPopUp(), nullptr);
    for (int i = 0; i < 20; ++i) Frame(0.05);
    // Three Downs reach the fourth option, Main menu.
    for (int i = 0; i < 3; ++i) TapKey(SDLK_DOWN);
    Key(SDLK_RETURN, true);
    int left = 0;
    // Frame returns true once the module leaves; left counts the frames until then, and more than
    // one means it waited for the fade.
    for (int i = 0; i < 200 && !left; ++i)
        if (Frame(0.05)) left = i + 1;
    Key(SDLK_RETURN, false);
    EXPECT_TRUE(G()->Exiting());
    // Leaving for the main menu sets the menu's start screen to its game page.
    EXPECT_EQ(Menu::GetStartScreen(), Menu::kStartGamePage);
    EXPECT_GT(left, 1);
}

TEST_F(PennetModule, SevenKeyboardSeatsPlayARound) {
    drawing = false;
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    // Seats 0 to 6 switch on and join through digits 1 to 7.
    JoinKeyboardSeats(7);
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(G()->GetPlayer(k).IsPlaying()) << k;
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 10.0));
    // K with digit 1 kills seat 0 at the steps that follow.
    KillKeyboardSeats({0});
    // Only seat 0 dies; seat 1 is untouched.
    EXPECT_FALSE(G()->GetPlayer(0).IsAlive());
    EXPECT_TRUE(G()->GetPlayer(1).IsAlive());
}

// The title line comes in over twelve seconds once the intro is over, and stays.
TEST_F(PennetModule, TheTitleLineSlidesInOverTwelveSeconds) {
    drawing = false;
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    const Pennet::Graphics::Graphics& graphics = G()->GetGraphics();
    const float start = graphics.TitleVisibility();
    // At registration the title line has barely begun.
    EXPECT_LT(start, 0.1f);
    for (int i = 0; i < 20; ++i) Frame(0.05);
    // Twenty frames are one second, one twelfth of the slide.
    EXPECT_NEAR(graphics.TitleVisibility() - start, 1.0f / 12.0f, 0.01f);
    for (int i = 0; i < 240; ++i) Frame(0.05);
    // After thirteen seconds in all the title is fully in and stays at exactly 1.
    EXPECT_EQ(graphics.TitleVisibility(), 1.0f);
}

}  // namespace pennettest
