/*
 * Arena props react to the fight or run on their own step timers. Several call FindAttackAt to
 * find a non-ball attack rectangle over them, then swing, shake, break or shed debris. Particle
 * effects go through PropParticles, which owns one system holding one type and one emitter at a
 * given depth. The constructors fill in that type and the emitter region, and the alarms later
 * stream or burst it. Falling leaves, shards and drops are FX objects that remove themselves by
 * blinking out or by splashing into water.
 */
#include "games/Drossifax/LivingProps.h"

#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "brisvel/util/Random.h"
#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/FX.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Particles.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/SoundManager.h"

namespace Drossifax {

namespace {
enum {
    kSoundHitStrikerFar = 100,
    kSoundHitIncense = 118,
    kSoundPotteryBreak = 119,
};

float Frac() { return Particles::RandomFraction(); }

// Mixes two colours, t = 0 gives a.
brisvel::Color32 Mix(brisvel::Color32 a, brisvel::Color32 b, float t) {
    // The result is always opaque, and only the three low colour bytes are blended. Black to white
    // at t = 0.5 gives 127 per channel, because the fraction is truncated.
    brisvel::Color32 out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        out |= unsigned(ca + (cb - ca) * t) << shift;
    }
    return out;
}

// Water thrown up within `spread` degrees of straight up: white at first, `fall` as it
// drops back and fades.
void WaterJet(Particles::ParticleType& t, float sizeMin, float sizeMax, float speedMin, float speedMax, float spread,
              int lifeMin, int lifeMax, brisvel::Color32 fall, float gravity) {
    t.sizeMin = sizeMin;
    t.sizeMax = sizeMax;
    t.speedMin = speedMin;
    t.speedMax = speedMax;
    // A spread of 15 gives directions from 75 to 105, around straight up.
    t.dirMin = 90 - spread;
    t.dirMax = 90 + spread;
    t.lifeMin = lifeMin;
    t.lifeMax = lifeMax;
    t.colour1 = Colors::White;
    t.colour2 = fall;
    t.alpha1 = 1;
    t.alpha2 = 0.9f;
    t.alpha3 = 0;
    t.shape = Particles::kParticleCircle;
    t.gravityAmount = gravity;
    // Direction 270 points down, so gravity pulls the drops back.
    t.gravityDir = 270;
}

// A falling bit (leaf, shard) that blinks out after `life` steps.
FX* Debris(Room* room, float x, float y, const SpriteInfo* sprite, int frame, float hs, float vs, float grav, int life,
           float depth) {
    FX* f = new FX(room, x, y);
    f->SetSprite(sprite);
    f->imageIndex = static_cast<float>(frame);
    f->imageSpeed = 0;
    f->hspeed = hs;
    f->vspeed = vs;
    f->gravity = grav;
    f->depth = depth;
    // The blink starts after `life` steps and then flips every 3 steps for 11 flips, so the FX is
    // removed at life + 30 steps.
    f->toggleAlarm = life;
    return f;
}
}  // namespace

AttackRect* FindAttackAt(GameObject* self) {
    if (!self->room) return nullptr;
    // The result is the first overlapping attack rectangle that is not a ball's. Ball ones never
    // disturb the props.
    for (GameObject* o : self->GetCollisions(kKindAttackRect)) {
        AttackRect* a = static_cast<AttackRect*>(o);
        if (!a->isBall) return a;
    }
    return nullptr;
}

PropParticles::PropParticles(Room* room, float depth) {
    // The system is deleted in the destructor. The type and emitter are created by the system, and
    // each PropParticles has exactly one of each.
    system = new Particles::ParticleSystem(room);
    system->depth = depth;
    type = system->NewType();
    emitter = system->NewEmitter();
}

PropParticles::~PropParticles() { delete system; }

// ---------------------------------------------------------------- striker

Striker::Striker(Room* r, float px, float py) : GameObject(r, px, py) {
    SetSprite(&Sprites::sStriker);
    depth = 1001;
    imageSpeed = 0;
}

