// The arenas' living props: strikers that swing when hit, dragon heads that breathe
// fire and fountains that spray once the count is over, eyes that watch the scorer,
// incense pots that smoke and break, plants that shake and shed their leaves, drips,
// blowholes and the cloud layer.
#pragma once

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

class AttackRect;

namespace Particles {
class ParticleSystem;
class ParticleEmitter;
struct ParticleType;
}  // namespace Particles

// The first attack box at the object's own position that is not the ball's.
AttackRect* FindAttackAt(GameObject* self);

// A prop with one particle system, one type and one emitter, deleted with it.
struct PropParticles {
    explicit PropParticles(Room* room, float depth);
    ~PropParticles();
    PropParticles(const PropParticles&) = delete;
    PropParticles& operator=(const PropParticles&) = delete;
    Particles::ParticleSystem* system;
    Particles::ParticleType* type;
    Particles::ParticleEmitter* emitter;
};

// A hanging striker: a hit from its left swings it right (+15), from its right left.
class Striker : public GameObject {
public:
    Striker(Room* room, float x, float y);
    void Process() override;

    float swing = 0;
    int ready = 1;  // hits count while above 0; a hit sets it to -30
};

// Fire breath from the mouth while started.
class DragonHead : public Part {
public:
    DragonHead(Room* room, float x, float y);
    void Start() override;
    void Stop() override;
    bool HasStop() const override { return true; }

    int facing;
    PropParticles fire;
};

class Fountain : public Part {
public:
    Fountain(Room* room, float x, float y);
    void Start() override;
    void Stop() override;
    bool HasStop() const override { return true; }
    void Draw() override;

    PropParticles spray;
};

// Opens towards the scorer's side when a goal starts, stays open for 90 steps, closes.
class Eye : public GameObject {
public:
    Eye(Room* room, float x, float y);
    void UpdateAlarms() override;
    void Process() override;
    void Draw() override;
    void OpenEye(const GameObject* scorer);

    // Held open by an owner that sets its frame itself (the whale's eye): a goal's
    // opening leaves it alone. Like every eye it is drawn large at the room's centre.
    brisvel::u8 heldOpen = 0;
    int openAlarm = -1;
    brisvel::u8 opening = 0;
    brisvel::u8 closing = 0;
    brisvel::u8 scorerLeft = 0;
};

// An incense pot: two hits shake it, the third breaks it; it smokes now and then.
class Pot : public GameObject {
public:
    // The emitter's offset from the pot and the smoke's size, speed, life in steps and
    // spread in degrees either side of straight up.
    Pot(Room* room, float x, float y, float emitDx = 0, float emitDy = -100, float smokeSize = 0.5f,
        float smokeSpeed = 1.2f, float smokeLife = 150, float spread = 10);
    void UpdateAlarms() override;
    void Process() override;
    void Draw() override;

    int hitsLeft = 2;
    int shake = 0;
    float homeX;
    int smokeAlarm = 180;
    brisvel::u8 broken = 0;
    brisvel::Color32 glow[2];  // behind the pot: yellow and red unless the arena says
    PropParticles smoke;
};

// A plant: the first hit shakes it, the second strips it of its leaves.
class Plants : public GameObject {
public:
    Plants(Room* room, float x, float y);
    void Process() override;

    int shake = 0;
    float homeX;
    brisvel::u8 shaken = 0;
};

// Drops water at random intervals.
class Drip : public GameObject {
public:
    Drip(Room* room, float x, float y);
    void UpdateAlarms() override;
    void Process() override;

    int dropAlarm;
};

// A water spout on a random timer.
class Blowhole : public GameObject {
public:
    Blowhole(Room* room, float x, float y);
    void UpdateAlarms() override;

    // Two alarms make the whole cycle: the stop alarm sets the start alarm's rest delay.
    int startAlarm = 60, stopAlarm = -1;
    PropParticles spout;
};

// The sky band with four scrolling clouds; it fades while anyone is high up.
class CloudGen : public GameObject {
public:
    CloudGen(Room* room, float x, float y);
    void Process() override;
    void Draw() override;

    float cloudX[4] = {-1500, 0, 1500, 3000};
    float layerAlpha = 1;
};

}  // namespace Drossifax
