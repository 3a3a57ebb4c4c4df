// Fighters through the game selector on the real step order, with pads and the match as
// the intro leaves it: a throw's box stops carrying the ball once its catch delay runs
// out or its thrower comes back from an out, long stuns mark 80 and 100 frames every
// time, hold their pose and then flicker (held back by a late hit), a clash's white copy
// fades over the freeze, the view shakes by event, a jab that lands shakes it harder for a
// break and names the break on the victim's side, the throw direction follows the stick,
// each charge blinks from its own start, a steering attack turns before it pushes and
// locks every time; a fighter rung out mid-swing comes back without its trail, one rung
// out mid-tumble at its own image speed, and one rung out in a charged dive, a long
// tumble, a striker's steering or a jump as a new one, landing again on a start that
// stands on ground; a holder whose boxed-in ball is sent back catches the next one,
// and so do the loser of a scramble for the ball and a thrower rung out before its throw
// ends, while a fighter waiting on its throne takes no ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DrossifaxHarness.h"
#include "DrxSprites.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Screen.h"

namespace drossifaxtest {
namespace {

using namespace Drossifax::Constants;
using Drossifax::Player;

const SDL_GameControllerButton kJump = SDL_CONTROLLER_BUTTON_A;
const SDL_GameControllerButton kAttack = SDL_CONTROLLER_BUTTON_X;
const SDL_GameControllerButton kLeft = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
const SDL_GameControllerButton kRight = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
const SDL_GameControllerButton kUp = SDL_CONTROLLER_BUTTON_DPAD_UP;
const SDL_GameControllerButton kDown = SDL_CONTROLLER_BUTTON_DPAD_DOWN;

class FighterRules : public DrossifaxModule {
protected:
    Player* Monk() { return Match()->Fighter(0); }
    Player* Popo() { return Match()->Fighter(1); }
    void Begin1v1() {
        Start();
        PlayToBall();
        ASSERT_NE(Monk(), nullptr);
        ASSERT_NE(Popo(), nullptr);
        ASSERT_TRUE(StepUntil([&] { return Monk()->state == STANDING && Popo()->state == STANDING; }, 200));
    }
    // Sets the other fighter down `gap` pixels in front of the MONK and lets it stand.
    void FaceOff(float gap) {
        Player* v = Popo();
        v->x = Monk()->x + gap * float(Monk()->facing);
        v->y = Monk()->y;
        ASSERT_TRUE(StepUntil([&] { return v->state == STANDING && v->xVel == 0 && Monk()->state == STANDING; }, 300));
    }
    // Walks the MONK to the ball in play, once it lies on the ground, until it holds it. A
    // ball that scores on the way is followed by the next one.
    void TakeBall() {
        Player* p = Monk();
        int held = -1;  // the direction button held down, or -1
        auto hold = [&](int way) {
            if (way == held) return;
            if (held >= 0) Hold(0, static_cast<SDL_GameControllerButton>(held), false);
            if (way >= 0) Hold(0, static_cast<SDL_GameControllerButton>(way), true);
            held = way;
        };
        const bool took = StepUntil(
            [&] {
                Drossifax::Ball* ball = TheBall();
                if (ball && p->heldBall == ball) return true;
                hold(ball && ball->OnGround() ? (ball->x > p->x ? kRight : kLeft) : -1);
                return false;
            },
            1500);
        hold(-1);
        ASSERT_TRUE(took) << "the fighter at " << p->x << " never reached the ball";
    }
    // The largest horizontal speed the other fighter takes from a jab of the MONK.
    float JabKnockback() {
        Player* v = Popo();
        const float before = v->hitDamage;
        Tap(0, kAttack);
        float most = 0;
        for (int i = 0; i < 30; ++i) {
            Step();
            most = std::max(most, std::fabs(v->xVel));
        }
        EXPECT_GT(v->hitDamage + 30, before) << "the jab struck";
        return most;
    }
    // Puts a fighter out by position, below the room; it waits on its throne.
    void PutOut(Player* p) {
        p->y = float(Match()->room->height) + 200;
        Step();
        ASSERT_EQ(p->drawn, 0) << "out";
    }
    // Steps until the throne has brought a fighter back: the step that returns is its
    // first step back.
    void WaitForThrone(Player* p) {
        ASSERT_TRUE(StepUntil([&] { return p->active; }, 600)) << "the throne brings it back";
    }
    // Puts the POPO out as it stands, or one step into a tapped jump: still rising, its
    // jump counted as released and its next air jump not yet allowed. Returns once its
    // throne has brought it back.
    void PutPopoOutAndBack(bool midJump) {
        Player* v = Popo();
        ASSERT_TRUE(StepUntil([&] { return v->active && v->state == STANDING; }, 900));
        if (midJump) {
            Tap(1, kJump);
            ASSERT_TRUE(StepUntil([&] { return v->moveState == JUMPING; }, 20)) << "it takes off";
            Step();
            ASSERT_EQ(v->moveState, JUMPING) << "still rising";
            ASSERT_LT(v->risingSpriteTimer, 0);
            ASSERT_EQ(v->jumpReleasedFlag, 1);
        }
        ASSERT_NO_FATAL_FAILURE(PutOut(v));
        ASSERT_NO_FATAL_FAILURE(WaitForThrone(v));
    }
    // Whether a one-shot effect of the sprite at that scale is in the room now.
    bool EffectShown(const Drossifax::SpriteInfo* sprite, float scale) {
        for (Drossifax::GameObject* o : Match()->room->Objects())
            if (dynamic_cast<Drossifax::FX*>(o) && o->GetSprite() == sprite &&
                std::fabs(std::fabs(o->xscale) - scale) < 1e-3f)
                return true;
        return false;
    }
};

// A throw's box carries the ball until the throw's catch delay runs out. A thrower rung
// out after letting go and before its throw ends starts no delay; its return clears the
// mark instead, so that its first attack afterwards is a plain one.
TEST_F(FighterRules, AJabAfterACompletedThrowKnocksBackAsFarAsOneWithout) {
    Begin1v1();
    Player* m = Monk();
    FaceOff(70);
    const float plain = JabKnockback();
    EXPECT_GT(plain, 300) << "a jab drives the other fighter away";
    for (const bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "the throw cut short by an out" : "the throw completed");
        // The MONK takes the ball and throws it; the same jab on the same fighter follows,
        // once the throw is over and its catch delay has run out, or once the MONK is back
        // from the out that cut its throw short.
        Popo()->x = Match()->room->start[1].x;  // back at its start, out of the way
        Popo()->y = Match()->room->start[1].y;
        TakeBall();
        Tap(0, kAttack);
        Step();  // let go: the throw
        ASSERT_EQ(m->heldBall, nullptr) << "thrown";
        if (!cutShort) {
            // The mark outlives the throw: it goes when the throw's catch delay fires, which
            // the throw's end set before this step's alarms counted it down once.
            ASSERT_TRUE(StepUntil([&] { return !m->inAttack; }, 120));
            EXPECT_EQ(m->catchDelay, 5);
            int delayed = 0;
            for (; m->catchDelay > 0 && delayed < 10; ++delayed) {
                EXPECT_TRUE(m->attackRect->carriesBall) << "the throw over, delay " << m->catchDelay;
                Step();
            }
            EXPECT_EQ(delayed, 5);
            EXPECT_EQ(m->catchDelay, 0) << "the delay fired";
            EXPECT_FALSE(m->attackRect->carriesBall) << "on the step the delay fires";
        } else {
            ASSERT_TRUE(StepUntil([&] { return m->active && m->state == ATTACK; }, 10)) << "the throw goes on";
            ASSERT_EQ(m->inAttack, 1);
            ASSERT_EQ(m->attackRect->carriesBall, 1) << "the throw's box carries the ball";
            ASSERT_NO_FATAL_FAILURE(PutOut(m));
            ASSERT_NO_FATAL_FAILURE(WaitForThrone(m));
        }
        EXPECT_FALSE(m->attackRect->carriesBall);
        FaceOff(70);
        ASSERT_EQ(m->heldBall, nullptr) << "the jab is its first attack, before any catch";
        ASSERT_EQ(m->inAttack, 0);
        const float afterThrow = JabKnockback();
        EXPECT_NEAR(afterThrow, plain, plain * 0.01f);
    }
}

TEST_F(FighterRules, TwoLongStunsInARowBothReachTheirMarks) {
    Begin1v1();
    Player* m = Monk();
    Player* a = Popo();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first stun" : "second stun");
        // The POPO stands on the MONK's inner side, turned toward it and the wall.
        ASSERT_TRUE(StepUntil([&] { return m->state == STANDING && m->active && !m->hitRect->invulnerable; }, 900));
        a->x = m->x + 150;
        a->y = m->y;
        Tap(1, kLeft);
        ASSERT_TRUE(StepUntil([&] { return a->state == STANDING && a->xVel == 0; }, 300));
        ASSERT_EQ(a->facing, -1);
        // Its fully charged attack fires by itself and launches the MONK.
        Hold(1, kAttack, true);
        ASSERT_TRUE(StepUntil([&] { return m->state == TUMBLING || m->state == HITPAUSED; }, 200));
        Hold(1, kAttack, false);
        bool pulse = false, spark = false, held = false, flickered = false;
        int longest = 0;
        for (int i = 0; i < 400 && m->state != STANDING; ++i) {
            Step();
            longest = std::max(longest, m->stunCounter);
            pulse |= EffectShown(&Drossifax::Sprites::sPulse, 6);
            spark |= EffectShown(&Drossifax::Sprites::sClashSpark, 2);
            const bool stunned = m->state == TUMBLING || m->state == HITSTUNNED;
            if (stunned && m->stunCounter > 81 && m->stunCounter <= 100) held |= m->imageSpeed == 0;
            if (stunned && m->stunCounter > 101) flickered |= m->colour == Drossifax::Colors::White;
        }
        ASSERT_GT(longest, 101) << "a stun long enough for both marks";
        EXPECT_TRUE(pulse) << "the pulse past 80 frames";
        EXPECT_TRUE(spark) << "the spark past 100 frames";
        EXPECT_TRUE(held) << "the pose holds from 81 to 100 frames";
        EXPECT_TRUE(flickered) << "past 100 frames the body flickers white";
    }
}

