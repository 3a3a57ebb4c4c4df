// The arena selection screen through the selector: the lists of each game and
// what unlocks them, the grid's moves and scrolling, the random entry, the
// hidden Drossifax arena, back storing the highlighted arena, and the list of
// user Tamblo arenas with its create entry, note and delete confirmation.
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MenuHarness.h"
#include "common/PopUp.h"
#include "menu/screens/Arena.h"

using namespace menutest;
namespace Session = Common::Session;
using Main::SelectGame::Game;
using Menu::Arena::Screen;

namespace {

// Fixture that opens the menu on the arena screen, switches the game shown, lists its entries and
// writes user arenas into save slots.
class ArenaScreen : public MenuModule {
protected:
    // The editor list uses the same screen type, reached through kScreenEditorList.
    Screen* Arena(int id = Menu::kScreenArena) { return static_cast<Screen*>(Mgr()->GetScreen(id)); }
    // The menu opened on Tamblo's arena screen; the other games' lists are
    // shown on it by naming the game and entering it again.
    void OpenArena(Game game = Main::SelectGame::Tamblo) {
        // Starting at player selection, the manager has to reach the arena screen within RunTo's
        // 200 frames.
        Menu::SetGame(Main::SelectGame::Tamblo);
        Open(Menu::kStartPlayerSelection);
        ASSERT_TRUE(RunTo(Menu::kScreenArena));
        if (game != Main::SelectGame::Tamblo) Show(game);
    }
    void Show(Game game, int id = Menu::kScreenArena) {
        Menu::SetGame(game);
        // Enter rebuilds the list from the game named in SetGame and the current save record.
        Arena(id)->Enter();
    }
    // Name and index pairs in list order, so the checks cover order and each entry's index. The
    // random entry carries index -1.
    static std::vector<std::pair<std::string, int>> Listed(const Screen* screen) {
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < screen->GetCount(); i++) out.emplace_back(screen->GetEntry(i).name, screen->GetEntry(i).index);
        return out;
    }
    // A user arena in a save slot: a name of up to 16 bytes, an icon, one goal.
    static void FillSlot(int slot, const char* name, int icon) {
        Common::Save::TambloArenaSlot& s = Common::Save::Get()->arenaSlots[slot];
        std::memset(&s, 0, sizeof s);
        std::memcpy(s.name, name, std::min(std::strlen(name), sizeof s.name));
        s.icon = brisvel::u8(icon);
        s.cells[0] = {Common::Save::kCellGoalTeam1, {2, 3}};
        s.cells[1] = {Common::Save::kCellObstacle, {20, 10}};
    }
};

const std::vector<std::pair<std::string, int>> kDrossifax = {
    {"RAINBOW RUINS", 0}, {"SEA TEMPLE", 1},  {"HOOPER BAY", 2},    {"KING'S BELL", 3},
    {"MARBLE CHAMBER", 4}, {"FILTER SYSTEM", 5}, {"TURTLE ISLAND", 6},
};
// Listed order differs from index order, for example KALGOORLIE carries 3. The index, not the
// position, is what reaches the session.
const std::vector<std::pair<std::string, int>> kSkelvanti = {
    {"KALGOORLIE", 3}, {"FLATIRONS", 0}, {"DAKHLA", 2}, {"PRINCETON", 1}};
const std::vector<std::pair<std::string, int>> kTamblo = {
    {"NEW YORK", 0}, {"TOKYO", 1}, {"DALLAS", 2}, {"LUANDA", 3},
    {"COPENHAGEN", 4}, {"MONTREAL", 5}, {"RIO", 6}, {"CAIRO", 7},
};

// Both lists are taken by value; the second is appended to the copy of the first, which is
// returned.
std::vector<std::pair<std::string, int>> Plus(std::vector<std::pair<std::string, int>> list,
                                              std::vector<std::pair<std::string, int>> more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

}  // namespace

