// Fighters' looks without a screen: the body sprite and box masks each state chooses,
// the colours and flashes a frame settles (mirroring, the red last jump, the charge's
// white blinking, invulnerability and clash copies) and the swing trail's window and
// fading flash. The long stun's pose hold and flicker are seen in play, in
// fighter_rules_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrxSprites.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"

using namespace Drossifax;
using namespace Drossifax::Constants;
namespace S = Drossifax::Sprites;

namespace {

class FighterLooks : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentSettings = Settings();
        for (int& c : CurrentSettings.character) c = -1;
        GameStateManager::Initialize();
        GameStateManager::m_Instance->playing = 1;
        room = new Room();
        room->width = 2000;
        room->height = 1000;
    }
    void TearDown() override {
        delete room;
        GameStateManager::Finalize();
        CurrentSettings = Settings();
    }
    Player* Make(Character c, int slot = 0) {
        Player* p = new Player(room, 500, 300, slot, c, false);
        p->SetupCharacter();
        p->drawn = 1;
        return p;
    }
    Room* room = nullptr;
};

const SpriteInfo* const kUnchanged = &S::sBlock1x1;
const float kSkip = -99;

}  // namespace

TEST_F(FighterLooks, EachStateChoosesItsBodyAndMasks) {
    struct Case {
        const char* what;
        Character character;
        int state;
        float xVel, imageIndex, imageSpeed;
        int flags;  // 1 tumble, 2 clash, 4 bounce, 8 fast fall started, 16 dash past its start,
                    // 32 already wearing the body
        const SpriteInfo *body, *hurt, *attackMask, *throwMask;
        float speedAfter, ringDropAfter, indexAfter;
    };
    const SpriteInfo* U = kUnchanged;
    const Case cases[] = {
        {"hit", MONK, HIT, 0, 0, 1, 0, &S::sMonkHurt, &S::sNone, U, U, 0.2f, kSkip, kSkip},
        {"landed", SARI, LANDED, 0, 0, 1, 0, &S::sSariCrouch, U, U, U, kSkip, 32, kSkip},
        {"landed from a tumble", SARI, LANDED, 0, 0, 1, 1, &S::sSariTech, U, U, U, kSkip, 32, kSkip},
        {"ducking", MONK, DUCKING, 0, 0, 1, 0, &S::sMonkCrouch, &S::sMonkCrouchHit, U, U, kSkip, 16, kSkip},
        {"dashing", MONK, DASHING, 0, 0, 1, 0, &S::sMonkRoll, &S::sNone, U, U, 0.2f, kSkip, kSkip},
        {"air dash begins", MONK, AIRDASHING, 0, 0, 1, 0, &S::sMonkDash, &S::sNone, U, U, 1, kSkip, kSkip},
        {"air dash rolls", MONK, AIRDASHING, 0, 3, 1, 16, &S::sMonkRoll, &S::sMonkStandHit, U, U, 0.2f, kSkip, 0},
        {"jumping", MONK, JUMPING, 0, 0, 1, 0, &S::sMonkJump, &S::sMonkJumpHit, U, &S::sBounds, kSkip, 0, kSkip},
        {"helpless early", MONK, HELPLESS, 0, 2, 1, 0, U, U, U, U, kSkip, kSkip, kSkip},
        {"helpless past image 2", MONK, HELPLESS, 0, 2.5f, 1, 0, U, &S::sMonkStandHit, U, U, kSkip, kSkip, kSkip},
        {"tumbling", MONK, TUMBLING, 0, 0, 1, 0, &S::sMonkTumble, &S::sMonkJumpHit, U, &S::sNone, 0.375f, kSkip, kSkip},
        {"tumbling after a clash", MONK, TUMBLING, 0, 0, 1, 2 | 4, &S::sMonkTumbleCancel, &S::sMonkJumpHit, U, &S::sNone, 0.25f, kSkip, kSkip},
        {"tumble bounced", MONK, TUMBLING, 0, 3.5f, 1, 4, &S::sMonkRoll, &S::sMonkJumpHit, U, &S::sNone, 0.25f, kSkip, 0},
        {"hit stunned", POPO, HITSTUNNED, 0, 0, 1, 0, &S::sPopoHurt, &S::sPopoStandHit, U, U, 0.2f, kSkip, kSkip},
        {"fast fall waits", MONK, FASTFALLING, 0, 0, 1, 0, &S::sMonkFastfall, &S::sMonkJumpHit, U, &S::sBounds, kSkip, kSkip, kSkip},
        {"fast fall started", MONK, FASTFALLING, 0, 0, 1, 8, &S::sMonkRoll, &S::sMonkJumpHit, U, &S::sBounds, kSkip, kSkip, kSkip},
        {"pre-dash", MONK, PREDASHING, 0, 0, 1, 0, &S::sMonkDash, &S::sNone, U, U, kSkip, kSkip, kSkip},
        {"pre-jump", SARI, PREJUMPING, 0, 0, 1, 0, &S::sSariCrouch, &S::sSariCrouchHit, U, U, kSkip, kSkip, kSkip},
        {"standing still", MONK, STANDING, 0, 0, 1, 0, &S::sMonkStand, &S::sMonkStandHit, &S::sNone, &S::sBounds, 0.25f, 0, kSkip},
        {"standing, sliding", MONK, STANDING, 150, 0, 1, 0, &S::sMonkRun, &S::sMonkStandHit, U, U, 0.1f, 0, kSkip},
        {"falling helpless", POPO, FALLINGHELPLESS, 0, 0, 1, 0, &S::sPopoHelpless, &S::sPopoStandHit, U, U, 0.1f, kSkip, kSkip},
        {"wall hug", SARI, WALLHUG, 0, 2, 1, 0, &S::sSariDash, &S::sSariStandHit, U, U, 0, kSkip, 0},
        {"running", MONK, RUNNING, 500, 0, 1, 0, &S::sMonkRun, &S::sMonkStandHit, U, U, 0.179f, 0, kSkip},
        {"running fast", MONK, RUNNING, -2000, 0, 1, 0, &S::sMonkRun, &S::sMonkStandHit, U, U, 0.25f, 0, kSkip},
        {"getting up", MONK, GETTINGUP, 0, 0, 1, 0, &S::sMonkGettingUp, &S::sNone, U, U, 0.4f, kSkip, kSkip},
        {"rolling", MONK, ROLLING, 0, 3.9f, 0.06f, 0, &S::sMonkRoll, &S::sNone, U, U, 0.058f, kSkip, kSkip},
        {"rolling from image 4", MONK, ROLLING, 0, 4, 0.051f, 32, &S::sMonkRoll, &S::sMonkStandHit, U, U, 0.05f, kSkip, kSkip},
        {"knocked down", SARI, KNOCKED_DOWN, 0, 0, 1, 0, &S::sSariLying, &S::sNone, U, U, kSkip, kSkip, kSkip},
        {"attack without a record", MONK, ATTACK, 0, 0, 1, 0, U, &S::sNone, &S::sNone, U, kSkip, kSkip, kSkip},
        {"grabbed", MONK, GRABBED, 0, 0, 1, 0, &S::sMonkHurt, &S::sMonkStandHit, &S::sNone, U, kSkip, kSkip, kSkip},
        {"holding", POPO, HOLDING, 0, 0, 1, 0, &S::sPopoStand, &S::sPopoStandHit, &S::sNone, U, kSkip, kSkip, kSkip},
        {"a state without a rule", MONK, HITPAUSE, 0, 0, 1, 0, U, U, U, U, 1, kSkip, kSkip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player* p = Make(c.character);
        p->SetSprite((c.flags & 32) ? c.body : kUnchanged);
        p->hitRect->SetSprite(kUnchanged);
        p->attackRect->SetSprite(kUnchanged);
        p->throwRect->SetSprite(kUnchanged);
        p->state = c.state;
        p->xVel = c.xVel;
        p->imageIndex = c.imageIndex;
        p->imageSpeed = c.imageSpeed;
        p->hitDamage = 100;
        p->ringDrop = 7;
        p->tumble = c.flags & 1;
        p->clashFlag = (c.flags & 2) ? 1 : 0;
        p->tumbleBounce = (c.flags & 4) ? 1 : 0;
        p->fastFallStarted = (c.flags & 8) ? 1 : 0;
        p->dashTimer = -6;
        p->dashValue = (c.flags & 16) ? -0.5f : -6;
        p->CharacterSprite();
        EXPECT_EQ(p->GetSprite(), c.body);
        EXPECT_EQ(p->hitRect->GetSprite(), c.hurt);
        EXPECT_EQ(p->attackRect->GetSprite(), c.attackMask);
        EXPECT_EQ(p->throwRect->GetSprite(), c.throwMask);
        if (c.speedAfter != kSkip) {
            EXPECT_NEAR(p->imageSpeed, c.speedAfter, 1e-4);
        }
        if (c.ringDropAfter != kSkip) {
            EXPECT_EQ(p->ringDrop, c.ringDropAfter);
        }
        if (c.indexAfter != kSkip) {
            EXPECT_EQ(p->imageIndex, c.indexAfter);
        }
        if (c.flags & 2) {
            EXPECT_EQ(p->tumbleBounce, 0) << "a clash ends the bounce";
        }
        room->RemoveObject(p);
    }
}

TEST_F(FighterLooks, TheSameBodyKeepsItsImageAndTheBallKeepsItsOwn) {
    Player* p = Make(MONK);
    p->state = STANDING;
    p->CharacterSprite();
    p->imageIndex = 3.5f;
    p->CharacterSprite();
    EXPECT_EQ(p->imageIndex, 3.5f);
    p->state = RUNNING;
    p->CharacterSprite();
    EXPECT_EQ(p->imageIndex, 0) << "a new body starts at its first image";

    // The ball has no sprite set: its own sprite and throw box stay.
    Player* ball = new Player(room, 100, 100, 4, BALL, true);
    ball->PlayerCreateEvent();
    ball->SetupCharacter();
    ball->SetSprite(kUnchanged);
    ball->throwRect->SetSprite(kUnchanged);
    for (int s : {STANDING, JUMPING, TUMBLING, RUNNING}) {
        ball->state = s;
        ball->CharacterSprite();
        EXPECT_EQ(ball->GetSprite(), kUnchanged) << s;
    }
    ball->throwRect->SetSprite(kUnchanged);
    ball->state = STANDING;
    ball->CharacterSprite();
    EXPECT_EQ(ball->throwRect->GetSprite(), kUnchanged) << "until the ball names its throw box";
    ball->ballThrowBox = &S::sArrow;
    ball->CharacterSprite();
    EXPECT_EQ(ball->throwRect->GetSprite(), &S::sArrow);
}

TEST_F(FighterLooks, AnAttackChosenFromACrouchRaisesTheDotsRing) {
    Player* p = Make(SARI);
    p->state = DUCKING;
    p->CharacterSprite();
    ASSERT_EQ(p->ringDrop, 16);
    p->previousState = DUCKING;
    p->GetAttackID();
    EXPECT_EQ(p->ringDrop, 0);
}

TEST_F(FighterLooks, MirroringAndTheRedLastJump) {
    Player* p = Make(MONK, 2);
    const brisvel::Color32 own = SlotBlend(2, 1);
    p->facing = 1;
    p->DrawPrep();
    EXPECT_EQ(p->xscale, -4);
    p->facing = -1;
    p->DrawPrep();
    EXPECT_EQ(p->xscale, 4);

    // Red while every jump is used; blinking 6 frames red, 6 in its own colour while
    // only the last is gone, counted from the frame it went; its own colour before.
    struct Case {
        int maxJumps, used;
        const char* pattern;  // R red, o own colour, frame by frame from the last jump
    } cases[] = {
        {8, 7, "RRRRRRooooooRRRRRRoooooo"},
        {8, 8, "RRRRRRRRRRRRRRRRRRRRRRRR"},
        {8, 6, "oooooooooooooooooooooooo"},
        {1, 1, "oooooooooooooooooooooooo"},
    };
    for (const Case& c : cases) {
        p->maxJumps = c.maxJumps;
        p->jumpsUsed = c.used;
        p->helplessFlash = 0;
        p->helplessFlashStart = 40;
        std::string seen;
        for (p->frameCounter = 40; p->frameCounter < 64; ++p->frameCounter) {
            p->DrawPrep();
            seen += p->colour == Colors::Red ? 'R' : p->colour == own ? 'o' : '?';
        }
        EXPECT_EQ(seen, c.pattern) << c.maxJumps << " jumps, " << c.used << " used";
    }
}

TEST_F(FighterLooks, ChargeInvulnerabilityAndClashShowAWhiteCopy) {
    Player* p = Make(SARI, 1);
    p->maxJumps = 8;
    // A charge past 12 frames: one plain frame, then 10 white and 5 plain, repeating,
    // in the states that may hold a charge.
    struct ChargeCase {
        int state;
        float amount;
        const char* pattern;  // W white copy, . none
    } charges[] = {
        {STANDING, 13, ".WWWWWWWWWW.....WWWWWWWWWW....."},
        {DUCKING, 90, ".WWWWWWWWWW.....WWWWWWWWWW....."},
        {STANDING, 12, "..............................."},
        {ATTACK, 90, "..............................."},
    };
    for (const ChargeCase& c : charges) {
        p->state = c.state;
        p->chargeAmount = c.amount;
        p->flashTimer = 0;
        std::string seen;
        for (int f = 0; f < 31; ++f) {
            p->DrawPrep();
            seen += p->whiteOverlay ? 'W' : '.';
        }
        EXPECT_EQ(seen, c.pattern) << c.state << " at " << c.amount;
    }

    // Invulnerable: the copy fades from 0.96 over 25 frames, then starts again at 1.
    p->chargeAmount = 0;
    p->state = STANDING;
    p->hitRect->invulnerable = 1;
    p->whiteAlpha = 1;
    std::vector<float> alphas;
    for (int f = 0; f < 26; ++f) {
        p->DrawPrep();
        EXPECT_TRUE(p->whiteOverlay);
        alphas.push_back(p->whiteAlpha);
    }
    EXPECT_NEAR(alphas[0], 0.96f, 1e-5);
    EXPECT_NEAR(alphas[23], 0.04f, 1e-4);
    EXPECT_EQ(alphas[24], 1.0f);
    EXPECT_NEAR(alphas[25], 0.96f, 1e-5);

    // In a clash the copy follows the freeze the clash sets: a strong swing against a weak
    // one freezes 5 frames, the weak one 40; from near opaque down to 0.1 as the freeze
    // runs out, and next to nothing once it is over. Invulnerable or not, the same.
    Player* q = Make(MONK, 0);
    struct ClashCase {
        bool invulnerable;
        float mine, theirs;  // knockback x of each swing
        int frozen;
    } clashes[] = {{false, 780, 260, 5}, {true, 780, 260, 5}, {false, 260, 780, 40}};
    for (const ClashCase& c : clashes) {
        SCOPED_TRACE(c.frozen);
        p->hitRect->invulnerable = c.invulnerable;
        p->attackRect->knockbackX = c.mine;
        q->attackRect->knockbackX = c.theirs;
        p->DoClash(q);
        std::vector<float> alphas;
        while (!p->active && alphas.size() < 100) {
            p->UpdateAlarms();
            p->DrawPrep();
            EXPECT_TRUE(p->whiteOverlay);
            alphas.push_back(p->whiteAlpha);
        }
        ASSERT_EQ(alphas.size(), size_t(c.frozen));
        EXPECT_NEAR(alphas.front(), float(c.frozen - 1) / float(c.frozen) + 0.1f, 1e-5);
        EXPECT_NEAR(alphas.back(), 0.1f, 1e-5);
        p->UpdateAlarms();
        p->DrawPrep();
        // The idle timer of -1 leaves -1 / freeze + 0.1: nothing drawn for a short freeze.
        EXPECT_NEAR(p->whiteAlpha, -1.0f / float(c.frozen) + 0.1f, 1e-5) << "the freeze is over";
    }
    p->state = STANDING;
    p->hitRect->invulnerable = 0;
    p->DrawPrep();
    EXPECT_FALSE(p->whiteOverlay);
    EXPECT_EQ(p->whiteAlpha, 1);
}

TEST_F(FighterLooks, AnAttacksTrailStartsUnderAWhiteFlashAndEndsFlashingStronger) {
    Player* p = Make(MONK);
    p->state = STANDING;
    p->ScrPerformAttack(p->AttackSlot(1));
    ASSERT_NE(p->attack, nullptr);
    EXPECT_EQ(p->swingAlpha, 0.9f);
    EXPECT_EQ(p->swingFlash, 1.0f);
    p->PlayerExitAttack();
    EXPECT_EQ(p->swingSwitch, 0);
    EXPECT_EQ(p->swingAlpha, 0.7f);
    EXPECT_EQ(p->swingFlash, 7.0f);
}

TEST_F(FighterLooks, TheSwingTrailShowsInItsWindowAndItsFlashFades) {
    Player* p = Make(MONK);
    p->swingSwitch = 1;
    p->swingSprite = &S::sDashDust;
    p->swingFirst = 3;
    p->swingEndMargin = 2;
    p->attackLength = 12;
    struct Case {
        int swingSwitch, attackFrame;
        bool drawn;
    } cases[] = {
        {1, 1, false},   // next frame 2 is before the first
        {1, 2, true},    // next frame 3 is the first
        {-1, 5, true},   // an attack being started
        {1, 8, true},    // 9 < 12 - 2
        {1, 9, false},   // 10 is the end margin
        {0, 5, false},   // the attack has ended
    };
    for (const Case& c : cases) {
        p->swingSwitch = c.swingSwitch;
        p->attackFrame = c.attackFrame;
        p->swingFlash = 1;
        p->swingFrame = -7;
        p->DrawWoosh();
        EXPECT_EQ(p->swingFlash, c.drawn ? 0.925f : 1.0f) << c.swingSwitch << " " << c.attackFrame;
        if (c.drawn) {
            EXPECT_EQ(p->swingFrame, c.attackFrame - 3);
        }
    }
    // Nothing at all while the fighter is not drawn or the match is not playing.
    p->swingSwitch = 1;
    p->attackFrame = 5;
    p->swingFlash = 1;
    p->drawn = 0;
    p->DrawWoosh();
    p->drawn = 1;
    GameStateManager::m_Instance->playing = 0;
    p->DrawWoosh();
    p->facing = 1;
    p->xscale = 4;
    p->DrawPrep();
    EXPECT_EQ(p->swingFlash, 1.0f);
    EXPECT_EQ(p->xscale, 4) << "no frame preparation while the match is not playing";
}
