// Pennet's music through the selector: the track and mute keys, a track change
// in the middle of a tempo transition, the freeze call's three-second rest, and
// the conductor's tempo buttons on the keyboard.
#include <cmath>
#include <cstring>
#include <vector>

#include "../../support/SoundLog.h"
#include "PennetHarness.h"
#include "platform/sound/Sound.h"

namespace pennettest {

using Pennet::kPhaseMidRound;
using Pennet::kPhaseRegistration;

namespace {

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

class PennetMusic : public PennetModule {
protected:
    // One frame whose sound is then mixed on the offline output: the mean
    // square of what the speakers would play in it.
    double HeardFrame(double dt) {
        Frame(dt);
        sound::System* s = Common::Sound::GetSystem();
        int rate = 0;
        if (!s || sound::System_GetSoftwareFormat(s, &rate) != sound::kOk || rate <= 0) return 0.0;
        std::vector<float> out(2 * size_t(std::lround(dt * rate)));
        sound::System_RenderOffline(s, out.data(), int(out.size() / 2));
        double sum = 0.0;
        for (float v : out) sum += double(v) * v;
        return out.empty() ? 0.0 : sum / double(out.size());
    }
    // Mean square of the mix over `frames` frames of 50 ms.
    double Loudness(int frames) {
        double sum = 0.0;
        for (int i = 0; i < frames; ++i) sum += HeardFrame(0.05);
        return sum / frames;
    }
};

// N steps forward, P back while the track is under five seconds old and
// restarts it after that, M silences the music and brings it back.
TEST_F(PennetMusic, NextPreviousAndMuteKeysDriveTheMusic) {
    drawing = false;
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));  // the music started at the intro's cue
    Pennet::Audio& audio = G()->GetAudio();
    auto* list = dynamic_cast<Pennet::BuiltInPlaylist*>(audio.GetPlaylist());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(audio.MusicPlaying());

    testsupport::SoundLog log;
    const struct {
        const char* what;
        SDL_Keycode key;
        double waitBefore;
        int shift;
    } steps[] = {
        {"next", SDLK_n, 0.5, +1},
        {"next again", SDLK_n, 0.5, +1},
        {"previous within five seconds steps back", SDLK_p, 1.0, -1},
        {"previous after five seconds restarts the track", SDLK_p, 6.0, 0},
        {"previous just after that restart steps back", SDLK_p, 0.5, -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < int(s.waitBefore / 0.05 + 0.5); ++i) Frame(0.05);
        const int before = list->Index();
        log.Clear();
        TapKey(s.key);
        EXPECT_EQ(list->Index(), (before + s.shift + list->Count()) % list->Count());
        EXPECT_EQ(log.Count(BaseName(list->FileName())), 1);  // the track starts from its beginning
        EXPECT_TRUE(audio.MusicPlaying());
    }

    const double on = Loudness(10);
    ASSERT_GT(on, 1e-6);
    TapKey(SDLK_m);
    EXPECT_TRUE(audio.Muted());
    for (int i = 0; i < 10; ++i) Frame(0.05);
    const double muted = Loudness(10);
    TapKey(SDLK_m);
    EXPECT_FALSE(audio.Muted());
    for (int i = 0; i < 10; ++i) Frame(0.05);
    const double back = Loudness(10);
    EXPECT_LT(muted, on * 0.01);
    EXPECT_GT(back, on * 0.2);  // the music itself swells and fades
}