// A long stun as a fully charged attack leaves it, watched step by step: from 81 to 100
// frames of stun the body holds its pose (no image speed, the same image), and past 100,
// while the clash flag keeps the colour, the body turns between white and its own colour
// on every frame whose count is a multiple of 3. In the second round the other fighter
// lands a jab at 82 frames of stun: the cancel delay drops to -14, and until it has
// counted back up past 0 the pose does not hold and the colour does not turn.
TEST_F(FighterRules, ALongStunHoldsItsPoseThenFlickersUnlessALateHitHoldsThemBack) {
    Begin1v1();
    Player* m = Monk();
    Player* a = Popo();
    for (const bool lateHit : {false, true}) {
        SCOPED_TRACE(lateHit ? "hit again at 82 frames of stun" : "one hit");
        ASSERT_TRUE(StepUntil([&] { return m->state == STANDING && m->active && !m->hitRect->invulnerable; }, 900));
        a->x = m->x + 150;
        a->y = m->y;
        Tap(1, kLeft);
        ASSERT_TRUE(StepUntil([&] { return a->state == STANDING && a->xVel == 0; }, 300));
        Hold(1, kAttack, true);
        ASSERT_TRUE(StepUntil([&] { return m->state == TUMBLING || m->state == HITPAUSED; }, 200));
        Hold(1, kAttack, false);
        const brisvel::Color32 own = m->OwnColour();
        int held = 0, notHeld = 0, turns = 0, kept = 0, delayed = 0, lowestDelay = 1;
        bool wasHeld = false, wasFlickering = false;
        float heldImage = -1;
        brisvel::Color32 lastColour = m->colour;
        for (int i = 0; i < 400 && m->state != STANDING; ++i) {
            if (lateHit && m->stunCounter >= 82 && m->stunCounter < 95 && lowestDelay > 0) {
                // The jab of the other fighter, held beside the tumbling one, facing it.
                a->x = m->x + 60;
                a->y = m->y;
                a->facing = -1;
                a->xVel = a->yVel = 0;
                Hold(1, kAttack, m->stunCounter == 82);
            }
            Step();
            lowestDelay = std::min(lowestDelay, m->cancelDelay);
            const bool stunned = m->state == TUMBLING || m->state == HITSTUNNED;
            const int stun = m->stunCounter;
            if (!stunned) {
                wasHeld = wasFlickering = false;
                continue;
            }
            // The pose.
            if (stun >= 60 && stun <= 100) {
                const bool hold = m->cancelDelay > 0 && stun > 80;
                EXPECT_EQ(m->imageSpeed == 0, hold) << "stun " << stun << ", cancel delay " << m->cancelDelay;
                if (hold && wasHeld) {
                    EXPECT_EQ(m->imageIndex, heldImage) << "stun " << stun;
                }
                held += hold;
                notHeld += stun > 80 && !hold;
                delayed += stun > 80 && m->cancelDelay <= 0;
                wasHeld = hold;
                heldImage = m->imageIndex;
            }
            // The flicker.
            const bool flickering = stun > 100 && m->clashFlag;
            if (flickering && wasFlickering) {
                EXPECT_TRUE(m->colour == Drossifax::Colors::White || m->colour == own);
                const bool turned = m->colour != lastColour;
                EXPECT_EQ(turned, m->cancelDelay > 0 && m->frameCounter % 3 == 0)
                    << "frame " << m->frameCounter << ", cancel delay " << m->cancelDelay;
                turns += turned;
                kept += !turned;
            }
            wasFlickering = flickering;
            lastColour = m->colour;
        }
        EXPECT_GE(turns, 3) << "it flickered";
        EXPECT_GE(kept, 3);
        if (!lateHit) {
            EXPECT_EQ(held, 20) << "every step from 81 to 100 frames of stun holds the pose";
            EXPECT_EQ(notHeld, 0);
        } else {
            EXPECT_EQ(lowestDelay, -14) << "the late hit set the cancel delay back";
            EXPECT_GE(delayed, 5) << "steps of a long stun while the delay counts back up";
            EXPECT_GE(notHeld, 5);
        }
    }
}