TEST_F(ArenaScreen, ListsFollowTheGameAndItsUnlocks) {
    const char sixteen[] = "ABCDEFGHIJKLMNOP";  // fills the name with no 0 after it
    // The drossifax counter, the fifth Skelvanti unlock, the user slots to fill, the expected
    // listing and the grid's column count. A counter of 0 adds LAGOON AT DUSK with index 7. An
    // unlock of 1 adds RAINBOW HWY with index 4.
    struct Case {
        Game game;
        brisvel::u32 countdown;
        brisvel::u8 fifthArena;
        std::vector<int> userSlots;
        std::vector<std::pair<std::string, int>> listed;
        int columns;
    } cases[] = {
        {Main::SelectGame::Drossifax, 12, 0, {}, Plus(kDrossifax, {{"RANDOM", -1}}), 3},
        {Main::SelectGame::Drossifax, 0, 0, {}, Plus(kDrossifax, {{"LAGOON AT DUSK", 7}, {"RANDOM", -1}}), 3},
        {Main::SelectGame::Skelvanti, 12, 0, {}, Plus(kSkelvanti, {{"RANDOM", -1}}), 2},
        {Main::SelectGame::Skelvanti, 12, 1, {}, Plus(kSkelvanti, {{"RAINBOW HWY", 4}, {"RANDOM", -1}}), 2},
        {Main::SelectGame::Tamblo, 12, 0, {}, Plus(kTamblo, {{"RANDOM", -1}}), 3},
        {Main::SelectGame::Tamblo, 12, 0, {2, 40, 53},
         Plus(kTamblo, {{"MY PITCH", 10}, {"ARENA 41", 48}, {sixteen, 61}, {"RANDOM", -1}}), 3},
    };
    OpenArena();
    for (const Case& c : cases) {
        Common::Save::Game* save = Common::Save::Get();
        save->drossifaxCounter = c.countdown;
        save->skelvantiLevel5Unlocked = c.fifthArena;
        // Every slot is cleared for each case so one case's arenas never show up in the next.
        for (auto& slot : save->arenaSlots) slot = Common::Save::TambloArenaSlot();
        // Named and unnamed arenas are both listed. Slot 2 lists as MY PITCH with index 10 (8
        // built-ins + 2). Unnamed slot 40 lists as "ARENA 41" with index 48.
        for (int slot : c.userSlots) FillSlot(slot, slot == 2 ? "MY PITCH" : slot == 53 ? sixteen : "", slot % 24);
        // The byte after the 16-byte name is non-zero here, yet entry 10 must still be exactly 16
        // bytes long.
        save->arenaSlots[53].nameEnd = 'Q';  // a record not mended by a load
        Show(c.game);
        EXPECT_EQ(Listed(Arena()), c.listed) << c.game;
        EXPECT_EQ(Arena()->GetColumns(), c.columns);
        // In every case the list ends with the random entry: question mark icon, no screenshot.
        const Menu::Arena::Entry& last = Arena()->GetEntry(Arena()->GetCount() - 1);
        EXPECT_STREQ(last.icon, "icons/all/question_mark");
        EXPECT_EQ(last.screenshot, nullptr);
        if (c.game == Main::SelectGame::Drossifax) {
            EXPECT_STREQ(Arena()->GetEntry(5).screenshot, "screenshots/drx6");
        }
        if (!c.userSlots.empty()) {
            // Icons are named from icon + 1. Slot 2 has icon 2 and shows extra3. Slot 40 has icon
            // 40 % 24 = 16 and shows extra17.
            EXPECT_STREQ(Arena()->GetEntry(8).icon, "icons/tamblo/extra3");
            EXPECT_STREQ(Arena()->GetEntry(9).icon, "icons/tamblo/extra17");
            EXPECT_EQ(std::strlen(Arena()->GetEntry(10).name), 16u);
            EXPECT_STREQ(Arena()->GetEntry(10).title, Arena()->GetEntry(10).name);
        }
    }
    // The same screen serves frames with the last list: nothing shifted.
    Frames(3);
    // Frames run after the last Show and the manager stays on the arena screen.
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenArena);
}

