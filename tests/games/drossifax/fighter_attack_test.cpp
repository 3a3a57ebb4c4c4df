// Fighters' attacks and hits: the generated attack table, charge, repeats and combos,
// damage and stun, breaks, clashes, turning round, the grab-hit list, and the guards
// against records without an end, attacks without a record and boxes that are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "DrxAttacks.h"
#include "DrxSprites.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Gamepad.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"

using namespace Drossifax;
using namespace Drossifax::Constants;

namespace {

using Attacks::AttackInfo;

// PhaseCount scans for the first -1 and returns its index, which is the number of phases before
// the terminator. For example, phases {9, 6, -1, ...} give 2. A record with no -1 in its
// kMaxAttackPhases slots yields -1, which the table test rejects through its at-least-one check.
int PhaseCount(const AttackInfo& r) {
    for (int k = 0; k < Attacks::kMaxAttackPhases; ++k)
        if (r.phases[k] == -1) return k;
    return -1;
}

// A frame's mask is read as a bit array of width times height bits, rounded up to whole bytes, so
// a 10 by 3 sprite's 30 bits span 4 bytes. A null mask pointer counts as having no set bit.
bool FrameHasMask(const SpriteInfo& s, int frame) {
    if (!s.masks[frame]) return false;
    const int bytes = (s.width * s.height + 7) / 8;
    for (int i = 0; i < bytes; ++i)
        if (s.masks[frame][i]) return true;
    return false;
}

// The size check comes first so that the subtraction cannot wrap when the tail is longer than the
// string.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Linear search of the generated table by exact name, giving nullptr when nothing matches. Tests
// that dereference the result directly assume the name exists.
const AttackInfo* Named(const std::string& name) {
    for (int i = 0; i < Attacks::AttackInfoCount; ++i)
        if (name == Attacks::AttackInfoEntries[i]->name) return Attacks::AttackInfoEntries[i];
    return nullptr;
}

// Walks every generated record and checks its structural rules against the sprites it points at,
// so a generator change that breaks one record fails here with that record's name in the trace.
TEST(AttackTable, RecordsMatchTheirSpritesAndStayInRange) {
    // The exact record count, which must change with any attack added to or removed from the
    // generated table.
    ASSERT_EQ(Attacks::AttackInfoCount, 69);
    for (int i = 0; i < Attacks::AttackInfoCount; ++i) {
        const AttackInfo& r = *Attacks::AttackInfoEntries[i];
        SCOPED_TRACE(r.name);
        // The phase count n is the reference for the body frame count, the hitbox frame count, the
        // re-hit images and the combo frame checked below.
        const int n = PhaseCount(r);
        ASSERT_GE(n, 1) << "phases end in -1 within 16 words";
        ASSERT_NE(r.body, nullptr);
        EXPECT_EQ(r.body->frameCount, n) << "one body image per phase";
        // Every record is expected to point body2 at the very same sprite as body.
        EXPECT_EQ(r.body2, r.body);
        ASSERT_NE(r.hurtMask, nullptr);
        EXPECT_TRUE(EndsWith(r.hurtMask->frameNames[0], "Hit_0"));
        EXPECT_EQ(r.hurtMask->precise, 1u);
        if (r.boxMask) {
            EXPECT_EQ(r.boxMask->precise, 1u);
            int activeImages = 0;
            for (int k = 0; k < r.boxMask->frameCount; ++k) activeImages += FrameHasMask(*r.boxMask, k) ? 1 : 0;
            EXPECT_GT(activeImages, 0) << "a boxed attack has an active image";
            // The ball's record is exempt from the per-phase frame count and the blank first
            // image, but it still needs at least one active image.
            if (std::string(r.name) != "ballAttackIdDS_BALL_0") {
                EXPECT_EQ(r.boxMask->frameCount, n) << "a hitbox frame per phase";
                EXPECT_FALSE(FrameHasMask(*r.boxMask, 0)) << "the wind-up image does not strike";
            }
        }
        if (r.woosh) {
            EXPECT_TRUE(EndsWith(r.woosh->frameNames[0], "FX_0"));
        }
        // Each of the three re-hit fields is either -1 (unused) or an image from 1 to n-1. A value
        // of 0 would be the wind-up image, and n would be past the last phase.
        for (int v : {r.hitValue47, r.hitValue48, r.hitValue49})
            if (v != -1) {
                EXPECT_TRUE(v >= 1 && v < n) << "re-hit image inside the phases";
            }
        // A record chains exactly when its combo frame is positive; a next without a frame, or a
        // frame without a next, fails.
        EXPECT_EQ(r.next != nullptr, r.comboFrame > 0);
        if (r.next) {
            EXPECT_TRUE(r.comboFrame >= 1 && r.comboFrame < n);
        }
        EXPECT_TRUE(r.damage >= 0 && r.damage <= 100);
        EXPECT_TRUE(r.hitValue41 == -1 || (r.hitValue41 >= 1 && r.hitValue41 <= 10));
        EXPECT_TRUE(r.keepSpeed >= 80 && r.keepSpeed <= 100);
        EXPECT_TRUE(std::abs(r.knockbackX) <= 1000 && std::abs(r.knockbackY) <= 1000);
        EXPECT_EQ(r.homing, 0) << "no record homes";
        const std::string name = r.name;
        // The substring "aunt" catches both "taunt" and "secretTaunt", whatever the case of its
        // first letter.
        if (name.find("throwItem") != std::string::npos || name.find("ThrowItem") != std::string::npos ||
            name.find("aunt") != std::string::npos) {
            EXPECT_EQ(r.boxMask, nullptr) << "throws and taunts have no hitbox";
        }
    }
}

// The chain table lists every record expected to have a next, with its follow-up and combo frame.
// Any record outside the list must have none.
TEST(AttackTable, ChainsRepeatsAndFlagsAreTheCharactersOwn) {
    const struct {
        const char* from;
        const char* to;
        int frame;
    } chains[] = {
        {"neutralAttackIdDS_MONK_0", "neutralAttackIdDS_MONK_1", 5},
        {"neutralAttackIdDS_MONK_1", "neutralAttackIdDS_MONK_2", 3},
        {"upAttackIdDS_MONK_0", "upAttackIdDS_MONK_1", 9},
        {"crouchAttackIdDS_MONK_0", "crouchAttackIdDS_MONK_1", 3},
        {"crouchAttackIdDS_POPO_0", "crouchAttackIdDS_POPO_1", 5},
        {"upAttackIdDS_SARI_0", "upAttackIdDS_SARI_1", 7},
        {"upAttackIdDS_SARI_1", "upAttackIdDS_SARI_2", 6},
        {"crouchAttackIdDS_SARI_0", "crouchAttackIdDS_SARI_1", 3},
    };
    // Names from the chain table, so that the loop below can require every other record to have a
    // null next.
    std::set<std::string> chained;
    for (const auto& c : chains) {
        const AttackInfo* r = Named(c.from);
        ASSERT_NE(r, nullptr) << c.from;
        ASSERT_NE(r->next, nullptr) << c.from;
        EXPECT_STREQ(r->next->name, c.to);
        EXPECT_EQ(r->comboFrame, c.frame) << c.from;
        chained.insert(c.from);
    }
    std::set<std::string> away, repeating;
    for (int i = 0; i < Attacks::AttackInfoCount; ++i) {
        const AttackInfo& r = *Attacks::AttackInfoEntries[i];
        if (!chained.count(r.name)) {
            EXPECT_EQ(r.next, nullptr) << r.name;
        }
        if (r.away) away.insert(r.name);
        // A phase value of 999 is what this test counts as a repeat marker; a record lands in the
        // set if any slot holds one.
        for (int k = 0; k < Attacks::kMaxAttackPhases; ++k)
            if (r.phases[k] == 999) repeating.insert(r.name);
        // Only POPO's up aerial may carry a non-zero damping. The last check of the test also
        // requires that record to have a thrust.
        EXPECT_EQ(r.damping != 0, std::string(r.name) == "upAerialAttackIdDS_POPO_0") << r.name;
    }
    EXPECT_EQ(away, (std::set<std::string>{"upAerialAttackIdDS_MONK_0", "upAerialAttackIdDS_SARI_0",
                                           "chargeAirAttackIdDS_POPO_0", "chargeAirAttackIdDS_SARI_0",
                                           "neutralAttackIdDS_POPO_0", "neutralAirAttackIdDS_SARI_0"}));
    EXPECT_EQ(repeating, (std::set<std::string>{"neutralAttackIdDS_POPO_0", "chargeAirAttackIdDS_SARI_0"}));
    // Expected phases including the -1 terminator. The loops compare exactly 9 and 11 entries, so
    // those counts must follow the array lengths if these change.
    const float jab[] = {9, 6, 6, 6, 6, 6, 6, 999, -1};
    const float dive[] = {1, 1, 2, 2, 2, 2, 2, 2, 999, 4, -1};
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(Named("neutralAttackIdDS_POPO_0")->phases[k], jab[k]);
    }
    for (size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(Named("chargeAirAttackIdDS_SARI_0")->phases[k], dive[k]);
    }
    // More than 11 phases means images 0 to 10 are all real phases rather than the terminator or
    // beyond it.
    EXPECT_GT(PhaseCount(*Named("chargeAirAttackIdDS_MONK_0")), 11) << "its steering reads images 0 to 10";
    EXPECT_GT(Named("meteorAttackIdDS_SARI_0")->hitValue47, 0) << "SARI's meteor strikes anew";
    EXPECT_EQ(Named("upAerialAttackIdDS_POPO_0")->thrustY != 0, true) << "damping needs a thrust";
}