// A track changed while the tempo rises from silence to slow keeps its place:
// as far along toward the new track's slow pitch as it was toward the old
// one's, arriving when the old transition would have.
TEST_F(PennetMusic, ATrackChangedMidTransitionKeepsItsPlaceInTheTempo) {
    drawing = false;
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    Pennet::Audio& audio = G()->GetAudio();
    auto* list = dynamic_cast<Pennet::BuiltInPlaylist*>(audio.GetPlaylist());
    ASSERT_NE(list, nullptr);
    // The third built-in track (slow 0.48) plays; the fourth (slow 0.54) is next.
    for (int i = 0; i < list->Count() && list->Index() != 2; ++i) TapKey(SDLK_n);
    ASSERT_EQ(list->Index(), 2);
    JoinKeyboardSeats(2);
    Pennet::Phase::Registration& reg = G()->GetRegistration();
    ASSERT_TRUE(reg.started);

    // Announcer 0: the music rises from silence to slow over 1.5 s from 5.67 s.
    const float c5 = 5.67f, dt = 0.02f;
    while (reg.timer < c5 + 0.75f) Frame(dt);
    const float oldSlow = audio.CurrentSettings().slow;
    const float along = audio.MusicPitch() / oldSlow;
    const float game = audio.GetGamePitch();
    ASSERT_GT(along, 0.3f);
    ASSERT_LT(along, 0.7f);
    const float pressedAt = reg.timer + dt;
    Key(SDLK_n, true);
    Frame(dt);
    Key(SDLK_n, false);
    const float newSlow = audio.CurrentSettings().slow;
    ASSERT_EQ(list->Index(), 3);
    ASSERT_GT(newSlow - oldSlow, 0.05f);
    const float stepAlong = dt / 1.5f;  // the frame's own progress
    EXPECT_NEAR(audio.MusicPitch() / newSlow, along + stepAlong, 0.012f);
    EXPECT_NEAR(audio.GetGamePitch(), game + stepAlong, 0.012f);

    double elapsed = 0.0;
    while (audio.MusicPitch() < newSlow && elapsed < 2.0) {
        Frame(dt);
        elapsed += dt;
    }
    EXPECT_EQ(audio.MusicPitch(), newSlow);
    EXPECT_NEAR(pressedAt + elapsed, c5 + 1.5f, 0.045f);
}

// The conductor freezes the music at once whenever it holds still: the first
// freeze is called and dips the music, a second one within three seconds is
// neither, and one after that is again.
TEST_F(PennetMusic, ASecondFreezeWithinThreeSecondsIsNeitherCalledNorDipped) {
    drawing = false;
    Options().conductor = 1;
    VirtualPad& conductorPad = Attach();
    VirtualPad& a = Attach();
    VirtualPad& b = Attach();
    ASSERT_TRUE(BeginAndJoin({&a, &b}));
    Pennet::Phase::Registration& reg = G()->GetRegistration();
    int frame = 0;
    // Gentle conducting releases the countdown when it waits.
    for (int i = 0; i < 400 && G()->GetPhaseIndex() == kPhaseRegistration; ++i, ++frame) {
        Still(a);
        Still(b);
        if (reg.waitingForConductor)
            conductorPad.pushAccelerometer(frame % 2 ? 1.5f : -1.5f, 9.8f, 0.0f);
        else
            Still(conductorPad);
        Frame(0.05);
    }
    ASSERT_EQ(G()->GetPhaseIndex(), kPhaseMidRound);
    Pennet::Audio& audio = G()->GetAudio();

    struct Freeze {
        double at;
        bool called;
        float volume;
    };
    std::vector<Freeze> freezes;
    heard.clear();
    listenClock = 0.0;
    auto step = [&](bool shake) {
        Still(a);
        Still(b);
        if (shake)
            conductorPad.pushAccelerometer(frame % 2 ? 25.0f : -25.0f, 9.8f, 0.0f);
        else
            Still(conductorPad);
        ++frame;
        const int speed = audio.GetSpeed();
        const size_t calls = heard.size();
        ListenFrame(0.05);
        if (speed != Pennet::Speed::kFreeze && audio.GetSpeed() == Pennet::Speed::kFreeze)
            freezes.push_back({listenClock, heard.size() > calls && heard.back().id == Pennet::kAnnounceFreeze,
                               audio.MusicVolume()});
    };
    auto until = [&](int speed, bool shake) {
        for (int i = 0; i < 60 && audio.GetSpeed() != speed; ++i) step(shake);
        ASSERT_EQ(audio.GetSpeed(), speed);
    };
    auto hold = [&](double until, bool shake) {
        while (listenClock < until) step(shake);
    };
    until(Pennet::Speed::kFreeze, false);
    ASSERT_EQ(freezes.size(), 1u);
    const double first = freezes[0].at;
    hold(first + 0.6, false);
    until(Pennet::Speed::kFast, true);
    until(Pennet::Speed::kFreeze, false);
    until(Pennet::Speed::kFast, true);
    hold(first + 3.3, true);
    until(Pennet::Speed::kFreeze, false);

    const struct {
        double from, to;  // seconds after the first freeze
        bool called;
        bool dipped;
    } expected[] = {{0.0, 0.0, true, true}, {1.0, 3.0, false, false}, {3.0, 4.5, true, true}};
    ASSERT_EQ(freezes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double after = freezes[i].at - first;
        EXPECT_GE(after, expected[i].from);
        EXPECT_LE(after, expected[i].to);
        EXPECT_EQ(freezes[i].called, expected[i].called);
        if (expected[i].dipped)
            EXPECT_FLOAT_EQ(freezes[i].volume, 0.5f);
        else
            EXPECT_GT(freezes[i].volume, 0.75f);
    }
}

