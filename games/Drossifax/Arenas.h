// The ten arenas: each sets its size, data records, props and start positions.
#pragma once

#include "games/Drossifax/Room.h"

namespace Drossifax {

extern const BGData BGDataRuins, BGDataHollow, BGDataKami, BGDataColumn, BGDataShelves, BGDataFuture,
    BGDataDragonIsland, BGDataFlatness, BGDataCavern, BGDataToadstools;
extern const ArenaData RuinsData, HollowData, KamiData, ColumnData, ShelvesData, FutureData, DragonIslandData,
    FlatnessData, CavernData, ToadstoolsData;

#define DRX_ROOM(Name)                        \
    class Name : public Room {                \
    public:                                   \
        Name();                               \
        void SetupStartPositions() override;  \
    };
DRX_ROOM(RoomRuins)
DRX_ROOM(RoomHollow)
DRX_ROOM(RoomKami)
DRX_ROOM(RoomColumn)
DRX_ROOM(RoomShelves)
DRX_ROOM(RoomDragonIsland)
DRX_ROOM(RoomFlatness)
DRX_ROOM(RoomCavern)
DRX_ROOM(RoomToadstools)
#undef DRX_ROOM

class RoomFuture : public Room {
public:
    RoomFuture();
    void SetupStartPositions() override;
    // Fills the sky above the gradient first.
    void Draw() override;
};

}  // namespace Drossifax