// Each character table has 24 slots. Slots 0 to 19 follow the order of moves, and 20 to 23 stay
// empty; BALL's table fills only slot 20.
TEST(AttackTable, EachCharacterFillsItsSlots) {
    static const char* const moves[20] = {"chargeAttack",
                                          "neutralAttack",
                                          "running",
                                          "crouchAttack",
                                          "upAttack",
                                          "chargeAirAttack",
                                          "neutralAirAttack",
                                          "upAerialAttack",
                                          "meteorAttack",
                                          "fwdAerial",
                                          "throwItemNeutral",
                                          "throwItemCrouch",
                                          "throwItemNeutralAir",
                                          "throwItemUp",
                                          "throwItemDown",
                                          "throwItem",
                                          "diagUpThrowItem",
                                          "diagDownThrowItem",
                                          "taunt",
                                          "secretTaunt"};
    const struct {
        const char* name;
        const AttackInfo* const* set;
    } sets[] = {{"MONK", Attacks::CharacterAttacks_MONK},
                {"SARI", Attacks::CharacterAttacks_SARI},
                {"POPO", Attacks::CharacterAttacks_POPO}};
    for (const auto& s : sets)
        for (int slot = 0; slot < 24; ++slot) {
            if (slot >= 20) {
                EXPECT_EQ(s.set[slot], nullptr) << s.name << " " << slot;
                continue;
            }
            ASSERT_NE(s.set[slot], nullptr) << s.name << " " << slot;
            // For example, slot 4 of SARI's table must be named "upAttackIdDS_SARI_0".
            EXPECT_EQ(std::string(s.set[slot]->name), std::string(moves[slot]) + "IdDS_" + s.name + "_0");
        }
    for (int slot = 0; slot < 24; ++slot)
        if (slot != 20) {
            EXPECT_EQ(Attacks::CharacterAttacks_BALL[slot], nullptr);
        }
    ASSERT_NE(Attacks::CharacterAttacks_BALL[20], nullptr);
    const AttackInfo& ball = *Attacks::CharacterAttacks_BALL[20];
    EXPECT_EQ(ball.damage, 20);
    EXPECT_EQ(ball.hitValue41, 4);
    EXPECT_EQ(ball.boxMask, &Sprites::sBallHit);
}