TEST_F(FighterRules, AClashsWhiteCopyFadesOverTheFreeze) {
    Common::Session::Get()->players[1].character = 0;  // a MONK on either side
    Begin1v1();
    Player* m = Monk();
    Player* v = Popo();
    ASSERT_EQ(v->character, MONK);
    // Both jab at once from a step apart: the swings meet before either reaches a body.
    bool clashed = false;
    for (float gap = 200; gap >= 60 && !clashed; gap -= 10) {
        FaceOff(gap);
        Hold(0, kAttack, true);
        Hold(1, kAttack, true);
        Step();
        Hold(0, kAttack, false);
        Hold(1, kAttack, false);
        for (int i = 0; i < 30 && m->state != CLASH && m->hitDamage <= 0 && v->hitDamage <= 0; ++i) Step();
        clashed = m->state == CLASH;
        if (!clashed) {
            ASSERT_TRUE(StepUntil([&] { return m->state == STANDING && v->state == STANDING; }, 300));
        }
    }
    ASSERT_TRUE(clashed) << "two jabs at some gap clash";
    ASSERT_EQ(v->state, CLASH);
    // Weak against weak: frozen 8 steps, the copy's alpha the freeze left over 8, plus 0.1.
    std::vector<float> alphas;
    while (m->state == CLASH && !m->active && alphas.size() < 60) {
        EXPECT_TRUE(m->whiteOverlay);
        alphas.push_back(m->whiteAlpha);
        Step();
    }
    ASSERT_GE(alphas.size(), 5u);
    EXPECT_LE(alphas.front(), 1.1f);
    EXPECT_GT(alphas.front(), 0.9f) << "opaque as the freeze starts";
    for (size_t i = 1; i < alphas.size(); ++i) EXPECT_LT(alphas[i], alphas[i - 1]) << "fading, step " << i;
    EXPECT_NEAR(m->whiteAlpha, 0.1f, 1e-4) << "faint as it ends";
    EXPECT_EQ(m->state, CLASH) << "the recovery is still to come";
    Step();
    ASSERT_EQ(m->state, CLASH);
    EXPECT_LE(m->whiteAlpha, 0.0f) << "nothing drawn once the freeze is over";
}

