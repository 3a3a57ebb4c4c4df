// The arenas' living props: pots and plants that react to attacks (never to the
// ball's), strikers that swing away from the hit, eyes that open towards the scorer,
// fire and spray that start and stop with the match, and the faders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DrxSprites.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Arenas.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/LivingProps.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Particles.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"

using namespace Drossifax;

namespace {

// A room 3000 wide with an attacker whose box can be laid over a prop.
struct PropScene {
    Room room;
    Player* owner;
    AttackRect* box;
    // The seed is set before any prop is made, so every random draw after it (the plant's first
    // frame, the pot's shards, the leaves) repeats from run to run.
    PropScene() {
        room.width = 3000;
        room.height = 2000;
        brisvel::srand(7);
        owner = new Player(&room, 0, 0);
        box = new AttackRect(&room, 0, 0);
        box->owner = owner;
        // The box starts lifted, with no sprite; only Cover gives it the scaled block sprite.
        Lift();
    }
    // Covers the rectangle around (x, y) with the box; the owner stands at ownerX.
    void Cover(float x, float y, float ownerX) {
        box->SetSprite(&Sprites::sBlock1x1);
        // The offset is half of the 400 scale, so the square's centre lands on (x, y): Cover(1500,
        // 960, …) puts the box at (1300, 760) with 400 on each side.
        box->x = x - 200;
        box->y = y - 200;
        box->xscale = box->yscale = 400;
        // The owner's x is the side the hit comes from, which the striker test varies.
        owner->x = ownerX;
    }
    void Lift() { box->SetSprite(nullptr); }
    // One step runs alarms, then Process, then animations, always in that order; every step count
    // in these tests counts whole passes of all three.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            room.UpdateAlarms();
            room.Process();
            room.UpdateAnimations();
        }
    }
    // Counts room objects by sprite pointer identity, which is how the spawned shards, leaves and
    // drops are tallied.
    int Count(const SpriteInfo* sprite) const {
        int n = 0;
        for (GameObject* o : room.Objects()) n += o->GetSprite() == sprite;
        return n;
    }
};

TEST(Props, PotShakesTwiceThenBreaksAndNeverForTheBall) {
    // The same cover is laid once by an attack box and once by a ball box; the ball pass must
    // leave the pot whole.
    for (bool ball : {false, true}) {
        PropScene s;
        Pot* pot = new Pot(&s.room, 1500, 1000);
        s.box->isBall = ball;
        s.Cover(1500, 960, 1000);
        int hitAt[2] = {0, 0}, brokeAt = 0;
        for (int step = 1; step <= 80 && !brokeAt; ++step) {
            const int before = pot->hitsLeft;
            s.Steps(1);
            // hitsLeft starts at 2, so the first hit (2 to 1) lands in hitAt[0] and the second (1
            // to 0) in hitAt[1].
            if (pot->hitsLeft < before) hitAt[1 - pot->hitsLeft] = step;
            if (pot->broken) brokeAt = step;
        }
        if (ball) {
            EXPECT_EQ(pot->hitsLeft, 2);
            EXPECT_FALSE(pot->broken);
            EXPECT_TRUE(pot->visible);
            continue;
        }
        // A hit shakes it for 18 steps, during which no hit counts: hits on steps 1
        // and 20, the break on step 39.
        EXPECT_EQ(hitAt[0], 1);
        EXPECT_EQ(hitAt[1], 20);
        EXPECT_EQ(brokeAt, 39);
        EXPECT_FALSE(pot->visible);
        // The shake is over by the break, so the pot stands back at its own x.
        EXPECT_EQ(pot->x, 1500);
        s.Steps(1);
        // The shards appear the step after the break, four of them.
        EXPECT_EQ(s.Count(&Sprites::sIncenseBroken), 4);
        // The shards fly out to both sides and blink out in time.
        s.Steps(80);
        EXPECT_EQ(s.Count(&Sprites::sIncenseBroken), 0);
    }
}

