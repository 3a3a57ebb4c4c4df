// The arena editor's controls: entry, the step with its pause menu and
// pop-ups, cursor motion with key repeat, kind scrolling, and the placement
// and deletion rules.
#include "games/Tamblo/LevelBuilder.h"

#include <cmath>
#include <cstring>

#include "Input.h"
#include "PopUp.h"
#include "Save.h"
#include "Session.h"
#include "brisvel/kernel/Kernel.h"
#include "games/Tamblo/MainGame.h"
#include "games/Tamblo/Objects.h"
#include "games/Tamblo/SpriteBatch.h"
#include "menu/Menu.h"

namespace Tamblo {

namespace {

// Default top-left corners of the four player sprites, indexed by kind minus kPlayer1. The
// constructor, EnterLevelBuilder and PutPlayerOrBallInOriginalPosition all reset players from this
// table.
const Vector2 kPlayerStarts[4] = {{257, 57}, {997, 57}, {257, 637}, {997, 637}};
// The pad slot of the keyboard in the shared input.
constexpr int kKeyboardPad = 7;

// Deletes each object and then empties the list. A second call therefore finds nothing to delete,
// which is what happens when the destructor runs after QuitWithoutSaving.
template <typename T>
void DeleteAll(std::vector<T*>& list) {
    for (T* p : list) delete p;
    list.clear();
}

// Moves the alpha of c by by, up or down, and leaves the colour channels as they are.
brisvel::Color32 AddAlpha(brisvel::Color32 c, int by) { return WithAlpha(c, AlphaOf(c) + by); }

// These overloads let the generic sweep in DeleteLogic read the position of each list's element
// type. Goals keep separate X and Y fields, while obstacles and marsh tiles keep a Vector2.
Vector2 PositionOf(const Goal* g) { return Vector2(g->X, g->Y); }
Vector2 PositionOf(const Obstacle* o) { return o->position; }
Vector2 PositionOf(const Marshland* m) { return m->position; }

// Truncates the corner toward zero before sizing the rectangle, so a player at (254.0, 54.0) gives
// (254, 54, 26, 26).
Rectangle Whole(Vector2 p, int w, int h) { return Rectangle(std::trunc(p.X), std::trunc(p.Y), w, h); }

}  // namespace

LevelBuilder::LevelBuilder(MainGame* m, int number) : match(m), playerNumber(number) {
    undoList.reserve(kUndoCapacity);
    static const char* const kPlayerFrames[4] = {"Images/Human1Image26x26", "Images/Human2Image26x26",
                                                 "Images/Human3Image26x26", "Images/Human4Image26x26"};
    for (int i = 0; i < 4; ++i) {
        playerFrames[i] = match->LoadTexture(kPlayerFrames[i]);
        players[i] = kPlayerStarts[i];
    }
    goalFrame = match->LoadTexture("Images/Square120x120");
    obstacleFrame = match->LoadTexture("Images/Square20x20");
    marshFrame = match->LoadTexture("Images/Marshland40x40");
    ballFrame = match->LoadTexture("Images/Ball");
    ballCursorFrame = match->LoadTexture("Images/Square10x10");
    lineFrame = match->LoadTexture("Images/Square1x1");
    // Centres the ball in a 40-pixel cell: a 10 by 10 frame gives an offset of (15, 15). A frame
    // reporting no width or height is treated as 10.
    int bw = FrameWidth(ballFrame) > 0 ? FrameWidth(ballFrame) : 10;
    int bh = FrameHeight(ballFrame) > 0 ? FrameHeight(ballFrame) : 10;
    ballOffset = Vector2(float(20 - bw / 2), float(20 - bh / 2));
    gridColour = Rgba(238, 238, 241, 255);
    pulseColour = Rgba(0, 0, 0, 150);
    playerCursorColour = Rgba(255, 255, 255, 230);
    objectCursorColour = Rgba(100, 100, 100, 230);
    team1GoalColour = match->colours.GoalColour(1);
    team2GoalColour = match->colours.GoalColour(2);
    // Cursor colours start at alpha 150 and are then moved up and down by Pulse.
    team1CursorColour = WithAlpha(team1GoalColour, 150);
    team2CursorColour = WithAlpha(team2GoalColour, 150);
    blockedColour = match->colours.red100;
}

LevelBuilder::~LevelBuilder() {
    DeleteAll(team1Goals);
    DeleteAll(team2Goals);
    DeleteAll(obstacles);
    DeleteAll(marshTiles);
}

// The lists are emptied here, so the destructor later has nothing left to free.
void LevelBuilder::QuitWithoutSaving() {
    DeleteAll(team1Goals);
    DeleteAll(team2Goals);
    DeleteAll(obstacles);
    DeleteAll(marshTiles);
    match->leave = true;
}

// Any word above 7 falls back to controller 0.
int LevelBuilder::ConfirmingController() {
    brisvel::u32 word = Common::Session::Get()->confirmingController[0];
    return word <= 7 ? int(word) : 0;
}

// Only pads 0 to 3 are read, so the keyboard's slot 7 reads pad 3 (7 % 4), and controller 5 reads
// pad 1.
GamePadState LevelBuilder::GetGamePadState() const { return GamePad::GetState(ConfirmingController() % 4); }

// The d-pad gives ±1 on each axis; when both opposite directions are held, right and down win
// because they are assigned last. A nonzero stick axis then overrides the d-pad. Stick Y is
// negated because screen Y grows downward.
Vector2 LevelBuilder::direction() const {
    Vector2 d;
    if (pad.buttons[GamePadState::kPadLeft]) d.X = -1.0f;
    if (pad.buttons[GamePadState::kPadRight]) d.X = 1.0f;
    if (pad.buttons[GamePadState::kPadUp]) d.Y = -1.0f;
    if (pad.buttons[GamePadState::kPadDown]) d.Y = 1.0f;
    if (pad.leftX != 0.0f) d.X = pad.leftX;
    if (pad.leftY != 0.0f) d.Y = -pad.leftY;
    return d;
}

bool LevelBuilder::Paused() const { return match->paused; }

// Side in pixels of the square the current kind occupies. Player kinds (5 to 8) fall to the
// default of 20.
int LevelBuilder::Footprint() const {
    switch (kind) {
        case kGoalTeam1:
        case kGoalTeam2: return 120;
        case kMarsh:
        case kBall: return 40;
        default: return 20;
    }
}

// editArea has to be set before the ball reset, because the ball's default spot is taken from its
// size. LoadLevel may then replace the default players and ball with those stored in the slot.
void LevelBuilder::EnterLevelBuilder(Rectangle bounds) {
    editArea = Rectangle(0.0f, 0.0f, bounds.Width, bounds.Height);
    for (int i = 0; i < 4; ++i) players[i] = kPlayerStarts[i];
    PutPlayerOrBallInOriginalPosition(kBall);
    LoadLevel();
    // Keeps a Start press still held from the menu from pausing at once; Editing clears the latch
    // once Start is released.
    startLatch = true;
    pausingPad = ConfirmingController();
    // The first entry ever opens the instructions paused. PauseMenu sets the save flag when they
    // close, so later entries skip them.
    if (Common::Save::Get()->tambloFlagB == 0) {
        OpenPopUp(Common::PopUp::kTypeInstructions);
        instructionsAtEntry = true;
        match->paused = true;
    } else {
        instructionsAtEntry = false;
    }
}

// Moves every cursor alpha by 1 per step. The pulse colour falls from 150 to 49, rises to 151 and
// turns back again; the other cursors move by the same amounts, so they keep their offset from it.
void LevelBuilder::Pulse() {
    int by = pulseRising ? 1 : -1;
    pulseColour = AddAlpha(pulseColour, by);
    playerCursorColour = AddAlpha(playerCursorColour, by);
    objectCursorColour = AddAlpha(objectCursorColour, by);
    team1CursorColour = AddAlpha(team1CursorColour, by);
    team2CursorColour = AddAlpha(team2CursorColour, by);
    if (!pulseRising && AlphaOf(pulseColour) < 50) pulseRising = true;
    else if (pulseRising && AlphaOf(pulseColour) > 150) pulseRising = false;
}

void LevelBuilder::Update(Rectangle bounds, float dt) {
    Pulse();
    editArea = Rectangle(0.0f, 0.0f, bounds.Width, bounds.Height);
    // The pad is sampled once per step, so every piece of logic in the step sees the same
    // snapshot.
    pad = GetGamePadState();
    if (!Paused()) {
        // inputGuard is set on every paused step and cleared only on an unpaused step with both A
        // and B released. The A or B press that closed a pop-up therefore neither places nor
        // deletes.
        if (inputGuard) inputGuard = ButtonAHeld() || ButtonBHeld();
        Editing();
    } else {
        inputGuard = true;
        PauseMenu(dt);
    }
}

// A pause comes from Start on the confirming pad, or from the pause button on pads 0 to 3 or the
// keyboard. The pause button is only checked when no press has been used this frame. The editing
// logic below still runs in the step that pauses.
void LevelBuilder::Editing() {
    if (!startLatch) {
        int by = -1;
        if (pad.buttons[GamePadState::kStart]) {
            by = ConfirmingController();
        } else if (!match->framePressUsed) {
            // Pads 0 to 3, and the keyboard, which can reach the editor alone.
            static const int kPads[5] = {0, 1, 2, 3, kKeyboardPad};
            for (int p : kPads) {
                if (Common::Input::ButtonPressed(p, Common::Input::kButtonPause)) {
                    by = p;
                    break;
                }
            }
        }
        // by stays -1 when nothing asked for a pause. Otherwise it records which pad opens the
        // pop-ups.
        if (by >= 0) {
            pausingPad = by;
            match->paused = true;
            match->framePressUsed = true;
            startLatch = true;
        }
    }
    // The latch stays set while Start is held, so holding Start pauses only once.
    if (startLatch && !pad.buttons[GamePadState::kStart]) startLatch = false;
    PlaceObjectLogic();
    UndoLogic();
    ScrollThroughObjectsLogic();
    MoveObjectLogic();
    DeleteLogic();
}

// Any open pop-up is freed first, so at most one exists. The frame's press is marked used so the
// new pop-up does not react to the press that opened it.
void LevelBuilder::OpenPopUp(int type) {
    delete match->popUp;
    auto* p = new Common::PopUp::PopUp(Common::PopUp::Type(type), pausingPad, nullptr);
    match->popUp = p;
    match->framePressUsed = true;
    if (type == Common::PopUp::kTypeSaveYourLevel) {
        p->icon = icon;
        // strncpy does not terminate a source that fills the buffer, so the last byte is set
        // explicitly; names longer than kLevelNameSize - 1 are cut.
        std::strncpy(p->levelName, name.c_str(), Common::PopUp::kLevelNameSize - 1);
        p->levelName[Common::PopUp::kLevelNameSize - 1] = '\0';
    } else if (type == Common::PopUp::kTypeSelectAnIcon) {
        p->selected = icon;
    }
}

void LevelBuilder::PauseMenu(float dt) {
    using namespace Common::PopUp;
    // The first paused step only opens the pause menu; the pop-up starts updating on a later step.
    if (!match->popUp) {
        OpenPopUp(kTypeEditorPaused);
        return;
    }
    // A press belongs to its frame: a pop-up opened or closed in this frame
    // waits for the next one.
    if (match->framePressUsed) return;
    int r = match->popUp->Update(dt);
    if (r == kResultOpen) return;
    int type = match->popUp->type;
    // The typed name is copied out before the pop-up is freed.
    if (type == kTypeSaveYourLevel) name = match->popUp->levelName;
    delete match->popUp;
    match->popUp = nullptr;
    match->framePressUsed = true;
    if (match->game) match->game->keepStepping = false;

    // The first rule that matches ends the step.
    if (instructionsAtEntry) {
        instructionsAtEntry = false;
        match->paused = false;
        Common::Save::Get()->tambloFlagB = 1;
        Common::Save::Save();
        return;
    }
    if (type == kTypeSelectAnIcon) {
        // Backing out of the icon list keeps the old icon; either way the save pop-up reopens with
        // the icon option selected.
        if (r != kResultIconBack) icon = r;
        if (match->game) match->game->keepStepping = true;
        OpenPopUp(kTypeSaveYourLevel);
        match->popUp->SetSelection(kOptionSelectAnIcon);
        return;
    }
    switch (r) {
        case kOptionResume:
            // Resume from the pause menu unpauses; Resume from any other pop-up returns to the
            // pause menu.
            if (type == kTypeEditorPaused) match->paused = false;
            else OpenPopUp(kTypeEditorPaused);
            break;
        case kOptionInstructions: OpenPopUp(kTypeInstructions); break;
        case kOptionSave:
            if (type == kTypeSaveYourLevel) {
                if (OutputToCode()) {
                    match->leave = true;
                    Menu::SetStartScreen(Menu::kStartGamePage);
                } else {
                    // The arena is not on disk: the editor stays open, says so
                    // and goes back to its pause menu.
                    OpenPopUp(kTypeNotEnoughSpace);
                }
            } else if (type == kTypeEditorPaused) {
                // An arena needs at least one goal for each team before the save pop-up is
                // offered.
                if (team1Goals.empty() || team2Goals.empty()) {
                    OpenPopUp(kTypeInvalidLevel);
                } else {
                    if (match->game) match->game->keepStepping = true;
                    OpenPopUp(kTypeSaveYourLevel);
                }
            }
            break;
        case kOptionQuit: OpenPopUp(kTypeQuitLevelBuilder); break;
        // Yes leaves the editor for the start-game page without writing the slot.
        case kOptionYes:
            match->leave = true;
            Menu::SetStartScreen(Menu::kStartGamePage);
            break;
        case kOptionNo: OpenPopUp(kTypeEditorPaused); break;
        case kOptionSelectAnIcon: OpenPopUp(kTypeSelectAnIcon); break;
        default: break;
    }
}

// The cursor cell is truncated to whole pixels and sized per kind. Goals are blocked only by goals
// of either team. Obstacles are blocked by obstacles or players, marsh tiles only by marsh, and
// the ball never. A player is tested as a 26-pixel square shifted by playerOffset, so a cursor at
// (100, 100) tests (97, 97, 26, 26) against obstacles and all four players.
bool LevelBuilder::InAnOkaySpot() {
    Rectangle test(std::trunc(cursor.X), std::trunc(cursor.Y), 20, 20);
    auto onPlayer = [&](const Rectangle& r) {
        for (const Vector2& p : players)
            if (r.Intersects(Whole(p, 26, 26))) return true;
        return false;
    };
    auto onObstacle = [&](const Rectangle& r) {
        for (Obstacle* o : obstacles)
            if (r.Intersects(o->collisionRectangle())) return true;
        return false;
    };
    switch (kind) {
        case kGoalTeam1:
        case kGoalTeam2:
            test.Width = test.Height = 120;
            for (Goal* g : team1Goals)
                if (test.Intersects(g->collisionRectangle())) return false;
            for (Goal* g : team2Goals)
                if (test.Intersects(g->collisionRectangle())) return false;
            return true;
        case kObstacle: return !onObstacle(test) && !onPlayer(test);
        case kMarsh:
            test.Width = test.Height = 40;
            for (Marshland* t : marshTiles)
                if (test.Intersects(t->collisionRectangle())) return false;
            return true;
        case kBall: return true;
        default:
            // Kinds 5 to 8 are the only ones that reach this point; any value outside that range
            // is accepted as free.
            if (kind < kPlayer1 || kind > kPlayer4) return true;
            test = Rectangle(test.X + playerOffset.X, test.Y + playerOffset.Y, 26, 26);
            return !onObstacle(test) && !onPlayer(test);
    }
}

// The cursor is moved first and clamped afterwards, so a move past an edge stops at the edge
// rather than being refused. Player kinds stay 20 pixels from the left and top and 40 from the
// right and bottom. Other kinds keep their whole footprint inside: in a 1280-wide area a goal's x
// stays between 0 and 1160.
void LevelBuilder::MoveIfAllowed(Vector2 delta) {
    cursor.X += delta.X;
    cursor.Y += delta.Y;
    float left = editArea.X, top = editArea.Y;
    float minX, maxX, minY, maxY;
    if (kind >= kPlayer1 && kind <= kPlayer4) {
        minX = left + 20.0f;
        maxX = left + float(editArea.Width) - 40.0f;
        minY = top + 20.0f;
        maxY = top + float(editArea.Height) - 40.0f;
    } else {
        float s = float(Footprint());
        minX = left;
        maxX = left + float(editArea.Width) - s;
        minY = top;
        maxY = top + float(editArea.Height) - s;
    }
    if (cursor.X < minX) cursor.X = minX;
    if (cursor.X > maxX) cursor.X = maxX;
    if (cursor.Y < minY) cursor.Y = minY;
    if (cursor.Y > maxY) cursor.Y = maxY;
}

// Returns true only when the position actually changed, which lets DeleteLogic count a player or
// ball already at its start as nothing removed. The ball's default is the area centre less 5 on
// each axis, so a 1280 by 720 area gives (635, 355). Any other kind returns false and changes
// nothing.
bool LevelBuilder::PutPlayerOrBallInOriginalPosition(int k) {
    Vector2 target;
    Vector2* slot;
    if (k >= kPlayer1 && k <= kPlayer4) {
        slot = &players[k - kPlayer1];
        target = kPlayerStarts[k - kPlayer1];
    } else if (k == kBall) {
        slot = &ballPosition;
        target = Vector2(std::trunc(editArea.X + float(editArea.Width / 2) - 5.0f), float(editArea.Height / 2 - 5));
    } else {
        return false;
    }
    bool changed = slot->X != target.X || slot->Y != target.Y;
    *slot = target;
    return changed;
}

void LevelBuilder::PlaceObjectLogic() {
    if (inputGuard) return;
    if (!ButtonAHeld()) {
        aLatch = false;
        return;
    }
    // first is true only on the step A goes down; aLatch stays set while A is held, even when the
    // spot is blocked.
    bool first = !aLatch;
    aLatch = true;
    if (!InAnOkaySpot()) {
        if (first) {
            // The blocked flash and sound come only on the press, not on every held step.
            blockedCounter = blockedLength;
            match->Sound(kSndCantPlace).Play(0.5f);
        }
        return;
    }
    Vector2 playerAt(cursor.X + playerOffset.X, cursor.Y + playerOffset.Y);
    Vector2 ballAt(cursor.X + ballOffset.X, cursor.Y + ballOffset.Y);
    // Goals, obstacles and marsh (kinds up to kMarsh) are placed on every held step the spot is
    // free, so dragging with A held paints one undo entry per object. A player or ball records a
    // single undo entry on the press, trimming the list first when it is full, yet keeps following
    // the cursor while A is held.
    if (kind <= kMarsh) {
        undoList.push_back(Vector3(cursor.X, cursor.Y, float(kind)));
    } else if (first) {
        TrimObjectList();
        Vector2 at = kind == kBall ? ballAt : playerAt;
        undoList.push_back(Vector3(at.X, at.Y, float(kind)));
    }
    if (first) match->Sound(kSndWallHit1).Play(0.5f);
    switch (kind) {
        case kGoalTeam1: team1Goals.push_back(new Goal(cursor, 1)); break;
        case kGoalTeam2: team2Goals.push_back(new Goal(cursor, 2)); break;
        case kObstacle: obstacles.push_back(new Obstacle(cursor)); break;
        case kMarsh: marshTiles.push_back(new Marshland(cursor)); break;
        case kBall: ballPosition = ballAt; break;
        default: players[kind - kPlayer1] = playerAt; break;
    }
}

// The area is inset by one pixel on each side, so objects that only touch its edge survive; an
// obstacle cursor at (100, 100) sweeps (101, 101, 18, 18). The ball kind sweeps 20 pixels even
// though its footprint is 40. Every list is swept whatever the current kind.
void LevelBuilder::DeleteLogic() {
    if (inputGuard) return;
    if (!ButtonBHeld()) {
        deleteSoundLatch = false;
        return;
    }
    int s = Footprint() == 120 ? 120 : kind == kMarsh ? 40 : 20;
    Rectangle area(std::trunc(cursor.X) + 1.0f, std::trunc(cursor.Y) + 1.0f, s - 2, s - 2);
    int removed = 0;
    auto sweep = [&](auto& list, int k) {
        // The index advances only past kept objects, because an erase shifts the next object into
        // slot i.
        for (size_t i = 0; i < list.size();) {
            auto* o = list[i];
            Rectangle r = o->collisionRectangle();
            if (!area.Intersects(r)) {
                ++i;
                continue;
            }
            Vector2 p = PositionOf(o);
            // Each deleted object's undo entries at its exact position go too, so undo never tries
            // to remove it again.
            RemoveObjectFromUndoList(k, p.X, p.Y);
            list.erase(list.begin() + long(i));
            delete o;
            ++removed;
        }
    };
    sweep(team1Goals, kGoalTeam1);
    sweep(team2Goals, kGoalTeam2);
    sweep(obstacles, kObstacle);
    sweep(marshTiles, kMarsh);
    for (int p = 0; p < 4; ++p)
        if (area.Intersects(Whole(players[p], 26, 26)) && PutPlayerOrBallInOriginalPosition(kPlayer1 + p)) ++removed;
    int bw = FrameWidth(ballFrame) > 0 ? FrameWidth(ballFrame) : 10;
    int bh = FrameHeight(ballFrame) > 0 ? FrameHeight(ballFrame) : 10;
    if (area.Intersects(Whole(ballPosition, bw, bh)) && PutPlayerOrBallInOriginalPosition(kBall)) ++removed;
    // One sound per removed object, played only on the first step of a B hold.
    if (!deleteSoundLatch)
        for (int i = 0; i < removed; ++i) match->Sound(kSndTackle).Play(0.5f);
    deleteSoundLatch = true;
}

// Kinds wrap around between 1 and 9: 9 + 1 becomes 1 and 1 - 1 becomes 9. A zero move re-clamps
// the cursor to the new footprint, and any blocked flash is cleared.
void LevelBuilder::StepKind(int by) {
    match->Sound(kSndEditorSelect).Play(0.3f);
    kind += by;
    if (kind > kBall) kind = kGoalTeam1;
    if (kind < kGoalTeam1) kind = kBall;
    MoveIfAllowed(Vector2(0.0f, 0.0f));
    blockedCounter = 0;
}

void LevelBuilder::ScrollThroughObjectsLogic() {
    // The first repeat waits 60 steps; later ones wait 10.
    r1Delay = r1Repeating ? 10 : 60;
    l1Delay = l1Repeating ? 10 : 60;
    bool r1 = ButtonR1Held(), l1 = ButtonL1Held();
    // One held button: a step on the press, then after the delay.
    auto hold = [&](bool& latch, int& counter, bool& repeating, int delay, int by) {
        if (!latch) {
            StepKind(by);
        } else if (counter >= delay) {
            StepKind(by);
            repeating = true;
            counter = 0;
        } else {
            ++counter;
        }
        r1Latch = l1Latch = true;
    };
    if (!r1) {
        r1Latch = false;
        r1Counter = 0;
        r1Repeating = false;
    } else {
        hold(r1Latch, r1Counter, r1Repeating, r1Delay, 1);
    }
    // R1 takes priority: L1 does nothing while R1 is held, and its latch is only released when
    // neither button is down.
    if (!l1) {
        l1Repeating = false;
        l1Counter = 0;
        if (!r1) l1Latch = false;
    } else if (!r1) {
        hold(l1Latch, l1Counter, l1Repeating, l1Delay, -1);
    }
}

void LevelBuilder::MoveObjectLogic() {
    // The cursor moves one grid cell per axis whenever countdown drops below 1, so a diagonal
    // moves on both axes at once.
    --countdown;
    moveDelta = Vector2(0.0f, 0.0f);
    Vector2 d = direction();
    bool fast = ButtonL2Held() || ButtonR2Held();
    if (countdown < 1) {
        auto move = [&](float& axis, float by, bool& held) {
            axis += by;
            // With L2 or R2, a countdown of 1 reaches 0 on the next step, so the cursor moves
            // every step. Fast moves leave the held flags alone, so they do not shorten
            // repeatDelay.
            if (fast) {
                countdown = fastDelay;
            } else {
                held = true;
                countdown = repeatDelay;
            }
        };
        if (d.X > 0.3f) move(moveDelta.X, float(grid), heldRight);
        else if (d.X < -0.3f) move(moveDelta.X, -float(grid), heldLeft);
        if (d.X <= 0.3f) heldRight = false;
        if (d.Y > 0.3f) move(moveDelta.Y, float(grid), heldDown);
        else if (d.Y < -0.3f) move(moveDelta.Y, -float(grid), heldUp);
    } else {
        if (d.X > 0.3f) heldRight = true;
        else if (d.X < -0.3f) heldLeft = true;
        else if (d.Y > 0.3f) heldDown = true;
        else if (d.Y < -0.3f) heldUp = true;
        else heldRight = heldLeft = heldDown = heldUp = false;
    }
    MoveIfAllowed(moveDelta);
    // While any direction is held, repeatDelay drops by 2 every 14 steps: from 13 down to 11, 9,
    // 7, 5 and 3, where it stops. Releasing every direction restores startDelay.
    if (!heldRight && !heldLeft && !heldDown && !heldUp) {
        speedUpCounter = 0;
        repeatDelay = startDelay;
    } else if (repeatDelay > 3) {
        if (speedUpCounter >= speedUpPeriod) {
            speedUpCounter = 0;
            repeatDelay -= 2;
        } else {
            ++speedUpCounter;
        }
    }
}

}  // namespace Tamblo