TEST_F(FighterRules, TheViewShakesByEvent) {
    Begin1v1();
    Player* m = Monk();
    Player* v = Popo();
    Drossifax::Camera* cam = Match()->camera;
    ASSERT_NE(cam, nullptr);
    // The camera steps before the fighters: a shake set by a fighter's step is read whole
    // at the end of it, one set before (an out) has already run one step.
    struct Seen {
        float time, amp;
    };
    auto seen = [&] { return Seen{cam->shakeTime, cam->shakeAmpX}; };
    auto quiet = [&] { ASSERT_TRUE(StepUntil([&] { return cam->shakeTime <= 0; }, 200)); };

    SCOPED_TRACE("the last air jump");
    FaceOff(70);
    const float ground = m->y;
    quiet();
    Seen lastJump{};
    for (int jump = 0; jump < 6 && m->state != FALLINGHELPLESS; ++jump) {
        Tap(0, kJump);
        if (m->state == FALLINGHELPLESS) lastJump = seen();
        for (int i = 0; i < 20 && m->state != FALLINGHELPLESS; ++i) Step();
    }
    ASSERT_EQ(m->jumpsUsed, m->maxJumps - 1);
    EXPECT_EQ(lastJump.time, 16);
    EXPECT_EQ(lastJump.amp, 36);

    SCOPED_TRACE("a break");
    // Coming down with no jump left, it meets a jab as it lands: a break.
    quiet();
    ASSERT_TRUE(StepUntil([&] { return m->y > ground - 200; }, 200));
    Tap(1, kAttack);
    Seen hit{};
    for (int i = 0; i < 20 && !(m->state == HITSTUNNED || m->state == TUMBLING || m->state == HITPAUSED); ++i) {
        Step();
        hit = seen();
    }
    ASSERT_TRUE(m->broken) << "struck on its last jump";
    EXPECT_EQ(hit.time, 64);
    EXPECT_EQ(hit.amp, 99);

    // Rung out while the break's stun still runs, it comes back without that stun.
    ASSERT_TRUE(StepUntil([&] { return m->active && m->state == TUMBLING; }, 30));
    ASSERT_GT(m->hitDamage, 20);
    m->y = float(Match()->room->height) + 200;
    Step();
    ASSERT_FALSE(m->drawn) << "out";
    ASSERT_TRUE(StepUntil([&] { return m->state == STANDING && m->drawn; }, 600));
    EXPECT_EQ(m->hitDamage, 0);
    EXPECT_EQ(m->stunCounter, 0);

    SCOPED_TRACE("a full charge");
    ASSERT_TRUE(StepUntil([&] { return m->state == STANDING; }, 400));
    quiet();
    Hold(0, kAttack, true);
    Seen charge{};
    ASSERT_TRUE(StepUntil(
        [&] {
            charge = seen();
            return m->state == ATTACK && !m->active;
        },
        200));
    Hold(0, kAttack, false);
    EXPECT_EQ(charge.time, 16);
    EXPECT_EQ(charge.amp, 66);

    SCOPED_TRACE("a ring-out");
    ASSERT_TRUE(StepUntil([&] { return m->state == STANDING; }, 400));
    quiet();
    v->y = float(Match()->room->height) + 200;
    Step();
    EXPECT_EQ(v->drawn, 0) << "out";
    EXPECT_EQ(cam->shakeTime, 59);
    EXPECT_NEAR(cam->shakeAmpX, 99 * 0.9f, 1e-3);
}

// A jab lands through the collision pass on a fighter standing on the floor and on one
// coming down from its last air jump, each fighter in turn the victim: an ordinary hit
// shakes the view for 24 steps by 36, a break for 64 by 99 and shows "BREAK" on the
// victim's team's side only.
TEST_F(FighterRules, AHitShakesTheViewAndABreakOnTheLastJumpSaysSo) {
    Begin1v1();
    Drossifax::Camera* cam = Match()->camera;
    Drossifax::Screen* display = Match()->display;
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(display, nullptr);
    const struct {
        int victim;
        bool lastJump;
    } cases[] = {{1, false}, {0, false}, {1, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.victim == 0 ? "the MONK (left team)" : "the POPO (right team)") +
                     (c.lastJump ? " on its last jump" : " on the floor"));
        Player* v = Match()->Fighter(c.victim);
        Player* a = Match()->Fighter(1 - c.victim);
        ASSERT_TRUE(StepUntil([&] { return v->state == STANDING && a->state == STANDING && v->active && a->active &&
                                           !v->hitRect->invulnerable && v->hitDamage == 0; },
                              900));
        const float ground = a->y;
        // The MONK on the left, the POPO on the right, facing each other on the floor's
        // left part, away from the ball in the middle.
        const int toward = c.victim == 1 ? 1 : -1;
        a->x = 1000;
        a->facing = toward;
        v->x = a->x + 70.0f * float(toward);
        v->y = ground;
        v->facing = -toward;
        ASSERT_TRUE(StepUntil([&] { return v->state == STANDING && v->xVel == 0 && a->state == STANDING; }, 300));
        ASSERT_EQ(a->facing, toward);
        if (c.lastJump) {
            for (int jump = 0; jump < 12 && v->state != FALLINGHELPLESS; ++jump) {
                Tap(c.victim, kJump);
                for (int i = 0; i < 20 && v->state != FALLINGHELPLESS; ++i) Step();
            }
            ASSERT_EQ(v->jumpsUsed, v->maxJumps - 1);
            ASSERT_TRUE(StepUntil([&] { return v->y > ground - 120; }, 300));
            a->x = v->x - 70.0f * float(a->facing);
        }
        ASSERT_TRUE(StepUntil([&] { return cam->shakeTime <= 0; }, 200));
        display->messages[0] = display->messages[1] = Drossifax::Screen::Message();
        Tap(1 - c.victim, kAttack);
        float time = 0, amp = 0;
        for (int i = 0; i < 20 && !(v->state == HITSTUNNED || v->state == TUMBLING || v->state == HITPAUSED); ++i) {
            Step();
            time = cam->shakeTime;
            amp = cam->shakeAmpX;
        }
        ASSERT_TRUE(v->state == HITSTUNNED || v->state == TUMBLING || v->state == HITPAUSED) << "the jab struck";
        EXPECT_EQ(v->lastAttacker, a);
        EXPECT_EQ(v->broken, c.lastJump ? 1 : 0);
        EXPECT_EQ(time, c.lastJump ? 64 : 24);
        EXPECT_EQ(amp, c.lastJump ? 99 : 36);
        const Drossifax::SpriteInfo* own = display->messages[c.victim].sprite;
        EXPECT_EQ(own, c.lastJump ? &Drossifax::Sprites::sTextBreak : nullptr) << "the victim's side";
        EXPECT_EQ(display->messages[1 - c.victim].sprite, nullptr) << "the attacker's side";
        // Let the victim come down and recover before the next case.
        v->x = Match()->room->start[c.victim].x;
        v->y = Match()->room->start[c.victim].y;
        ASSERT_TRUE(StepUntil([&] { return v->state == STANDING; }, 900));
    }
}

