// The arena editor through the module: the instructions on the first launch,
// the placement rules, cursor and kind timing, painting and deleting, undo,
// and the round trip of an arena through its save slot, failed writes and
// damaged slots included.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PopUp.h"
#include "TambloHarness.h"
#include "games/Tamblo/Objects.h"
#include "menu/Menu.h"

using namespace tamblotest;
using Tamblo::LevelBuilder;
using Tamblo::Vector2;
namespace PU = Common::PopUp;

namespace {

class TambloEditor : public TambloModule {
protected:
    LevelBuilder* E() { return Editor(); }
    Common::PopUp::PopUp* Pop() { return Match()->popUp; }

    void Hold(SDL_GameControllerButton b, bool down) { Press(0, b, down); }
    // A press and release, one step each.
    void Tap(SDL_GameControllerButton b) {
        Hold(b, true);
        Step();
        Hold(b, false);
        Step();
    }
    // Chooses an option of the open pop-up with A on pad 0.
    void Choose(PU::Option option) {
        ASSERT_NE(Pop(), nullptr);
        Pop()->SetSelection(option);
        Tap(SDL_CONTROLLER_BUTTON_A);
    }
    void TapKey(SDL_Keycode key) {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    }
    // Places the kind at a cell with one press of A.
    void PlaceAt(int kind, int cellX, int cellY) {
        E()->kind = kind;
        E()->cursor = Vector2(float(cellX * 20), float(cellY * 20));
        Tap(SDL_CONTROLLER_BUTTON_A);
    }
    std::string SaveFolder() const { return userHome + "/" + applicationName; }
    std::string SaveDat() {
        std::ifstream f(SaveFolder() + "/save.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Opens the pause menu with Start and waits for the pop-up.
    void Pause() {
        Tap(SDL_CONTROLLER_BUTTON_START);
        Step();
        ASSERT_NE(Pop(), nullptr);
        ASSERT_EQ(Pop()->type, PU::kTypeEditorPaused);
    }
};

}  // namespace

TEST_F(TambloEditor, InstructionsShowOnceAndTheSeenByteIsStored) {
    StartEditor(2, 0, 1, false);
    ASSERT_NE(Pop(), nullptr);
    EXPECT_EQ(Pop()->type, PU::kTypeInstructions);
    EXPECT_TRUE(Match()->paused);
    EXPECT_TRUE(E()->instructionsAtEntry);
    EXPECT_TRUE(Match()->loops[Tamblo::kLoopEditor].Loaded());
    EXPECT_FALSE(Match()->loops[Tamblo::kLoopEditor].Stopped()) << "the editor music plays";
    Step();
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Pop(), nullptr);
    EXPECT_FALSE(Match()->paused);
    EXPECT_EQ(Common::Save::Get()->tambloFlagB, 1);
    EXPECT_TRUE(E()->team1Goals.empty()) << "the press that closed the sheet placed nothing";

