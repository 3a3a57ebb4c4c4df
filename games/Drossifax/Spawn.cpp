/*
 * Builds and runs spawn thrones. ForFighter makes a fighter's throne and leaves it unstarted;
 * ForBall makes a ball's throne and starts it at once. StartSpawn and Respawn set the ring going,
 * and Draw shrinks it each unpaused frame. When the ring closes, Draw stops the throne's sounds,
 * hides it and arms activateAlarm. Process then releases the fighter, or for a ball calls MakeBall
 * and asks the room to remove the throne. A fighter ring's closing speed comes from its team's out
 * count in the score manager, through SoftStockSpeed.
 */
#include "games/Drossifax/Spawn.h"

#include <cmath>

#include "games/Drossifax/Boxes.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"
#include "games/Drossifax/SpriteLookup.h"
#include "DrxSprites.h"

namespace Drossifax {

namespace {
enum { kSoundBallAppear = 31, kSoundParry = 13, kSoundRespawn0 = 131, kSoundRespawn1 = 132 };

// The room's ball spawn point, or its centre when that point's x is -1.
Room::Point BallPoint(const Room& room) {
    // An x of -1 marks an unset spawn point; a 640 by 480 room then puts the ball at (320, 240).
    if (room.ballStart.x == -1) return {room.width / 2.0f, room.height / 2.0f};
    return room.ballStart;
}
}  // namespace

std::function<GameObject*(Room*, float, float)> Spawn::MakeBall;

float SoftStockSpeed(int outs) {
    static const float kSpeeds[7] = {1.5f, 1.333f, 1.25f, 1.18f, 0.9f, 0.75f, 0.6f};
    // Negative counts are read as 0, and any count above 6 gives the floor 0.5. For example, outs
    // 2 gives 1.25 and outs 9 gives 0.5, so more outs mean a slower ring.
    if (outs < 0) outs = 0;
    return outs > 6 ? 0.5f : kSpeeds[outs];
}

Spawn::Spawn(Room* r, float px, float py, bool ball) : GameObject(r, px, py), isBall(ball) {
    kind = kKindSpawn;
    depth = -1000;
    SetSprite(ball ? &Sprites::sBall : &Sprites::sSpawnThrone);
    imageSpeed = 0;
    // The ring's centre sits half the sprite's scaled width right of the throne's x and 24 above
    // its y. A ball throne replaces both with its own position in StartSpawn.
    centreX = px + xscale * GetSprite()->width * 0.5f;
    centreY = py - 24;
}

Spawn* Spawn::ForFighter(Room* room, int slot, Player* fighter) {
    if (!room) return nullptr;  // the room owns its thrones
    // Slots outside 0 to 3 have no start entry and use (0, 0).
    const Room::Point start = slot >= 0 && slot < 4 ? room->start[slot] : Room::Point{0, 0};
    Spawn* s = new Spawn(room, start.x - 25, start.y + 128, false);
    s->slot = slot;
    s->colour = SlotBlend(slot, 0);
    // Radius 100, as the match makes it: the intro's ring closes in about 63 frames at the
    // soft stock's 1.5, not the 174 frames the constructor's 200 at 1.125 would take.
    s->radius = 100;
    s->player = fighter;
    // The score is read at creation, so the speed reflects the outs counted so far.
    s->SetSoftStock();
    // Only slots 0 and 1 get a hum; for other slots, -1 keeps Draw's closing branch from playing
    // endSound or stopping anything.
    s->loopSound = slot == 0 ? kSoundRespawn0 : slot == 1 ? kSoundRespawn1 : -1;
    return s;
}

Spawn* Spawn::ForBall(Room* room) {
    if (!room) return nullptr;  // the room owns its thrones
    const Room::Point at = BallPoint(*room);
    Spawn* s = new Spawn(room, at.x, at.y, true);
    s->StartSpawn(true);
    return s;
}

void Spawn::StartSpawn(bool asBall) {
    spawning = 1;
    closing = 1;
    // A fighter's throne keeps the radius, centre and speed set by ForFighter or Respawn. A ball's
    // ring of 300 at 1.5 reaches 6 after 196 unpaused frames and closes on the next.
    if (!asBall) return;
    orbScale = 4;
    orbitStep = 0.25f;
    centreX = x;
    centreY = y;
    radius = 300;
    closeSpeed = 1.5f;
}

void Spawn::Respawn() {
    GameStateManager* s = GameStateManager::m_Instance;
    // In sudden death the throne is left untouched, so the fighter is not brought back.
    if (s && s->suddenDeath) return;
    visible = 1;
    StartSpawn(false);
    radius = 100;
    alpha = 1;
    SetSoftStock();
}

void Spawn::SetSoftStock() {
    const ScoreManager* score = ScoreManager::m_Instance;
    // A throne with a fighter counts that fighter's slot; without one it uses its own slot. With
    // no score manager the outs are 0, which gives the fastest speed, 1.5.
    const int team = player ? player->slot : slot;
    // The right team (slots 1 and 3) counts its outs in the first word, the left in the second.
    const int outs = score ? score->outs[(team == 1 || team == 3) ? 0 : 1] : 0;
    closeSpeed = SoftStockSpeed(outs);
}

void Spawn::ActivatePlayer() {
    if (!player) return;
    player->active = 1;
    player->imageSpeed = player->storedImageSpeed;
    // The hit rect may be absent; then only activity and image speed are restored.
    if (player->hitRect) {
        player->hitRect->invulnerable = 1;
        player->hitRect->invulnerableAlarm = 60;
    }
    if (onRelease) onRelease(player);
}

void Spawn::ActivateBall() {
    // This guard stops a second call, so the ball is made and the sound played only once.
    if (removed) return;
    // Without a room, the throne's own position is used.
    const Room::Point at = room ? BallPoint(*room) : Room::Point{x, y};
    if (MakeBall) MakeBall(room, at.x, at.y);
    SoundManager::PlaySound(kSoundBallAppear);
    removed = true;
    if (room) room->RemoveObject(this);
}

void Spawn::Process() {
    GameObject::Process();
    // Draw arms activateAlarm at 1 when the ring closes; it starts at -1, and nothing is released
    // until TickAlarm reports it.
    if (!TickAlarm(activateAlarm)) return;
    if (isBall) ActivateBall();
    else ActivatePlayer();
}

void Spawn::Draw() {
    GameStateManager* s = GameStateManager::m_Instance;
    // Closing clears spawning, so after that nothing is drawn or advanced; nothing is drawn or
    // advanced outside play either.
    if (!s || !s->playing || !spawning) return;
    // A ball throne draws only its orbs, not its own sprite.
    if (!isBall) GameObject::Draw();
    const bool paused = IsPaused();
    if (!paused) {
        orbitAngle += orbitStep * orbitRate;
        if (closing) {
            // Shrinking stops at 6 or less, and the frame that finds it there closes the ring.
            if (radius > 6) {
                radius -= closeSpeed;
            } else {
                spawning = 0;
                visible = 0;
                if (!isBall && loopSound >= 0) {
                    // endSound is not restarted if it is already playing; the hum is then stopped.
                    if (!SoundManager::IsSoundPlaying(endSound)) SoundManager::PlaySound(endSound);
                    SoundManager::StopSound(loopSound);
                } else if (isBall) {
                    SoundManager::PlaySound(kSoundParry);
                }
                activateAlarm = 1;
            }
        }
        orbFrame += 0.05f;
    }
    // The sprite is looked up once, on the first draw, and kept for every throne.
    static const SpriteInfo* pulse = FindSprite("sPulse");
    for (int i = 0; i < orbCount; ++i) {
        const float a = orbitAngle + i * orbSpacing;
        // Each orb shows orbFrame rounded, and orbFrame rises 0.5 per orb, so neighbours differ.
        // From 0, four orbs use frames 0, 1, 1 and 2, since lround rounds halves away from zero.
        DrawManager::DrawSpriteExt(pulse, static_cast<int>(std::lround(orbFrame)), centreX + radius * std::cos(a),
                                   centreY - std::ceil(radius) * std::sin(a), orbScale, orbScale, 0, colour, alpha);
        // With four orbs, orbFrame grows by 2.05 per unpaused frame (0.05 plus four steps of 0.5).
        // While paused, every orb keeps its frame.
        if (!paused) orbFrame += 0.5f;
    }
}

}  // namespace Drossifax