// A ball boxed in on all sides while carried is sent back to a throne; its holder,
// which caught it and so could catch nothing more while it held it, catches the new one.
TEST_F(FighterRules, AHolderWhoseBallIsSentBackCatchesTheNextOne) {
    Begin1v1();
    TakeBall();
    Player* m = Monk();
    Drossifax::Ball* old = TheBall();
    ASSERT_EQ(m->canCatch, 0) << "a holder catches nothing more";
    // A block round the carried ball, which stays in the holder's hands.
    Drossifax::Solid* block = new Drossifax::Solid(Match()->room, old->x - 40, old->y - 20);
    block->SetSprite(&Drossifax::Sprites::sBlock1x1);
    block->xscale = 80;
    block->yscale = 90;
    ASSERT_TRUE(StepUntil([&] { return Match()->ball != old; }, 5)) << "the boxed-in ball is sent back";
    Match()->room->RemoveObject(block);
    EXPECT_EQ(m->heldBall, nullptr);
    EXPECT_FALSE(m->inAttack);
    EXPECT_EQ(m->canCatch, 1);
    ASSERT_TRUE(StepUntil([&] { return TheBall() != nullptr; }, 400)) << "a new ball from the throne";
    TakeBall();
}

// Two fighters reach the loose ball on the same step: the later slot takes it from the
// earlier, which has caught it for that step. The loser is free to catch again at once and
// catches the next loose ball without attacking or being hit in between.
TEST_F(FighterRules, TheLoserOfAScrambleCatchesTheNextLooseBall) {
    Begin1v1();
    Player* m = Monk();
    Player* v = Popo();
    Drossifax::Ball* ball = TheBall();
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(StepUntil([&] { return ball->OnGround(); }, 300));
    ASSERT_EQ(m->canCatch, 1);
    ASSERT_EQ(v->canCatch, 1);
    // Both fighters set down on the ball together.
    m->x = v->x = ball->x;
    m->y = v->y = std::max(m->y, v->y);
    Step();
    ASSERT_EQ(v->heldBall, ball) << "the later catcher takes the ball";
    EXPECT_EQ(ball->holder, v);
    EXPECT_EQ(m->heldBall, nullptr);
    EXPECT_EQ(m->canCatch, 1) << "the loser of the scramble may catch again at once";
    EXPECT_EQ(v->canCatch, 0) << "the holder catches nothing more";
    // The MONK steps back; the POPO throws the ball straight up and walks on to the
    // right, and the MONK walks in under it.
    m->x = v->x - 250;
    ASSERT_TRUE(StepUntil([&] { return m->state == STANDING && v->state == STANDING; }, 300));
    ASSERT_EQ(m->lastAttacker, nullptr) << "never hit so far";
    Hold(1, kUp, true);
    Tap(1, kAttack);
    Hold(1, kUp, false);
    ASSERT_TRUE(StepUntil([&] { return v->heldBall == nullptr; }, 60)) << "thrown";
    Hold(1, kRight, true);
    Hold(0, kRight, true);
    // (A ball that falls out is gone: only the match's own pointer is read.)
    EXPECT_TRUE(StepUntil([&] { return TheBall() == ball && m->heldBall == ball; }, 300))
        << "the MONK at " << m->x << " never caught the ball";
    Hold(0, kRight, false);
    Hold(1, kRight, false);
    EXPECT_EQ(m->lastAttacker, nullptr) << "the MONK was never hit";
    EXPECT_EQ(m->attack, nullptr);
}

// A thrower that falls out after letting go of the ball and before its throw ends never
// ends the throw, so no catch delay gives it back its catch: the return to its throne does,
// and it catches the next loose ball without attacking or being hit in between.
TEST_F(FighterRules, AThrowerRungOutMidThrowCatchesAgainOnceBack) {
    Begin1v1();
    Player* m = Monk();
    TakeBall();
    ASSERT_TRUE(StepUntil([&] { return m->state == STANDING; }, 100));
    Hold(0, kUp, true);
    Tap(0, kAttack);
    Hold(0, kUp, false);
    ASSERT_TRUE(StepUntil([&] { return m->heldBall == nullptr && m->active && m->state == ATTACK; }, 60))
        << "thrown, and the throw goes on";
    ASSERT_EQ(m->inAttack, 1);
    ASSERT_EQ(m->canCatch, 0);
    ASSERT_NO_FATAL_FAILURE(PutOut(m));
    ASSERT_NO_FATAL_FAILURE(WaitForThrone(m));
    EXPECT_EQ(m->canCatch, 1) << "back on the field free to catch";
    ASSERT_EQ(m->lastAttacker, nullptr) << "never hit so far";
    TakeBall();  // the thrown ball, or the next one if that one scored
    EXPECT_EQ(m->lastAttacker, nullptr) << "the MONK was never hit";
    EXPECT_EQ(m->attack, nullptr);
}

