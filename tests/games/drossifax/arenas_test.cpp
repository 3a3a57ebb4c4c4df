// Drossifax's arenas built on their own: class, size and water per id, the water's
// team colours per half, and the terrain: every start stands, the ball starts in free
// air, each half keeps an open drop to the water, invisible solids still collide.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "games/Drossifax/Arenas.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Settings.h"

using namespace Drossifax;

namespace {

// One expected arena per row: `type` is compared with the built room's dynamic type, and `waterY`
// is the offset added to `height` to give the water surface's y (arena 0: 2000 + -200 = 1800).
struct ArenaCase {
    int id;
    const std::type_info& type;
    int width, height, waterY;
    bool stretched;
};

// Ids 8, 9 and 42 all expect RoomCavern, so an id past 10 is expected to build the cavern as well.
const ArenaCase kArenas[] = {
    {0, typeid(RoomRuins), 3000, 2000, -200, false},      {1, typeid(RoomHollow), 3000, 2000, -200, false},
    {2, typeid(RoomKami), 3200, 2250, -100, true},        {3, typeid(RoomColumn), 3000, 2000, -200, false},
    {4, typeid(RoomShelves), 3000, 2000, -200, false},    {5, typeid(RoomFuture), 4400, 2000, -200, false},
    {6, typeid(RoomDragonIsland), 3300, 1800, -100, false}, {7, typeid(RoomFlatness), 3000, 1800, -200, false},
    {8, typeid(RoomCavern), 3200, 2250, -200, false},     {9, typeid(RoomCavern), 3200, 2250, -200, false},
    {10, typeid(RoomToadstools), 3000, 2000, -200, false}, {42, typeid(RoomCavern), 3200, 2250, -200, false},
};

// Objects join the room only on `Process`, so `Objects()` is read after this call; the caller owns
// the room through the returned pointer.
std::unique_ptr<Room> Build(int id) {
    std::unique_ptr<Room> room(MakeRoom(id));
    room->Init();
    room->Process();  // everything joins
    return room;
}

TEST(Arenas, IdsGiveTheirClassSizeAndWater) {
    // BlendIndex is shared global state: the left team gets blend 4 and the right team blend 1, so
    // the two halves' colours differ and can be told apart.
    Constants::BlendIndex[1] = Constants::BlendIndex[3] = 4;  // left team: cyan
    Constants::BlendIndex[2] = Constants::BlendIndex[4] = 1;  // right team: orange
    for (const ArenaCase& c : kArenas) {
        std::unique_ptr<Room> room = Build(c.id);
        EXPECT_EQ(typeid(*room), c.type) << c.id;
        EXPECT_EQ(room->width, c.width) << c.id;
        EXPECT_EQ(room->height, c.height) << c.id;
        EXPECT_EQ(room->waterOffsetY, c.waterY) << c.id;
        EXPECT_EQ(room->stretchBackground, c.stretched) << c.id;
        ASSERT_NE(room->waterFill, nullptr);
        int left = 0, right = 0;
        for (GameObject* o : room->Objects()) {
            if (!(o->kind & kKindWater)) continue;
            // Every water piece's y must sit at the water surface, height plus offset.
            EXPECT_FLOAT_EQ(o->y, float(c.height + c.waterY));
            // Each half shows the team that scores there: the right team on the left.
            if (o->x < c.width / 2.0f) {
                // Left half: blend 1 is the right team's (BlendIndex[2] = 1), because water shows
                // the team that scores there.
                EXPECT_EQ(o->colour, Constants::PlayerBlend[1].main) << c.id << " x " << o->x;
                ++left;
            } else {
                // Right half: blend 4 is the left team's.
                EXPECT_EQ(o->colour, Constants::PlayerBlend[4].main) << c.id << " x " << o->x;
                ++right;
            }
        }
        // Each half needs more than ten water pieces, so a half missing its water fails this
        // check.
        EXPECT_GT(left, 10);
        EXPECT_GT(right, 10) << c.id;
    }
    // Puts the indices back to 0 and 2, so later tests run with those.
    Constants::BlendIndex[1] = Constants::BlendIndex[3] = 0;
    Constants::BlendIndex[2] = Constants::BlendIndex[4] = 2;
}

// Whether any solid prop's shape covers the world pixel.
bool SolidAt(Room& room, int x, int y) {
    // Scans every object for each pixel queried, so the callers' sampling grids keep the number of
    // queries down.
    for (GameObject* o : room.Objects())
        if ((o->kind & kKindSolid) && o->GetSprite() && o->SpritePointIsSolid(x, y)) return true;
    return false;
}

TEST(Arenas, StartsStandBallFloatsAndEachHalfDropsToWater) {
    for (const ArenaCase& c : kArenas) {
        std::unique_ptr<Room> room = Build(c.id);
        for (int slot = 0; slot < 4; ++slot) {
            const float x = room->start[slot].x, y = room->start[slot].y;
            // Ground: a strip 32 wide, 128 to 136 pixels below the start point, must touch a
            // solid; `CollisionRectangle` returns nullptr when nothing is met.
            EXPECT_NE(room->CollisionRectangle(x - 16, y + 128, x + 16, y + 136, kKindSolid, nullptr), nullptr)
                << "arena " << c.id << " slot " << slot << " has no ground";
            // Body: a box 60 wide from the start point down 124 pixels must touch nothing.
            EXPECT_EQ(room->CollisionRectangle(x - 30, y, x + 30, y + 124, kKindSolid, nullptr), nullptr)
                << "arena " << c.id << " slot " << slot << " stands inside terrain";
        }
        const float bx = room->ballStart.x, by = room->ballStart.y;
        EXPECT_EQ(room->CollisionRectangle(bx - 40, by - 40, bx + 40, by + 40, kKindSolid, nullptr), nullptr)
            << "arena " << c.id << " ball start";
        // A 60-pixel-wide shaft from the ball's height down to the water somewhere in
        // each half, tested by columns of points.
        const float water = float(room->height + room->waterOffsetY);
        bool open[2] = {false, false};
        // Columns every 20 pixels, 40 in from each side. Each column tries 11 offsets from -30 to
        // +30 and rows every 3 pixels, from the ball's height down to the water, and stops at the
        // first solid pixel.
        for (int x = 40; x < room->width - 40; x += 20) {
            bool blocked = false;
            for (int dx = -30; dx <= 30 && !blocked; dx += 6)
                for (int y = int(by); y < int(water) && !blocked; y += 3) blocked = SolidAt(*room, x + dx, y);
            if (!blocked)
                open[x < room->width / 2.0f ? 0 : 1] = true;
        }
        EXPECT_TRUE(open[0] && open[1]) << "arena " << c.id;
    }
}

TEST(Arenas, TerrainIsMirrorSymmetric) {
    for (const ArenaCase& c : kArenas) {
        std::unique_ptr<Room> room = Build(c.id);
        int mismatches = 0;
        // Samples a grid every 50 pixels from (7, 7) over the left half against its mirror point:
        // width 3000 maps x = 7 to 2992.
        for (int y = 7; y < room->height; y += 50)
            for (int x = 7; x < room->width / 2; x += 50) {
                const int mx = room->width - 1 - x;
                if (SolidAt(*room, x, y) == SolidAt(*room, mx, y)) continue;
                // Shapes scaled up mirror about their origin to within a scaled pixel.
                bool near = false;
                // Tolerates a difference if shifting either point by up to 100 pixels, in steps of
                // 2, makes the two samples agree.
                for (int d = -100; d <= 100 && !near; d += 2)
                    near = SolidAt(*room, x + d, y) == SolidAt(*room, mx, y) ||
                           SolidAt(*room, x, y) == SolidAt(*room, mx + d, y);
                if (!near) ++mismatches;
                EXPECT_TRUE(near) << "arena " << c.id << " at " << x << "," << y;
            }
        EXPECT_EQ(mismatches, 0) << c.id;
    }
}

TEST(Arenas, ColumnsInvisibleSolidsCollide) {
    std::unique_ptr<Room> room = Build(3);
    int invisible = 0;
    for (GameObject* o : room->Objects())
        if ((o->kind & kKindSolid) && o->alpha == 0) {
            ++invisible;
            // The probe sits 20 pixels below the solid's origin and carries the same sprite, so
            // the collision pass must return that very solid even though its alpha is 0.
            Solid probe(nullptr, o->x, o->y + 20);
            probe.SetSprite(o->GetSprite());
            probe.room = room.get();
            EXPECT_EQ(room->CollisionTest(&probe, kKindSolid), o);
        }
    // Arena 3 is expected to hold exactly two invisible solids.
    EXPECT_EQ(invisible, 2);
}

TEST(Arenas, FutureHasNoBackgroundPicture) {
    std::unique_ptr<Room> room = Build(5);
    ASSERT_NE(room->backgroundData, nullptr);
    // Arena 5 keeps background data but has no frame in it and no current frame.
    EXPECT_EQ(room->backgroundData->frame, nullptr);
    EXPECT_EQ(room->backgroundFrame, nullptr);
}

}  // namespace
