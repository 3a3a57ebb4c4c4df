// The particle pools: the slot a new particle takes, dead particles, the
// disabled and fading pools, and the droplets' fall back into the sea.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Particles.h"

using namespace Skelvanti;

TEST(ParticleSlotTest, TheLeastLifeByWholeSecondsEarliestFirst) {
    struct Case {
        std::vector<float> lives;
        int slot;
    } cases[] = {
        {{-1, -1, -1}, 0},         // all dead: the first
        {{2.5f, 1.2f, 0.4f}, 2},   // the least life
        {{1.9f, 1.2f, 1.0f}, 0},   // 1.9, 1.2 and 1.0 are all one whole second
        {{0.5f, -0.5f, 0.2f}, 1},  // a dead one before a weak live one
        {{3.0f, 2.0f, 2.0f}, 1},   // ties: the earlier
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSlot(int(c.lives.size()), [&](int i) { return c.lives[i]; }), c.slot) << c.lives[0];
}

TEST(ParticlePoolTest, AFullDropletPoolRecyclesItsWeakestAndFallingDropsDie) {
    Droplet pool(nullptr, nullptr);
    for (int i = 0; i < Droplet::kCount; ++i) pool.AddParticle(b2Vec2(0, 0), 5.0f + float(i % 3), b2Vec2(0, -0.5f));
    EXPECT_EQ(pool.Live(), Droplet::kCount);
    pool.AddParticle(b2Vec2(1, 1), 9.0f, b2Vec2(0, 0));  // the 129th takes the first of life 5
    EXPECT_EQ(pool.Get(0).life, 9.0f);
    EXPECT_EQ(pool.Get(1).life, 6.0f) << "a stronger one stays";
    // A drop still rising below the water line keeps flying; a falling one
    // there is done within a step.
    Droplet sea(nullptr, nullptr);
    sea.AddParticle(b2Vec2(0, 6.0f), 3.0f, b2Vec2(0, -0.5f));
    sea.AddParticle(b2Vec2(1, 6.0f), 3.0f, b2Vec2(0, 0.5f));
    sea.Update(1.0f / 60.0f);
    const Particle* rising = &sea.Get(0);
    const Particle* falling = &sea.Get(1);
    if (rising->vy > 0.0f) std::swap(rising, falling);
    EXPECT_GT(rising->life, 2.0f);
    EXPECT_LT(rising->vy, -0.45f) << "slowed by gravity";
    EXPECT_FLOAT_EQ(falling->life, 1.0f / 60.0f);
    sea.Update(1.0f / 60.0f);
    sea.Update(1.0f / 60.0f);
    EXPECT_EQ(sea.Live(), 1) << "it does not stay in the water for ever";
}

TEST(ParticlePoolTest, DustAndSparksWithNoLifeOrDisabledAddNothingLive) {
    Assets::currentLevel = 1;
    Dust dust(nullptr);
    dust.AddParticle(b2Vec2(0, 0), b2Vec2(0, 3), true);  // velocity.x 0: no life
    EXPECT_EQ(dust.Live(), 0);
    EXPECT_FALSE(std::isnan(dust.Get(0).life));
    dust.AddParticle(b2Vec2(0, 0), b2Vec2(20, 0), false);
    ASSERT_EQ(dust.Live(), 1);
    const Particle& puff = dust.Get(0);
    EXPECT_FLOAT_EQ(puff.life, 2.0f);
    EXPECT_FLOAT_EQ(puff.scale, 2.0f);
    EXPECT_EQ(puff.alpha, 255 / 8);
    EXPECT_LT(puff.vy, 0.0f) << "rises";
    // Fade: no new puffs, the old one moves on with 10 % less alpha.
    float x = puff.x;
    int alpha = puff.alpha;
    dust.Fade();
    EXPECT_FALSE(dust.Enabled());
    EXPECT_NE(puff.x, x);
    EXPECT_EQ(puff.alpha, int(float(alpha) * 0.9f));
    dust.AddParticle(b2Vec2(0, 0), b2Vec2(20, 0), true);
    EXPECT_EQ(dust.Live(), 1);

    Sparks sparks(nullptr);
    sparks.AddParticle(b2Vec2(0, 0), 0.0f, 0);
    sparks.AddParticle(b2Vec2(0, 0), 0.0f, -3);
    EXPECT_EQ(sparks.Live(), 0);
    sparks.AddParticle(b2Vec2(0, 0), 0.0f, 40);
    EXPECT_GT(sparks.Live(), 30);
    EXPECT_LE(sparks.Live(), 40);
    for (int i = 0; i < 40; ++i) {
        const Particle& s = sparks.Get(i);
        if (s.life < 0.0f) continue;
        EXPECT_EQ(s.alpha, 200);
        EXPECT_NEAR(s.life, std::sqrt(s.vx * s.vx + s.vy * s.vy) / 0.33f, 1e-4f);
    }
    sparks.Fade();
    EXPECT_FALSE(sparks.Enabled());
    sparks.AddParticle(b2Vec2(0, 0), 0.0f, 40);
    EXPECT_LE(sparks.Live(), 40);
    for (int i = 0; i < 60; ++i) sparks.Update(1.0f / 60.0f);
    EXPECT_EQ(sparks.Live(), 0) << "every spark dies within its life";
}

TEST(ParticlePoolTest, FlaresRenewThemselvesOverTheGlowingGround) {
    Flare flare(nullptr);
    EXPECT_EQ(flare.Live(), 0);
    for (int i = 0; i < 30; ++i) flare.Update(1.0f / 60.0f);
    EXPECT_GT(flare.Live(), 0);
    for (int i = 0; i < Flare::kCount; ++i) {
        const Particle& f = flare.Get(i);
        if (f.life < 0.0f) continue;
        EXPECT_LE(std::fabs(f.x), 550.0f / 64.0f + 0.1f);
        EXPECT_GE(f.vy, -0.008f);
        EXPECT_EQ(f.blue, 255);
    }
}
