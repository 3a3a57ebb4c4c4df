// Arena props: the water row and the water body under it, scenery, and the solid
// terrain pieces whose sprite masks are the arenas' collision shapes.
#pragma once

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

namespace Particles {
class ParticleSystem;
class ParticleEmitter;
struct ParticleType;
}  // namespace Particles

// Team colours by side of the arena: each half shows the colour of the team that
// scores there (the slot-1 colour on the left, the slot-0 colour on the right).
brisvel::Color32 SlotColour(int slot, int shade = 0);
bool OnLeft(const GameObject* o);

// One tile of the water row.
class Water : public GameObject {
public:
    Water(Room* room, float x, float y);
    void Process() override;
    // Its team colour, which every white flash returns to.
    void SetOwnColour(brisvel::Color32 c);
    // A passing colour (a goal's), kept only until the next white flash passes.
    void Tint(brisvel::Color32 rgb);

    float flashDelay = -1;  // the camera's intro and goals start the white flash
    brisvel::u8 edge = 0;
    int whiteSteps = 0;
    brisvel::Color32 ownColour = 0xFFFFFFFFu;
};

// The water body: splash particles and splash sounds.
class WaterFill : public GameObject {
public:
    WaterFill(Room* room, float x, float y);
    ~WaterFill() override;
    void Process() override;
    void Draw() override;
    // Bursts `count` splash particles over (x + left .. x + right, y + top .. y + bottom).
    void Splash(float x, float y, float left, float right, float top, float bottom, int count);
    // Plays a splash sound unless one played too recently: soft up to a vertical
    // speed of 1300 (hundredths of a pixel a step), hard above.
    void SplashSound(float verticalSpeed);

    int waterOffsetX = -48;
    int soundCounter = 0;

private:
    Particles::ParticleSystem* particles;
    Particles::ParticleType* splashType;
    Particles::ParticleEmitter* emitter;
};

class TopBottom : public GameObject {
public:
    TopBottom(Room* room, float x, float y);
};

// Terrain that draws team-coloured guides over itself.
class GuidedSolid : public Solid {
public:
    GuidedSolid(Room* room, float x, float y) : Solid(room, x, y) {}
    void Draw() override;

    const SpriteInfo* guides = nullptr;
    float guideScale = 1;       // relative to the prop's scale
    int guideMode = 0;          // 0 none, 1 its side's colour, 2 both colours (second mirrored)
    int guideSlot = -1;         // a fixed slot colour instead of the side's
};

class Toadstool : public Solid {
public:
    Toadstool(Room* room, float x, float y);
};
class Top : public GuidedSolid {
public:
    Top(Room* room, float x, float y);
};
class Shelves : public GuidedSolid {
public:
    Shelves(Room* room, float x, float y);
};
class CavernSide : public GuidedSolid {
public:
    CavernSide(Room* room, float x, float y);
};
class CavernIsland : public GuidedSolid {
public:
    CavernIsland(Room* room, float x, float y);
};
class Column : public Solid {
public:
    Column(Room* room, float x, float y);
};
class DragonIsland : public Solid {
public:
    DragonIsland(Room* room, float x, float y);
};
class Kami : public Solid {
public:
    Kami(Room* room, float x, float y);
    void Draw() override;
};
class FutureTop : public GuidedSolid {
public:
    FutureTop(Room* room, float x, float y, int side);
    int side;
};
class FutureSpike : public GuidedSolid {
public:
    FutureSpike(Room* room, float x, float y, int side);
    int side;
};
class Future : public Solid {
public:
    Future(Room* room, float x, float y);
};
class HollowWalls : public GuidedSolid {
public:
    HollowWalls(Room* room, float x, float y);
    void Draw() override;
};
class Hollow : public Solid {
public:
    Hollow(Room* room, float x, float y);
};
class Eye;
// Night scenery: fades while anyone is below it and drives the arena's eye.
class Whale : public Solid {
public:
    Whale(Room* room, float x, float y);
    void UpdateAlarms() override;
    void Process() override;
    void Draw() override;

    int eyeAlarm = 1;  // takes the room's first eye when it fires
    Eye* eye = nullptr;
};

}  // namespace Drossifax