    // The next launch reads the byte from save.dat and opens into editing.
    End();
    Common::Save::Init();
    Common::Save::Load();
    LaunchEditor(2);
    EXPECT_EQ(Pop(), nullptr);
    EXPECT_FALSE(Match()->paused);
    EXPECT_FALSE(E()->instructionsAtEntry);
    EXPECT_EQ(E()->name, "ARENA 3");
}

TEST_F(TambloEditor, PlacementRules) {
    StartEditor(0);
    LevelBuilder* e = E();
    // A team 2 goal at cell (20, 10), an obstacle at (40, 20), marsh at
    // (50, 20); players at their starts (player 1 at (257, 57)).
    e->team2Goals.push_back(new Tamblo::Goal(Vector2(400, 200), 2));
    e->obstacles.push_back(new Tamblo::Obstacle(Vector2(800, 400)));
    e->marshTiles.push_back(new Tamblo::Marshland(Vector2(1000, 400)));
    struct Case {
        int kind, x, y;
        bool ok;
    } cases[] = {
        {1, 300, 220, false},  // overlaps the team 2 goal by one cell
        {1, 280, 200, true},   // touching only
        {2, 500, 300, false},  // goals refuse goals of either team
        {1, 780, 380, true},   // over the obstacle and the marsh
        {3, 800, 400, false},  // obstacle on obstacle
        {3, 400, 200, true},   // on the goal
        {3, 1000, 400, true},  // on the marsh
        {3, 240, 40, false},   // cell (12, 2) touches player 1
        {3, 280, 80, false},   // cell (14, 4)
        {3, 300, 80, true},    // cell (15, 4)
        {4, 1000, 400, false}, {4, 1020, 420, false}, {4, 1040, 400, true},
        {4, 800, 400, true},   // marsh ignores obstacles
        {4, 240, 40, true},    // and players
        {5, 280, 60, false},   // player 1 one cell from its own start
        {5, 300, 60, true},    // two cells away
        {6, 260, 60, false},   // onto player 1
        {6, 800, 400, false},  // onto the obstacle
        {6, 400, 200, true},   // a goal does not stop a player
        {9, 260, 60, true},    // the ball goes anywhere
        {9, 800, 400, true},
    };
    for (const Case& c : cases) {
        e->kind = c.kind;
        e->cursor = Vector2(float(c.x), float(c.y));
        EXPECT_EQ(e->InAnOkaySpot(), c.ok) << "kind " << c.kind << " at " << c.x << "," << c.y;
    }

    // Clamping per kind, also when the kind changes.
    struct Clamp {
        int kind;
        Vector2 from, delta, to;
    } clamps[] = {
        {3, {1260, 700}, {20, 20}, {1260, 700}}, {1, {1200, 700}, {0, 0}, {1160, 600}},
        {4, {1260, 700}, {0, 0}, {1240, 680}},   {9, {0, 0}, {-20, -20}, {0, 0}},
        {5, {0, 0}, {0, 0}, {20, 20}},           {8, {1260, 700}, {0, 0}, {1240, 680}},
    };
    for (const Clamp& c : clamps) {
        e->kind = c.kind;
        e->cursor = c.from;
        e->MoveIfAllowed(c.delta);
        EXPECT_EQ(e->cursor.X, c.to.X) << "kind " << c.kind;
        EXPECT_EQ(e->cursor.Y, c.to.Y) << "kind " << c.kind;
    }
    // R1 from kind 3 at the corner: kind 4, moved into its range.
    e->kind = 3;
    e->cursor = Vector2(1260, 700);
    Tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_EQ(e->kind, 4);
    EXPECT_EQ(e->cursor.X, 1240.0f);
    EXPECT_EQ(e->cursor.Y, 680.0f);
    e->cursor = Vector2(0, 0);
    Tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_EQ(e->kind, 5);
    EXPECT_EQ(e->cursor.X, 20.0f);
    EXPECT_EQ(e->cursor.Y, 20.0f);
}

TEST_F(TambloEditor, ARefusedPlacementFlashesForTenDrawnFrames) {
    StartEditor(0);
    LevelBuilder* e = E();
    e->kind = 3;
    e->cursor = Vector2(260, 60);  // player 1's square
    int cantPlace = Match()->Sound(Tamblo::kSndCantPlace).plays;
    Hold(SDL_CONTROLLER_BUTTON_A, true);
    Steps(5);
    EXPECT_EQ(Match()->Sound(Tamblo::kSndCantPlace).plays, cantPlace + 1) << "once per press";
    EXPECT_TRUE(e->obstacles.empty());
    Hold(SDL_CONTROLLER_BUTTON_A, false);
    Step();
    // Steps drew a few frames already; frames without a step count as well.
    e->blockedCounter = 0;
    e->kind = 3;
    Hold(SDL_CONTROLLER_BUTTON_A, true);
    Step();  // one step, one drawn frame
    EXPECT_EQ(e->blockedCounter, 9);
    for (int f = 0; f < 8; ++f) Frame(0.001);
    EXPECT_EQ(e->blockedCounter, 1);
    Frame(0.001);
    EXPECT_EQ(e->blockedCounter, 0);
    Frame(0.001);
    EXPECT_EQ(e->blockedCounter, 0);
}

TEST_F(TambloEditor, HeldDirectionAndKindScrollingRepeatInSteps) {
    StartEditor(0);
    LevelBuilder* e = E();
    e->kind = 3;
    e->cursor = Vector2(0, 0);
    Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    std::vector<int> moves;
    float last = e->cursor.X;
    for (int s = 0; s < 150; ++s) {
        Step();
        if (e->cursor.X != last) moves.push_back(s);
        last = e->cursor.X;
    }
    Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    ASSERT_GE(moves.size(), 12u);
    EXPECT_EQ(moves[0], 0) << "at once";
    EXPECT_EQ(moves[1], 13);
    for (size_t i = 2; i < moves.size(); ++i) {
        int gap = moves[i] - moves[i - 1], before = moves[i - 1] - moves[i - 2];
        EXPECT_LE(gap, before);
        EXPECT_GE(gap, 3);
    }
    EXPECT_EQ(moves.back() - moves[moves.size() - 2], 3) << "down to 3";
    // A trigger: one cell every step.
    Steps(20);
    pads[0].axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    e->cursor = Vector2(0, 0);
    Steps(5);
    EXPECT_EQ(e->cursor.Y, 100.0f);
    Hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    pads[0].axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    Step();

    // R1 held: on the press, 61 steps later, then every 11.
    e->kind = 1;
    Hold(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    std::vector<int> changes;
    int kind = e->kind;
    for (int s = 0; s < 100; ++s) {
        Step();
        if (e->kind != kind) changes.push_back(s);
        kind = e->kind;
    }
    Hold(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    Step();
    EXPECT_EQ(changes, (std::vector<int>{0, 61, 72, 83, 94}));
    // L1 steps back, from 1 to 9.
    e->kind = 1;
    Tap(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    EXPECT_EQ(e->kind, 9);
}

TEST_F(TambloEditor, PaintingWithAAndDeletingWithB) {
    StartEditor(0);
    LevelBuilder* e = E();
    e->kind = 3;
    e->cursor = Vector2(400, 300);
    int placeSound = Match()->Sound(Tamblo::kSndWallHit1).plays;
    Hold(SDL_CONTROLLER_BUTTON_A, true);
    Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pads[0].axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Steps(5);
    Hold(SDL_CONTROLLER_BUTTON_A, false);
    Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pads[0].axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    Step();
    // The first step places, then moves; each later step places on the new
    // cell and moves on.
    ASSERT_EQ(e->obstacles.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e->obstacles[size_t(i)]->position.X, 400.0f + 20.0f * float(i));
    EXPECT_EQ(e->undoList.size(), 5u);
    EXPECT_EQ(Match()->Sound(Tamblo::kSndWallHit1).plays, placeSound + 1) << "one placement sound";

    // B held while sweeping back: one delete sound, the rest silent.
    int deleteSound = Match()->Sound(Tamblo::kSndTackle).plays;
    e->cursor = Vector2(480, 300);
    Hold(SDL_CONTROLLER_BUTTON_B, true);
    Hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pads[0].axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Steps(3);
    Hold(SDL_CONTROLLER_BUTTON_B, false);
    Hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    pads[0].axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    Step();
    EXPECT_EQ(e->obstacles.size(), 2u);
    EXPECT_EQ(e->undoList.size(), 2u) << "deleted objects leave the undo list";
    EXPECT_EQ(Match()->Sound(Tamblo::kSndTackle).plays, deleteSound + 1);

    // B on a moved player sends it home.
    PlaceAt(6, 30, 20);
    EXPECT_EQ(e->players[1].X, 597.0f);
    e->kind = 3;
    e->cursor = Vector2(600, 400);
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(e->players[1].X, 997.0f);
    EXPECT_EQ(e->players[1].Y, 57.0f);
}

TEST_F(TambloEditor, UndoSequences) {
    // Slot 1 holds one arena with a goal of each team: loaded objects are
    // not undone.
    StartEditor(1);
    LevelBuilder* e = E();
    Common::Save::TambloArenaSlot& slot = Common::Save::Get()->arenaSlots[1];
    slot.cells[0] = {3, {0, 0}};
    slot.cells[1] = {4, {50, 20}};
    slot.cells[2] = {0, {0, 0}};
    slot.starts[0] = 31 | (17 << 8);
    for (int p = 0; p < 4; ++p) slot.starts[1 + p] = brisvel::u16((13 + p) | (3 << 8));
    e->LoadLevel();
    ASSERT_EQ(e->team1Goals.size(), 1u);
    auto undo = [&] {
        Tap(SDL_CONTROLLER_BUTTON_X);
    };
    int undoSound = Match()->Sound(Tamblo::kSndThrow2).plays;
    undo();
    EXPECT_EQ(e->team1Goals.size(), 1u) << "loaded objects have no entries";
    EXPECT_EQ(Match()->Sound(Tamblo::kSndThrow2).plays, undoSound + 1) << "the sound plays anyway";

    // A then B; two undos take B then A; a third changes nothing.
    PlaceAt(3, 30, 30);
    PlaceAt(3, 33, 30);
    undo();
    ASSERT_EQ(e->obstacles.size(), 1u);
    EXPECT_EQ(e->obstacles[0]->position.X, 600.0f);
    undo();
    EXPECT_TRUE(e->obstacles.empty());
    undo();
    EXPECT_TRUE(e->obstacles.empty());

    // Place, delete, undo: the undo acts on the placement before.
    PlaceAt(4, 10, 10);
    PlaceAt(3, 30, 30);
    e->cursor = Vector2(600, 600);
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(e->obstacles.empty());
    undo();
    EXPECT_TRUE(e->marshTiles.empty());
    EXPECT_TRUE(e->undoList.empty());

    // Player 2 moved three times walks back through its places to its start.
    PlaceAt(6, 30, 10);
    PlaceAt(6, 35, 10);
    PlaceAt(6, 40, 10);
    EXPECT_EQ(e->players[1].X, 797.0f);
    undo();
    EXPECT_EQ(e->players[1].X, 697.0f);
    undo();
    EXPECT_EQ(e->players[1].X, 597.0f);
    undo();
    EXPECT_EQ(e->players[1].X, 997.0f);
    EXPECT_EQ(e->players[1].Y, 57.0f);

    // A held X: once, then after 30 steps once a step.
    for (int i = 0; i < 40; ++i) e->undoList.push_back(Tamblo::Vector3(0, 0, 9));
    Hold(SDL_CONTROLLER_BUTTON_X, true);
    Step();
    EXPECT_EQ(e->undoList.size(), 39u);
    Steps(29);
    EXPECT_EQ(e->undoList.size(), 39u);
    Steps(3);
    EXPECT_EQ(e->undoList.size(), 36u);
    Hold(SDL_CONTROLLER_BUTTON_X, false);
    Step();

    // An entry whose object is gone is dropped.
    e->undoList.clear();
    e->undoList.push_back(Tamblo::Vector3(40, 40, 3));
    undo();
    EXPECT_TRUE(e->undoList.empty());

    // A full list trims the oldest player or ball entry, never objects.
    e->undoList.assign(LevelBuilder::kUndoCapacity - 1, Tamblo::Vector3(0, 0, 3));
    e->undoList.insert(e->undoList.begin() + 5, Tamblo::Vector3(1, 1, 7));
    PlaceAt(9, 10, 10);
    EXPECT_EQ(e->undoList.size(), size_t(LevelBuilder::kUndoCapacity));
    EXPECT_EQ(e->undoList[5].Z, 3.0f);
    EXPECT_EQ(e->undoList.back().Z, 9.0f);
}

TEST_F(TambloEditor, ASavedArenaRoundTripsThroughItsSlot) {
    const int kSlot = 4;
    StartEditor(kSlot);
    LevelBuilder* e = E();
    EXPECT_EQ(e->name, "ARENA 5");
    // Without a team 2 goal: InvalidLevel, and back to the pause menu.
    PlaceAt(1, 2, 2);
    Pause();
    Choose(PU::kOptionSave);
    ASSERT_NE(Pop(), nullptr);
    EXPECT_EQ(Pop()->type, PU::kTypeInvalidLevel);
    Choose(PU::kOptionResume);
    ASSERT_NE(Pop(), nullptr);
    EXPECT_EQ(Pop()->type, PU::kTypeEditorPaused);
    Choose(PU::kOptionResume);
    EXPECT_FALSE(Match()->paused);

    PlaceAt(1, 10, 2);
    PlaceAt(2, 50, 20);
    PlaceAt(3, 30, 30);
    PlaceAt(4, 40, 30);
    PlaceAt(5, 20, 20);  // player 1 to cell (20, 20)
    PlaceAt(9, 5, 30);   // the ball to cell (5, 30)
    Pause();
    Choose(PU::kOptionSave);
    ASSERT_EQ(Pop()->type, PU::kTypeSaveYourLevel);
    EXPECT_STREQ(Pop()->levelName, "ARENA 5");
    EXPECT_TRUE(Game()->keepStepping) << "a system pause does not hold the save pop-up";
    Choose(PU::kOptionSelectAnIcon);
    ASSERT_EQ(Pop()->type, PU::kTypeSelectAnIcon);
    EXPECT_FALSE(Game()->keepStepping);
    Pop()->selected = 7;
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(Pop()->type, PU::kTypeSaveYourLevel) << "the icon number is not read as an option";
    EXPECT_EQ(Pop()->icon, 7);
    EXPECT_EQ(Pop()->GetHover(), PU::kOptionSelectAnIcon);
    Choose(PU::kOptionSave);
    EXPECT_TRUE(Match()->leave);
    EXPECT_EQ(Menu::GetStartScreen(), Menu::kStartGamePage);

    std::string file = SaveDat();
    ASSERT_EQ(file.size(), size_t(Common::Save::kSaveFileSize));
    const unsigned char* b = reinterpret_cast<const unsigned char*>(file.data()) + 18 + 8848 * kSlot;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b)), "ARENA 5");
    EXPECT_EQ(b[16], 0);
    EXPECT_EQ(b[17], 7);
    EXPECT_EQ(b[18], 5);  // ball cell
    EXPECT_EQ(b[19], 30);
    EXPECT_EQ(b[20], 20);  // player 1
    EXPECT_EQ(b[21], 20);
    EXPECT_EQ(b[22], 50);  // player 2 at its start cell (50, 3)
    EXPECT_EQ(b[23], 3);
    const int records[][3] = {{3, 2, 2}, {3, 10, 2}, {4, 50, 20}, {5, 30, 30}, {6, 40, 30}};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(b[28 + 3 * i + k], records[i][k]) << "record " << i;
    for (int i = 5; i < Common::Save::kArenaCellCount; ++i) ASSERT_EQ(b[28 + 3 * i], 0) << "record " << i;

    // Reopened in the editor: the same arena, without undo entries.
    Frames(120);
    End();
    Common::Save::Init();
    Common::Save::Load();
    LaunchEditor(kSlot);
    e = E();
    EXPECT_EQ(e->name, "ARENA 5");
    EXPECT_EQ(e->icon, 7);
    EXPECT_EQ(e->team1Goals.size(), 2u);
    EXPECT_EQ(e->team2Goals.size(), 1u);
    EXPECT_EQ(e->obstacles.size(), 1u);
    EXPECT_EQ(e->marshTiles.size(), 1u);
    EXPECT_EQ(e->players[0].X, 397.0f);
    EXPECT_EQ(e->ballPosition.X, 115.0f);
    EXPECT_EQ(e->ballPosition.Y, 615.0f);
    EXPECT_TRUE(e->undoList.empty());

    // And a match on arena 8 + slot builds it.
    End();
    Common::Session::Get()->tambloEditorLaunch = 0;
    Common::Session::Get()->tambloLevel = 8 + kSlot;
    Begin();
    Frame(0.001);
    Tamblo::MainGame* m = Match();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state, Tamblo::kStateCountdown);
    EXPECT_EQ(m->team1Goals.size(), 2u);
    EXPECT_EQ(m->team2Goals.size(), 1u);
    EXPECT_EQ(m->marshTiles.size(), 1u);
    EXPECT_EQ(m->playerStarts[0].X, 397.0f);
    EXPECT_EQ(m->ballStart.Y, 615.0f);
}

