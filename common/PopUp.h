// The shared modal dialog of the games and the menu: the screen darkened, a
// framed board centred on the 1920 x 1080 canvas, a title, an optional body
// text and up to four options in a vertical list with a pointer gliding to the
// selection; and two special pages of the Tamblo arena editor, an icon picker
// and a control sheet.
//
// The caller creates a PopUp of a Type, calls Update(dt) every frame until it
// gives a result other than -1, calls Draw() every frame inside a 1920 x 1080
// scene, and deletes it. The two sheets and two fonts every pop-up draws with
// are loaded once by Init and let go by Shutdown (the shared render services
// call both).
#pragma once

#include "BatchDraw.h"
#include "Input.h"
#include "brisvel/kernel/Types.h"

class SpriteSheet;

namespace brisvel {
class FontResource;
class TextRenderer;
}  // namespace brisvel

namespace Common {
namespace PopUp {

// The dialogs, indices into Popups.
enum Type : int {
    kTypePaused = 0,               // Resume, Restart, GameSetup, MainMenu
    kTypePausedBattery = 1,        // Resume, Restart, BatteryCharge, MainMenu
    kTypeGameOver = 2,             // Rematch, GameSetup, MainMenu
    kTypeArenaActions = 3,         // Edit, Delete, Cancel; titled by the caller
    kTypeDeleteArena = 4,          // Yes, No
    kTypeEditorPaused = 5,         // Resume, Instructions, SaveAndQuit, Quit
    kTypeQuitLevelBuilder = 6,     // Yes, No
    kTypeSaveYourLevel = 7,        // NameYourLevel, SelectAnIcon, Save
    kTypeSelectAnIcon = 8,         // the icon picker
    kTypeInstructions = 9,         // the editor's control sheet
    kTypeConfirmOptionReset = 10,  // No, Yes
    kTypeInvalidLevel = 11,        // OK
    kTypeSaveCorrupt = 12,         // the save-problem dialogs: delete or keep
    kTypeNotSaveOwner = 13,
    kTypeLoadFailed = 14,
    kTypeNotEnoughSpace = 15,      // OK
    kTypeSaveFailed = 16,
    kTypeCount = 17,
};

// The items a list offers; Update returns the chosen one.
enum Option : int {
    kOptionNone = -1,
    kOptionResume = 0,  // also OK
    kOptionRestart = 1,
    kOptionRematch = 2,
    kOptionGameSetup = 3,
    kOptionMainMenu = 4,
    kOptionEdit = 5,
    kOptionDelete = 6,
    kOptionCancel = 7,
    kOptionYes = 8,
    kOptionNo = 9,
    kOptionInstructions = 10,
    kOptionSave = 11,  // SaveAndQuit in the editor's pause list
    kOptionNameYourLevel = 12,  // never returned
    kOptionSelectAnIcon = 13,
    kOptionQuit = 14,
    kOptionDeleteSave = 15,        // delete-yes of the save-problem dialogs
    kOptionDeleteFailedSave = 17,  // delete-yes of the save-failed dialog
    kOptionBatteryCharge = 18,
};

enum {
    kMaxOptions = 4,
    kIconCount = 24,
    kIconColumns = 6,
    kIconRows = 4,
    kLevelNameSize = 17,   // 16 characters and the terminating NUL
    kTitleSize = 128,
    kCutTitleChars = 29,   // a caller's title too wide for its board is cut to this first
};

// Results of Update besides the options.
enum {
    kResultOpen = -1,     // still open
    kResultIconBack = -2,  // the icon picker was left with back
};

// Flag bits of a row.
enum : brisvel::u32 {
    kFlagLogo = 0x1,          // the logo in the board's lower right corner
    kFlagAltBoard = 0x100,    // the alternative board, its title in black
};

// One row of the table: title and body keys of the text table (null: none),
// the board's size, where the option list starts inside it, the options (-1
// for none) with their label keys, and the flags.
struct PopupInfo {
    const char* titleKey;
    const char* bodyKey;
    float width, height;
    float listX, listY;
    Option options[kMaxOptions];
    const char* labelKeys[kMaxOptions];
    brisvel::u32 flags;
};

extern const PopupInfo Popups[kTypeCount];

// Loads "Textures/menu/popup.ssht", "Textures/menu/popupicon.ssht",
// "Fonts/Quicksand_Book.qzfnt" and "Fonts/Quicksand_Bold.qzfnt".
void Init();
// Releases the fonts and deletes the sheets.
void Shutdown();

class PopUp {
public:
    // A dialog of the type answering to `player`'s controller and the keyboard
    // (-1: any controller), titled by `text` when it is not null (the text is
    // copied), else by the row's title. An unknown type opens the pause dialog.
    PopUp(Type type, int player, const char* text);
    ~PopUp();
    PopUp(const PopUp&) = delete;
    PopUp& operator=(const PopUp&) = delete;

    // -1 while the dialog stays open; else the chosen option, 0 when back or
    // pause closed it (on any controller), the type's own number when confirm
    // closes a dialog without options; the icon picker gives the icon 0-23, or
    // -2 on back.
    int Update(float dt);
    // Draws the dialog on the current scene, in 1920 x 1080 canvas space.
    void Draw();

    // The option under the pointer; -1 when there is none.
    Option GetHover() const;
    // Moves the selection (and the pointer, at once) onto the option's entry;
    // an option not in the list changes nothing.
    void SetSelection(Option option);
    // Appends an option; a full list (four) keeps what it has.
    void _AddItem(Option option);
    // Pressed on the owner's controller or the keyboard; on any controller
    // when the pop-up has no owner.
    bool ButtonPressed(Input::Button button) const;
    // The icon picker's input (type 8).
    int UpdateSelectIcon();
    // Text entry for the level name: none on this platform (it stays "CUSTOM"
    // or what the caller writes into levelName).
    void ActivateKeyboard() {}
    void DrawSelectIcon();
    void DrawInstructions();

    // The title as drawn for the arena-actions dialog: the caller's title, cut
    // (at whole characters) and ended with "..." until it fits `maxWidth` in
    // the renderer's font. Returns `out`.
    static const char* FitTitle(brisvel::TextRenderer* renderer, const char* title, float maxWidth, char* out,
                                int outSize);

    SpriteSheet* boardSheet;
    SpriteSheet* iconSheet;
    Type type;
    Option options[kMaxOptions];
    brisvel::i32 optionCount;
    brisvel::FontResource* bookFont;
    brisvel::FontResource* boldFont;
    brisvel::i32 selected;  // the entry, or for the icon picker the icon (callers may write it)
    float cursor;           // the pointer's smoothed position, in option rows
    BatchDraw batch;
    float x, y, width, height;
    const PopupInfo* info;
    const char* title;
    brisvel::i32 icon;      // the level's icon (0-23) shown by type 7; callers write it
    brisvel::i32 player;
    char levelName[kLevelNameSize];  // callers write it

private:
    // The row spacing of the option list.
    float RowStep() const { return type == kTypeSaveYourLevel ? 192.0f : 96.0f; }
    void DrawBoard();
    void DrawTexts();

    char titleText[kTitleSize];
};

}  // namespace PopUp
}  // namespace Common
