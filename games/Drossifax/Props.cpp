/*
 * Builds the stage props and runs their per-frame work. Most constructors set a sprite and scale,
 * and some also create companion objects in the same room: side pieces, heads, pots, an eye, a
 * striker, a cloud generator or a fountain. Water tiles flash white on an alarm. The water fill
 * emits splash particles and rate-limited sounds when an active fighter or ball crosses a thin
 * band just under its top. Guided solids draw a guide sprite over their body, tinted with the team
 * slot colours: slot 1 on the left half of the room and slot 0 on the right. The whale fades while
 * an actor is below it and turns its eye toward the two players' midpoint.
 */
#include "games/Drossifax/Props.h"

#include <algorithm>
#include <cmath>

#include "DrxSprites.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/LivingProps.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Particles.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "Sound.h"
#include "brisvel/util/Random.h"

namespace Drossifax {

brisvel::Color32 SlotColour(int slot, int shade) { return SlotBlend(slot, shade); }

// False without a room, and a point exactly at the middle counts as right here, whereas the
// Shelves and CavernSide constructors count it as left.
bool OnLeft(const GameObject* o) { return o->room && o->x < o->room->width / 2.0f; }

// ---------------------------------------------------------------- water

Water::Water(Room* r, float px, float py) : GameObject(r, px, py) {
    kind = kKindWater;
    SetSprite(&Sprites::sWaterTop);
    xscale = yscale = 2;
    depth = -8;
    alpha = 0.555f;
    // Water blue until the room gives the tile its team's colour (MakeWater does so at once).
    SetOwnColour(Rgb(0, 101, 255));
    // Tiles step one frame per 12 of distance from the room's centre, so mirrored tiles match: 24
    // from the centre gives frame 2. The result is then wrapped into the sprite's frame count.
    if (r) imageIndex = std::fabs(px - r->width / 2.0f) / 12.0f;
    const float n = static_cast<float>(Sprites::sWaterTop.frameCount);
    imageIndex = std::fmod(imageIndex, n);
}

void Water::Process() {
    GameObject::Process();
    // A negative flashDelay means no flash is pending. The flash frame returns early, so the
    // countdown starts on the next call and the fifth later call restores ownColour.
    if (flashDelay >= 0 && TickAlarm(flashDelay)) {
        colour = Colors::White;
        whiteSteps = 5;
        return;
    }
    if (whiteSteps > 0 && --whiteSteps == 0) colour = ownColour;
}

void Water::SetOwnColour(brisvel::Color32 c) { colour = ownColour = c; }

// Only the RGB bytes change and alpha stays. ownColour is untouched, so a later flash reverts to
// ownColour rather than to this tint.
void Water::Tint(brisvel::Color32 rgb) { colour = (colour & 0xFF000000u) | (rgb & 0x00FFFFFFu); }

WaterFill::WaterFill(Room* r, float px, float py) : GameObject(r, px, py) {
    SetSprite(&Sprites::sWaterFill);
    xscale = yscale = 8;
    alpha = 0.7f;
    // The particle system is owned here and deleted in the destructor. Splash particles are small
    // shrinking circles fanned from 60 to 120 degrees, with gravity at 270, opposite the middle of
    // that fan.
    particles = new Particles::ParticleSystem(r);
    particles->depth = -9;
    splashType = particles->NewType();
    splashType->sizeMin = 0.1f;
    splashType->sizeMax = 0.25f;
    splashType->sizeIncr = -0.005f;
    splashType->speedMin = 2;
    splashType->speedMax = 5;
    splashType->dirMin = 60;
    splashType->dirMax = 120;
    splashType->lifeMin = 20;
    splashType->lifeMax = 40;
    splashType->colour1 = 0xFFFFFFFFu;
    splashType->colour2 = Rgb(0, 101, 255);
    splashType->alpha1 = 1;
    splashType->alpha2 = 0.8f;
    splashType->alpha3 = 0;
    splashType->shape = Particles::kParticleCircle;
    splashType->gravityAmount = 0.02f;
    splashType->gravityDir = 270;
    emitter = particles->NewEmitter();
}

WaterFill::~WaterFill() { delete particles; }

// The region is given as offsets from the point. WaterTech's call Splash(x, y, -12, 12, 32, 48,
// 12) covers x ± 12 and y + 32 to y + 48 with 12 particles.
void WaterFill::Splash(float px, float py, float left, float right, float top, float bottom, int count) {
    emitter->SetRegion(px + left, px + right, py + top, py + bottom, Particles::kDistributionLinear);
    emitter->Burst(splashType, count);
}

void WaterFill::SplashSound(float verticalSpeed) {
    // soundCounter is a cooldown that Process raises by 1 per frame, and a sound plays only once
    // it is above 0. A soft splash then waits 15 to 44 frames and a hard splash, above 1300, waits
    // 90.
    if (soundCounter <= 0) return;
    if (std::fabs(verticalSpeed) <= 1300) {
        SoundManager::PlaySound(kSoundWaterSoft);
        soundCounter = -(14 + brisvel::rand() % 30);
    } else {
        SoundManager::PlaySound(kSoundWaterHard);
        soundCounter = -89;
    }
}

void WaterFill::Process() {
    GameObject::Process();
    // The cooldown advances even when no match is playing.
    ++soundCounter;
    GameStateManager* s = GameStateManager::m_Instance;
    if (!room || !s || !s->playing) return;
    const float w = static_cast<float>(room->width);
    // The first active fighter or ball in the band, unless it clings to a wall.
    Player* toucher = nullptr;
    for (GameObject* o : room->Objects()) {
        // The band runs 512 past each room edge, from y + 8 to y + 12. Actors that are not
        // Players, and fighters hugging a wall, are skipped while the search goes on.
        if (!(o->kind & kKindActor) || !o->active || !o->IntersectsRect(-512, y + 8, w + 512, y + 12)) continue;
        Player* p = dynamic_cast<Player*>(o);
        if (p && p->state != Constants::WALLHUG) {
            toucher = p;
            break;
        }
    }
    if (!toucher) return;
    Splash(toucher->x, toucher->y, -16, 16, -6, 6, 1);
    SplashSound(toucher->yVel);
}

void WaterFill::Draw() {
    if (!room) return;
    const float mid = room->width / 2.0f;
    // The left half takes slot 1's colour and the right half slot 0's, each fading to opaque black
    // on two corners. The rectangles reach 600 past each edge and 1200 down.
    const brisvel::Color32 left = WithAlpha(SlotColour(1), alpha * 0.6f), right = WithAlpha(SlotColour(0), alpha * 0.6f);
    DrawManager::DrawRectColor(-600, y + 8, mid, y + 1200, left, left, 0xFF000000u, 0xFF000000u, false);
    DrawManager::DrawRectColor(mid, y + 8, room->width + 600.0f, y + 1200, right, right, 0xFF000000u, 0xFF000000u,
                               false);
}

TopBottom::TopBottom(Room* r, float px, float py) : GameObject(r, px, py) {
    SetSprite(&Sprites::sTopBottom);
    xscale = yscale = 8;
}

// ---------------------------------------------------------------- terrain

void GuidedSolid::Draw() {
    GameObject::Draw();
    if (!guides || !visible) return;
    const float gx = xscale * guideScale, gy = yscale * guideScale;
    // Mode 2 draws the guides twice, mirrored: slot 0 as is and slot 1 flipped. Mode 1 draws them
    // once with one slot. Any other mode draws no guides.
    if (guideMode == 2) {
        DrawManager::DrawSpriteExt(guides, 0, x, y, gx, gy, angle, SlotColour(0), alpha);
        DrawManager::DrawSpriteExt(guides, 0, x, y, -gx, gy, angle, SlotColour(1), alpha);
    } else if (guideMode == 1) {
        // With no fixed guideSlot the side decides: a prop at x 500 in a 3000-wide room is left,
        // so it takes slot 1.
        const int slot = guideSlot >= 0 ? guideSlot : (OnLeft(this) ? 1 : 0);
        DrawManager::DrawSpriteExt(guides, 0, x, y, gx, gy, angle, SlotColour(slot), alpha);
    }
}

Toadstool::Toadstool(Room* r, float px, float py) : Solid(r, px, py) {
    SetSprite(&Sprites::sToadstool);
    xscale = yscale = 2;
}

Top::Top(Room* r, float px, float py) : GuidedSolid(r, px, py) {
    SetSprite(&Sprites::sTop);
    xscale = yscale = 5;
    guides = &Sprites::sTopGuides;
    guideMode = 2;
    new CloudGen(r, -16, 150);
}

Shelves::Shelves(Room* r, float px, float py) : GuidedSolid(r, px, py) {
    SetSprite(&Sprites::sShelves);
    // At exactly half the room a prop counts as left for its scale.
    const bool left = !r || px <= r->width / 2.0f;
    // A prop on the right half is mirrored by a negative xscale.
    xscale = left ? 10.0f : -10.0f;
    yscale = 10;
    colour = Rgb(39, 59, 127);
    guides = &Sprites::sShelvesGuides;
    guideMode = 1;
}

CavernSide::CavernSide(Room* r, float px, float py) : GuidedSolid(r, px, py) {
    kind = kKindSolid;
    SetSprite(&Sprites::sCavern);
    const bool left = !r || px <= r->width / 2.0f;
    xscale = left ? 90.0f : -90.0f;
    yscale = 70;
    guides = &Sprites::sCavernSideGuides;
    guideScale = 0.2f;
    guideMode = 1;
}

CavernIsland::CavernIsland(Room* r, float px, float py) : GuidedSolid(r, px, py) {
    kind = kKindSolid;
    SetSprite(&Sprites::sCavernIsland);
    xscale = 100;
    yscale = 140;
    guides = &Sprites::sCavernIslandGuides;
    guideScale = 0.2f;
    guideMode = 2;
}

Column::Column(Room* r, float px, float py) : Solid(r, px, py) {
    const bool upper = r && py < r->height / 2.0f;
    // A column in the upper half gets the curved sprite and a striker with the same scale. The
    // early return skips the two side pieces that a lower column places, mirrored by the sign of
    // xscale.
    if (upper) {
        SetSprite(&Sprites::sColumnCurve);
        xscale = yscale = 3;
        depth = -6;
        Striker* striker = new Striker(r, px, py);
        striker->xscale = xscale;
        striker->yscale = yscale;
        return;
    }
    SetSprite(&Sprites::sColumn);
    xscale = yscale = 2.5f;
    colour = Rgb(45, 79, 175);
    for (int side = 0; side < 2; ++side) {
        Solid* s = new Solid(r, px, py);
        s->SetSprite(&Sprites::sColumnSide);
        s->colour = colour;
        s->xscale = side == 0 ? 2.5f : -2.5f;
        s->yscale = 2.5f;
    }
}

DragonIsland::DragonIsland(Room* r, float px, float py) : Solid(r, px, py) {
    SetSprite(&Sprites::sDragonIsland);
    xscale = 18;
    yscale = 42;
    for (int side = -1; side <= 1; side += 2) {
        Solid* s = new Solid(r, px + side * 700.0f, py + 200);
        s->SetSprite(&Sprites::sDragonIslandSmall);
        s->xscale = s->yscale = 15;
    }
    // A dragon head on each end of the island, facing out over the water.
    const float half = Sprites::sDragonIsland.width * 0.5f * xscale;
    for (int side = -1; side <= 1; side += 2) new DragonHead(r, px + side * (half - 40), py - 24);
}

Kami::Kami(Room* r, float px, float py) : Solid(r, px, py) {
    kind = kKindSolid;
    SetSprite(&Sprites::sKami);
    xscale = yscale = 20;
    depth = -1;
    colour = Rgb(15, 83, 132);
    new Fountain(r, px, py);
}

void Kami::Draw() {
    GameObject::Draw();
    if (!visible) return;
    for (int i = -1; i <= 1; ++i)
        DrawManager::DrawSpriteExt(&Sprites::sLookoutTop, 0, x + i * 300.0f, y, 4, 4, 0, Colors::White, alpha);
}

FutureTop::FutureTop(Room* r, float px, float py, int s) : GuidedSolid(r, px, py), side(s) {
    SetSprite(&Sprites::sBlock1x1);
    depth = -1;
    guideMode = 1;
    // Side 2 is the left top with slot-1 guides; any other side takes the right guides and slot 0.
    guides = side == 2 ? &Sprites::sFutureLeftTopGuides : &Sprites::sFutureRightTopGuides;
    guideSlot = side == 2 ? 1 : 0;
}

FutureSpike::FutureSpike(Room* r, float px, float py, int s) : GuidedSolid(r, px, py), side(s) {
    SetSprite(&Sprites::sBlock1x1);
    // Side 3, the middle spike, shows both colours mirrored. Side 1 takes slot 0 and any other
    // side slot 1.
    if (side == 3) {
        guides = &Sprites::sFutureBigSpikeHalfGuides;
        guideMode = 2;
    } else {
        guides = &Sprites::sFutureBigSpikeGuides;
        guideMode = 1;
        guideSlot = side == 1 ? 0 : 1;
    }
}

Future::Future(Room* r, float px, float py) : Solid(r, px, py) {
    xscale = yscale = 10;
    // The base itself draws nothing. Its pieces stand 770 to each side, its tops 1500 out at half
    // the room's height (or at py without a room), and its spikes 900 below.
    SetSprite(&Sprites::sNone);
    Solid* left = new Solid(r, px - 770, py);
    left->SetSprite(&Sprites::sFutureLeft);
    left->xscale = left->yscale = 10;
    Solid* right = new Solid(r, px + 770, py);
    right->SetSprite(&Sprites::sFutureRight);
    right->xscale = right->yscale = 10;
    const float half = r ? r->height / 2.0f : py;
    FutureTop* lt = new FutureTop(r, px - 1500, half, 2);
    lt->SetSprite(&Sprites::sFutureLeftTop);
    lt->xscale = lt->yscale = 10;
    FutureTop* rt = new FutureTop(r, px + 1500, half, 1);
    rt->SetSprite(&Sprites::sFutureRightTop);
    rt->xscale = rt->yscale = 10;
    // Each half's spike carries the colour of the team that scores there, as its top
    // and its water do: side 2 (the slot-1 colour) on the left, side 1 on the right.
    // Spikes are solids, so the two side ones share a scale (growing them in placing order
    // would make the halves unequal) and only the middle one is larger.
    const struct {
        float dx;
        int side;
        float scale;
    } spikes[] = {{-1100, 2, 4}, {0, 3, 4.5f}, {1100, 1, 4}};
    for (const auto& sp : spikes) {
        FutureSpike* s = new FutureSpike(r, px + sp.dx, py + 900, sp.side);
        s->SetSprite(&Sprites::sFutureBigSpike);
        s->xscale = s->yscale = sp.scale;
    }
}

HollowWalls::HollowWalls(Room* r, float px, float py) : GuidedSolid(r, px, py) {
    guides = &Sprites::sCarpetGuides;
    guideMode = 1;
}

void HollowWalls::Draw() {
    GameObject::Draw();
    if (!visible) return;
    // The carpet is drawn over the body and under the guides.
    DrawManager::DrawSpriteExt(&Sprites::sCarpet, 0, x, y, xscale, yscale, angle, Colors::White, alpha);
    GuidedSolid::Draw();
}

Hollow::Hollow(Room* r, float px, float py) : Solid(r, px, py) {
    SetSprite(&Sprites::sHollow);
    xscale = yscale = 1;
    // The walls sit at fixed x positions 110 and 2890, whatever px is. The arches are mirrored by
    // the sign of their xscale.
    HollowWalls* left = new HollowWalls(r, 110, py);
    left->SetSprite(&Sprites::sHollowLeft);
    left->xscale = left->yscale = 40;
    HollowWalls* right = new HollowWalls(r, 2890, py);
    right->SetSprite(&Sprites::sHollowRight);
    right->xscale = right->yscale = 40;
    Solid* ceiling = new Solid(r, px, 0);
    ceiling->SetSprite(&Sprites::sHollowCeiling);
    ceiling->xscale = 100;
    ceiling->yscale = 15;
    for (int side = -1; side <= 1; side += 2) {
        Solid* arch = new Solid(r, px + side * 900.0f, py - 500);
        arch->SetSprite(&Sprites::sHollowArch);
        arch->xscale = side * 2.0f;
        arch->yscale = 2;
    }
    new Eye(r, px, py);
    // The sea temple's pots glow in the hollow's violet and pink.
    for (int side = -1; side <= 1; side += 2) {
        Pot* pot = new Pot(r, px + side * 200.0f, py - 120);
        pot->glow[0] = Rgb(200, 120, 255);
        pot->glow[1] = Rgb(255, 60, 160);
    }
}

Whale::Whale(Room* r, float px, float py) : Solid(r, px, py) { SetSprite(&Sprites::sWhale); }

void Whale::UpdateAlarms() {
    // When eyeAlarm fires, the first object of the Eye kind in the room becomes the whale's eye.
    if (!TickAlarm(eyeAlarm) || !room) return;
    for (GameObject* o : room->Objects())
        if (o->kind & kKindEye) {
            eye = static_cast<Eye*>(o);
            break;
        }
}

void Whale::Process() {
    GameObject::Process();
    if (!room) return;
    // Fade while a fighter or the ball is well below the body and under its span.
    const float halfWidth = std::fabs(xscale) * (GetSprite() ? GetSprite()->width : 0) * 0.5f;
    const bool under = std::any_of(room->Objects().begin(), room->Objects().end(), [&](const GameObject* o) {
        return (o->kind & kKindActor) && o->y > y + 100 && std::fabs(o->x - x) <= halfWidth;
    });
    // The fade moves 0.025 per frame between 0.1 and 1, so going from fully shown to fully faded
    // takes 36 frames.
    if (under) alpha = std::max(0.1f, alpha - 0.025f);
    else alpha = std::min(1.0f, alpha + 0.025f);
    if (!eye) return;
    eye->alpha = alpha;
    GameStateManager* s = GameStateManager::m_Instance;
    if (!s || !s->players[0] || !s->players[1]) return;
    // The eye shows frame 3 when the players' midpoint is more than 100 left of it, frame 4 when
    // the midpoint is 100 or more right of it, and frame 2 between.
    const float mid = (s->players[0]->x + s->players[1]->x) / 2;
    if (mid < eye->x - 100) eye->imageIndex = 3;
    else if (mid >= eye->x + 100) eye->imageIndex = 4;
    else eye->imageIndex = 2;
}

void Whale::Draw() {
    // The stars and moon are drawn first, behind the body, and share the whale's fade.
    DrawManager::DrawSpriteExt(&Sprites::sStars, 0, room ? room->width / 2.0f : x, 100, 20, 10, 0, Colors::White, alpha);
    DrawManager::DrawSpriteExt(&Sprites::sMoon, 0, x + 600, 250, 4, 4, 0, Colors::White, alpha);
    GameObject::Draw();
}

}  // namespace Drossifax