// With button control a keyboard conductor's F speeds up and S slows down;
// both in the same step change nothing.
TEST_F(PennetMusic, KeyboardConductorStepsTheTempoAndFWithSCancels) {
    drawing = false;
    Options().conductor = 1;
    Options().conductorControls = 1;
    Begin();
    ASSERT_TRUE(RunUntilPhase(kPhaseRegistration));
    JoinKeyboardSeats(3);  // seat 0's keyboard conducts; seats 1 and 2 play
    Pennet::Phase::Registration& reg = G()->GetRegistration();
    ASSERT_TRUE(reg.started);
    EXPECT_EQ(G()->GetConductor().GetController()->Type(), Pennet::kTypeKeyboard);
    for (int i = 0; i < 200 && !reg.waitingForConductor; ++i) Frame(0.05);
    ASSERT_TRUE(reg.waitingForConductor);

    auto press = [&](std::initializer_list<SDL_Keycode> keys) {
        Key(SDLK_1, true);
        Frame(0.05);
        for (SDL_Keycode k : keys) Key(k, true);
        Frame(0.05);
        for (SDL_Keycode k : keys) Key(k, false);
        Key(SDLK_1, false);
        Frame(0.05);
    };
    const Pennet::Conductor& conductor = G()->GetConductor();
    // While the countdown waits: frozen until the conductor asks for a tempo.
    press({SDLK_f, SDLK_s});
    EXPECT_TRUE(reg.waitingForConductor);
    EXPECT_EQ(conductor.ProposedSpeed(), Pennet::Speed::kFreeze);
    press({SDLK_f});
    EXPECT_FALSE(reg.waitingForConductor);
    EXPECT_EQ(conductor.ProposedSpeed(), Pennet::Speed::kSlow);
    ASSERT_TRUE(RunUntilPhase(kPhaseMidRound, 3.0));

    const struct {
        std::initializer_list<SDL_Keycode> keys;
        int speed;
    } steps[] = {
        {{SDLK_f}, Pennet::Speed::kFast},           {{SDLK_f, SDLK_s}, Pennet::Speed::kFast},
        {{SDLK_s}, Pennet::Speed::kSlow},           {{SDLK_s, SDLK_f}, Pennet::Speed::kSlow},
        {{SDLK_s}, Pennet::Speed::kFreeze},         {{SDLK_s}, Pennet::Speed::kFreeze},
    };
    Pennet::Audio& audio = G()->GetAudio();
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(n++);
        press(s.keys);
        EXPECT_EQ(conductor.ProposedSpeed(), s.speed);
        EXPECT_EQ(audio.GetSpeed(), s.speed);
    }
    EXPECT_EQ(G()->GetPhaseIndex(), kPhaseMidRound);
}

}  // namespace pennettest
