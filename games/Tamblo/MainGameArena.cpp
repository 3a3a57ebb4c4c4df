// Building arenas: the built-in table, the user arenas of the save record, the
// random choice among them and the goal segments.
#include <cstddef>

#include "Save.h"
#include "Session.h"
#include "brisvel/util/Random.h"
#include "games/Tamblo/MainGame.h"

namespace Tamblo {

namespace {

// Deletes every element and leaves the list empty, so a second call does nothing.
template <typename T>
void DeleteAll(std::vector<T*>& list) {
    for (T* p : list) delete p;
    list.clear();
}

// A slot counts as used only when its first record is not an end record.
bool SlotUsed(const Common::Save::TambloArenaSlot& slot) { return slot.cells[0].type != 0; }

// A cell of the 64 x 36 field; objects off the grid (damaged save data) are
// not built.
bool OnGrid(int x, int y) { return x >= 0 && x < 64 && y >= 0 && y < 36; }

}  // namespace

// The goals, obstacles and marsh tiles are always cleared, and the starts reset to the defaults. A
// negative number therefore leaves an empty arena. The call always ends by placing the players and
// ball and rebuilding the fillers.
void MainGame::CreateLevel(int number) {
    DeleteAll(team1Goals);
    DeleteAll(team2Goals);
    DeleteAll(obstacles);
    DeleteAll(marshTiles);
    static const Vector2 kStarts[4] = {{257, 57}, {997, 57}, {257, 637}, {997, 637}};
    for (int i = 0; i < 4; ++i) playerStarts[i] = kStarts[i];
    ballStart = Vector2(float(screenSize.X / 2 - 5), float(screenSize.Y / 2 - 5));

    auto build = [this](int type, int x, int y) {
        if (!OnGrid(x, y)) return;
        Vector2 p(float(x * kCellSize), float(y * kCellSize));
        switch (type) {
            case kRecordGoalTeam1: team1Goals.push_back(new Goal(p, 1)); break;
            case kRecordGoalTeam2: team2Goals.push_back(new Goal(p, 2)); break;
            case kRecordObstacle: obstacles.push_back(new Obstacle(p)); break;
            case kRecordMarsh: marshTiles.push_back(new Marshland(p)); break;
            default: break;
        }
    };

    if (number >= 0) {
        if (customArena) {
            // When a game is set, the slot comes from the game's editor slot rather than from the
            // arena number.
            int slot = game ? game->GetLevelEditorSlot() : number - 8;
            // A slot outside the save record builds nothing.
            if (slot >= 0 && slot < Common::Save::kArenaSlotCount) {
                const Common::Save::TambloArenaSlot& s = Common::Save::Get()->arenaSlots[slot];
                for (int p = 0; p < 4; ++p) {
                    // The low byte holds the cell X and the high byte the cell Y. Cell (12, 2)
                    // gives a player start of (237, 37).
                    int cx = s.starts[1 + p] & 0xFF, cy = s.starts[1 + p] >> 8;
                    playerStarts[p] = Vector2(float(cx * 20 - 3), float(cy * 20 - 3));
                }
                int w = ball ? FrameWidth(ball->ballFrame) : 10, h = ball ? FrameHeight(ball->ballFrame) : 10;
                if (w <= 0) w = 10;
                if (h <= 0) h = 10;
                int bx = s.starts[0] & 0xFF, by = s.starts[0] >> 8;
                // The ball is centred in the 20-unit cell after the start cell. For cell (31, 17)
                // and a 10 x 10 ball this gives 31·20 + 20 − 5 = 635 and 17·20 + 20 − 5 = 355.
                ballStart = Vector2(float(bx * 20 + 20 - w / 2), float(by * 20 + 20 - h / 2));
                for (int i = 0; i < Common::Save::kArenaCellCount; ++i) {
                    const auto& c = s.cells[i];
                    if (c.type == kRecordEnd) break;
                    build(c.type, c.position[0], c.position[1]);
                }
            }
        } else if (number < kBuiltInLevelCount) {
            arenaName = kLevelNames[number];
            const LevelData& level = tambloLevels[number];
            // The count is capped at the 160 records a table entry holds, and reading stops early
            // at an end record.
            int count = level.count < kLevelRecordCapacity ? level.count : kLevelRecordCapacity;
            for (int i = 0; i < count; ++i) {
                const LevelRecord& r = level.records[i];
                if (r.type == kRecordEnd) break;
                build(r.type, r.cellX, r.cellY);
            }
        }
    }
    SetPlayersAndBallToStart();
    CreateGoalFillers();
}

void MainGame::CreateRandomLevel() {
    std::vector<int> candidates;
    for (int i = 0; i < kBuiltInLevelCount; ++i) candidates.push_back(i);
    const Common::Save::Game* save = Common::Save::Get();
    for (int k = 0; k < Common::Save::kArenaSlotCount; ++k)
        if (SlotUsed(save->arenaSlots[k])) candidates.push_back(8 + k);
    int n = int(candidates.size());
    // With 10 candidates, a roll of 9 picks candidates[9]: the second used user slot after the
    // eight built-ins.
    int pick = n > 1 ? candidates[size_t(brisvel::rand() % n)] : candidates[0];
    arena = pick;
    // customArena is set before CreateLevel because CreateLevel branches on it. The session
    // receives the pick so that later reads of the arena agree.
    customArena = pick > 7;
    Common::Session::Get()->tambloLevel = pick;
    CreateLevel(pick);
}

void MainGame::CreateGoalFillers() {
    // Fillers are always rebuilt after the goals are rebuilt, so no filler outlives its goal. Each
    // goal gets a 15 x 15 grid of fillers.
    DeleteAll(team1Fillers);
    DeleteAll(team2Fillers);
    for (int team = 1; team <= 2; ++team)
        for (Goal* g : Goals(team))
            for (int j = 0; j < 15; ++j)
                for (int i = 0; i < 15; ++i) Fillers(team).push_back(new GoalFiller(g, Point(i, j), team));
}

}  // namespace Tamblo