TEST_F(ArenaScreen, GridClampsLandsOnTheLastEntryAndScrollsARowAtATime) {
    // Four arenas plus random make rows of 2, 2 and 1.
    OpenArena(Main::SelectGame::Skelvanti);  // five entries in two columns
    struct Step {
        SDL_Keycode key;
        int cursor, top;
        // Traced: RIGHT 0→1; RIGHT again clamps silently. DOWN 1→3; DOWN from 3 has no tile below
        // and lands on entry 4, scrolling top to 1 with the scroll sound instead of the move
        // sound. UP 4→2, then 2→0, which scrolls back to top 0. LEFT at 0 does nothing.
        Menu::Sfx sound;  // the effect that step plays, or kSfxCount for none
    } steps[] = {
        {SDLK_RIGHT, 1, 0, Menu::kSfxMoveSelector},
        {SDLK_RIGHT, 1, 0, Menu::kSfxCount},
        {SDLK_DOWN, 3, 0, Menu::kSfxMoveSelector},
        {SDLK_DOWN, 4, 1, Menu::kSfxOptionScroll},  // onto the missing tile: the last entry
        {SDLK_DOWN, 4, 1, Menu::kSfxCount},
        {SDLK_UP, 2, 1, Menu::kSfxMoveSelector},
        {SDLK_UP, 0, 0, Menu::kSfxOptionScroll},
        {SDLK_LEFT, 0, 0, Menu::kSfxCount},
    };
    for (const Step& s : steps) {
        // Counts are taken before each press so each step checks only its own sounds.
        int moves = Snd()->PlayCount(Menu::kSfxMoveSelector), scrolls = Snd()->PlayCount(Menu::kSfxOptionScroll);
        Press(s.key);
        EXPECT_EQ(Arena()->GetCursor(), s.cursor);
        EXPECT_EQ(Arena()->GetTop(), s.top);
        EXPECT_EQ(Snd()->PlayCount(Menu::kSfxMoveSelector) - moves, s.sound == Menu::kSfxMoveSelector ? 1 : 0);
        EXPECT_EQ(Snd()->PlayCount(Menu::kSfxOptionScroll) - scrolls, s.sound == Menu::kSfxOptionScroll ? 1 : 0);
    }
    // A full Tamblo list, 21 rows: the top follows the cursor one row a frame.
    for (int slot = 0; slot < Common::Save::kArenaSlotCount; slot++) FillSlot(slot, "", 0);
    Show(Main::SelectGame::Tamblo);
    ASSERT_EQ(Arena()->GetCount(), Screen::kMaxEntries);
    // The cursor goes down one row per press and stops at row 20. The top stays 0 for rows 0 to 2
    // and is row - 2 after that. Example: i = 5 gives cursor 15 and top 3.
    for (int i = 1; i <= 25; i++) {
        Press(SDLK_DOWN);
        int row = i < 20 ? i : 20;
        EXPECT_EQ(Arena()->GetCursor(), 3 * row);
        EXPECT_EQ(Arena()->GetTop(), row < 3 ? 0 : row - 2);
    }
    // From entry 60, two RIGHT presses reach 62, the last entry.
    Press(SDLK_RIGHT);
    Press(SDLK_RIGHT);
    EXPECT_EQ(Arena()->GetCursor(), Screen::kMaxEntries - 1) << "the random entry closes the list";
}