void Striker::Process() {
    GameObject::Process();
    if (visible && ready > 0) {
        if (AttackRect* a = FindAttackAt(this)) {
            const float ownerX = a->owner ? a->owner->x : a->x;
            // The swing direction depends on which side of the tilted lower end the attacker
            // stands. An owner at or left of x + angle * 12 pushes +15; otherwise it pushes -15.
            swing += ownerX <= x + angle * 12 ? 15.0f : -15.0f;
            SoundManager::StopSound(kSoundHitStrikerFar);
            SoundManager::PlaySound(kSoundHitStrikerFar);
            // This is a cooldown. ready climbs by one each step and must pass 0 again, so the next
            // hit can register after 31 steps.
            ready = -30;
        }
    }
    // A quarter of the remaining swing moves into the angle each step, and the angle is held
    // within ±30 degrees.
    angle += swing / 4;
    swing -= swing / 4;
    angle = std::max(-30.0f, std::min(30.0f, angle));
    if (ready < 1) {
        ++ready;
        // During the cooldown the angle decays very slowly; once ready, it settles faster.
        angle *= 0.999f;
    } else {
        angle *= 0.975f;
    }
}

// ---------------------------------------------------------------- fire and water

DragonHead::DragonHead(Room* r, float px, float py)
    : Part(r, px, py), facing(!r || px < r->width / 2.0f ? -1 : 1), fire(r, 999) {
    SetSprite(&Sprites::sDragonHead);
    // facing is -1 on the left half of the room, or when there is no room. The sprite is mirrored
    // so it faces away from its own side.
    xscale = 2.5f * facing;
    yscale = 2.5f;
    depth = 1000;
    imageSpeed = 0;
    // Flame: bright yellow puffs that redden, grow and fade as they leave the mouth.
    Particles::ParticleType& t = *fire.type;
    t.sizeMin = 0.3f;
    t.sizeMax = 0.55f;
    t.sizeIncr = 0.012f;
    t.speedMin = 7;
    t.speedMax = 10;
    t.speedIncr = -0.1f;
    // The flame fans 12 degrees either side of right (0) or left (180), whichever way the head
    // faces.
    t.dirMin = facing > 0 ? -12.0f : 168.0f;
    t.dirMax = facing > 0 ? 12.0f : 192.0f;
    t.dirWiggle = 2;
    t.lifeMin = 22;
    t.lifeMax = 34;
    t.colour1 = Rgb(255, 230, 80);
    t.colour2 = Rgb(200, 30, 0);
    t.alpha1 = 1;
    t.alpha2 = 0.8f;
    t.alpha3 = 0;
    t.shape = Particles::kParticleDisk;
    t.gravityAmount = -0.01f;  // flames rise a little
    t.gravityDir = 270;
    // The emission box runs 36 to 52 pixels in front of the head. min and max sort the edges when
    // facing is negative.
    const float near = x + facing * 36.0f, far = x + facing * 52.0f;
    fire.emitter->SetRegion(std::min(near, far), std::max(near, far), y + 36, y + 48, Particles::kDistributionLinear);
}

// Start begins a continuous stream of the flame type, and Stop streams zero to end it.
void DragonHead::Start() { fire.emitter->Stream(fire.type, 2); }
void DragonHead::Stop() { fire.emitter->Stream(fire.type, 0); }

Fountain::Fountain(Room* r, float px, float py) : Part(r, px, py), spray(r, 1000) {
    SetSprite(&Sprites::sFountain);
    xscale = yscale = 8;
    depth = 1001;
    imageSpeed = 0;
    // Spray: white drops thrown up from the bowl that turn blue as they fall back.
    WaterJet(*spray.type, 0.12f, 0.25f, 7, 11, 15, 40, 60, Rgb(60, 140, 255), 0.02f);
    // The spray comes out 150 to 170 pixels above the fountain's base, at the bowl.
    spray.emitter->SetRegion(x - 24, x + 24, y - 170, y - 150, Particles::kDistributionLinear);
}

void Fountain::Start() { spray.emitter->Stream(spray.type, 5); }
void Fountain::Stop() { spray.emitter->Stream(spray.type, 0); }

void Fountain::Draw() {
    GameObject::Draw();
    if (!visible) return;
    // The rim in both team colours: each half in the colour of the team that scores there.
    DrawManager::DrawSpriteExt(&Sprites::sFountainTop, 0, x, y - 160, xscale, yscale, 0, SlotColour(0), alpha);
    DrawManager::DrawSpriteExt(&Sprites::sFountainTop, 0, x, y - 160, -xscale, yscale, 0, SlotColour(1), alpha);
}