TEST_F(TambloEditor, AFailedWriteKeepsTheEditorOpen) {
    StartEditor(3);
    PlaceAt(1, 2, 2);
    PlaceAt(2, 50, 20);
    // The save folder's path taken by a plain file: nothing can be written.
    std::string folder = SaveFolder();
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    Pause();
    Choose(PU::kOptionSave);
    ASSERT_EQ(Pop()->type, PU::kTypeSaveYourLevel);
    Choose(PU::kOptionSave);
    EXPECT_FALSE(Match()->leave);
    ASSERT_NE(Pop(), nullptr);
    EXPECT_EQ(Pop()->type, PU::kTypeNotEnoughSpace) << "a one-button notice";
    EXPECT_EQ(Common::Save::Get()->arenaSlots[3].cells[1].type, 4) << "the slot in memory stays written";
    Choose(PU::kOptionResume);
    ASSERT_EQ(Pop()->type, PU::kTypeEditorPaused);
    Choose(PU::kOptionQuit);
    ASSERT_EQ(Pop()->type, PU::kTypeQuitLevelBuilder);
    Choose(PU::kOptionNo);
    ASSERT_EQ(Pop()->type, PU::kTypeEditorPaused);
    Choose(PU::kOptionQuit);
    Choose(PU::kOptionYes);
    EXPECT_TRUE(Match()->leave);
    EXPECT_EQ(Menu::GetStartScreen(), Menu::kStartGamePage);
}