TEST_F(ArenaScreen, RandomEntryCyclesTheOthersAndNeverDrawsItselfOrTheSameTwice) {
    OpenArena(Main::SelectGame::Skelvanti);
    // Two DOWN presses go 0→2→4, the random entry.
    Press(SDLK_DOWN);
    Press(SDLK_DOWN);
    ASSERT_EQ(Arena()->GetCursor(), 4);
    // Eight steps a second through the four arenas.
    std::set<int> shown;
    // After 40 frames the preview has shown each of the four arenas and never the random entry
    // itself.
    for (int i = 0; i < 40; i++) {
        Frame();
        shown.insert(Arena()->PreviewEntry());
    }
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3}));
    // Draws on the screen itself, between frames, with the clock moving.
    int previous = Arena()->GetRandomPick();
    for (int i = 0; i < 40; i++) {
        // The clock moves 1 to 3 between draws so each draw is seeded differently.
        ModuleClock() += 1 + (i % 3);
        Arena()->_AdvanceToGame(nullptr);
        int pick = Arena()->GetRandomPick();
        EXPECT_GE(pick, 0);
        EXPECT_LT(pick, 4);
        EXPECT_NE(pick, previous);
        previous = pick;
        // The session gets the drawn entry's index, not its position: pick 1 is FLATIRONS, stored
        // as 0.
        EXPECT_EQ(Session::Get()->skelvantiArena, brisvel::u32(Arena()->GetEntry(pick).index));
    }
    // The session also records that the arena came from the random entry.
    EXPECT_EQ(Session::Get()->randomSkelvantiArena, 1);
    Arena()->Enter();
}

TEST_F(ArenaScreen, DrossifaxCountdownAtOneRevealsTheLagoon) {
    OpenArena();
    // At a counter of 1 the lagoon is still hidden: 7 arenas plus random make 8 entries.
    Common::Save::Get()->drossifaxCounter = 1;
    // A user arena with a name of 16 bytes rides along in save.dat.
    FillSlot(5, "ABCDEFGHIJKLMNOP", 1);
    Show(Main::SelectGame::Drossifax);
    ASSERT_EQ(Arena()->GetCount(), 8);
    // DOWN goes 0→3→6 and then stays on the last row; RIGHT goes 6→7, then clamps. Entry 7 is the
    // random entry.
    for (SDL_Keycode key : {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT}) Press(key);
    ASSERT_EQ(Arena()->GetCursor(), 7);
    // Return goes down over one frame and comes up without another frame.
    Key(SDLK_RETURN, true);
    Frame();
    Key(SDLK_RETURN, false);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSecret), 1);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSelectGame), 0) << "the secret has no confirmation sound";
    EXPECT_EQ(Arena()->PreviewEntry(), 7) << "the preview shows the hidden arena's place";
    // Each frame is counted as 0.016 s. The flash ends when the delay reaches 1.0, near 0.5 s, and
    // the game starts near 1.5 s, each within ±0.05 s.
    double elapsed = 0.0;
    double flashEnd = -1.0, leave = -1.0;
    while (elapsed < 2.0 && leave < 0.0) {
        Frame();
        elapsed += 0.016;
        if (flashEnd < 0.0 && Arena()->GetDelay() <= 1.0f) flashEnd = elapsed;
        if (Mgr()->GetTarget() == Menu::kResultStartGame) leave = elapsed;
    }
    EXPECT_GT(flashEnd, 0.45);
    EXPECT_LT(flashEnd, 0.55);
    EXPECT_GT(leave, 1.45) << "arena 7 starts after a second and a half";
    EXPECT_LT(leave, 1.55);
    const Session::Data* s = Session::Get();
    // The secret confirm stores the lagoon's index 7, marks the choice random, counts the counter
    // down to 0 and records the keyboard as the confirming controller.
    EXPECT_EQ(s->drossifaxArena, 7u);
    EXPECT_EQ(s->randomDrossifaxArena, 1);
    EXPECT_EQ(s->tambloEditorLaunch, 0);
    EXPECT_EQ(s->confirmingController[0], brisvel::u32(Common::Input::kKeyboardPad));
    EXPECT_EQ(Common::Save::Get()->drossifaxCounter, 0u);
    End();

    // The next run reads save.dat: the countdown stayed at 0 and the lagoon
    // is listed; the 16 bytes of the stored name are shown whole.
    Menu::ResetModule();
    OpenArena(Main::SelectGame::Drossifax);
    EXPECT_EQ(Common::Save::Get()->drossifaxCounter, 0u);
    // 7 arenas, the lagoon and random make 9 entries.
    ASSERT_EQ(Arena()->GetCount(), 9);
    EXPECT_STREQ(Arena()->GetEntry(7).name, "LAGOON AT DUSK");
    Show(Main::SelectGame::Tamblo);
    EXPECT_STREQ(Arena()->GetEntry(8).name, "ABCDEFGHIJKLMNOP");
    // Slot 5 lists with index 8 + 5 = 13.
    EXPECT_EQ(Arena()->GetEntry(8).index, 13);

    // A chosen Drossifax arena gives way to the rare arena 9 about once in a
    // hundred choices.
    Session::Get()->randomDrossifaxArena = 0;
    Session::Get()->drossifaxArena = 0;
    Show(Main::SelectGame::Drossifax);
    ASSERT_EQ(Arena()->GetCursor(), 0);
    int rare = 0;
    for (int i = 0; i < 2000; i++) {
        // Each draw starts from a clock 7919 further on. About 20 of 2000 are expected to be 9;
        // the bounds 5 and 50 allow for chance.
        ModuleClock() += 7919;  // the generator is seeded with the clock
        Arena()->_AdvanceToGame(nullptr);
        brisvel::u32 id = Session::Get()->drossifaxArena;
        ASSERT_TRUE(id == 0 || id == 9) << id;
        rare += id == 9;
    }
    EXPECT_GE(rare, 5);
    EXPECT_LE(rare, 50);
}