// ---------------------------------------------------------------- eye

Eye::Eye(Room* r, float px, float py) : GameObject(r, px, py) {
    kind = kKindEye;
    SetSprite(&Sprites::sEye);
    imageSpeed = 0;
}

void Eye::OpenEye(const GameObject* scorer) {
    // A call while the eye is held open, or already past frame 1, is ignored.
    if (heldOpen || imageIndex >= 1) return;
    opening = 1;
    closing = 0;
    // A scorer on the left half picks open frame 3. A null scorer or a right-side scorer picks
    // frame 4.
    scorerLeft = scorer && room && scorer->x < room->width / 2.0f;
}

void Eye::UpdateAlarms() {
    // Closing starts 90 steps after the eye finishes opening.
    if (TickAlarm(openAlarm)) closing = 1;
}

void Eye::Process() {
    GameObject::Process();
    if (opening) {
        imageIndex += 0.2f;
        // The tolerance absorbs float error: ten steps of 0.2 should land on 2.
        if (imageIndex >= 2 - 1e-4f) {
            imageIndex = scorerLeft ? 3.0f : 4.0f;
            opening = 0;
            openAlarm = 90;
        }
    } else if (closing) {
        // From an open frame (3 or 4) the eye jumps to 1.95, then loses 0.05 per step, taking
        // about 39 steps to close.
        if (imageIndex > 2) imageIndex = 1.95f;
        else imageIndex -= 0.05f;
        if (imageIndex <= 0) {
            imageIndex = 0;
            closing = 0;
        }
    }
}

void Eye::Draw() {
    if (!visible) return;
    if (!room) {
        GameObject::Draw();
        return;
    }
    // The eye is always drawn at the room's centre at scale 2, whatever its own position.
    DrawManager::DrawSpriteExt(GetSprite(), static_cast<int>(imageIndex), room->width / 2.0f, room->height / 2.0f, 2,
                               2, 0, Colors::White, alpha);
}

// ---------------------------------------------------------------- pot

Pot::Pot(Room* r, float px, float py, float emitDx, float emitDy, float smokeSize, float smokeSpeed, float smokeLife,
         float spread)
    : GameObject(r, px, py), homeX(px), smoke(r, 1000) {
    SetSprite(&Sprites::sIncense);
    xscale = yscale = 4;
    depth = 1001;
    imageSpeed = 0;
    glow[0] = Rgb(255, 230, 0);
    glow[1] = Rgb(255, 40, 0);
    // Smoke: slow teal puffs that swell and thin out as they rise.
    Particles::ParticleType& t = *smoke.type;
    t.sizeMin = smokeSize * 0.8f;
    t.sizeMax = smokeSize * 1.2f;
    t.sizeIncr = 0.01f;
    t.speedMin = smokeSpeed * 0.7f;
    t.speedMax = smokeSpeed;
    t.dirMin = 90 - spread;
    t.dirMax = 90 + spread;
    t.dirWiggle = 4;
    t.lifeMin = static_cast<int>(smokeLife * 0.7f);
    t.lifeMax = static_cast<int>(smokeLife);
    t.colour1 = Rgb(64, 224, 208);
    t.colour2 = Rgb(0, 128, 128);
    t.alpha1 = 0.8f;
    t.alpha2 = 0.5f;
    t.alpha3 = 0;
    t.shape = Particles::kParticleDisk;
    smoke.emitter->SetRegion(px + emitDx - 8, px + emitDx + 8, py + emitDy - 4, py + emitDy + 4,
                             Particles::kDistributionLinear);
}

void Pot::UpdateAlarms() {
    // A broken pot never puffs again, and its alarm is left idle.
    if (!TickAlarm(smokeAlarm) || broken) return;
    static const int kPuffs[4] = {1, 1, 1, 3};
    // Three times in four the pot gives 1 puff; otherwise it gives 3.
    smoke.emitter->Burst(smoke.type, kPuffs[brisvel::rand() % 4]);
    static const int kNext[3] = {720, 1080, 1440};
    // The next puff comes 720, 1080 or 1440 steps later.
    smokeAlarm = kNext[brisvel::rand() % 3];
}