TEST(Props, PlantShakesOnceThenStripsThenIgnoresHits) {
    PropScene s;
    Plants* plant = new Plants(&s.room, 800, 1230);
    // The starting frame is drawn at random from 1 to 3; frame 4 is the stripped plant.
    EXPECT_GE(plant->imageIndex, 1);
    EXPECT_LE(plant->imageIndex, 3);
    s.Cover(800, 1200, 700);
    s.Steps(1);
    EXPECT_EQ(plant->shake, 6);
    EXPECT_LT(plant->imageIndex, 4);
    s.Steps(6);  // the shake runs out; the next step's hit strips it
    EXPECT_EQ(plant->x, 800);
    s.Steps(1);
    // The box still lies over the plant, so the hit that strips it comes as soon as the six-step
    // shake has run out.
    EXPECT_EQ(plant->imageIndex, 4);
    s.Steps(1);
    EXPECT_EQ(s.Count(&Sprites::sLeaf), 20);
    s.Steps(10);
    // Hits after the strip change nothing: the frame stays 4 and no new shake starts, though the
    // box is never lifted.
    EXPECT_EQ(plant->imageIndex, 4);
    EXPECT_EQ(plant->shake, 0);
    s.Steps(120);
    EXPECT_EQ(s.Count(&Sprites::sLeaf), 0) << "the leaves blink out";
}

TEST(Props, StrikerSwingsAwayFromTheHitAndRests30Steps) {
    const struct {
        float ownerX;
        bool right;
    } cases[] = {{1000, true}, {1500, true}, {2000, false}};
    for (const auto& c : cases) {
        PropScene s;
        Striker* striker = new Striker(&s.room, 1500, 50);
        striker->xscale = striker->yscale = 3;
        s.Cover(1500, 200, c.ownerX);
        s.Steps(1);
        // The hit sets ready to −29 within the same step; it then climbs one a step, and with the
        // box still laid the next hit shows as ready dropping, on step 32.
        EXPECT_EQ(striker->ready, -29);
        // A positive angle is a swing to the right, away from an owner standing at or left of the
        // striker.
        EXPECT_EQ(striker->angle > 0, c.right) << c.ownerX;
        EXPECT_LE(std::fabs(striker->angle), 30);
        int second = 0;
        for (int step = 2; step <= 40 && !second; ++step) {
            const int before = striker->ready;
            s.Steps(1);
            if (striker->ready < before) second = step;
        }
        EXPECT_EQ(second, 32) << "ready again only once its counter is above 0";
    }
}

TEST(Props, EyeOpensTowardsTheScorerAndClosesAfter90Steps) {
    for (bool left : {true, false}) {
        PropScene s;
        Eye* eye = new Eye(&s.room, 1500, 1600);
        // One step first so the eye is in the room's update before it is opened.
        s.Steps(1);
        // A bare object with no room is enough as a scorer: only its x matters, left or right of
        // the eye at 1500.
        GameObject scorer(nullptr, left ? 400.0f : 2600.0f, 0);
        eye->OpenEye(&scorer);
        s.Steps(10);
        EXPECT_EQ(eye->imageIndex, left ? 3 : 4);
        eye->OpenEye(&scorer);  // already open: nothing changes
        s.Steps(89);  // open for 90 steps from the step it opened on
        EXPECT_EQ(eye->imageIndex, left ? 3 : 4);
        s.Steps(2);
        // Two steps after the 90 open steps the frame has already fallen part way, to 1.9, and
        // reaches the closed frame 0 within 40 more.
        EXPECT_FLOAT_EQ(eye->imageIndex, 1.9f);
        s.Steps(40);
        EXPECT_EQ(eye->imageIndex, 0);
    }
}

TEST(Props, FireAndSprayRunFromStartToStop) {
    // Settings are reset so arena 6 is built with the defaults.
    CurrentSettings = Settings();
    std::unique_ptr<Room> room(MakeRoom(6));
    // One Process lets the arena's objects join the room before they are listed.
    room->Process();
    std::vector<DragonHead*> heads;
    for (GameObject* o : room->Objects())
        if (DragonHead* h = dynamic_cast<DragonHead*>(o)) heads.push_back(h);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_LT(heads[0]->x, room->width / 2.0f);
    EXPECT_EQ(heads[0]->facing, -1) << "the heads face out over the water";
    EXPECT_EQ(heads[1]->facing, 1);
    // Starting the fire at 60 leaves ten of the 70 steps for particles to be active.
    for (DragonHead* h : heads) h->startTimer = 60;
    for (int i = 0; i < 70; ++i) room->Process();
    for (DragonHead* h : heads) {
        ASSERT_GT(h->fire.system->ActiveCount(), 0);
        // Fire leaves the mouth in front of the head.
        const Particles::Particle& p = h->fire.system->Active(0);
        // Multiplying by facing makes the check the same for both heads: a particle more than 30
        // in front of the mouth on either side.
        EXPECT_GT((p.x - h->x) * h->facing, 30);
        h->Stop();
    }
    // Sixty steps after Stop are enough for every particle to have died.
    for (int i = 0; i < 60; ++i) room->Process();
    for (DragonHead* h : heads) EXPECT_EQ(h->fire.system->ActiveCount(), 0);
}