TEST_F(TambloEditor, ASlotOutsideTheSaveRecordOpensEmptyAndCannotBeSaved) {
    StartEditor(60);
    LevelBuilder* e = E();
    EXPECT_TRUE(e->team1Goals.empty() && e->obstacles.empty());
    EXPECT_EQ(e->players[0].X, 257.0f);
    PlaceAt(1, 2, 2);
    PlaceAt(2, 50, 20);
    Pause();
    Choose(PU::kOptionSave);
    Choose(PU::kOptionSave);
    EXPECT_FALSE(Match()->leave);
    ASSERT_NE(Pop(), nullptr);
    EXPECT_EQ(Pop()->type, PU::kTypeNotEnoughSpace);
}

TEST_F(TambloEditor, DamagedSlotsLoadAndAFullSlotIsNeverOverrun) {
    // Slot 6: a name without its end, an icon out of range, start cells off
    // the grid. Slot 7: 2,940 obstacles on one cell.
    Common::Save::Init();
    Common::Save::Game* g = Common::Save::Get();
    Common::Save::TambloArenaSlot& bad = g->arenaSlots[6];
    std::memset(bad.name, 'Q', 16);
    bad.nameEnd = 'Z';
    bad.icon = 200;
    bad.starts[0] = 0xFFFF;
    bad.starts[2] = 90 | (3 << 8);
    bad.cells[0] = {3, {0, 0}};
    bad.cells[1] = {4, {40, 20}};
    Common::Save::TambloArenaSlot& full = g->arenaSlots[7];
    for (auto& c : full.cells) c = {5, {30, 10}};
    Common::Save::Save();
    Common::Save::Init();
    Common::Save::Load();
    Attach();
    Common::Save::Get()->tambloFlagB = 1;
    FillSession(6);
    LaunchEditor(6);
    LevelBuilder* e = E();
    EXPECT_EQ(e->name, std::string(16, 'Q'));
    EXPECT_EQ(e->icon, 0);
    EXPECT_EQ(e->ballPosition.X, 635.0f);
    EXPECT_EQ(e->players[1].X, 997.0f);
    EXPECT_EQ(e->team2Goals.size(), 1u);

    End();
    LaunchEditor(7);
    e = E();
    ASSERT_EQ(e->obstacles.size(), size_t(Common::Save::kArenaCellCount));
    PlaceAt(1, 2, 2);
    PlaceAt(2, 50, 20);
    PlaceAt(4, 10, 10);
    ASSERT_EQ(e->team2Goals.size(), 1u);
    Pause();
    Choose(PU::kOptionSave);
    Choose(PU::kOptionSave);
    EXPECT_TRUE(Match()->leave);
    const Common::Save::TambloArenaSlot& written = Common::Save::Get()->arenaSlots[7];
    EXPECT_EQ(written.cells[0].type, 3);
    EXPECT_EQ(written.cells[1].type, 4);
    EXPECT_EQ(written.cells[2].type, 5);
    EXPECT_EQ(written.cells[Common::Save::kArenaCellCount - 1].type, 5);
    EXPECT_EQ(g->arenaSlots[8].name[0], 0) << "the next slot is untouched";
    EXPECT_EQ(g->arenaSlots[8].cells[0].type, 0);
}