// A floor across a room, two fighters standing on it with pads of their own, and one
// frame of the match's order for them (sync, hits, input, processing, step, hit
// settling, movement, end step, animation).
struct Arena {
    // Held state per pad, fed into that pad's buttons on every Frame; tests set these fields
    // rather than touching the pads.
    struct Keys {
        bool left = false, right = false, up = false, down = false, jump = false, attack = false;
    };
    Room room;
    Gamepad pads[2];
    Keys keys[2];
    // Fighters are allocated in the constructor with the room as their argument; Arena itself
    // never deletes them.
    Player* f[2] = {};

    // By default the fighters stand 100 units apart. Tests that want them out of each other's
    // reach pass 600 and 1400.
    Arena(Character a, Character b, float xa = 900, float xb = 1000) {
        room.width = 1920;
        room.height = 1080;
        // One block placed at y 700 and scaled by 1920 and 200 forms the floor across the whole
        // room width.
        Solid* floor = new Solid(&room, 0, 700);
        floor->SetSprite(&Sprites::sBlock1x1);
        floor->xscale = 1920;
        floor->yscale = 200;
        const Character c[2] = {a, b};
        const float xs[2] = {xa, xb};
        for (int i = 0; i < 2; ++i) {
            // Both fighters start at y 564 (700 - 128 - 8), above the floor's top, and Settle
            // waits until both report STANDING.
            f[i] = new Player(&room, xs[i], 700 - 128 - 8, i, c[i], false);
            f[i]->gamepad = &pads[i];
            f[i]->SetupCharacter();
            f[i]->drawn = 1;
        }
        room.Process();
    }
    void Frame() {
        for (int i = 0; i < 2; ++i) {
            Gamepad& g = pads[i];
            // Every button, shoulders included, gets an Update each frame held or not, so each pad
            // sees an unbroken history of states.
            g.left.Update(keys[i].left);
            g.right.Update(keys[i].right);
            g.up.Update(keys[i].up);
            g.down.Update(keys[i].down);
            g.jump.Update(keys[i].jump);
            g.attack.Update(keys[i].attack);
            g.shoulder1.Update(false);
            g.shoulder2.Update(false);
        }
        for (Player* p : f)
            if (p->active) {
                // xscale is set from facing before the image index and hitboxes are synced, so the
                // boxes follow the side the fighter faces.
                p->xscale = -p->baseScale * p->facing;  // mirrored as the drawing prepares it
                p->ManualImageIndex();
                p->SyncHitboxes();
                // A fighter not attacking gets sMonkStandHit as its hurt box whatever its
                // character, so in these tests every standing fighter has the same hurt shape.
                if (!p->inAttack) p->hitRect->SetSprite(&Sprites::sMonkStandHit);
            }
        for (int i = 0; i < 2; ++i)
            if (f[i]->active && f[i]->inAttack) f[i]->attackRect->CheckMeeting(f[1 - i]);
        for (Player* p : f) p->ScrManageInput();
        room.UpdateAlarms();
        room.Process();
        for (Player* p : f) p->PlayerStep();
        for (Player* p : f) p->CheckHitSomeone();
        for (Player* p : f) p->CheckBeenHit();
        for (Player* p : f) p->CheckHitPause();
        for (Player* p : f) p->ScrMovement();
        for (Player* p : f) p->EndStep();
        room.UpdateAnimations();
    }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) Frame();
    }
    // Runs until both stand on the floor.
    bool Settle() {
        for (int k = 0; k < 200; ++k) {
            Frame();
            if (f[0]->state == STANDING && f[1]->state == STANDING) return true;
        }
        return false;
    }
    // Presses attack for one frame.
    void Tap(int i) {
        // The press lasts exactly one Frame, and attack is left released so that the next Frame
        // sees the release.
        keys[i].attack = true;
        Frame();
        keys[i].attack = false;
    }
};

// Returns "none" when no record is set, so EXPECT_STREQ never receives a null name.
const char* AttackName(const Player* p) { return p->attack ? p->attack->name : "none"; }