TEST_F(ArenaScreen, BackStoresTheHighlightedArenaAndReturningHighlightsItAgain) {
    // Moves made from entry 0, the arena index they leave highlighted, and the screen back leads
    // to. Drossifax DOWN, RIGHT ends on entry 4 (MARBLE CHAMBER, 4). Skelvanti DOWN ends on entry
    // 2 (DAKHLA, 2). Tamblo RIGHT ends on TOKYO (1).
    struct Case {
        Game game;
        std::vector<SDL_Keycode> moves;
        int index;
        int back;
    } cases[] = {
        {Main::SelectGame::Drossifax, {SDLK_DOWN, SDLK_RIGHT}, 4, Menu::kScreenPlayers},
        {Main::SelectGame::Skelvanti, {SDLK_DOWN}, 2, Menu::kScreenPlayers},
        {Main::SelectGame::Tamblo, {SDLK_RIGHT}, 1, Menu::kScreenTeams},
    };
    // The screen back leads to hands straight back to the arenas, so that
    // the manager enters the arena screen again.
    struct BackToArenas : Menu::Screen::Screen {
        int Update(float, Menu::Sound*) override { return Menu::kScreenArena; }
    } backToArenas;
    OpenArena();
    int backs = 0;
    for (const Case& c : cases) {
        Show(c.game);
        for (SDL_Keycode key : c.moves) Press(key);
        int cursor = Arena()->GetCursor();
        // The previous screen is kept so it can be put back below.
        Menu::Screen::Screen* previous = Mgr()->ReplaceScreen(c.back, &backToArenas);
        Press(SDLK_ESCAPE);
        EXPECT_EQ(Mgr()->GetTarget(), c.back) << c.game;
        // The back sound count adds up across cases.
        EXPECT_EQ(Snd()->PlayCount(Menu::kSfxBack), ++backs);
        EXPECT_EQ(Screen::StoredArena(), c.index) << c.game;
        Frames(40);
        bool returned = RunTo(Menu::kScreenArena);
        // Put back before ASSERT_TRUE so a failing case still leaves the manager's own screen in
        // place.
        Mgr()->ReplaceScreen(c.back, previous);
        ASSERT_TRUE(returned);
        // Entering again puts the cursor back on the stored arena.
        EXPECT_EQ(Arena()->GetCursor(), cursor) << c.game;
        // A stored random choice highlights the random entry; an id that no
        // entry has the first.
        *Screen::RandomFlag() = 1;
        Arena()->Enter();
        EXPECT_EQ(Arena()->GetCursor(), Arena()->GetCount() - 1);
        *Screen::RandomFlag() = 0;
        Screen::StoreArena(99);
        Arena()->Enter();
        EXPECT_EQ(Arena()->GetCursor(), 0);
    }
}

