// Scripted players and a recording sound/rumble sink for the Zonq tests, and a
// fixture that puts the module-wide values and the clock in a known state.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "modules/Zonq/Assets.h"
#include "modules/Zonq/PlayState.h"

namespace zonqtest {

struct FakeControls : Zonq::Controls {
    bool connected[4] = {false, false, false, false};
    std::set<int> keysHeld;       // buttons held on the keyboard (controller 7)
    std::set<int> pressedOnAny;   // buttons that went down this frame
    Zonq::Stick left[8], right[8];
    int mice = -1;
    std::deque<Zonq::MouseEvent> events;
    int opened = 0, closed = 0;

    bool Connected(int c) override { return c >= 0 && c < 4 && connected[c]; }
    bool ButtonHeld(int c, int button) override {
        return c == Zonq::kKeyboardController && keysHeld.count(button) > 0;
    }
    bool ButtonPressedOnAny(int button) override { return pressedOnAny.count(button) > 0; }
    Zonq::Stick LeftStick(int c) override { return left[c]; }
    Zonq::Stick RightStick(int c) override { return right[c]; }
    int OpenMice() override {
        ++opened;
        return mice;
    }
    bool PollMouse(Zonq::MouseEvent* e) override {
        if (events.empty()) return false;
        *e = events.front();
        events.pop_front();
        return true;
    }
    void CloseMice() override { ++closed; }

    void Motion(unsigned device, unsigned axis, int value) {
        Zonq::MouseEvent e;
        e.type = Zonq::MouseEvent::kMotion;
        e.device = device;
        e.item = axis;
        e.value = value;
        events.push_back(e);
    }
    void Button(unsigned device, unsigned button, int value) {
        Zonq::MouseEvent e;
        e.type = Zonq::MouseEvent::kButton;
        e.device = device;
        e.item = button;
        e.value = value;
        events.push_back(e);
    }
};

struct FakeFeedback : Zonq::Feedback {
    struct Played {
        Zonq::SoundId sound;
        float volume, pan, pitch;
    };
    struct Rumble {
        int controller;
        float low, high;
    };
    struct Setting {
        bool reverb;
        bool on;
        float a, b;
    };
    std::vector<Played> played;
    std::vector<Rumble> rumbles;
    std::vector<Setting> settings;
    int created = 0, released = 0;

    void CreateSounds() override { ++created; }
    void ReleaseSounds() override { ++released; }
    void PlaySound(Zonq::SoundId s, float volume, float pan, float pitch) override {
        played.push_back(Played{s, volume, pan, pitch});
    }
    void Vibrate(int c, float low, float high) override { rumbles.push_back(Rumble{c, low, high}); }
    void SetReverb(bool on, float a, float b) override { settings.push_back(Setting{true, on, a, b}); }
    void SetCompressor(bool on, float a, float b) override { settings.push_back(Setting{false, on, a, b}); }

    int Count(Zonq::SoundId s) const {
        int n = 0;
        for (const Played& p : played) n += p.sound == s;
        return n;
    }
    const Played* Last(Zonq::SoundId s) const {
        for (auto it = played.rbegin(); it != played.rend(); ++it)
            if (it->sound == s) return &*it;
        return nullptr;
    }
};

// The clock the tests give the engine's timer (the play state seeds its random
// numbers from it).
inline brisvel::i64& ClockTicks() {
    static brisvel::i64 ticks = 1000;
    return ticks;
}
inline brisvel::i64 FakeClock() { return ClockTicks(); }

class ZonqTest : public ::testing::Test {
protected:
    FakeControls controls;
    FakeFeedback feedback;

    void SetUp() override {
        Zonq::mouseLast = 0.0f;
        Zonq::desiredPosition1 = 0.0f;
        Zonq::desiredPosition2 = 0.0f;
        Zonq::available_mice = 0;
        Zonq::Assets::debug = false;
        ClockTicks() = 1000;
        brisvel::Time_SetSource(&FakeClock);
        brisvel::srand(1);
    }
    void TearDown() override {
        brisvel::Time_SetSource(nullptr);
        Zonq::Assets::debug = false;
    }

    std::unique_ptr<Zonq::PlayState> Make() {
        return std::unique_ptr<Zonq::PlayState>(new Zonq::PlayState(controls, feedback));
    }

    // Steps in frames of eight, drawing (releasing the gathered records) after
    // each frame as the module does.
    static void Steps(Zonq::PlayState& ps, int count) {
        for (int i = 0; i < count; ++i) {
            ps.Update(8);
            if (i % 8 == 7) {
                ps.ReleaseFrame();
                ps.UpdateRumble();
            }
        }
    }

    // Runs the opening countdown until play has begun with freshly built bodies.
    static void ToPlay(Zonq::PlayState& ps) {
        int guard = 0;
        while ((ps.GetPhaseTimer() != 0.0f || ps.IsRespawnPending() || !ps.GetBall()) && guard < 2000) {
            Steps(ps, 1);
            ++guard;
        }
        ASSERT_LT(guard, 2000);
    }

    // A key press on some controller, seen by one step.
    void PressAnyKey(Zonq::PlayState& ps) {
        controls.pressedOnAny.insert(Zonq::kButtonAny);
        Steps(ps, 1);
        controls.pressedOnAny.clear();
    }

    // Steps until the serve sound plays; returns the steps taken, or -1.
    int StepUntilServe(Zonq::PlayState& ps, int limit) {
        int before = feedback.Count(Zonq::kSoundServe);
        for (int i = 1; i <= limit; ++i) {
            Steps(ps, 1);
            if (feedback.Count(Zonq::kSoundServe) > before) return i;
        }
        return -1;
    }

    // Puts the ball in front of a goal, moving into it, and steps until the
    // point is scored. Returns false when no point came.
    bool ScoreInto(Zonq::PlayState& ps, bool leftGoal) {
        int guard = 0;
        while ((ps.IsRespawnPending() || ps.GetPunchFrames() > 0 || ps.GetPendingPoint() >= 0) && guard < 100) {
            Steps(ps, 1);
            ++guard;
        }
        int total = ps.GetScore(0) + ps.GetScore(1);
        float side = leftGoal ? -1.0f : 1.0f;
        ps.GetBall()->SetTransform(b2Vec2(16.0f * side, 0.0f), 0.0f);
        ps.GetBall()->SetLinearVelocity(b2Vec2(10.0f * side, 0.0f));
        ps.GetBall()->SetAngularVelocity(0.0f);
        for (int i = 0; i < 200; ++i) {
            Steps(ps, 1);
            if (ps.GetScore(0) + ps.GetScore(1) > total) return true;
        }
        return false;
    }
};

}  // namespace zonqtest