// For each stick direction, attack is held for 89 or 90 frames. Releasing at 89 must start that
// stick's directional attack; at 90 the charge attack begins while the button is still held,
// whatever the stick.
TEST(FighterAttack, NinetyChargeFramesGiveTheChargeAttackWhateverTheStick) {
    const struct {
        const char* stick;
        bool up, down, left;
        const char* directional;
    } cases[] = {
        {"none", false, false, false, "neutralAttackIdDS_MONK_0"},
        {"up", true, false, false, "upAttackIdDS_MONK_0"},
        {"down", false, true, false, "crouchAttackIdDS_MONK_0"},
        {"left", false, false, true, "runningIdDS_MONK_0"},
    };
    for (const auto& c : cases)
        for (int held : {89, 90}) {
            SCOPED_TRACE(std::string(c.stick) + " held " + std::to_string(held));
            Arena a(MONK, POPO, 600, 1400);
            ASSERT_TRUE(a.Settle());
            Player* p = a.f[0];
            // The charge counter is cleared, so the hold starts counting from zero.
            p->chargeMove = 0;
            a.keys[0].up = c.up;
            a.keys[0].down = c.down;
            a.keys[0].left = c.left;
            // Three frames with the stick held before attack goes down, so the direction is
            // already in place when the charge starts.
            a.Frames(3);
            // Baseline for the shake count, so that only rumbles made during the hold are
            // compared.
            size_t shakes = a.pads[0].ShakeCount();
            a.keys[0].attack = true;
            for (int k = 0; k < held; ++k) {
                a.Frame();
                // The check skips the last held frame, because at 90 frames the charge attack
                // begins on exactly that frame.
                if (k + 1 < held) {
                    ASSERT_EQ(p->inAttack, 0) << "frame " << k;
                }
            }
            EXPECT_GT(a.pads[0].ShakeCount(), shakes) << "the charge rumbles the pad";
            if (held == 89) {
                a.keys[0].attack = false;
                a.Frame();
                EXPECT_STREQ(AttackName(p), c.directional);
            } else {
                EXPECT_STREQ(AttackName(p), "chargeAttackIdDS_MONK_0");
            }
        }
}

// With one tap, the jab must end within 46 frames without its images restarting. A tap every tenth
// frame must make the images wrap back at least twice and keep the jab going past 120 frames.
TEST(FighterAttack, PopoJabRepeatsWhilePressesAreBuffered) {
    for (bool keepPressing : {false, true}) {
        SCOPED_TRACE(keepPressing ? "pressing" : "one press");
        Arena a(POPO, MONK, 600, 1400);
        ASSERT_TRUE(a.Settle());
        Player* p = a.f[0];
        a.Tap(0);
        a.Frame();
        ASSERT_STREQ(AttackName(p), "neutralAttackIdDS_POPO_0");
        int repeats = 0, frames = 0;
        float last = p->imageIndex;
        for (; frames < 120 && p->inAttack; ++frames) {
            // Tap itself runs one Frame, so each pass of the loop advances exactly one frame
            // whether it presses or not.
            if (keepPressing && frames % 10 == 0)
                a.Tap(0);
            else
                a.Frame();
            // A fall in the image index while still attacking is counted as the jab's phases
            // starting over.
            if (p->inAttack && p->imageIndex < last) ++repeats;
            last = p->imageIndex;
        }
        if (keepPressing) {
            EXPECT_TRUE(p->inAttack) << "still jabbing after 120 frames";
            EXPECT_GE(repeats, 2);
        } else {
            EXPECT_FALSE(p->inAttack);
            EXPECT_EQ(repeats, 0);
            EXPECT_LE(frames, 46) << "it ends at the repeat point";
        }
    }
}