TEST(Props, CloudsAndWhaleFadeWhileSomeoneIsHighOrBelow) {
    PropScene s;
    CloudGen* clouds = new CloudGen(&s.room, -16, 150);
    Whale* whale = new Whale(&s.room, 1500, 1100);
    // The whale's scale sets its span; an owner at x 2800 falls outside it.
    whale->xscale = 28;
    whale->yscale = 7;
    Eye* eye = new Eye(&s.room, 900, 1400);
    // An eye held open is the one the whale takes as its own.
    eye->heldOpen = 1;
    s.owner->x = 1500;
    s.owner->y = 300;  // high over the arena
    s.Steps(60);
    // With someone high over the arena the cloud layer fades to 0.1 while the whale stays at full
    // alpha.
    EXPECT_FLOAT_EQ(clouds->layerAlpha, 0.1f);
    EXPECT_FLOAT_EQ(whale->alpha, 1.0f);
    s.owner->y = 1300;  // under the whale
    s.Steps(60);
    EXPECT_FLOAT_EQ(clouds->layerAlpha, 1.0f);
    EXPECT_NEAR(whale->alpha, 0.1f, 1e-4);
    EXPECT_EQ(whale->eye, eye);
    EXPECT_NEAR(eye->alpha, whale->alpha, 1e-6) << "the whale's eye takes its alpha";
    s.owner->x = 2800;  // beyond its span
    s.Steps(60);
    EXPECT_FLOAT_EQ(whale->alpha, 1.0f);
}

TEST(Props, ArenasPlaceTheirLivingProps) {
    CurrentSettings = Settings();
    const struct {
        int arena;
        int strikers, heads, fountains, eyes, pots, plants, drips, clouds;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 2, 0, 0, 0},  {2, 0, 0, 1, 0, 0, 0, 0, 0},
        {3, 1, 0, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 5, 2, 0},  {5, 0, 0, 0, 0, 0, 0, 0, 1},
        {6, 0, 2, 0, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 1, 0, 0, 0, 0},  {8, 0, 0, 0, 0, 0, 10, 0, 1},
        {10, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Room> room(MakeRoom(c.arena));
        room->Process();
        // The eight counters follow the case fields in order, strikers first, clouds last.
        int n[8] = {};
        for (GameObject* o : room->Objects()) {
            n[0] += dynamic_cast<Striker*>(o) != nullptr;
            n[1] += dynamic_cast<DragonHead*>(o) != nullptr;
            n[2] += dynamic_cast<Fountain*>(o) != nullptr;
            n[3] += dynamic_cast<Eye*>(o) != nullptr;
            n[4] += dynamic_cast<Pot*>(o) != nullptr;
            n[5] += dynamic_cast<Plants*>(o) != nullptr;
            n[6] += dynamic_cast<Drip*>(o) != nullptr;
            n[7] += dynamic_cast<CloudGen*>(o) != nullptr;
        }
        const int want[8] = {c.strikers, c.heads, c.fountains, c.eyes, c.pots, c.plants, c.drips, c.clouds};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(n[i], want[i]) << "arena " << c.arena << " kind " << i;
    }
}

TEST(Props, DripLetsADropFallIntoTheWater) {
    PropScene s;
    // Init runs before the drip is made.
    s.room.Init();
    // Reseeding with 3 fixes the drip's first alarm, drawn between 320 and 619.
    brisvel::srand(3);
    Drip* drip = new Drip(&s.room, 960, 360);
    EXPECT_GE(drip->dropAlarm, 320);
    EXPECT_LE(drip->dropAlarm, 619);
    const int wait = drip->dropAlarm;
    int dropAt = 0, goneAt = 0;
    // dropAt is the first step with a drop on screen, goneAt the first step after that with none;
    // the loop stops once goneAt is set.
    for (int step = 1; step <= 1200 && !goneAt; ++step) {
        s.Steps(1);
        const int drops = s.Count(&Sprites::sDrop);
        if (drops && !dropAt) dropAt = step;
        if (dropAt && !drops) goneAt = step;
    }
    EXPECT_GT(dropAt, wait);
    // The drop appears after the alarm runs out but within 60 steps of it.
    EXPECT_LT(dropAt, wait + 60);
    EXPECT_GT(goneAt, dropAt) << "the drop splashes into the water and goes";
    EXPECT_GE(drip->dropAlarm, 0);
}

}  // namespace
