/*
 * Runs the arena choice screen. Enter fills a grid of entries for the current game from built-in
 * tables, unlocked extras and, for Tamblo, the saved user arena slots, usually ending with a
 * RANDOM tile. Update moves the cursor, cycles the random preview and routes popups; a confirm
 * goes through _AdvanceToGame, which writes the chosen arena into the session and sets result.
 * Once result is set it is returned after delay runs out. StoredArena, StoreArena and RandomFlag
 * switch on GetGame to reach each game's own session words. In editor mode the grid lists the user
 * slots behind an optional CREATE tile, and choosing a slot opens an edit/delete popup.
 */
#include "menu/screens/Arena.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/Input.h"
#include "common/PopUp.h"
#include "common/Save.h"
#include "common/Session.h"
#include "common/SharedRender.h"
#include "common/SpriteSheet.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/text/TextRenderer.h"
#include "brisvel/util/Random.h"
#include "games/Tamblo/Levels.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"

namespace Menu {
namespace Arena {

namespace {

using Common::Input::Button;
using Main::SelectGame::Game;

const float kPi = 3.14159265358979f;
const char* const kQuestionMark = "icons/all/question_mark";
const int kSlots = Common::Save::kArenaSlotCount;
// 12.8 px per cell: 64 columns span the 820 px preview width, and 36 rows take 460.8 of its 461
// px.
const float kCell = 820.0f / 64.0f;  // one arena cell in the 820 x 461 preview

// A tile of no arena.
const Entry kEmptyEntry = {"", nullptr, kQuestionMark, nullptr, 0};

// The texts of the listed user arenas: the name at the start, the icon's
// frame name from byte 50.
char sUserArenas[kSlots][100];

struct Listed {
    const char* name;
    const char* icon;
    const char* screenshot;
    int index;
};

// Tiles appear in table order, and the index field is the value stored as the chosen arena.
const Listed kDrossifax[] = {
    {"RAINBOW RUINS", "icons/drx/ruins", "screenshots/drx0", 0},
    {"SEA TEMPLE", "icons/drx/sea_temple", "screenshots/drx1", 1},
    {"HOOPER BAY", "icons/drx/kami", "screenshots/drx2", 2},
    {"KING'S BELL", "icons/drx/bell", "screenshots/drx3", 3},
    {"MARBLE CHAMBER", "icons/drx/marble_chamber", "screenshots/drx4", 4},
    {"FILTER SYSTEM", "icons/drx/future_harbour", "screenshots/drx6", 5},
    {"TURTLE ISLAND", "icons/drx/turtle_island", "screenshots/drx7", 6},
};
const Listed kDrossifaxHidden = {"LAGOON AT DUSK", "icons/drx/whale", "screenshots/drx8", 7};

// The tile order differs from the stored index (3, 0, 2, 1), so a tile's value must come from
// index, never from its position.
const Listed kSkelvanti[] = {
    {"KALGOORLIE", "icons/kvt/prairie", "screenshots/kvt3", 3},
    {"FLATIRONS", "icons/kvt/flatirons", "screenshots/kvt0", 0},
    {"DAKHLA", "icons/kvt/desert", "screenshots/kvt2", 2},
    {"PRINCETON", "icons/kvt/princeton", "screenshots/kvt1", 1},
};
const Listed kSkelvantiFifth = {"RAINBOW HWY", "icons/kvt/rainbow", "screenshots/kvt4", 4};

// Built-in Tamblo arenas have no screenshot; their preview is drawn from the level records.
const Listed kTamblo[Tamblo::kBuiltInLevelCount] = {
    {"NEW YORK", "icons/tamblo/NYC", nullptr, 0},          {"TOKYO", "icons/tamblo/tokyo", nullptr, 1},
    {"DALLAS", "icons/tamblo/texas", nullptr, 2},          {"LUANDA", "icons/tamblo/luanda", nullptr, 3},
    {"COPENHAGEN", "icons/tamblo/copenhagen", nullptr, 4}, {"MONTREAL", "icons/tamblo/montreal", nullptr, 5},
    {"RIO", "icons/tamblo/rio", nullptr, 6},               {"CAIRO", "icons/tamblo/cairo", nullptr, 7},
};

// Per game: columns, tile size, highlighted and normal tile colours.
struct Layout {
    int columns;
    float width, height;
    brisvel::RealColor highlight, normal;
};
// Both three-column layouts share the tile size; only Skelvanti uses two wider columns.
const Layout kDrossifaxLayout = {3, 247.0f, 226.0f, {0.0f, 0.514f, 0.502f, 1.0f}, {1.0f, 0.698f, 0.0f, 1.0f}};
const Layout kSkelvantiLayout = {2, 387.0f, 356.0f, {0.659f, 0.549f, 0.725f, 1.0f}, {0.0f, 0.514f, 0.502f, 1.0f}};
const Layout kTambloLayout = {3, 247.0f, 226.0f, {0.871f, 0.298f, 0.533f, 1.0f}, {0.553f, 0.196f, 0.4f, 1.0f}};

// A slot is in use while its first cell is not kCellUnused; DeleteHighlighted frees a slot by
// writing exactly that.
bool UserArena(const Common::Save::TambloArenaSlot& slot) { return slot.cells[0].type != Common::Save::kCellUnused; }

// The ints are cast to Button, and the first pressed one returns true.
bool PressedOnAny(std::initializer_list<int> buttons) {
    for (int b : buttons)
        if (Common::Input::ButtonPressedOnAny(Button(b))) return true;
    return false;
}

brisvel::RealColor ToReal(brisvel::Color32 c) {
    // Reads the top byte as alpha, then red, green and blue; for example 0xFF008380 gives (0,
    // 0.514, 0.502, 1).
    return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
            float((c >> 24) & 0xFF) / 255.0f};
}

brisvel::Color32 WhiteAlpha(float alpha) {
    float a = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    // The clamped alpha is truncated into the top byte over pure white.
    return (brisvel::Color32(a * 255.0f) << 24) | 0x00FFFFFFu;
}

// Subtracts 1 once, so the value stays below 1 only while each step added is below 1.
float Wrap(float v) { return v >= 1.0f ? v - 1.0f : v; }

// The controller that confirmed this frame (see ConfirmingPad) becomes the
// session's confirming controller; none leaves pad 0 in the first word.
void RecordConfirmingPad(bool shoulders) {
    Common::Session::Data* s = Common::Session::Get();
    int pad = Screen::ConfirmingPad(shoulders);
    // Word 0 is reset first, so when no pad confirmed, word 0 is 0 and word 1 keeps its old value.
    s->confirmingController[0] = 0;
    if (pad >= 0) s->confirmingController[0] = s->confirmingController[1] = brisvel::u32(pad);
}

bool IsTamblo() { return GetGame() == Main::SelectGame::Tamblo; }

// A name drawn at the renderer's size, else at the smaller size, and cut with
// "..." when it still does not fit.
const char* FitName(brisvel::TextRenderer* text, float size, float smaller, const char* name, float maxWidth,
                    char* out, int outSize) {
    text->setFontSize(size);
    // Falls back to the smaller size only when one is given (greater than 0). The renderer keeps
    // whatever size was set, so each call resets it first.
    if (text->getStringSize(name).x > maxWidth && smaller > 0.0f) text->setFontSize(smaller);
    return Common::PopUp::PopUp::FitTitle(text, name, maxWidth, out, outSize);
}

}  // namespace

// --- the session's arena words ---------------------------------------------------

int Screen::StoredArena() {
    // Games without an arena choice read as 0.
    const Common::Session::Data* s = Common::Session::Get();
    switch (GetGame()) {
        case Main::SelectGame::Drossifax: return int(s->drossifaxArena);
        case Main::SelectGame::Skelvanti: return int(s->skelvantiArena);
        case Main::SelectGame::Tamblo: return s->tambloLevel;
        default: return 0;
    }
}

void Screen::StoreArena(int id) {
    Common::Session::Data* s = Common::Session::Get();
    switch (GetGame()) {
        case Main::SelectGame::Drossifax: s->drossifaxArena = brisvel::u32(id); break;
        case Main::SelectGame::Skelvanti: s->skelvantiArena = brisvel::u32(id); break;
        case Main::SelectGame::Tamblo: s->tambloLevel = id; break;
        default: break;
    }
}

// Null for games without a random flag, so each caller checks the pointer.
brisvel::u8* Screen::RandomFlag() {
    Common::Session::Data* s = Common::Session::Get();
    switch (GetGame()) {
        case Main::SelectGame::Drossifax: return &s->randomDrossifaxArena;
        case Main::SelectGame::Skelvanti: return &s->randomSkelvantiArena;
        case Main::SelectGame::Tamblo: return &s->randomTambloArena;
        default: return nullptr;
    }
}

// --- the road into the editor ------------------------------------------------------

bool Screen::AnyUserArena() {
    for (const Common::Save::TambloArenaSlot& slot : Common::Save::Get()->arenaSlots)
        if (UserArena(slot)) return true;
    return false;
}

int Screen::ConfirmingPad(bool shoulders) {
    // Pads are tried in order, 0 to 3 and then the keyboard, and the first press wins. With
    // shoulders set, buttons 17 and 18 count as a confirm too.
    for (int pad : {0, 1, 2, 3, int(Common::Input::kKeyboardPad)}) {
        if (Common::Input::ButtonPressed(pad, Common::Input::kButtonConfirm)) return pad;
        if (shoulders && (Common::Input::ButtonPressed(pad, Button(17)) || Common::Input::ButtonPressed(pad, Button(18))))
            return pad;
    }
    return -1;
}

// With any saved user arena, the editor list comes first. Otherwise the editor opens at once on
// arena 0, and tambloFlagA chooses between starting directly and calibrating first.
int Screen::AdvanceToEditor() {
    const Common::Save::Game* save = Common::Save::Get();
    if (AnyUserArena()) return kScreenEditorList;
    Common::Session::Data* s = Common::Session::Get();
    Game game = GetGame();
    if (game == Main::SelectGame::Pennet)
        s->pennetArena = 0;
    else
        StoreArena(0);
    s->tambloEditorLaunch = 1;
    // The keyboard counts too, so that the calibration on the way listens
    // to the controller that is really there.
    RecordConfirmingPad(false);
    return save->tambloFlagA ? kResultStartGame : kScreenCalibrateEditor;
}

// --- the screen ----------------------------------------------------------------------

Screen::Screen(bool editor) : editorList(editor) {
    // The sheet is owned here and deleted in the destructor; the sparkle loops through 20 frames.
    sheet = new SpriteSheet("Textures/menu/arena.ssht");
    sparkle.reset(new Elements::Animation("selec_box_sparkle/selec_box_sparkle", 20, 1));
    ClearEntries();
}

void Screen::ClearEntries() {
    for (Entry& e : entries) e = kEmptyEntry;
    count = 0;
}

Screen::~Screen() { delete sheet; }

void Screen::_AddArena(const char* name, const char* icon, const char* screenshot, int index, const char* title) {
    // A full grid silently ignores further entries; the tile title falls back to the name.
    if (count >= kMaxEntries) return;
    entries[count++] = Entry{name, title ? title : name, icon, screenshot, index};
}

void Screen::_RemoveArena(int entry) {
    if (entry < 0 || entry >= count) return;
    // Later entries shift down one place, and the freed last place is reset to the empty entry.
    for (int i = entry; i + 1 < count; i++) entries[i] = entries[i + 1];
    count--;
    entries[count] = kEmptyEntry;
}

void Screen::_CreateTambloArenas() {
    const Common::Save::Game* save = Common::Save::Get();
    hasCreateEntry = false;
    // In the editor list, CREATE comes first while any slot is free, carrying the first free slot
    // as its index; for example with slots 0 and 2 used and slot 1 free, CREATE gets 1. The play
    // list starts with the built-in arenas instead.
    if (editorList) {
        int firstFree = -1, used = 0;
        for (int slot = 0; slot < kSlots; slot++) {
            if (UserArena(save->arenaSlots[slot]))
                used++;
            else if (firstFree < 0)
                firstFree = slot;
        }
        if (used < kSlots) {
            _AddArena("CREATE", "icons/tamblo/NewLevel", nullptr, firstFree, "CREATE NEW ARENA");
            hasCreateEntry = true;
        }
    } else {
        for (const Listed& a : kTamblo) _AddArena(a.name, a.icon, a.screenshot, a.index);
    }
    for (int slot = 0; slot < kSlots; slot++) {
        const Common::Save::TambloArenaSlot& stored = save->arenaSlots[slot];
        if (!UserArena(stored)) continue;
        // The texts live in a file-level buffer, so they outlive this call; one 100-byte row per
        // slot holds the name and the icon name.
        char* text = sUserArenas[slot];
        // A stored name fills at most its 16 bytes; it need not end in a 0.
        size_t length = strnlen(stored.name, sizeof stored.name);
        // A name of at most 16 bytes fits in the first 50; an empty name becomes "ARENA n",
        // counted from 1.
        if (length > 0) {
            std::memcpy(text, stored.name, length);
            text[length] = '\0';
        } else {
            std::snprintf(text, 50, "ARENA %d", slot + 1);
        }
        // The stored icon counts from 0, so icon 0 asks for "icons/tamblo/extra1".
        std::snprintf(text + 50, 50, "icons/tamblo/extra%d", int(stored.icon) + 1);
        // Editor tiles carry the slot number; play tiles carry kLevelFirstCustom + slot, which
        // _DrawTambloPreview maps back.
        _AddArena(text, text + 50, nullptr, editorList ? slot : Tamblo::kLevelFirstCustom + slot);
    }
    if (!editorList) _AddArena("RANDOM", kQuestionMark, nullptr, -1);
}

void Screen::Enter() {
    ClearEntries();
    hasCreateEntry = false;
    const Common::Save::Game* save = Common::Save::Get();
    // Games with no arena choice keep the Tamblo layout for the empty grid.
    const Layout* layout = &kTambloLayout;
    switch (GetGame()) {
        case Main::SelectGame::Drossifax:
            layout = &kDrossifaxLayout;
            for (const Listed& a : kDrossifax) _AddArena(a.name, a.icon, a.screenshot, a.index);
            // The hidden arena is listed only once the counter that random picks count down has
            // reached 0.
            if (save->drossifaxCounter == 0)
                _AddArena(kDrossifaxHidden.name, kDrossifaxHidden.icon, kDrossifaxHidden.screenshot,
                          kDrossifaxHidden.index);
            _AddArena("RANDOM", kQuestionMark, nullptr, -1);
            break;
        case Main::SelectGame::Skelvanti:
            layout = &kSkelvantiLayout;
            for (const Listed& a : kSkelvanti) _AddArena(a.name, a.icon, a.screenshot, a.index);
            if (save->skelvantiLevel5Unlocked)
                _AddArena(kSkelvantiFifth.name, kSkelvantiFifth.icon, kSkelvantiFifth.screenshot, kSkelvantiFifth.index);
            _AddArena("RANDOM", kQuestionMark, nullptr, -1);
            break;
        case Main::SelectGame::Tamblo: _CreateTambloArenas(); break;
        default: break;  // no arena choice: an empty grid that only leads back
    }
    columns = layout->columns;
    tileWidth = layout->width;
    tileHeight = layout->height;
    highlightColor = layout->highlight;
    tileColor = layout->normal;

    // The editor list opens on its first tile. In play mode it reopens on RANDOM when that was the
    // last choice, or else on the entry whose index matches the stored arena (the last match wins,
    // and no match keeps 0).
    cursor = 0;
    const brisvel::u8* random = RandomFlag();
    if (!editorList && count > 0) {
        if (random && *random) {
            cursor = count - 1;
        } else {
            int id = StoredArena();
            for (int i = 0; i < count; i++)
                if (entries[i].index == id) cursor = i;
        }
    }
    top = 0;
    scroll = 0.0f;
    downArrow = upArrow = 0.0f;
    randomPick = 0;
    // Starting the timer at 1 makes the first Update step the random preview at once.
    randomTimer = 1.0f;
    colors.Init();
    // With delay at 0, a choice can be taken on the very first frame.
    result = kResultBaseStay;
    delay = 0.0f;
    popUp.reset();
}

// In play mode, the last entry of a non-empty grid is always the RANDOM tile.
bool Screen::IsRandomEntry(int entry) const { return !editorList && count > 0 && entry == count - 1; }

// On RANDOM, the preview shows the arena currently cycled to, which is always a non-random entry.
int Screen::PreviewEntry() const { return IsRandomEntry(cursor) ? randomPick : cursor; }

void Screen::OpenPopUp(int type) {
    // Only the action popup carries the highlighted arena's name as its title.
    const char* title = type == Common::PopUp::kTypeArenaActions ? entries[cursor].name : nullptr;
    popUp.reset(new Common::PopUp::PopUp(Common::PopUp::Type(type), -1, title));
}

void Screen::DeleteHighlighted() {
    // Clearing the name, the icon and the first cell frees the slot, because UserArena tests that
    // first cell.
    int slot = entries[cursor].index;
    if (slot >= 0 && slot < kSlots) {
        Common::Save::TambloArenaSlot& stored = Common::Save::Get()->arenaSlots[slot];
        stored.name[0] = 0;
        stored.icon = 0;
        stored.cells[0].type = Common::Save::kCellUnused;
    }
    _RemoveArena(cursor);
    // If every slot was full there was no CREATE tile, so the list is rebuilt to add one now that
    // a slot is free.
    if (!hasCreateEntry) {
        ClearEntries();
        _CreateTambloArenas();
    }
    // Keeps the cursor on a real entry after the list shrinks, and at 0 when it is empty.
    if (cursor > count - 1) cursor = count - 1;
    if (cursor < 0) cursor = 0;
}

void Screen::UpdatePopUp(float dt, Sound* sound) {
    int answer = popUp->Update(dt);
    // kResultOpen means the popup is still up and waiting.
    if (answer == Common::PopUp::kResultOpen) return;
    bool confirmation = popUp->type == Common::PopUp::kTypeDeleteArena;
    switch (answer) {
        case Common::PopUp::kOptionEdit:
            popUp.reset();
            // Edit leaves through the same path as confirming a tile.
            _AdvanceToGame(sound);
            return;
        case Common::PopUp::kOptionDelete:
            OpenPopUp(Common::PopUp::kTypeDeleteArena);
            if (sound) sound->Play(kSfxSelect);
            return;
        case Common::PopUp::kOptionYes:
            DeleteHighlighted();
            popUp.reset();
            if (sound) sound->Play(kSfxSelect);
            // The caller saves right after the deletion; DeleteHighlighted only changes memory.
            Common::Save::Save();
            return;
        default:
            // Cancel, No, or dismissed with back.
            popUp.reset();
            // Declining the delete confirmation goes back to the action popup instead of closing
            // everything; answer 0 plays the back sound and any other answer plays select.
            if (confirmation) OpenPopUp(Common::PopUp::kTypeArenaActions);
            if (sound) sound->Play(answer == 0 ? kSfxBack : kSfxSelect);
            return;
    }
}

int Screen::Update(float dt, Sound* sound) {
    sparkle->Update(dt);
    // The slow phase loops every two seconds and the fast one every second.
    phaseSlow = Wrap(phaseSlow + 0.5f * dt);
    phaseFast = Wrap(phaseFast + dt);
    bool waiting = result == kResultBaseStay;

    // The random entry's preview runs through the other arenas.
    if (!editorList && waiting && count > 1) {
        // Steps eight times a second through the first count - 1 entries, and only until a result
        // is set, so the preview then rests on what was drawn; with five entries it runs 0, 1, 2,
        // 3, 0.
        randomTimer += 8.0f * dt;
        while (randomTimer > 1.0f) {
            randomTimer -= 1.0f;
            randomPick = (randomPick + 1) % (count - 1);
        }
    }

    // An open popup takes all input; the grid stays frozen but keeps animating.
    if (popUp) {
        UpdatePopUp(dt, sound);
        return kResultBaseStay;
    }

    if (count > 0 && waiting) {
        int oldCursor = cursor, oldTop = top;
        // One step per pressed direction; the column and row are then clamped, with no wrap.
        int column = cursor % columns + (Common::Input::ButtonPressedOnAny(Common::Input::kButtonRight) ? 1 : 0) -
                     (Common::Input::ButtonPressedOnAny(Common::Input::kButtonLeft) ? 1 : 0);
        int row = cursor / columns + (Common::Input::ButtonPressedOnAny(Common::Input::kButtonDown) ? 1 : 0) -
                  (Common::Input::ButtonPressedOnAny(Common::Input::kButtonUp) ? 1 : 0);
        // For three columns this is the last row, e.g. count 8 gives 10 / 3 - 1 = 2; a row with no
        // entry in it is caught by the clamp below.
        int lastRow = (count + 2) / columns - 1;
        if (column < 0) column = 0;
        if (column > columns - 1) column = columns - 1;
        if (row > lastRow) row = lastRow;
        if (row < 0) row = 0;
        cursor = column + row * columns;
        // A move into the short last row, or past it, lands on the last entry.
        if (cursor > count - 1) cursor = count - 1;

        int cursorRow = cursor / columns;
        // top is the first visible row, and the view is columns rows tall; the cursor moves at
        // most one row per frame, so one step of top is enough.
        if (cursorRow >= top + columns)
            top++;
        else if (cursorRow < top)
            top--;
        if (sound) {
            if (top != oldTop)
                sound->Play(kSfxOptionScroll);
            else if (cursor != oldCursor)
                sound->Play(kSfxMoveSelector);
        }
    }
    // scroll eases toward top by 20% of the gap each frame.
    scroll = 0.2f * float(top) + 0.8f * scroll;
    int rows = (count + columns - 1) / columns;
    // Each arrow's alpha settles at 1 (0.4 / (1 - 0.6)) while more rows lie beyond that edge, and
    // decays to 0 otherwise.
    downArrow = 0.6f * downArrow + (top + columns < rows ? 0.4f : 0.0f);
    upArrow = 0.6f * upArrow + (top > 0 ? 0.4f : 0.0f);

    // A choice is made once; back is not taken in the frame of a choice.
    if (delay == 0.0f && waiting && count > 0 && PressedOnAny({16, 17, 18})) {
        if (editorList && !(hasCreateEntry && cursor == 0))
            OpenPopUp(Common::PopUp::kTypeArenaActions);
        else
            _AdvanceToGame(sound);
    } else if (delay == 0.0f && waiting && !popUp && PressedOnAny({19, 20, 21})) {
        if (sound) sound->Play(kSfxBack);
        if (editorList) {
            result = kScreenCarousel;
        } else {
            // Going back still stores the highlighted arena, so Enter preselects it next time.
            if (count > 0) StoreArena(entries[cursor].index);
            result = IsTamblo() ? kScreenTeams : kScreenPlayers;
        }
    }

    // The result is held until delay runs out, then returned on every later frame, because waiting
    // stays false.
    delay -= dt;
    if (delay > 0.0f) return kResultBaseStay;
    delay = 0.0f;
    return result;
}

void Screen::_AdvanceToGame(Sound* sound) {
    Game game = GetGame();
    Common::Session::Data* s = Common::Session::Get();
    // Needs at least two real arenas (three entries) to draw a pick that differs from the current
    // preview; with fewer, the pick is 0.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
    if (!editorList) {
        int previous = randomPick;
        if (count < 3) {
            randomPick = 0;
        } else {
            do randomPick = brisvel::rand() % (count - 1);
            while (randomPick == previous);
        }
    }

    bool secret = false;
    int chosen = cursor;
    if (IsRandomEntry(cursor)) {
        // The flag makes the next Enter reopen on RANDOM, and delay keeps the drawn arena on show
        // for a second before the result is returned.
        if (brisvel::u8* flag = RandomFlag()) *flag = 1;
        delay = 1.0f;
        chosen = randomPick;
        Common::Save::Game* save = Common::Save::Get();
        // Each random Drossifax pick counts the counter down. At 0 the pick becomes the last
        // entry, RANDOM itself, whose preview flashes and then shows the hidden arena.
        if (game == Main::SelectGame::Drossifax && save->drossifaxCounter != 0) {
            save->drossifaxCounter--;
            Common::Save::Save();
            if (save->drossifaxCounter == 0) {
                if (sound) sound->Play(kSfxSecret);
                secret = true;
                chosen = count - 1;
            }
        }
        randomPick = chosen;  // the preview shows what was drawn
    } else if (brisvel::u8* flag = RandomFlag()) {
        *flag = 0;
    }

    if (secret) {
        StoreArena(kDrossifaxHidden.index);
        delay = 1.5f;
    } else {
        brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
        // A 1% Drossifax roll stores 9, a value no listed tile carries.
        if (game == Main::SelectGame::Drossifax && float(brisvel::rand()) / 32767.0f < 0.01f)
            StoreArena(9);
        else
            StoreArena(entries[chosen].index);
    }

    // Only the editor path marks the launch as an editor launch.
    s->tambloEditorLaunch = editorList ? 1 : 0;
    // The keyboard is recorded too: the calibration that may follow listens
    // to this controller.
    RecordConfirmingPad(true);

    Sfx effect = kSfxSelectGame;
    if (game == Main::SelectGame::Tamblo) {
        // Editor launches, and Tamblo without player types, start directly or calibrate depending
        // on tambloFlagA; otherwise the players screen follows, with the plain select sound.
        if (!Common::Save::Get()->tambloPlayerTypes || editorList) {
            result = Common::Save::Get()->tambloFlagA ? kResultStartGame : kScreenCalibrateEditor;
        } else {
            effect = kSfxSelect;
            result = kScreenPlayers;
        }
    } else {
        result = kResultStartGame;
    }
    // The secret already played its own sound.
    if (sound && !secret) sound->Play(effect);
}

// --- drawing -------------------------------------------------------------------------

void Screen::_DrawDRXWater(int x, int y) {
    brisvel::RealColor water = {0.0f, 0.396f, 1.0f, 0.5f};
    // 26 strips 32 px wide start 8 px left of the preview and are clipped to its 820 px; heights
    // mirror about the middle at 32 ± 12 px, moved by the slow phase.
    for (int k = 0; k < 26; k++) {
        float t = float(k) / 25.0f;
        float u = t <= 0.5f ? t : 1.0f - t;
        float height = 32.0f + 12.0f * std::sin(2.0f * kPi * (1.5f * u + phaseSlow));
        float left = float(x - 8 + 32 * k), right = left + 32.0f;
        if (left < float(x)) left = float(x);
        if (right > float(x + 820)) right = float(x + 820);
        if (right <= left) continue;
        float base = float(y + 478);
        Common::Render::DrawRect(brisvel::Rect(left, base - height, right - left, height), water);
        // Strips in the left half use side 1's colour and the rest use side 0's, both in shade 0.
        brisvel::Color32 band = colors.GetColor(t <= 0.5f ? 1 : 0, 0);
        Common::Render::DrawRect(brisvel::Rect(left, base - height - 8.0f, right - left, 8.0f), ToReal(band));
    }
}

void Screen::_DrawTambloPreview(int entry, int x, int y) {
    // The pale background is drawn even for an empty tile or the CREATE tile.
    Common::Render::DrawRect(brisvel::Rect(float(x), float(y), 820.0f, 461.0f), {0.973f, 0.973f, 1.0f, 1.0f});
    if (entry < 0 || entry >= count) return;
    if (editorList && hasCreateEntry && entry == 0) return;
    // The editor previews with its create-arena colours; play mode uses the two sides' chosen
    // colours.
    brisvel::Color32 team1 = editorList ? colors.GetCreateArenaColor(0, 1) : colors.GetColor(0, 1);
    brisvel::Color32 team2 = editorList ? colors.GetCreateArenaColor(1, 1) : colors.GetColor(1, 1);

    int index = entries[entry].index;
    const Tamblo::LevelRecord* builtIn = nullptr;
    const Common::Save::TambloArenaSlot::Cell* stored = nullptr;
    int records = 0;
    if (!editorList && index >= 0 && index < Tamblo::kBuiltInLevelCount) {
        const Tamblo::LevelData& level = Tamblo::tambloLevels[index];
        builtIn = level.records;
        // The record count is clamped to 0..kLevelRecordCapacity before indexing.
        records = level.count < 0 ? 0 : (level.count > Tamblo::kLevelRecordCapacity ? Tamblo::kLevelRecordCapacity : level.count);
    } else {
        // An editor tile's index is the slot itself; a play tile's index is offset by
        // kLevelFirstCustom.
        int slot = editorList ? index : index - Tamblo::kLevelFirstCustom;
        if (slot < 0 || slot >= kSlots) return;
        stored = Common::Save::Get()->arenaSlots[slot].cells;
        records = Common::Save::kArenaCellCount;
    }
    const SpriteFrame* marsh = sheet->GetSpriteFrame("tamblomarsh");
    for (int i = 0; i < records; i++) {
        int type = builtIn ? builtIn[i].type : stored[i].type;
        // A type of 0 ends the records; types 3 and 4 draw 75 px team squares, 5 draws one black
        // cell, 6 draws the marsh frame, and other types are skipped.
        if (type == 0) break;
        int cx = builtIn ? builtIn[i].cellX : stored[i].position[0];
        int cy = builtIn ? builtIn[i].cellY : stored[i].position[1];
        // A cell off the 64 x 36 grid (a damaged save) would be drawn over
        // the rest of the screen.
        if (cx >= 64 || cy >= 36) continue;
        // A cell position times 12.8: cell 10 lands 128 px in.
        float px = float(x) + float(cx) * kCell, py = float(y) + float(cy) * kCell;
        switch (type) {
            case 3: Common::Render::DrawRect(brisvel::Rect(px, py, 75.0f, 75.0f), ToReal(team1)); break;
            case 4: Common::Render::DrawRect(brisvel::Rect(px, py, 75.0f, 75.0f), ToReal(team2)); break;
            case 5: Common::Render::DrawRect(brisvel::Rect(px, py, kCell, kCell), {0.0f, 0.0f, 0.0f, 1.0f}); break;
            case 6: Elements::DrawFrame(marsh, px, py); break;
            default: break;
        }
    }
}

void Screen::_DrawPreview(int entry, float x, float y) {
    if (IsTamblo()) {
        _DrawTambloPreview(entry, int(x), int(y));
        return;
    }
    if (entry < 0 || entry >= count) return;
    const Entry& e = entries[entry];
    if (e.screenshot) {
        Elements::DrawFrame(sheet, e.screenshot, x, y);
    } else if (entry == count - 1) {
        // The RANDOM tile only reaches this branch after the secret pick. The preview flashes
        // through six colours while delay is above 1: at 1.5 it shows round(6) % 6 = 0, red, and
        // at 1.25 it shows 3, green. After that it shows the hidden arena.
        if (delay > 1.0f) {
            static const brisvel::RealColor kFlash[6] = {{1, 0, 0, 1}, {1, 0.6f, 0, 1}, {1, 1, 0, 1},
                                                         {0, 1, 0, 1}, {0, 0, 1, 1},    {1, 0, 1, 1}};
            int step = int(std::lround((delay - 1.0f) * 12.0f)) % 6;
            Common::Render::DrawRect(brisvel::Rect(x, y, 820.0f, 461.0f), kFlash[step]);
        } else {
            Elements::DrawFrame(sheet, kDrossifaxHidden.screenshot, x, y);
        }
    }
    // The Drossifax water is drawn over any preview, the flashing one included.
    if (GetGame() == Main::SelectGame::Drossifax) _DrawDRXWater(int(x), int(y));
}

void Screen::Draw(float fade, SpriteSheet* menuSheet) {
    Game game = GetGame();
    brisvel::RealColor gameColor = GetScreenColor(game);
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), gameColor);

    // Spreads the columns over 790 px: three tiles of 247 px leave (790 - 741) / 2 = 24.5 px gaps,
    // and two of 387 px leave 16 px. pitch is 226 + 25 = 251 or 356 + 16 = 372.
    float gap = columns > 1 ? (790.0f - float(columns) * tileWidth) / float(columns - 1) : 0.0f;
    float pitch = tileHeight + (columns > 1 ? (728.0f - float(columns) * tileHeight) / float(columns - 1) : 0.0f);
    float fade2 = fade * fade;

    brisvel::TextRenderer names(GetBoldFont(), 41.0f);
    names.setTransform(brisvel::gIdentityMatrix);
    float sparkleX = 0.0f, sparkleY = 0.0f;
    for (int i = 0; i < count; i++) {
        int c = i % columns, r = i / columns;
        // On fade, tiles in left columns and lower rows slide further, staggering the exit.
        float slide = fade2 * (100.0f * float(columns) - 400.0f * float(c) + 930.0f + 300.0f * float(r));
        float x = 140.0f + float(c) * (tileWidth + gap) - slide;
        float y = 212.0f + (float(r) - scroll) * pitch;
        // Tiles wholly off screen are skipped.
        if (y > 1080.0f || y + tileHeight < 0.0f) continue;
        bool highlighted = i == cursor;
        Common::Render::DrawRect(brisvel::Rect(x, y, tileWidth, tileHeight), highlighted ? highlightColor : tileColor);
        const SpriteFrame* icon = sheet->GetSpriteFrame(entries[i].icon);
        float iw = float(Elements::FrameWidth(icon)), ih = float(Elements::FrameHeight(icon));
        // The icon is centred in the tile above the 48 px strip kept for the name.
        Elements::DrawFrame(icon, x + tileWidth / 2.0f - iw / 2.0f, y + (tileHeight - 48.0f) / 2.0f - ih / 2.0f);
        if (highlighted) {
            sparkleX = x - 8.0f;
            sparkleY = y - 18.0f;
        }

        float ny = y + tileHeight - 34.0f;
        float alpha = 1.0f;
        // Names fade over 48 px as they pass the 212..940 band that the borders mask; at ny = 188
        // the alpha is 0.5. Only the name is skipped, since the tile is already drawn.
        if (ny < 212.0f) alpha = 1.0f - (212.0f - ny) / 48.0f;
        if (ny > 940.0f) alpha = 1.0f - (ny - 940.0f) / 48.0f;
        if (alpha <= 0.0f) continue;
        char shown[Common::PopUp::kTitleSize];
        FitName(&names, 41.0f, 25.0f, entries[i].name, tileWidth - 8.0f, shown, sizeof shown);
        names.setColor(WhiteAlpha(alpha));
        names.drawJustified(brisvel::Vector2(x + tileWidth / 2.0f - 2.0f, ny),
                            brisvel::Justification(brisvel::kJustifyCentre | brisvel::kJustifyMiddle), shown);
    }
    names.flush();
    if (count > 0) Elements::DrawFrame(sparkle->GetFrame(sheet), sparkleX, sparkleY);

    // The borders mask the rows scrolled out of the grid.
    brisvel::Color32 tint = Elements::ToColor32(gameColor);
    const SpriteFrame* border = sheet->GetSpriteFrame("border");
    Elements::DrawFrameEx(border, 0.0f, 0.0f, tint);
    Elements::DrawFrameEx(border, 0.0f, 940.0f, tint, 1.0f, 0.0f, 0.0f, 0.0f, TextureDraw::kFlipVertical);
    const SpriteFrame* arrow = sheet->GetSpriteFrame("arrow");
    float arrowX = 535.0f - float(Elements::FrameWidth(arrow)) / 2.0f;
    float bob = 3.0f * std::sin(2.0f * kPi * phaseFast);
    // The arrows bob 3 px in opposite directions and fade out with fade; the flipped copy is
    // placed above y 196.
    Elements::DrawFrameEx(arrow, arrowX, 956.0f + bob, WhiteAlpha(downArrow * (1.0f - fade)));
    Elements::DrawFrameEx(arrow, arrowX, 196.0f - float(Elements::FrameHeight(arrow)) - bob,
                          WhiteAlpha(upArrow * (1.0f - fade)), 1.0f, 0.0f, 0.0f, 0.0f, TextureDraw::kFlipVertical);

    // The field under the preview with the highlighted arena's title.
    float fieldX = 930.0f + gap, fieldY = 660.0f + 500.0f * fade2;
    Elements::DrawFrameEx(sheet->GetSpriteFrame("field"), fieldX, fieldY, Elements::ToColor32(highlightColor));
    if (count > 0) {
        brisvel::TextRenderer title(GetBoldFont(), 52.0f);
        title.setTransform(brisvel::gIdentityMatrix);
        title.setColor(0xFFFFFFFFu);
        char shown[Common::PopUp::kTitleSize];
        // The title stays at 52 and is only cut with "..." when too long.
        FitName(&title, 52.0f, 0.0f, entries[cursor].title, 750.0f, shown, sizeof shown);
        title.drawJustified(brisvel::Vector2(fieldX + 32.0f, fieldY + 80.0f), brisvel::kJustifyLeft, shown);
        // The note appears only when every slot is full, which is when no CREATE tile exists.
        if (editorList && !hasCreateEntry) {
            title.setFontSize(41.0f);
            title.drawJustified(brisvel::Vector2(fieldX + 32.0f, fieldY + 225.0f), brisvel::kJustifyLeft,
                                "Note: Delete an arena to free a slot");
        }
        title.flush();
    }

    // The preview slides up to 1000 px right as fade reaches 1.
    _DrawPreview(PreviewEntry(), 930.0f + gap + 1000.0f * fade2, 212.0f);

    Elements::Title::Draw(game, editorList ? "CreateArena" : "SelectArena", fade);
    Elements::DrawFrame(menuSheet, "velmorack_logo/velmorack_logo", 1500.0f, 87.0f);
    // The popup is drawn last so it covers the whole screen.
    if (popUp) popUp->Draw();
}

}  // namespace Arena
}  // namespace Menu