TEST(FighterAttack, ACombosFollowUpStartsOnlyOnItsFrame) {
    // MONK's jab chains into its second step at image 5: a press before that image
    // chains, one made once the image has passed does not.
    const struct {
        const char* what;
        int pressAtImage;  // -1: no press
        bool chains;
    } cases[] = {{"no press", -1, false}, {"press before the combo image", 3, true}, {"press after it", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a(MONK, POPO, 600, 1400);
        ASSERT_TRUE(a.Settle());
        Player* p = a.f[0];
        a.Tap(0);
        a.Frame();
        ASSERT_STREQ(AttackName(p), "neutralAttackIdDS_MONK_0");
        bool pressed = false, chained = false;
        for (int k = 0; k < 40 && p->inAttack; ++k) {
            // The press comes on the first frame at which imageIndex has reached pressAtImage. At
            // 3 it is before the combo image 5 and chains; at 5 it is too late.
            if (!pressed && c.pressAtImage >= 0 && p->imageIndex >= c.pressAtImage) {
                pressed = true;
                a.Tap(0);
            } else {
                a.Frame();
            }
            // The chain is seen as soon as the current record is the second step, even if the
            // attack then ends before the loop does.
            if (p->attack && std::string(p->attack->name) == "neutralAttackIdDS_MONK_1") chained = true;
        }
        EXPECT_EQ(chained, c.chains);
    }
}

// A fighter struck by the other's box with the given values, settled at once.
struct HitCase {
    // The attacker stands at 900, left of the victim at 1000, so a positive knockbackX drives the
    // victim to the right.
    Arena a{MONK, SARI, 900, 1000};
    Player* attacker() { return a.f[0]; }
    Player* victim() { return a.f[1]; }
    // The attacker's box is overwritten with fixed values: 260 right, 180 up, 12 damage,
    // hitValue41 of -1 (no hit pause in these cases) and no away flag.
    HitCase() {
        a.Settle();
        AttackRect* box = attacker()->attackRect;
        box->knockbackX = 260;
        box->knockbackY = -180;
        box->damage = 12;
        box->hitValue41 = -1;
        box->awayFlag = 0;
    }
    // Sets the same fields the collision pass would and settles them at once through CheckBeenHit,
    // bypassing any overlap test of the box.
    void Hit() {
        victim()->struckBy = attacker()->attackRect;
        victim()->beenHit = 1;
        victim()->CheckBeenHit();
    }
};

// Worked cases. A damage of 1 counts as 2. 12 onto 20 adds half, giving 26. 40 or less stuns and
// more tumbles, so 40.5 tumbles. 70 onto 170 is capped at 180. On the last jump damage is
// multiplied by 4: 12 becomes 48, and 70 would be 280 but is capped at 240.
TEST(FighterHit, DamageCountsAtLeastTwoAddsHalfWhenSmallerAndIsCapped) {
    const struct {
        const char* what;
        int damage;
        float before;
        int jumpsUsed, maxJumps;
        float after;
        int state;
    } cases[] = {
        {"1 damage counts 2", 1, 0, 0, 8, 2, HITSTUNNED},
        {"a fresh hit", 12, 0, 0, 8, 12, HITSTUNNED},
        {"a smaller hit adds half", 12, 20, 0, 8, 26, HITSTUNNED},
        {"exactly 40 stuns", 40, 0, 0, 8, 40, HITSTUNNED},
        {"half of 2 onto 39.5 tumbles", 2, 39.5f, 0, 8, 40.5f, TUMBLING},
        {"half of 2 onto 39 stuns", 2, 39, 0, 8, 40, HITSTUNNED},
        {"capped at 180", 70, 170, 0, 8, 180, TUMBLING},
        {"on the last jump: x4, capped at 240", 70, 0, 1, 2, 240, TUMBLING},
        {"on the last jump: x4", 12, 0, 1, 2, 48, TUMBLING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HitCase h;
        h.attacker()->attackRect->damage = c.damage;
        h.victim()->hitDamage = c.before;
        h.victim()->jumpsUsed = c.jumpsUsed;
        h.victim()->maxJumps = c.maxJumps;
        h.Hit();
        EXPECT_FLOAT_EQ(h.victim()->hitDamage, c.after);
        EXPECT_EQ(h.victim()->state, c.state);
        // broken is expected exactly when the victim is on its last jump, that is when jumpsUsed +
        // 1 >= maxJumps. One of two jumps used qualifies; none of eight does not.
        EXPECT_EQ(h.victim()->broken, c.jumpsUsed + 1 >= c.maxJumps ? 1 : 0);
        EXPECT_EQ(h.victim()->struckBy, nullptr) << "no reference to the box is kept";
    }
}

TEST(FighterHit, ABreakTriplesThePushAndAHitPausesAndDrivesAway) {
    float push[2];
    for (int last = 0; last < 2; ++last) {
        HitCase h;
        // With seven jumps used, the hit is expected to break, and the push must come out exactly
        // three times the unbroken one.
        h.victim()->jumpsUsed = last ? 7 : 0;
        h.victim()->xAcc = 0;
        h.Hit();
        push[last] = h.victim()->xAcc;
        // Positive xAcc means the victim is pushed right, away from the attacker at 900.
        EXPECT_GT(push[last], 0) << "driven away from an attacker on its left";
    }
    EXPECT_FLOAT_EQ(push[1], 3 * push[0]);

    HitCase h;
    // A hitValue41 of 3 must leave the victim HITPAUSED with a pending pause of 3. CheckHitPause
    // then freezes it with a 3-frame timer.
    h.attacker()->attackRect->hitValue41 = 3;
    h.Hit();
    EXPECT_EQ(h.victim()->state, HITPAUSED);
    EXPECT_FLOAT_EQ(h.victim()->pendingHitPause, 3);
    h.victim()->CheckHitPause();
    EXPECT_EQ(h.victim()->active, 0) << "the pause freezes";
    EXPECT_FLOAT_EQ(h.victim()->freezeTimer, 3);
}

TEST(FighterHit, DirectionalInfluenceGrowsWithStunAndFightsMotionLate) {
    // MONK: influence min(1 * 3 + stun, 9 * 3); against the motion only past 15 frames,
    // scaled by min(stun * 0.8 / 160, 1.75); on the last jump a flat 5 across, 4 down.
    const struct {
        const char* what;
        int stun;
        bool right, up, down, lastJump;
        float xVel, yVel, xAcc, yAcc;
    } cases[] = {
        {"with the motion", 5, true, false, false, false, 0, 0, 8, 0},
        {"strength capped", 40, true, false, false, false, 10, 0, 27, 0},
        {"against the motion, early", 10, true, false, false, false, -100, 0, 0, 0},
        {"against the motion, late", 30, true, false, false, false, -100, 0, 0.15f * 27, 0},
        {"up while still", 5, false, true, false, false, 0, 0, 0, -4},
        {"down against rising", 20, false, false, true, false, 0, -10, 0, 0.1f * 23},
        {"last jump", 5, true, false, true, true, 0, 0, 5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a(MONK, SARI, 600, 1400);
        Player* p = a.f[0];
        p->state = TUMBLING;
        p->stunCounter = c.stun;
        p->rightHeld = c.right;
        // leftHeld is cleared, so only the direction chosen by the case counts.
        p->leftHeld = 0;
        p->upHeld = c.up;
        p->downHeld = c.down;
        p->jumpsUsed = c.lastJump ? p->maxJumps - 1 : 0;
        p->xVel = c.xVel;
        p->yVel = c.yVel;
        p->xAcc = p->yAcc = 0;
        // Worked numbers for MONK. With the motion at stun 5, the influence is 3 + 5 = 8. At stun
        // 40 it is capped at 27. Against the motion at stun 30, the scale is 30 * 0.8 / 160 =
        // 0.15, times 27. Against rising at stun 20, the strength is 23 and the scale 0.1.
        p->DoDI();
        EXPECT_NEAR(p->xAcc, c.xAcc, 1e-4);
        EXPECT_NEAR(p->yAcc, c.yAcc, 1e-4);
    }
}

TEST(FighterHit, AimWhileFrozenNudgesTheRecoveryWithinTheAttacksLimits) {
    Arena a(MONK, SARI, 600, 1400);
    ASSERT_TRUE(a.Settle());
    Player* p = a.f[0];
    // A real record supplies the aim limits that HitLagAim clamps to.
    p->attack = Named("fwdAerialIdDS_MONK_0");  // aim limits 200, 150
    p->inAttack = 1;
    p->state = HITLAGGED;
    p->active = 0;
    p->rightHeld = 1;
    p->upHeld = 1;
    // With right and up held, the aim must reach 200 across and -150 (upward is negative y) after
    // three calls.
    for (int k = 0; k < 3; ++k) p->HitLagAim();
    EXPECT_FLOAT_EQ(p->aimX, 200);
    EXPECT_FLOAT_EQ(p->aimY, -150);
    p->xVel = p->yVel = 0;
    p->onGround = 0;  // an aerial in the air goes on
    // Recovering in the air resumes the attack, unfreezes the fighter and turns the aim into its
    // velocity.
    p->PlayerRecover();
    EXPECT_EQ(p->state, ATTACK);
    EXPECT_EQ(p->active, 1);
    EXPECT_FLOAT_EQ(p->xVel, 200);
    EXPECT_FLOAT_EQ(p->yVel, -150);

    // On the ground an aerial whose record ends it there stops at the end of the lag.
    p->state = HITLAGGED;
    p->onGround = 1;
    p->PlayerRecover();
    EXPECT_EQ(p->inAttack, 0);
}

// Each side calls DoClash on the other, as a mutual clash would, and only f[0]'s outcome is
// checked. 780 is the strong knockback and 260 the weak one; the recovery for a weak side is 5
// frames.
TEST(FighterHit, ClashesFreezeByStrength) {
    const struct {
        const char* what;
        float mine, theirs;  // knockback x of each box
        float freeze;
        int recovery;
    } cases[] = {
        {"strong against strong", 780, 780, 10, 35},
        {"weak against strong", 260, 780, 40, 5},
        {"strong against weak", 780, 260, 5, 40},
        {"weak against weak", 260, 260, 8, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a(MONK, SARI);
        ASSERT_TRUE(a.Settle());
        a.f[0]->attackRect->knockbackX = c.mine;
        a.f[1]->attackRect->knockbackX = c.theirs;
        a.f[0]->attackRect->damage = a.f[1]->attackRect->damage = 10;
        a.f[0]->DoClash(a.f[1]);
        a.f[1]->DoClash(a.f[0]);
        EXPECT_EQ(a.f[0]->state, CLASH);
        EXPECT_EQ(a.f[0]->active, 0);
        EXPECT_FLOAT_EQ(a.f[0]->freezeTimer, c.freeze);
        EXPECT_EQ(a.f[0]->clashRecovery, c.recovery);
        // After the clash, f[1] must be recorded in the damaged list of f[0]'s box.
        EXPECT_TRUE(a.f[0]->attackRect->DamagedArrayContains(a.f[1]));
    }
    // Heavy damage makes a side strong however small its knockback.
    Arena a(MONK, SARI);
    ASSERT_TRUE(a.Settle());
    a.f[0]->attackRect->knockbackX = 200;
    a.f[0]->attackRect->damage = 60;
    a.f[1]->attackRect->knockbackX = 200;
    a.f[0]->DoClash(a.f[1]);
    // 60 damage makes f[0] strong against the weak 200, giving the 5-frame freeze of the
    // strong-against-weak case.
    EXPECT_FLOAT_EQ(a.f[0]->freezeTimer, 5);
}

// Strong against strong freezes for 10 frames and recovers in 35. Without a jump, the clash must
// last 45 frames; a jump pressed as soon as the cancel is allowed must end it at frame 19 in an
// upward roll.
TEST(FighterHit, AClashRecoversIntoTheAttackOrIsCancelledByAJump) {
    for (bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "jump cancel" : "recovery");
        Arena a(MONK, SARI, 600, 1400);
        ASSERT_TRUE(a.Settle());
        Player* p = a.f[0];
        a.Tap(0);
        a.Frame();
        ASSERT_EQ(p->state, ATTACK);
        // Both boxes get the strong knockback, so the strong-against-strong times of the clash
        // table apply.
        p->attackRect->knockbackX = a.f[1]->attackRect->knockbackX = 780;
        p->DoClash(a.f[1]);
        // The clash's own frame is the first of its ten frozen ones.
        int frozen = 1, clash = 1;
        while (p->state == CLASH && clash < 100) {
            // Jump is held only while the fighter is unfrozen and clashCancelPre is non-negative,
            // so the press lands on the first frame the cancel accepts.
            a.keys[0].jump = jump && p->active && p->clashCancelPre >= 0;
            a.Frame();
            frozen += p->active ? 0 : 1;
            ++clash;
        }
        EXPECT_EQ(frozen, 10);
        if (jump) {
            EXPECT_EQ(p->state, ROLLING) << "an upward roll";
            EXPECT_EQ(p->rollDir, 3);
            EXPECT_EQ(clash, 10 + 8 + 1) << "pressed once the cancel's wait is over";
        } else {
            EXPECT_EQ(p->state, ATTACK) << "the attack resumes";
            EXPECT_EQ(clash, 10 + 35);
        }
    }
}

// Players made with a null room serve only as list entries. A duplicate and the holder itself must
// be skipped, leaving a count of 1.
TEST(FighterHit, TheGrabHitListTakesEachFighterOnceAndNoMoreThanSixteen) {
    Player holder(nullptr, 0, 0);
    std::vector<std::unique_ptr<Player>> others;
    for (int i = 0; i < 20; ++i) others.emplace_back(new Player(nullptr, 0, 0));
    holder.AddGrabHit(others[0].get());
    holder.AddGrabHit(others[0].get());
    holder.AddGrabHit(&holder);
    EXPECT_EQ(holder.grabHitCount, 1);
    // others[0] is offered again and skipped, so slots 0 to 15 hold others[0] to others[15] and
    // the last four are dropped at kGrabHits.
    for (auto& o : others) holder.AddGrabHit(o.get());
    EXPECT_EQ(holder.grabHitCount, Player::kGrabHits);
    EXPECT_EQ(holder.grabHits[15], others[15].get());
}

TEST(FighterAttack, RecordsWithoutAnEndOrWithoutARecordStopAtOnce) {
    Arena a(MONK, SARI, 600, 1400);
    ASSERT_TRUE(a.Settle());
    Player* p = a.f[0];
    // No record: the attack ends where it began.
    p->state = ATTACK;
    p->ScrPerformAttack(nullptr);
    EXPECT_EQ(p->inAttack, 0);
    EXPECT_EQ(p->state, STANDING);

    // Sixteen phases and no -1: the sixteenth is the last.
    AttackInfo endless = *Named("neutralAttackIdDS_MONK_2");
    // All 16 phases last one frame and none is -1. The box mask is removed, so the copy never
    // strikes.
    for (float& ph : endless.phases) ph = 1;
    endless.boxMask = nullptr;
    p->state = ATTACK;
    p->ScrPerformAttack(&endless);
    int frames = 0;
    // Only the image index and the hitboxes advance here, without room frames. The attack must end
    // after exactly 16 passes, one per phase.
    while (p->inAttack && frames < 100) {
        p->ManualImageIndex();
        p->SyncHitboxes();
        ++frames;
    }
    EXPECT_EQ(p->inAttack, 0);
    EXPECT_EQ(frames, 16);

    // A box without a sprite keeps the fighter's image index as it is.
    p->attackRect->SetSprite(nullptr);
    p->imageIndex = 7;
    p->SyncHitboxes();
    EXPECT_FLOAT_EQ(p->attackRect->imageIndex, 7);
}

TEST(FighterHit, AFrozenFighterForgetsABoxThatIsGone) {
    Arena a(MONK, SARI, 600, 1400);
    ASSERT_TRUE(a.Settle());
    Player* victim = a.f[1];
    // A box that outlives no one: it belongs to a third object that leaves the room.
    Player* other = new Player(&a.room, 100, 100);
    AttackRect* box = new AttackRect(&a.room, 100, 100);
    box->owner = other;
    box->damage = 30;
    // Processing once adds the new objects to the room before the box is referred to.
    a.room.Process();
    victim->struckBy = box;
    victim->beenHit = 1;
    victim->active = 0;  // frozen: it settles nothing yet
    victim->CheckBeenHit();
    // While frozen, CheckBeenHit must keep the reference and settle nothing.
    EXPECT_EQ(victim->struckBy, box);
    a.room.RemoveObject(box);
    a.room.RemoveObject(other);
    // After both objects are removed and the room processes, the victim's reference to the box
    // must have been cleared.
    a.room.Process();
    EXPECT_EQ(victim->struckBy, nullptr);
    victim->active = 1;
    // With no box left, the unfrozen settle must add no damage.
    victim->CheckBeenHit();
    EXPECT_FLOAT_EQ(victim->hitDamage, 0) << "nothing is settled from a box that is gone";
}

TEST(FighterAttack, AnAttackInReachStrikesOnceAndDrivesTheOtherAway) {
    for (int side : {-1, 1}) {
        SCOPED_TRACE(side < 0 ? "victim on the left" : "victim on the right");
        // For side -1 the victim stands 60 to the left of the attacker, and for 1 to the right;
        // the attacker is turned to face it.
        Arena a(MONK, POPO, 960, 960 + side * 60.0f);
        ASSERT_TRUE(a.Settle());
        Player* p = a.f[0];
        Player* v = a.f[1];
        p->facing = side;
        const float x0 = v->x;
        a.Tap(0);
        int hits = 0;
        float lastDamage = 0, most = 0;
        for (int k = 0; k < 40; ++k) {
            a.Frame();
            // Any rise in hitDamage counts as a strike; the small margin keeps float noise from
            // counting as one.
            if (v->hitDamage > lastDamage + 0.001f) ++hits;
            lastDamage = v->hitDamage;  // the stun wears it down by 1 a frame
            most = std::max(most, v->hitDamage);
        }
        EXPECT_FLOAT_EQ(most, 12) << "MONK's jab";
        EXPECT_EQ(hits, 1) << "one strike for one swing";
        EXPECT_EQ(v->facing, -side) << "it turns to the attacker";
        // The victim must have moved more than 8 units in the direction of side.
        EXPECT_GT((v->x - x0) * side, 8) << "driven away";
    }
}

}  // namespace

// ---------------------------------------------------------------- through the selector

#include "DrossifaxHarness.h"

namespace {

using drossifaxtest::AttackModule;

TEST_F(AttackModule, AnAttackInReachHurtsAndDrivesAwayAndAChargeRumblesThePad) {
    // The fixture's BeginFight fills in both fighters. ASSERT_NO_FATAL_FAILURE stops the test if
    // it could not.
    Player *monk = nullptr, *popo = nullptr;
    ASSERT_NO_FATAL_FAILURE(BeginFight(&monk, &popo));
    Steps(40);
    ASSERT_EQ(monk->state, STANDING);
    // The other fighter stands within reach in front.
    popo->x = monk->x + 70.0f * monk->facing;
    popo->y = monk->y;
    Steps(10);
    ASSERT_EQ(popo->state, STANDING);
    const float x0 = popo->x;
    // side is +1 when the victim is right of the attacker. Both the push and the expected facing
    // are checked against it.
    const int side = popo->x > monk->x ? 1 : -1;

    // The X button serves as the attack press here. It is held for exactly one Frame1 and then
    // released, a single tap.
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, true);
    Frame1();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, false);
    float most = 0;
    for (int i = 0; i < 40; ++i) {
        Frame1();
        most = std::max(most, popo->hitDamage);
    }
    EXPECT_GT(most, 0) << "the jab struck";
    EXPECT_GT((popo->x - x0) * side, 8) << "away from the attacker";
    EXPECT_EQ(popo->facing, -side) << "it faces its attacker";

    // Holding attack: 30 frames before full the pad rumbles.
    Steps(60);
    pads[0].rumble.clear();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, true);
    // After 55 held frames, no request may run the low motor yet. The charge is full at 90, so its
    // rumble, 30 frames earlier, comes at 60, which falls between 55 and 65.
    Steps(55);
    bool early = false;
    for (const auto& r : pads[0].rumble) early |= r.first > 0;
    EXPECT_FALSE(early) << "no charge rumble yet";
    Steps(10);
    bool charged = false;
    // The charge shake: 0.8 of the low motor, 0.45 of the high one.
    for (const auto& r : pads[0].rumble) charged |= std::abs(r.first - 26214) < 400 && std::abs(r.second - 14745) < 400;
    EXPECT_TRUE(charged) << pads[0].rumble.size() << " requests";
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, false);
    Steps(2);
}