void Pot::Process() {
    GameObject::Process();
    if (shake > 0) {
        --shake;
        // While shaking, x jitters up to 4 pixels around home and snaps back on the last step.
        // Hits during the shake are not checked.
        x = shake > 0 ? homeX + float(brisvel::rand() % 9 - 4) : homeX;
        return;
    }
    if (!visible || broken) return;
    if (!FindAttackAt(this)) return;
    // hitsLeft counts the hits the pot absorbs, each with a shake, before it breaks.
    if (hitsLeft > 0) {
        --hitsLeft;
        shake = 18;
        SoundManager::PlaySound(kSoundHitIncense);
        return;
    }
    SoundManager::PlaySound(kSoundHitIncense);
    SoundManager::PlaySound(kSoundPotteryBreak);
    broken = 1;
    smokeAlarm = -1;
    visible = 0;
    // These are the shard frames. The first two fly left and the other two fly right.
    static const int kShards[4] = {2, 1, 0, 3};
    for (int i = 0; i < 4; ++i) {
        const float side = i < 2 ? -1.0f : 1.0f;
        // Shards start 48 pixels up, rise at 4 to 6 pixels per step and begin blinking after 12
        // steps.
        Debris(room, x, y - 48, &Sprites::sIncenseBroken, kShards[i], side * (2 + 2 * Frac()), -4 - 2 * Frac(),
               0.25f + Frac(), 12, -10);
    }
}

void Pot::Draw() {
    if (!visible) return;
    DrawManager* dm = DrawManager::m_Instance;
    if (dm) {
        const brisvel::Color32 keep = dm->colour;
        // Two glow circles are drawn at 35% of the pot's alpha. The manager's colour is restored
        // before the sprite draws.
        dm->colour = WithAlpha(glow[0], 0.35f * alpha);
        DrawManager::DrawCircle(x, y - 64, 70, false);
        dm->colour = WithAlpha(glow[1], 0.35f * alpha);
        DrawManager::DrawCircle(x, y - 64, 44, false);
        dm->colour = keep;
    }
    GameObject::Draw();
}

// ---------------------------------------------------------------- plants

Plants::Plants(Room* r, float px, float py) : GameObject(r, px, py), homeX(px) {
    SetSprite(&Sprites::sPlantz);
    depth = -1;
    colour = Rgb(1, 141, 59);
    imageSpeed = 0;
    // A random frame from 1 to 3. Frame 4 is the stripped look that hits lead to.
    imageIndex = static_cast<float>(1 + brisvel::rand() % 3);
}

void Plants::Process() {
    GameObject::Process();
    if (shake > 0) {
        --shake;
        x = shake > 0 ? homeX + float(brisvel::rand() % 5 - 2) : homeX;
        return;
    }
    // A stripped plant (frame 4) ignores attacks.
    if (imageIndex >= 4 || !FindAttackAt(this)) return;
    // The first hit only shakes the plant for 6 steps; the next hit strips it.
    if (!shaken) {
        shaken = 1;
        shake = 6;
        return;
    }
    imageIndex = 4;
    // 5 rounds of 4 leaves give 20 in all. Each round starts 8 pixels higher.
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < 4; ++i)
            Debris(room, x + float(brisvel::rand() % 41 - 20), y - 20 - 8 * round - float(brisvel::rand() % 20),
                   &Sprites::sLeaf, 0, (Frac() - 0.5f) * 3, -1 - 2 * Frac(), 0.05f + 0.1f * Frac(),
                   40 + brisvel::rand() % 30, -2);
}

// ---------------------------------------------------------------- drip

Drip::Drip(Room* r, float px, float py) : GameObject(r, px, py), dropAlarm(320 + brisvel::rand() % 300) {
    SetSprite(&Sprites::sDrip);
    xscale = yscale = 3;
    depth = 1001;
    colour = Rgb(0, 101, 255);
    alpha = 0.75f;
    imageSpeed = 0;
}

void Drip::UpdateAlarms() {
    // When the alarm fires, the drip starts animating; Process waits for frame 8.
    if (TickAlarm(dropAlarm)) imageSpeed = 0.2f;
}