// A fighter waiting on its throne after an out may catch again, and its hurt box stands
// at its start spot; it still takes no ball there, whatever crosses it, until the throne
// has brought it back.
TEST_F(FighterRules, AFighterWaitingOnItsThroneTakesNoBall) {
    Begin1v1();
    Player* m = Monk();
    Drossifax::Ball* ball = TheBall();
    ASSERT_TRUE(StepUntil([&] { return ball->OnGround(); }, 300));
    ASSERT_NO_FATAL_FAILURE(PutOut(m));
    // The loose ball set down on the fighter's hurt box at every step, its throw box with
    // it (the box follows the ball only at the ball's own end step).
    const float boxX = ball->throwRect->x - ball->x, boxY = ball->throwRect->y - ball->y;
    auto setOnHurtBox = [&] {
        ball->x = m->hitRect->x;
        ball->y = m->hitRect->y;
        ball->xVel = ball->yVel = 0;
        ball->throwRect->x = ball->x + boxX;
        ball->throwRect->y = ball->y + boxY;
        return m->hitRect->InstancePlace(m->hitRect->x, m->hitRect->y, Drossifax::kKindBallThrowRect) != nullptr;
    };
    int waited = 0;
    while (!m->active && waited < 600) {
        ASSERT_TRUE(setOnHurtBox()) << "the ball meets the waiting fighter at step " << waited;
        ASSERT_EQ(m->canCatch, 1);
        Step();
        ++waited;
        ASSERT_EQ(m->heldBall, nullptr) << "taken while waiting, at step " << waited;
        ASSERT_EQ(Match()->ball, ball);
    }
    EXPECT_GT(waited, 30) << "it waited on its throne";
    ASSERT_TRUE(m->active) << "the throne brings it back";
    for (int i = 0; i < 5 && m->heldBall != ball; ++i) {
        ASSERT_TRUE(setOnHurtBox());
        Step();
    }
    EXPECT_EQ(m->heldBall, ball) << "back, it takes the ball that meets it";
}

