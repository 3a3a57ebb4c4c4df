// The arena editor's undo list, its drawing, and loading and writing its
// arena slot of the save record.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Save.h"
#include "Session.h"
#include "brisvel/kernel/Kernel.h"
#include "games/Tamblo/LevelBuilder.h"
#include "games/Tamblo/MainGame.h"
#include "games/Tamblo/Objects.h"
#include "games/Tamblo/SpriteBatch.h"

namespace Tamblo {

namespace {

// The slot the editor works on, or null when the session's word names none.
Common::Save::TambloArenaSlot* EditorSlot(const MainGame* match) {
    // match->game's editor slot is used when a game exists, otherwise the session's level word.
    // Numbers outside the save record's slots give null.
    int slot = match->game ? match->game->GetLevelEditorSlot() : Common::Session::Get()->tambloLevel;
    if (slot < 0 || slot >= Common::Save::kArenaSlotCount) return nullptr;
    return &Common::Save::Get()->arenaSlots[slot];
}

// The same number without the range check, used only in log messages.
int EditorSlotNumber(const MainGame* match) {
    return match->game ? match->game->GetLevelEditorSlot() : Common::Session::Get()->tambloLevel;
}

// The low byte is the column and the high byte the row, each times 20 pixels: 0x0305 gives (100,
// 60).
Vector2 CellOf(brisvel::u16 start) { return Vector2(float((start & 0xFF) * 20), float((start >> 8) * 20)); }

}  // namespace

// ----------------------------------------------------------------------- undo

void LevelBuilder::UndoLogic() {
    // Pressing X undoes once at once. A second undo comes 30 steps later, and then one every step
    // while X stays held, because the counter keeps falling below 1.
    if (ButtonXHeld()) {
        if (!xLatch) {
            Undo(editArea);
        } else if (--undoRepeatCounter < 1) {
            Undo(editArea);
        }
        xLatch = true;
    } else {
        xLatch = false;
        undoRepeatCounter = 30;
    }
}

void LevelBuilder::Undo(Rectangle) {
    // xLatch is still false during the press-step call, so the sound plays once per press, even
    // with nothing to undo.
    if (!xLatch) match->Sound(kSndThrow2).Play(0.5f);
    if (undoList.empty()) return;
    Vector3 e = undoList.back();
    int k = int(e.Z);
    // Removes only the first object in the list that sits exactly at the entry's position.
    auto take = [&](auto& list, auto position) {
        for (size_t i = 0; i < list.size(); ++i) {
            Vector2 p = position(list[i]);
            if (p.X == e.X && p.Y == e.Y) {
                delete list[i];
                list.erase(list.begin() + long(i));
                return;
            }
        }
    };
    switch (k) {
        case kGoalTeam1: take(team1Goals, [](const Goal* g) { return Vector2(g->X, g->Y); }); break;
        case kGoalTeam2: take(team2Goals, [](const Goal* g) { return Vector2(g->X, g->Y); }); break;
        case kObstacle: take(obstacles, [](const Obstacle* o) { return o->position; }); break;
        case kMarsh: take(marshTiles, [](const Marshland* m) { return m->position; }); break;
        default:
            if (k >= kPlayer1 && k <= kBall) {
                // Back to the newest earlier placement of the same player or
                // ball, else to its default start.
                Vector2* target = k == kBall ? &ballPosition : &players[k - kPlayer1];
                bool found = false;
                // Starting at size - 1 and testing i-- > 0 visits indexes size - 2 down to 0,
                // skipping the entry being undone. With three entries it checks 1 and then 0.
                for (size_t i = undoList.size() - 1; i-- > 0;) {
                    if (int(undoList[i].Z) == k) {
                        *target = Vector2(undoList[i].X, undoList[i].Y);
                        found = true;
                        break;
                    }
                }
                if (!found) PutPlayerOrBallInOriginalPosition(k);
            }
            break;
    }
    // An entry whose object is gone is dropped as well.
    undoList.pop_back();
}

// Every matching entry is erased, not just the newest. The index advances only past kept entries.
void LevelBuilder::RemoveObjectFromUndoList(int k, float x, float y) {
    for (size_t i = 0; i < undoList.size();) {
        const Vector3& e = undoList[i];
        if (int(e.Z) == k && e.X == x && e.Y == y) undoList.erase(undoList.begin() + long(i));
        else ++i;
    }
}

void LevelBuilder::TrimObjectList() {
    // Only at capacity is anything dropped, and only the oldest player or ball entry; goal,
    // obstacle and marsh entries are never trimmed.
    if (undoList.size() < size_t(kUndoCapacity)) return;
    for (size_t i = 0; i < undoList.size(); ++i) {
        int k = int(undoList[i].Z);
        if (k >= kPlayer1 && k <= kBall) {
            undoList.erase(undoList.begin() + long(i));
            return;
        }
    }
    brisvel::Kernel_Log("Tried to trim a player/ball position from the undo list, but couldn't find anything");
}

// -------------------------------------------------------------------- drawing

void LevelBuilder::DrawBackground() {
    // Two-pixel lines are centred on each 20-pixel boundary, stopping short of the far edges; a
    // 720-high area gets rows for k = 1 to 35. The thicker 4-pixel lines mark the centre.
    int w = editArea.Width, h = editArea.Height;
    for (int k = 1; 20 * k < h - 2; ++k)
        SpriteBatch::Draw(lineFrame, Rectangle(0.0f, float(20 * k - 1), w, 2), gridColour);
    for (int k = 1; 20 * k < w - 2; ++k)
        SpriteBatch::Draw(lineFrame, Rectangle(float(20 * k - 1), 0.0f, 2, h), gridColour);
    SpriteBatch::Draw(lineFrame, Rectangle(0.0f, float(h / 2 - 2), w, 4), gridColour);
    SpriteBatch::Draw(lineFrame, Rectangle(float(w / 2 - 2), 0.0f, 4, h), gridColour);
}

// Everything is drawn in list order over the grid, so marsh tiles cover obstacles and the cursor
// is drawn over all of it.
void LevelBuilder::Draw() {
    DrawBackground();
    for (Goal* g : team1Goals) SpriteBatch::Draw(goalFrame, Vector2(g->X, g->Y), team1GoalColour);
    for (Goal* g : team2Goals) SpriteBatch::Draw(goalFrame, Vector2(g->X, g->Y), team2GoalColour);
    for (Obstacle* o : obstacles) SpriteBatch::Draw(o->frame, o->position, o->colour);
    for (Marshland* m : marshTiles) SpriteBatch::Draw(m->frame, m->position, m->colour);
    for (int p = 0; p < 4; ++p) SpriteBatch::Draw(playerFrames[p], players[p], Rgba(255, 255, 255, 255));
    SpriteBatch::Draw(ballFrame, ballPosition, Rgba(0, 0, 0, 255));

    const SpriteFrame* frame;
    Vector2 at = cursor;
    brisvel::Color32 colour;
    switch (kind) {
        case kGoalTeam1: frame = goalFrame, colour = team1CursorColour; break;
        case kGoalTeam2: frame = goalFrame, colour = team2CursorColour; break;
        case kObstacle: frame = obstacleFrame, colour = objectCursorColour; break;
        case kMarsh: frame = marshFrame, colour = objectCursorColour; break;
        case kBall:
            frame = ballCursorFrame, colour = objectCursorColour;
            at = Vector2(cursor.X + ballOffset.X, cursor.Y + ballOffset.Y);
            break;
        default:
            // The mask keeps the index within the four frames.
            frame = playerFrames[(kind - kPlayer1) & 3], colour = playerCursorColour;
            at = Vector2(cursor.X + playerOffset.X, cursor.Y + playerOffset.Y);
            break;
    }
    // The red flash lasts blockedCounter Draw calls, with one taken off per call.
    if (blockedCounter >= 1) {
        --blockedCounter;
        colour = blockedColour;
    }
    SpriteBatch::Draw(frame, at, colour);
}

// ------------------------------------------------------------ load and write

void LevelBuilder::LoadLevel() {
    const Common::Save::TambloArenaSlot* slot = EditorSlot(match);
    // Without a slot, the name and icon are cleared, but the lists and positions are left as they
    // were.
    if (!slot) {
        // No slot of the save record: an empty arena, which cannot be saved.
        brisvel::Kernel_Log("Arena editor: no arena slot %d; starting an empty arena", EditorSlotNumber(match));
        icon = 0;
        name.clear();
        return;
    }
    icon = slot->icon;
    // The stored name is 16 bytes that may have no terminator, so it is copied into a buffer with
    // one.
    char text[17];
    std::memcpy(text, slot->name, 16);
    text[16] = '\0';
    name = text;
    // A slot counts as used when its first cell is not kCellUnused.
    bool used = slot->cells[0].type != Common::Save::kCellUnused;
    if (name.empty() && !used) {
        char label[24];  // room for any int
        // An unused, unnamed slot gets a label numbered from 1, so slot 0 reads "ARENA 1".
        std::snprintf(label, sizeof(label), "ARENA %d", EditorSlotNumber(match) + 1);
        name = label;
    }
    if (!used) return;
    for (int p = 0; p < 4; ++p) {
        // starts[0] holds the ball and starts[1] to starts[4] the players. Adding the offsets
        // turns cells back into sprite corners, the reverse of what OutputToCode subtracts.
        Vector2 c = CellOf(slot->starts[1 + p]);
        players[p] = Vector2(c.X + playerOffset.X, c.Y + playerOffset.Y);
    }
    Vector2 b = CellOf(slot->starts[0]);
    ballPosition = Vector2(b.X + ballOffset.X, b.Y + ballOffset.Y);
    for (int i = 0; i < Common::Save::kArenaCellCount; ++i) {
        const Common::Save::TambloArenaSlot::Cell& c = slot->cells[i];
        // The first unused cell ends the stored list.
        if (c.type == Common::Save::kCellUnused) break;
        Vector2 p(float(c.position[0] * 20), float(c.position[1] * 20));
        switch (c.type) {
            case Common::Save::kCellGoalTeam1: team1Goals.push_back(new Goal(p, 1)); break;
            case Common::Save::kCellGoalTeam2: team2Goals.push_back(new Goal(p, 2)); break;
            case Common::Save::kCellObstacle: obstacles.push_back(new Obstacle(p)); break;
            case Common::Save::kCellMarsh: marshTiles.push_back(new Marshland(p)); break;
            default: break;
        }
    }
}

bool LevelBuilder::OutputToCode() {
    Common::Save::TambloArenaSlot* slot = EditorSlot(match);
    if (!slot) {
        brisvel::Kernel_Log("Arena editor: no arena slot %d; the arena is not saved", EditorSlotNumber(match));
        return false;
    }
    // The name is cut to 16 bytes and zero-padded.
    std::memset(slot->name, 0, sizeof(slot->name));
    std::memcpy(slot->name, name.data(), name.size() < 16 ? name.size() : 16);
    slot->nameEnd = 0;
    slot->icon = brisvel::u8(icon);
    int count = 0, left = 0;
    // Cells fill in the order team 1 goals, team 2 goals, obstacles, marsh. Objects beyond
    // kArenaCellCount are only counted, so marsh tiles are the first to be left out.
    auto put = [&](int type, Vector2 p) {
        if (count >= Common::Save::kArenaCellCount) {
            ++left;
            return;
        }
        Position cell = TambloGame::GetPosition(p);
        Common::Save::TambloArenaSlot::Cell& c = slot->cells[count++];
        c.type = brisvel::u8(type);
        c.position[0] = brisvel::u8(cell & 0xFF);
        c.position[1] = brisvel::u8(cell >> 8);
    };
    for (Goal* g : team1Goals) put(Common::Save::kCellGoalTeam1, Vector2(g->X, g->Y));
    for (Goal* g : team2Goals) put(Common::Save::kCellGoalTeam2, Vector2(g->X, g->Y));
    for (Obstacle* o : obstacles) put(Common::Save::kCellObstacle, o->position);
    for (Marshland* m : marshTiles) put(Common::Save::kCellMarsh, m->position);
    if (left > 0)
        brisvel::Kernel_Log("Arena editor: the slot holds %d records; %d objects were left out",
                            int(Common::Save::kArenaCellCount), left);
    // Marking the remaining cells unused keeps a longer arena saved earlier from reappearing in
    // LoadLevel.
    for (int i = count; i < Common::Save::kArenaCellCount; ++i) slot->cells[i].type = Common::Save::kCellUnused;
    // Sprite corners are turned back into cursor positions before packing: the ball loses its
    // offset, and the players gain 3 on each axis.
    slot->starts[0] = TambloGame::GetPosition(Vector2(ballPosition.X - ballOffset.X, ballPosition.Y - ballOffset.Y));
    for (int p = 0; p < 4; ++p)
        slot->starts[1 + p] = TambloGame::GetPosition(Vector2(players[p].X + 3.0f, players[p].Y + 3.0f));
    Common::Save::Save();
    // The slot in memory stays written even when the file write fails and this returns false.
    return Common::Save::LastSaveWritten();
}

}  // namespace Tamblo