TEST_F(TambloEditor, TheKeyboardAlonePausesAndQuits) {
    StartEditor(0, 0, 0);
    Step();
    TapKey(SDLK_ESCAPE);
    Step();
    ASSERT_NE(Pop(), nullptr);
    EXPECT_EQ(Pop()->type, PU::kTypeEditorPaused);
    EXPECT_EQ(E()->pausingPad, Common::Input::kKeyboardPad);
    for (int i = 0; i < 3; ++i) TapKey(SDLK_DOWN);
    EXPECT_EQ(Pop()->GetHover(), PU::kOptionQuit);
    TapKey(SDLK_RETURN);
    ASSERT_NE(Pop(), nullptr);
    ASSERT_EQ(Pop()->type, PU::kTypeQuitLevelBuilder);
    TapKey(SDLK_RETURN);  // Yes
    EXPECT_TRUE(Match()->leave);
}

TEST_F(TambloEditor, StartHeldOnEntryPausesOnlyAfterARelease) {
    Attach();
    Common::Save::Init();
    Common::Save::Get()->tambloFlagB = 1;
    FillSession(0);
    Hold(SDL_CONTROLLER_BUTTON_START, true);
    LaunchEditor(0);
    Steps(5);
    EXPECT_FALSE(Match()->paused);
    EXPECT_EQ(Pop(), nullptr);
    Hold(SDL_CONTROLLER_BUTTON_START, false);
    Step();
    Pause();
    EXPECT_EQ(E()->pausingPad, 0);
    // Back in the pause menu resumes.
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(Pop(), nullptr);
    EXPECT_FALSE(Match()->paused);
    EXPECT_TRUE(E()->obstacles.empty() && E()->team1Goals.empty());
}