void Drip::Process() {
    GameObject::Process();
    // At frame 8 the animation is reset and one drop is released.
    if (imageSpeed <= 0 || imageIndex < 8) return;
    imageIndex = 0;
    imageSpeed = 0;
    // The drop starts at the drip's tip. With splashes set, FX::Step splashes it once it nears the
    // water, then removes it.
    FX* drop = new FX(room, x, y + 8 * yscale);
    drop->SetSprite(&Sprites::sDrop);
    drop->imageSpeed = 0;
    drop->xscale = drop->yscale = 3;
    drop->colour = colour;
    drop->alpha = alpha;
    drop->depth = depth - 1;
    drop->vspeed = 1.5f;
    drop->gravity = 0.25f;
    drop->splashes = 1;
    // The next drop comes after 400 to 759 or 500 to 859 steps, with equal odds of either range.
    dropAlarm = (brisvel::rand() % 2 ? 500 : 400) + brisvel::rand() % 360;
}

// ---------------------------------------------------------------- blowhole

Blowhole::Blowhole(Room* r, float px, float py) : GameObject(r, px, py), spout(r, 1001) {
    depth = 1002;
    xscale = yscale = 4;
    // Spout: a column of white water rising fast and falling back blue.
    WaterJet(*spout.type, 0.2f, 0.4f, 14, 20, 5, 40, 55, Rgb(0, 101, 255), 0.025f);
    spout.emitter->SetRegion(px - 8, px + 8, py - 32, py - 20, Particles::kDistributionLinear);
}

void Blowhole::UpdateAlarms() {
    if (TickAlarm(startAlarm)) {
        spout.emitter->Stream(spout.type, 3);
        // The spout runs for 90 to 450 steps, in multiples of 90.
        stopAlarm = (1 + brisvel::rand() % 5) * 90;
    }
    if (TickAlarm(stopAlarm)) {
        spout.emitter->Stream(spout.type, 0);
        // The spout then pauses for 60 to 420 steps before restarting.
        startAlarm = (brisvel::rand() % 5) * 90 + 60;
    }
}

// ---------------------------------------------------------------- clouds

CloudGen::CloudGen(Room* r, float px, float py) : GameObject(r, px, py) { depth = 1000; }

void CloudGen::Process() {
    GameObject::Process();
    for (float& cx : cloudX) {
        cx += 1;
        // Clouds drift 1 pixel per step and wrap from 4500 back to -1500.
        if (cx >= 4500) cx = -1500;
    }
    // The sky layer fades whenever any fighter or ball is above y = 480.
    const bool high = room && std::any_of(room->Objects().begin(), room->Objects().end(), [](const GameObject* o) {
        return (o->kind & kKindActor) && o->y < 480;
    });
    // The layer fades out at 0.025 per step down to 0.1, about 36 steps from full. It fades back
    // in twice as fast.
    if (high) layerAlpha = std::max(0.1f, layerAlpha - 0.025f);
    else layerAlpha = std::min(1.0f, layerAlpha + 0.05f);
}

void CloudGen::Draw() {
    if (!visible) return;
    const float w = room ? static_cast<float>(room->width) : 3000;
    // Sky: the prop's colour at the top, the arena's sky colour (or a lighter shade)
    // at the bottom.
    const brisvel::Color32 top = WithAlpha(colour, layerAlpha * alpha);
    const brisvel::Color32 low = room && room->backgroundData ? room->backgroundData->top : Mix(colour, Colors::White, 0.5f);
    const brisvel::Color32 bottom = WithAlpha(low, layerAlpha * alpha);
    // The gradient rectangle spans the room's width plus 64 pixels on each side, from far above
    // down to the prop's y.
    DrawManager::DrawRectColor(-64, -1072, w + 64, y, top, top, bottom, bottom, false);
    // Even clouds are drawn 420 pixels above y and odd ones 280 pixels above.
    for (int i = 0; i < 4; ++i)
        DrawManager::DrawSpriteExt(&Sprites::sCloud, 0, cloudX[i], y - 420 + 140 * (i % 2), 3, 2, 0, Colors::White,
                                   0.8f * layerAlpha * alpha);
}

}  // namespace Drossifax