TEST_F(ArenaScreen, EditorListOffersCreateUntilFullAndDeletesOnlyAfterConfirmation) {
    Menu::SetGame(Main::SelectGame::Tamblo);
    Open(Menu::kStartGamePage);
    ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    // Slots 0 and 3 are used, so the first free slot is 1.
    FillSlot(0, "ALPHA", 2);
    FillSlot(3, "", 0);
    for (int i = 0; i < 3; i++) Press(SDLK_DOWN);
    Press(SDLK_RETURN);  // "CreateArena" with user arenas stored: their list
    ASSERT_TRUE(RunTo(Menu::kScreenEditorList));
    Screen* editor = Arena(Menu::kScreenEditorList);
    ASSERT_TRUE(editor->IsEditorList());
    // CREATE carries the first free slot (1). User arenas carry their slot number: unnamed slot 3
    // lists as ARENA 4.
    EXPECT_EQ(Listed(editor), (std::vector<std::pair<std::string, int>>{{"CREATE", 1}, {"ALPHA", 0}, {"ARENA 4", 3}}));
    EXPECT_STREQ(editor->GetEntry(0).title, "CREATE NEW ARENA");
    EXPECT_STREQ(editor->GetEntry(0).icon, "icons/tamblo/NewLevel");

    // With used slots 0 to used - 1, the create entry is first and carries slot used, and the
    // count is used + 1. With all 54 used there is no create entry and the count is 54.
    struct Case {
        int used;  // slots 0 .. used - 1
        int count, createIndex;
    } cases[] = {{0, 1, 0}, {7, 8, 7}, {53, 54, 53}, {54, 54, -1}};
    for (const Case& c : cases) {
        for (auto& slot : Common::Save::Get()->arenaSlots) slot = Common::Save::TambloArenaSlot();
        for (int slot = 0; slot < c.used; slot++) FillSlot(slot, "", slot % 24);
        editor->Enter();
        EXPECT_EQ(editor->GetCount(), c.count) << c.used;
        EXPECT_EQ(editor->HasCreateEntry(), c.createIndex >= 0);
        if (c.createIndex >= 0) {
            EXPECT_EQ(editor->GetEntry(0).index, c.createIndex);
        }
        // The list ends on the last used slot, or on the create entry when none is used; there is
        // no random entry.
        EXPECT_EQ(editor->GetEntry(c.count - 1).index, c.used - 1 < 0 ? c.createIndex : c.used - 1) << "no random entry";
    }

    // All 54 used: the pop-ups lead to a delete only through its confirmation.
    auto popUpType = [&] { return editor->GetPopUp() ? int(editor->GetPopUp()->type) : -1; };
    // The ASSERT inside the lambda returns only from the lambda, not from the test.
    auto choose = [&](Common::PopUp::Option option) {
        ASSERT_NE(editor->GetPopUp(), nullptr);
        editor->GetPopUp()->SetSelection(option);
        Press(SDLK_RETURN);
    };
    // Slot 0 is marked so a deletion shows.
    Common::Save::TambloArenaSlot& first = Common::Save::Get()->arenaSlots[0];
    first.name[0] = 'Z';
    first.icon = 9;
    int selects = Snd()->PlayCount(Menu::kSfxSelect), backs = Snd()->PlayCount(Menu::kSfxBack);
    // Return opens the arena's actions; Cancel closes them. Delete opens the confirmation, No
    // returns to the actions, and Escape closes them without leaving the screen.
    Press(SDLK_RETURN);
    EXPECT_EQ(popUpType(), Common::PopUp::kTypeArenaActions);
    choose(Common::PopUp::kOptionCancel);
    EXPECT_EQ(popUpType(), -1);
    Press(SDLK_RETURN);
    choose(Common::PopUp::kOptionDelete);
    EXPECT_EQ(popUpType(), Common::PopUp::kTypeDeleteArena);
    choose(Common::PopUp::kOptionNo);
    EXPECT_EQ(popUpType(), Common::PopUp::kTypeArenaActions) << "No goes back to the arena's actions";
    Press(SDLK_ESCAPE);
    EXPECT_EQ(popUpType(), -1);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSelect) - selects, 3);
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxBack) - backs, 1);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenEditorList) << "the pop-up took the back press";
    // Nothing has been deleted so far.
    EXPECT_EQ(first.name[0], 'Z');
    Press(SDLK_RETURN);
    choose(Common::PopUp::kOptionDelete);
    choose(Common::PopUp::kOptionYes);
    EXPECT_EQ(popUpType(), -1);
    const brisvel::u8* bytes = reinterpret_cast<const brisvel::u8*>(&first);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[17], 0);
    EXPECT_EQ(bytes[28], 0);
    // cells[1] keeps its obstacle, so the rest of the slot is untouched.
    EXPECT_EQ(first.cells[1].type, Common::Save::kCellObstacle) << "only the three bytes are cleared";
    // Freed slot 0 is offered by the create entry. The count stays 54: 53 used plus create.
    EXPECT_TRUE(editor->HasCreateEntry()) << "a slot is free again";
    EXPECT_EQ(editor->GetCount(), 54);
    EXPECT_EQ(editor->GetEntry(0).index, 0);
    EXPECT_LT(editor->GetCursor(), editor->GetCount());

    // Editing a stored arena before calibration: calibration first, then the
    // editor on that slot; the keyboard confirms throughout.
    Common::Save::Get()->tambloFlagA = 0;
    Press(SDLK_RIGHT);
    // One RIGHT from entry 0 reaches the arena in slot 1.
    ASSERT_EQ(editor->GetEntry(editor->GetCursor()).index, 1);
    Press(SDLK_RETURN);
    choose(Common::PopUp::kOptionEdit);
    EXPECT_EQ(popUpType(), -1);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenCalibrateEditor);
    const Session::Data* s = Session::Get();
    // The session gets the slot number as the level and asks for the editor. Both confirming
    // controllers are the keyboard.
    EXPECT_EQ(s->tambloLevel, 1);
    EXPECT_EQ(s->tambloEditorLaunch, 1);
    EXPECT_EQ(s->confirmingController[0], brisvel::u32(Common::Input::kKeyboardPad));
    EXPECT_EQ(s->confirmingController[1], brisvel::u32(Common::Input::kKeyboardPad));
    ASSERT_TRUE(RunTo(Menu::kScreenCalibrateEditor));
    Key(SDLK_RETURN, true);
    // Return is held down for 61 frames to get through calibration.
    Frames(61);
    Key(SDLK_RETURN, false);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kResultStartGame);
    End();

    // save.dat holds the deletion.
    Common::Save::Init();
    Common::Save::Load();
    EXPECT_EQ(Common::Save::Get()->arenaSlots[0].name[0], 0);
    EXPECT_EQ(Common::Save::Get()->arenaSlots[0].cells[0].type, Common::Save::kCellUnused);
    EXPECT_EQ(Common::Save::Get()->arenaSlots[1].cells[0].type, Common::Save::kCellGoalTeam1);
    EXPECT_EQ(Common::Save::Get()->tambloFlagA, 1);
}