// Real swings through the pads and the collision pass: a jab on a fighter standing in
// front, turned toward or away from the attacker, counts its damage whole, turns the
// victim to its attacker, freezes it for the box's hit pause and keeps no reference to
// the box; a full charge strikes harder and drives the victim away tumbling.
TEST_F(AttackModule, RealHitsTurnTheVictimCountTheirDamageAndAHitPauseFreezes) {
    Player *monk = nullptr, *popo = nullptr;
    ASSERT_NO_FATAL_FAILURE(BeginFight(&monk, &popo));
    Steps(40);
    // Any of the three hit states counts as struck, whatever state the hit leaves first.
    auto stunned = [&] { return popo->state == HITSTUNNED || popo->state == TUMBLING || popo->state == HITPAUSED; };
    auto faceOff = [&](int popoFacing) {
        // Waits up to 400 frames for both fighters to stand and the victim's damage to wear to 0.
        // It then places them at 1000 and 1070, with the attacker facing right.
        for (int i = 0; i < 400 && !(monk->state == STANDING && popo->state == STANDING && popo->hitDamage <= 0); ++i)
            Frame1();
        ASSERT_EQ(popo->state, STANDING);
        monk->x = 1000;
        monk->facing = 1;
        popo->x = monk->x + 70;
        popo->y = monk->y;
        popo->facing = popoFacing;
        Steps(10);
        ASSERT_EQ(popo->state, STANDING);
        ASSERT_EQ(popo->facing, popoFacing);
    };

    // Facing -1 looks at the attacker, and 1 turns away from it; both cases must end facing -1.
    for (int popoFacing : {-1, 1}) {
        SCOPED_TRACE(popoFacing < 0 ? "facing the attacker" : "hit from behind");
        faceOff(popoFacing);
        pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, true);
        Frame1();
        pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, false);
        for (int i = 0; i < 20 && !stunned(); ++i) Frame1();
        ASSERT_TRUE(stunned()) << "the jab struck";
        EXPECT_EQ(popo->state, HITPAUSED) << "the jab's box pauses";
        EXPECT_FLOAT_EQ(popo->hitDamage, 12) << "MONK's jab, whole";
        EXPECT_EQ(popo->facing, -1) << "it faces the attacker on its left";
        EXPECT_EQ(popo->lastAttacker, monk);
        EXPECT_EQ(popo->beenHit, 0);
        EXPECT_EQ(popo->struckBy, nullptr) << "no reference to the box is kept";
        EXPECT_EQ(popo->active, 0) << "the pause freezes at once";
        // The freeze timer is expected to be the box's hitValue41 rounded up.
        EXPECT_FLOAT_EQ(popo->freezeTimer, std::ceil(monk->attackRect->hitValue41));
        // The pending pause reads -1 once it has been applied.
        EXPECT_FLOAT_EQ(popo->pendingHitPause, -1);
        for (int i = 0; i < 60 && !popo->active; ++i) Frame1();
        // 12 stays at or under the 40 that decides a tumble, so the victim ends hit-stunned.
        EXPECT_EQ(popo->state, HITSTUNNED) << "12 is no tumble";
    }

    SCOPED_TRACE("a full charge");
    faceOff(-1);
    const float x0 = popo->x;
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, true);
    // Attack is held until the victim is struck or 200 frames pass, long enough for the 90-frame
    // charge.
    for (int i = 0; i < 200 && !stunned(); ++i) Frame1();
    pads[0].pushButton(SDL_CONTROLLER_BUTTON_X, false);
    ASSERT_EQ(popo->state, HITPAUSED);
    const float pause = monk->attackRect->hitValue41;
    ASSERT_GT(pause, 0) << "a charged box pauses";
    EXPECT_EQ(popo->active, 0) << "the pause freezes at once";
    EXPECT_FLOAT_EQ(popo->freezeTimer, std::ceil(pause));
    EXPECT_FLOAT_EQ(popo->pendingHitPause, -1);
    // A full charge must count more than the jab's 12.
    EXPECT_GT(popo->hitDamage, 12);
    for (int i = 0; i < 100 && !(popo->active && popo->state == TUMBLING); ++i) Frame1();
    ASSERT_EQ(popo->state, TUMBLING);
    // The victim must end more than 8 units to the right of where it stood, away from the attacker
    // at 1000.
    EXPECT_GT(popo->x - x0, 8) << "driven away from the attacker on its left";
}

}  // namespace