TEST_F(FighterRules, TheThrowDirectionFollowsTheStickInItsOrder) {
    Begin1v1();
    Player* m = Monk();
    // Without the ball the direction stays as it was.
    m->throwDirection = 0;
    Hold(0, kUp, true);
    Step();
    EXPECT_EQ(m->GetThrowDirection(), 0);
    Hold(0, kUp, false);
    TakeBall();
    const struct {
        const char* what;
        std::vector<SDL_GameControllerButton> held;
        int direction;
    } cases[] = {
        {"nothing", {}, 0},
        {"up", {kUp}, 3},
        {"down", {kDown}, 4},
        {"up and down", {kUp, kDown}, 4},
        {"right", {kRight}, 2},
        {"left", {kLeft}, 1},
        {"right and up", {kRight, kUp}, 5},
        {"left and down", {kLeft, kDown}, 6},
        {"right, up and down", {kRight, kUp, kDown}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (SDL_GameControllerButton b : c.held) Hold(0, b, true);
        Step();
        EXPECT_EQ(m->GetThrowDirection(), c.direction);
        for (SDL_GameControllerButton b : c.held) Hold(0, b, false);
        Steps(2);
        ASSERT_EQ(m->heldBall, TheBall());
    }
    // A down press still in the buffer counts, with nothing held any more.
    Steps(20);
    Tap(0, kDown);
    Step();
    EXPECT_EQ(m->downHeld, 0);
    EXPECT_EQ(m->GetThrowDirection(), 4);
}

TEST_F(FighterRules, EachChargeBlinksWhiteFromItsOwnStart) {
    Begin1v1();
    Player* m = Monk();
    // Per charge: whether the white copy shows on each step past 12 frames of charge.
    auto charge = [&](int steps) {
        std::string shown;
        Hold(0, kAttack, true);
        for (int i = 0; i < steps; ++i) {
            Step();
            if (m->chargeAmount > 12) shown += m->whiteOverlay ? 'w' : '.';
        }
        Hold(0, kAttack, false);
        EXPECT_TRUE(StepUntil([&] { return m->inAttack; }, 10)) << "let go below full: an ordinary attack";
        EXPECT_TRUE(StepUntil([&] { return m->state == STANDING && !m->inAttack; }, 200));
        Steps(5);
        return shown;
    };
    // Let go while the copy shows: the next charge must not pick up where this one ended.
    const std::string first = charge(17);
    const std::string second = charge(30);
    EXPECT_EQ(first.substr(0, 3), ".ww");
    EXPECT_EQ(second.substr(0, 3), ".ww") << "the second charge starts its blinking afresh";
    EXPECT_EQ(second.substr(0, 16), ".wwwwwwwwww.....") << "one plain step, ten white, five plain";
}

// A neutral aerial steered one way for two steps, then the other, on four uses. In the
// air the air control also turns a fighter whose facing is free, in the same step, so
// the turn alone cannot show that the steering turned; its push can: the steering turns
// and then pushes by 0.3 x run + 0.2 x the facing, so the turning step pushes exactly as
// hard as the next one. A steering that did not turn (at all, or after its first use)
// would take the old facing and push 0.4 less on the turning step.
TEST_F(FighterRules, ASteeringAttackTurnsBeforeItPushesAndLocksEveryTime) {
    Begin1v1();
    Player* m = Monk();
    // The speed one step with the button held adds.
    auto steer = [&](SDL_GameControllerButton way) {
        const float before = m->xVel;
        Hold(0, way, true);
        Step();
        Hold(0, way, false);
        return m->xVel - before;
    };
    int use = 0;
    for (int dir : {-1, 1, -1, 1}) {
        SCOPED_TRACE(std::string(dir < 0 ? "steered left" : "steered right") + ", use " + std::to_string(++use));
        ASSERT_TRUE(StepUntil([&] { return m->state == STANDING; }, 300));
        Hold(0, kJump, true);
        Steps(8);
        Hold(0, kJump, false);
        ASSERT_FALSE(m->OnGround());
        Tap(0, kAttack);
        ASSERT_TRUE(StepUntil([&] { return m->inAttack; }, 5));
        ASSERT_TRUE(m->attack && m->attack->steering) << (m->attack ? m->attack->name : "none");
        ASSERT_EQ(m->facing, -dir) << "facing away from the way it is steered";
        const SDL_GameControllerButton way = dir < 0 ? kLeft : kRight;
        const float turning = steer(way);
        EXPECT_EQ(m->facing, dir) << "turned on the first steered step";
        const float turned = steer(way);
        EXPECT_GT(turned * float(dir), 0) << "pushed the way it is steered";
        EXPECT_NEAR(turning, turned, 1e-3f) << "the turning step pushes as the turned fighter";
        steer(dir < 0 ? kRight : kLeft);
        ASSERT_TRUE(m->inAttack);
        EXPECT_EQ(m->facing, dir) << "and locked";
    }
}

// A full charge leaves the other fighter tumbling, its body animating at a pace set by
// its damage; rung out like that, it comes back from its throne at its own pace. On the
// shelves the starts are in the air, so the fighter returns jumping, a posture that
// keeps whatever pace it has (one returning standing is given the standing pace).
TEST_F(FighterRules, AFighterRungOutWhileTumblingComesBackAtItsOwnImageSpeed) {
    Common::Session::Get()->drossifaxArena = 4;
    Begin1v1();
    FaceOff(70);
    Player* v = Popo();
    const float own = v->storedImageSpeed;
    EXPECT_FLOAT_EQ(own, 0.25f) << "the pace given at creation";
    Hold(0, kAttack, true);
    const bool struck = StepUntil([&] { return v->state == HITPAUSED; }, 200);
    Hold(0, kAttack, false);
    ASSERT_TRUE(struck) << "the charge struck";
    ASSERT_TRUE(StepUntil([&] { return v->active && v->state == TUMBLING; }, 100));
    Step();
    ASSERT_EQ(v->state, TUMBLING);
    const float tumbling = v->imageSpeed;
    ASSERT_GT(std::fabs(tumbling - own), 0.01f) << "the tumble sets its own pace";
    ASSERT_NO_FATAL_FAILURE(PutOut(v));
    ASSERT_EQ(v->state, JUMPING) << "back at a start in the air";
    ASSERT_NO_FATAL_FAILURE(WaitForThrone(v));
    EXPECT_EQ(v->drawn, 1);
    EXPECT_FLOAT_EQ(v->imageSpeed, own) << "at its own pace, not the tumble's " << tumbling;
}

// An action cut short by an out never reaches the code that would end it; the fighter
// comes back from its throne as a new one starts. After a charged dive: not held in the
// dash posture, in which no gravity acts, nor turned by a lock it no longer has, and
// without the charge's after-images. After a long tumble: without the stun's
// after-images, and its body flashes red on its last jump as it should.
TEST_F(FighterRules, AFighterRungOutMidActionComesBackAsANewOne) {
    Common::Session::Get()->drossifaxArena = 4;  // the starts are in the air
    Begin1v1();
    Player* v = Popo();
    const struct {
        const char* what;
        bool dive;
    } cases[] = {{"a charged dive", true}, {"a long tumble", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StepUntil([&] { return v->active && v->state == STANDING && !v->hitRect->invulnerable; }, 900));
        if (c.dive) {
            // The POPO charges with a direction held until its charged attack is on.
            Hold(1, kLeft, true);
            Hold(1, kAttack, true);
            const bool on = StepUntil([&] { return v->active && v->inAttack && v->moveState == DASHING; }, 200);
            Hold(1, kAttack, false);
            Hold(1, kLeft, false);
            ASSERT_TRUE(on) << "the charged attack is on, in the dash posture";
            ASSERT_FLOAT_EQ(v->ySpeedLimit, 3 * v->Rec(24)) << "the dive's tripled fall cap";
        } else {
            // The MONK's full charge leaves the POPO tumbling.
            FaceOff(70);
            Hold(0, kAttack, true);
            const bool struck = StepUntil([&] { return v->state == HITPAUSED; }, 200);
            Hold(0, kAttack, false);
            ASSERT_TRUE(struck) << "the charge struck";
            ASSERT_TRUE(StepUntil([&] { return v->active && v->state == TUMBLING; }, 100));
            // This charge stuns the POPO for about 90 steps, and unheld it flies out first:
            // the count stands for a stun past 100 steps, which the next real step marks.
            v->stunCounter = 101;
            Step();
            ASSERT_EQ(v->afterOn, 1) << "the long stun's after-images";
            ASSERT_EQ(v->clashFlag, 1);
        }
        ASSERT_NO_FATAL_FAILURE(PutOut(v));
        ASSERT_NO_FATAL_FAILURE(WaitForThrone(v));
        ASSERT_EQ(v->state, JUMPING) << "back at a start in the air";
        EXPECT_FLOAT_EQ(v->ySpeedLimit, v->Rec(24)) << "a new fighter's fall cap";
        const int side = v->facing;
        EXPECT_EQ(side, -1) << "facing from its slot's side";
        const float startY = v->y;
        Steps(10);
        EXPECT_TRUE(v->trails.empty()) << v->trails.size() << " after-images follow it";
        if (c.dive) {
            // Its start lies just above a shelf: it settles on it, where the dash posture
            // would hold it in the air.
            EXPECT_GT(v->y, startY) << "it falls";
            Hold(1, kRight, true);
            EXPECT_TRUE(StepUntil([&] { return v->facing == -side; }, 5)) << "it turns with the stick";
            Hold(1, kRight, false);
        } else {
            // Its jumps, one at a time, until only the last is used: then it flashes red.
            bool red = false;
            for (int i = 0; i < 400 && !red; ++i) {
                if (v->jumpsUsed + 1 < v->maxJumps && i % 20 == 0)
                    Tap(1, kJump);
                else
                    Step();
                red = v->jumpsUsed + 1 == v->maxJumps && v->colour == Drossifax::Colors::Red;
            }
            EXPECT_TRUE(red) << "no red flash on its last jump, with " << v->jumpsUsed << " of " << v->maxJumps
                             << " jumps used";
        }
    }
}

TEST_F(FighterRules, AFighterRungOutMidSwingComesBackWithoutItsTrail) {
    Begin1v1();
    Player* m = Monk();
    Tap(0, kAttack);
    ASSERT_TRUE(StepUntil([&] { return m->swingSwitch == 1 && m->attackFrame >= 2; }, 10));
    ASSERT_NO_FATAL_FAILURE(PutOut(m));
    EXPECT_EQ(m->swingSwitch, 0) << "no trail is drawn";
    ASSERT_TRUE(StepUntil([&] { return m->active && m->drawn; }, 600)) << "the throne brings it back";
    EXPECT_EQ(m->swingSwitch, 0);
    EXPECT_FALSE(m->inAttack);
}

// A fighter caught by a steering attack and put out before the steering ends waits on its
// throne beyond the striker's reach: however the striker holds the stick meanwhile, it
// comes back as it would unsteered.
TEST_F(FighterRules, AFighterOutUnderSteeringComesBackUnsteered) {
    Begin1v1();
    Player* m = Monk();
    Player* v = Popo();
    float back[2][2] = {};  // per case: the POPO's speeds on its first step back
    for (const bool steered : {true, false}) {
        SCOPED_TRACE(steered ? "the MONK steers down and right" : "the MONK holds nothing");
        ASSERT_TRUE(StepUntil([&] { return m->state == STANDING && v->active && v->state == STANDING &&
                                           !v->hitRect->invulnerable; },
                              900));
        // The MONK's neutral aerial, with the POPO held still in front of it until it strikes.
        Hold(0, kJump, true);
        Steps(8);
        Hold(0, kJump, false);
        auto holdStill = [&] {
            v->x = m->x + 60 * float(m->facing);
            v->y = m->y;
            v->xVel = v->yVel = 0;
        };
        holdStill();
        Tap(0, kAttack);
        const bool struck = StepUntil(
            [&] {
                if (m->state == HITLAGGED) return true;
                holdStill();
                return false;
            },
            40);
        ASSERT_TRUE(struck) << "the aerial struck";
        ASSERT_TRUE(m->attack && m->attack->steerX > 0 && m->attack->steerY > 0) << "a steering attack";
        ASSERT_TRUE(StepUntil([&] { return m->active && v->active; }, 60)) << "both freezes end";
        ASSERT_LT(m->steeringCounter, 1) << "the MONK steers";
        ASSERT_EQ(m->grabHitCount, 1);
        ASSERT_EQ(m->grabHits[0], v);
        if (steered) {
            Hold(0, kDown, true);
            Hold(0, kRight, true);
        }
        ASSERT_NO_FATAL_FAILURE(PutOut(v));
        EXPECT_TRUE(StepUntil([&] { return m->steeringCounter >= 1; }, 20)) << "the steering ends";
        Hold(0, kDown, false);
        Hold(0, kRight, false);
        ASSERT_NO_FATAL_FAILURE(WaitForThrone(v));
        back[steered ? 0 : 1][0] = v->xVel;
        back[steered ? 0 : 1][1] = v->yVel;
    }
    EXPECT_NEAR(back[0][0], back[1][0], 1) << "horizontal speed on the first step back";
    EXPECT_NEAR(back[0][1], back[1][1], 1) << "vertical speed on the first step back";
}

// Back on a start in the air, a fighter air-jumps at once and rises as high as a new one,
// though its last life ended one step into a tapped jump: neither the wait a jump sets
// before the next air jump nor the tap's release outlives the out.
TEST_F(FighterRules, BackInTheAirAFighterAirJumpsAsANewOne) {
    Common::Session::Get()->drossifaxArena = 4;  // the starts are in the air
    Begin1v1();
    Player* v = Popo();
    float height[2] = {};
    for (const bool midJump : {false, true}) {
        SCOPED_TRACE(midJump ? "put out one step into a tapped jump" : "put out with no jump in its life");
        ASSERT_NO_FATAL_FAILURE(PutPopoOutAndBack(midJump));
        ASSERT_EQ(v->jumpsUsed, 0);
        Hold(1, kJump, true);
        int jumpedAt = -1;
        for (int i = 1; i <= 30; ++i) {
            Step();
            if (jumpedAt < 0 && v->jumpsUsed == 1) jumpedAt = i;
        }
        Hold(1, kJump, false);
        EXPECT_GE(jumpedAt, 1) << "it air-jumps within 30 steps";
        EXPECT_LE(jumpedAt, 2) << "the air jump waits";
        height[midJump ? 1 : 0] = v->y;
    }
    EXPECT_NEAR(height[1], height[0], 1) << "a jump held for 30 steps";
}

// On a start that stands on ground a fighter comes back falling, as a new one starts, and
// so lands first; its next jump takes off as fast whatever the jump its last life ended in.
TEST_F(FighterRules, BackOnTheGroundAFighterLandsAndJumpsAsANewOne) {
    Begin1v1();  // the fixture's arena: its starts stand on ground
    Player* v = Popo();
    float takeOff[2] = {};
    for (const bool midJump : {false, true}) {
        SCOPED_TRACE(midJump ? "put out one step into a tapped jump" : "put out with no jump in its life");
        ASSERT_NO_FATAL_FAILURE(PutPopoOutAndBack(midJump));
        EXPECT_TRUE(StepUntil([&] { return v->state == LANDED; }, 3)) << "it lands, in " << v->state;
        ASSERT_TRUE(StepUntil([&] { return v->state == STANDING; }, 60));
        Tap(1, kJump);
        ASSERT_TRUE(StepUntil([&] { return v->moveState == JUMPING; }, 20)) << "it takes off";
        takeOff[midJump ? 1 : 0] = v->yVel;
    }
    EXPECT_LT(takeOff[0], 0) << "upward";
    EXPECT_NEAR(takeOff[1], takeOff[0], 1) << "the take-off speed";
}

}  // namespace
}  // namespace drossifaxtest
