/*
 * Builds the arenas. Each room constructor sets its size and points at a shared background record
 * and arena record, creates its props by constructing them with the room, and ends by calling its
 * own SetupStartPositions, which writes the four fighter starts and the ball start through Starts.
 * MakeRoom turns an arena number into a new room. The records are file-level constants, so every
 * room of a kind shares one pair of them.
 */
#include "games/Drossifax/Arenas.h"

#include "DrxSprites.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/LivingProps.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Props.h"

namespace Drossifax {

namespace {
// Packs the channels with alpha in the top byte, then red, green and blue, so Rgba(45, 79, 175,
// 255) gives 0xFF2D4FAF.
constexpr brisvel::Color32 Rgba(unsigned r, unsigned g, unsigned b, unsigned a) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Creates a Solid in the room and sets its sprite, scales, colour and alpha in one call. The
// caller uses the returned pointer only when it needs more changes.
Solid* MakeSolid(Room* room, float x, float y, const SpriteInfo* sprite, float xs, float ys, brisvel::Color32 c,
                 float alpha = 1) {
    Solid* s = new Solid(room, x, y);
    s->SetSprite(sprite);
    s->xscale = xs;
    s->yscale = ys;
    s->colour = c;
    s->alpha = alpha;
    return s;
}

// Gives all four fighter starts the same y, in slot order x0 to x3. In most rooms the pairs are
// mirrored about the middle, e.g. Ruins puts 1020 and 1980 in a width of 3000, and 940 and 2060
// likewise.
void Starts(Room* r, float x0, float x1, float x2, float x3, float y, float bx, float by) {
    const float xs[4] = {x0, x1, x2, x3};
    for (int i = 0; i < 4; ++i) r->start[i] = {xs[i], y};
    r->ballStart = {bx, by};
}
}  // namespace

// Background records. RoomFuture::Draw reads the second field as the sky colour. Future and
// Flatness carry no sprite name.
const BGData BGDataRuins = {"bHorse", Rgba(206, 213, 234, 255), Rgba(0, 0, 0, 255), 2200, 0, -1005, 3000, 3000, 0, 0};
const BGData BGDataHollow = {"bHand", Rgba(110, 4, 126, 255), Rgba(27, 0, 31, 255), 2000, 750, 500, 1500, 1000, 0, 0};
const BGData BGDataKami = {"bKami", Rgba(12, 22, 31, 255), Rgba(0, 0, 0, 255), 2200, -200, 325, 3600, 2560, 0, 0};
const BGData BGDataColumn = {"bCave", Rgba(206, 213, 234, 255), Rgba(0, 0, 0, 255), 2200, 0, -450, 3000, 2000, 0, 0};
const BGData BGDataShelves = {"bgDirty", Rgba(0, 0, 0, 255), Rgba(200, 200, 200, 255), 6000, 1196, 666, 600, 540, 0, 0};
const BGData BGDataFuture = {nullptr, Rgba(55, 4, 63, 255), Rgba(255, 0, 31, 255), 2500, 0, 2010, 1, 1, 0, 0};
const BGData BGDataDragonIsland = {"bgMagicSquare", Rgba(36, 33, 30, 255), Rgba(30, 27, 28, 255), 1800, 0, -660,
                                   3300, 1800, 0, 0};
const BGData BGDataFlatness = {nullptr, Rgba(43, 3, 116, 255), Rgba(203, 134, 255, 255), 2700, 0, -500, 3000, 0, 1, 0};
const BGData BGDataCavern = {"bHand", Rgba(163, 105, 42, 255), Rgba(223, 209, 162, 255), 2475, 4000, 130, 100, 100, 0, 0};
const BGData BGDataToadstools = {"bgMagicSquare", Rgba(39, 159, 231, 255), Rgba(255, 255, 255, 255), 6000, 4500, -700,
                                 3000, 3000, 0, 0};

// Arena records. The first colour is the one Ball gives the dust it raises on landing.
// ColumnData's colour is the same blue as the Column room's corner solids.
const ArenaData RuinsData = {Rgba(255, 255, 255, 255), {900, 2100, 180, 200, 800, 550, 200}, 800};
const ArenaData HollowData = {Rgba(137, 62, 67, 255), {2200, 2800, 180, 200, 800, 1050, 220}, 700};
const ArenaData KamiData = {Rgba(255, 160, 64, 255), {1000, 2200, 500, 0, 600, 1700, 150}, 850};
const ArenaData ColumnData = {Rgba(45, 79, 175, 255), {2200, 2800, 180, 200, 800, 1050, 220}, 700};
const ArenaData ShelvesData = {Rgba(103, 79, 15, 255), {2200, 2800, 180, 200, 800, 1050, 150}, 850};
const ArenaData FutureData = {Rgba(0, 0, 0, 255), {1600, 2800, 180, 200, 800, 1050, 150}, 700};
const ArenaData DragonIslandData = {Rgba(100, 190, 252, 255), {3000, 3600, 500, 0, 600, 1700, 150}, 850};
const ArenaData FlatnessData = {Rgba(0, 0, 0, 255), {500, 2500, 180, 200, 800, 550, 200}, 800};
const ArenaData CavernData = {Rgba(189, 133, 72, 255), {1000, 2200, 500, 0, 600, 1700, 200}, 1000};
const ArenaData ToadstoolsData = {Rgba(103, 79, 15, 255), {2200, 2800, 500, 0, 600, 1700, 150}, 850};

RoomRuins::RoomRuins() {
    width = 3000;
    height = 2000;
    backgroundData = &BGDataRuins;
    arenaData = &RuinsData;
    // Centred horizontally and 750 above the bottom edge: (1500, 1250) for this room.
    Top* top = new Top(this, width / 2.0f, height - 750.0f);
    top->xscale = top->yscale = 3;
    SetupStartPositions();
}
void RoomRuins::SetupStartPositions() { Starts(this, 1020, 1980, 940, 2060, 1122, 1500, 650); }

RoomHollow::RoomHollow() {
    width = 3000;
    height = 2000;
    backgroundData = &BGDataHollow;
    arenaData = &HollowData;
    new Hollow(this, 1500, 1600);
    SetupStartPositions();
}
// Both pairs sum to the width (400 + 2600, 304 + 2696), and the ball starts over the middle at x
// 1500.
void RoomHollow::SetupStartPositions() { Starts(this, 400, 2600, 304, 2696, 1472, width / 2.0f, 600); }

RoomKami::RoomKami() {
    width = 3200;
    height = 2250;
    waterOffsetY = -100;
    stretchBackground = true;
    backgroundData = &BGDataKami;
    arenaData = &KamiData;
    // Placed at the centre of the 3200 by 2250 room: (1600, 1125).
    new Kami(this, width / 2.0f, height / 2.0f);
    SetupStartPositions();
}
void RoomKami::SetupStartPositions() { Starts(this, 1157, 2043, 1061, 2139, 997, width / 2.0f, 550); }

RoomColumn::RoomColumn() {
    width = 3000;
    height = 2000;
    backgroundData = &BGDataColumn;
    arenaData = &ColumnData;
    new Column(this, 1500, 50);
    new Column(this, 1500, 1350);
    const brisvel::Color32 blue = Rgba(45, 79, 175, 255);
    // The two corners sit on the room's left and right edges with opposite x scales, so each is
    // the other's mirror.
    MakeSolid(this, 0, -200, &Sprites::sCorner, 3, 3, blue);
    MakeSolid(this, 3000, -200, &Sprites::sCorner, -3, 3, blue);
    // These two are created with alpha 0.
    MakeSolid(this, 860, 100, &Sprites::sDragonIsland, 3, 3, Colors::White, 0);
    MakeSolid(this, 2140, 100, &Sprites::sDragonIsland, 3, 3, Colors::White, 0);
    SetupStartPositions();
}
void RoomColumn::SetupStartPositions() { Starts(this, 900, 2100, 804, 2196, 1222, width / 2.0f, 1000); }

RoomShelves::RoomShelves() {
    width = 3000;
    height = 2000;
    backgroundData = &BGDataShelves;
    arenaData = &ShelvesData;
    // Built by construction: each prop is handed the room and is not kept here.
    new Drip(this, 960, 360);
    new Drip(this, 1960, 360);
    for (float px : {350.0f, 765.0f, 2190.0f, 2278.0f, 2635.0f}) new Plants(this, px, 1230);
    new Shelves(this, 0, 0);
    new Shelves(this, 3000, 0);
    const brisvel::Color32 blue = Rgba(39, 59, 127, 255);
    FutureSpike* spike = new FutureSpike(this, 1500, 1550, 3);
    spike->SetSprite(&Sprites::sTriangle);
    spike->colour = blue;
    spike->xscale = spike->yscale = 4;
    // Placed at 270 and 2730, i.e. 270 in from each side of the 3000-wide room, with opposite x
    // scales.
    MakeSolid(this, 270, 360, &Sprites::sShelfCorner, 2, 2, blue);
    MakeSolid(this, 2730, 360, &Sprites::sShelfCorner, -2, 2, blue);
    SetupStartPositions();
}
void RoomShelves::SetupStartPositions() { Starts(this, 600, 2400, 504, 2496, 1100, width / 2.0f, 932); }

RoomFuture::RoomFuture() {
    width = 4400;
    height = 2000;
    backgroundData = &BGDataFuture;
    arenaData = &FutureData;
    // Centred at x 2200 of the 4400-wide room.
    new Future(this, width / 2.0f, 572);
    CloudGen* clouds = new CloudGen(this, -16, 150);
    clouds->colour = Rgba(0, 0, 0, 255);
    SetupStartPositions();
}
void RoomFuture::SetupStartPositions() { Starts(this, 2100, 2300, 2004, 2396, 1344, 2200, 892); }
void RoomFuture::Draw() {
    // The backdrop runs 100 past each side and must be drawn before Room::Draw, which paints
    // everything else over it.
    const brisvel::Color32 sky = BGDataFuture.top;
    // The sky shows above the gradient, which covers it from kGradientTop down.
    DrawManager::DrawBackdrop(-100, -1000, width + 100.0f, kGradientTop, sky, sky);
    Room::Draw();
}

RoomDragonIsland::RoomDragonIsland() {
    width = 3300;
    height = 1800;
    waterOffsetY = -100;
    backgroundData = &BGDataDragonIsland;
    arenaData = &DragonIslandData;
    new DragonIsland(this, width / 2.0f, height - 660.0f);
    SetupStartPositions();
}
void RoomDragonIsland::SetupStartPositions() {
    // Both heights follow the room height: with 1800 the fighters start at y 1012 and the ball at
    // 540, 128 and 600 above the island, which is placed at 1800 - 660 = 1140.
    const float h = static_cast<float>(height);
    Starts(this, 1250, 2050, 1450, 1850, h - 660 - 128, 1650, h - 660 - 600);
}

RoomFlatness::RoomFlatness() {
    width = 3000;
    height = 1800;
    backgroundData = &BGDataFlatness;
    arenaData = &FlatnessData;
    Whale* whale = new Whale(this, 1500, 1100);
    whale->xscale = 28;
    whale->yscale = 7;
    Eye* eye = new Eye(this, 900, 1400);
    eye->xscale = eye->yscale = 0.2f;
    // The modulo keeps the frame index inside the sprite's frames: 2 with three or more frames, 0
    // with two. An image speed of 0 holds that frame.
    eye->imageIndex = static_cast<float>(2 % Sprites::sEye.frameCount);
    eye->imageSpeed = 0;
    // Open from the start, looking where the whale turns it; no close pending.
    eye->heldOpen = 1;
    eye->openAlarm = -1;
    SetupStartPositions();
}
void RoomFlatness::SetupStartPositions() { Starts(this, 1100, 1900, 1000, 1800, 972, 1500, 500); }

RoomCavern::RoomCavern() {
    width = 3200;
    height = 2250;
    backgroundData = &BGDataCavern;
    arenaData = &CavernData;
    // Placed at y 2490, past the room height of 2250.
    new CavernSide(this, 1600, 2490);
    CloudGen* clouds = new CloudGen(this, -16, 150);
    clouds->colour = Rgba(251, 240, 194, 255);
    // Five heights of plant rows, each row mirrored about x 1600 (810 and 2386 excepted, which sum
    // to 3196).
    const Point plants[] = {{810, 1510},  {2386, 1510}, {930, 1370},  {1034, 1370}, {2290, 1370},
                            {2135, 1370}, {1290, 1230}, {1378, 1230}, {1735, 1230}, {1865, 1230}};
    for (const Point& p : plants) new Plants(this, p.x, p.y);
    SetupStartPositions();
}
void RoomCavern::SetupStartPositions() { Starts(this, 700, 2500, 796, 2404, 1380, width / 2.0f, 800); }

RoomToadstools::RoomToadstools() {
    width = 3000;
    height = 2000;
    backgroundData = &BGDataToadstools;
    arenaData = &ToadstoolsData;
    // The outer toadstools sit at y 2050, past the room height of 2000. The middle one sits at
    // 2080 and is squeezed to half width and stretched to three times the height.
    new Toadstool(this, 650, 2050);
    new Toadstool(this, 2350, 2050);
    Toadstool* middle = new Toadstool(this, 1500, 2080);
    middle->xscale = 0.5f;
    middle->yscale = 3;
    SetupStartPositions();
}
void RoomToadstools::SetupStartPositions() {
    // The ball starts at the room's centre, (1500, 1000).
    Starts(this, 800, 2200, 704, 2296, 1520, width / 2.0f, height / 2.0f);
}

// Numbers 0 to 7 and 10 choose their rooms. Every other value, 8 and 9 included, gives the Cavern.
Room* MakeRoom(int arena) {
    switch (arena) {
        case 0: return new RoomRuins();
        case 1: return new RoomHollow();
        case 2: return new RoomKami();
        case 3: return new RoomColumn();
        case 4: return new RoomShelves();
        case 5: return new RoomFuture();
        case 6: return new RoomDragonIsland();
        case 7: return new RoomFlatness();
        case 10: return new RoomToadstools();
        default: return new RoomCavern();
    }
}

}  // namespace Drossifax
