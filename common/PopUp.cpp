/*
 * Builds and runs the modal dialogs described by the Popups table. The constructor picks a row,
 * centres its board on the 1920 x 1080 canvas, sets the title and copies the row's options into
 * the list. Update then turns controller presses into a moving selection and, once one is made, a
 * result. Draw dims the screen and draws the nine-part board, the pointer and the logo through the
 * PopUp's batch. It then draws the title, body and labels with text renderers, and the icon grid
 * or control sheet for the two special pages. The sheets and fonts are module-wide pointers that
 * Init loads and Shutdown frees; each PopUp copies them when it is built, so every PopUp must be
 * created after Init and deleted before Shutdown.
 */
#include "PopUp.h"

#include <cmath>
#include <cstring>

#include "Localization.h"
#include "SharedRender.h"
#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextRenderer.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace Common {
namespace PopUp {

namespace {

// Short alias so the table's empty option slots fit on one line.
const Option N = kOptionNone;

// Null until Init and again after Shutdown; the drawing helpers below skip a null sheet.
SpriteSheet* sBoardSheet = nullptr;
SpriteSheet* sIconSheet = nullptr;
// Loaded asynchronously by Init and released by Shutdown.
FontResource* sBookFont = nullptr;
FontResource* sBoldFont = nullptr;

const Color32 kTeal = 0xFF19D6BAu;
const Color32 kBlack = 0xFF000000u;
const Color32 kWhite = 0xFFFFFFFFu;
// Side of the square corner pieces of the board; the edges and centre stretch between them.
const float kCorner = 64.0f;

// True for the first byte of a UTF-8 character (anything but 10xxxxxx).
bool StartsChar(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Copies at most maxChars whole UTF-8 characters of src that fit in size - 1
// bytes; returns the number of bytes copied (dst is always terminated).
int CopyChars(char* dst, int size, const char* src, int maxChars) {
    // n counts bytes copied and chars counts whole characters. A character is taken only when all
    // its bytes fit: with size 4, a two-byte character followed by a three-byte one copies only
    // the first (n = 2), since the second would end at byte 5.
    int n = 0, chars = 0;
    // A non-positive size writes nothing, not even the terminator.
    if (size <= 0) return 0;
    while (src[n]) {
        int end = n + 1;
        while (src[end] && !StartsChar(src[end])) ++end;
        if (chars == maxChars || end > size - 1) break;
        n = end;
        ++chars;
    }
    std::memcpy(dst, src, size_t(n));
    dst[n] = '\0';
    return n;
}

// A null key gives null instead of a lookup, so callers can test for an absent title, body or
// label.
const char* Localised(const char* key) { return key ? Localization::GetString(key) : nullptr; }

// A frame of a sheet drawn into a rectangle through the batch.
void DrawStretched(BatchDraw& batch, SpriteSheet* sheet, const char* name, float x, float y, float w, float h) {
    // Zero, negative or NaN sizes draw nothing; the negated comparisons also catch NaN.
    if (!sheet || !(w > 0.0f) || !(h > 0.0f)) return;
    TextureDraw::Rectangle dest{x, y, w, h};
    batch.Draw(sheet->GetSpriteFrame(name), &dest, 0.0f, nullptr, 1.0f, TextureDraw::kFlipNone);
}

void DrawSprite(BatchDraw& batch, SpriteSheet* sheet, const char* name, float x, float y) {
    if (!sheet) return;
    batch.Draw(sheet->GetSpriteFrame(name), x, y, 0.0f, 1.0f, TextureDraw::kFlipNone);
}

// An icon `width` wide (its height by the frame's aspect) at (x, y) plus the
// frame's offset, in the colour.
void DrawIcon(BatchDraw& batch, const SpriteFrame* frame, float x, float y, float width, Color32 color) {
    // A frame without a record, or with a zero size, is skipped, which also keeps the aspect
    // division below from dividing by zero.
    if (!frame || !frame->record || frame->record->width <= 0 || frame->record->height <= 0) return;
    const SpriteRecord* r = frame->record;
    TextureDraw::DrawOptions o = TextureDraw::FrameOptions(frame);
    o.destX = x + float(r->offsetX);
    o.destY = y + float(r->offsetY);
    o.destWidth = width;
    // Height follows the frame's aspect: a 60 x 90 frame drawn 120 wide comes out 180 high.
    o.destHeight = width * float(r->height) / float(r->width);
    o.flip = TextureDraw::kFlipNone;
    o.color = color;
    batch.Draw(&o);
}

}  // namespace

// clang-format off
const PopupInfo Popups[kTypeCount] = {
    {"Paused", nullptr, 640, 591, 160, 144, {kOptionResume, kOptionRestart, kOptionGameSetup, kOptionMainMenu},
     {"Resume", "Restart", "GameSetup", "MainMenu"}, 0x1},
    {"Paused", nullptr, 806, 591, 160, 144, {kOptionResume, kOptionRestart, kOptionBatteryCharge, kOptionMainMenu},
     {"Resume", "Restart", "BatteryCharge", "MainMenu"}, 0x1},
    {"GameOver", nullptr, 640, 512, 160, 144, {kOptionRematch, kOptionGameSetup, kOptionMainMenu, N},
     {"Rematch", "GameSetup", "MainMenu", nullptr}, 0x1},
    {nullptr, nullptr, 722, 490, 234, 150, {kOptionEdit, kOptionDelete, kOptionCancel, N},
     {"Edit", "Delete", "Cancel", nullptr}, 0x100},
    {"DeleteTitle", nullptr, 722, 368, 183, 133, {kOptionYes, kOptionNo, N, N},
     {"DeleteYes", "DeleteNo", nullptr, nullptr}, 0x100},
    {"Paused", nullptr, 806, 571, 160, 144, {kOptionResume, kOptionInstructions, kOptionSave, kOptionQuit},
     {"Resume", "Instructions", "SaveAndQuit", "Quit"}, 0x1},
    {"QuitLevelBuilderTitle", nullptr, 806, 571, 252, 204, {kOptionYes, kOptionNo, N, N},
     {"QuitLevelBuilderYes", "QuitLevelBuilderNo", nullptr, nullptr}, 0x1},
    {"SaveYourLevel", nullptr, 806, 697, 132, 144, {kOptionNameYourLevel, kOptionSelectAnIcon, kOptionSave, N},
     {"NameYourLevel", "SelectAnIcon", "Save", nullptr}, 0x1},
    {"SelectAnIcon", nullptr, 1142, 846, 0, 0, {N, N, N, N}, {nullptr, nullptr, nullptr, nullptr}, 0x1},
    {"Instructions", nullptr, 806, 830, 304, 165, {N, N, N, N}, {nullptr, nullptr, nullptr, nullptr}, 0x1},
    {"ConfirmOptionReset", nullptr, 806, 406, 160, 144, {kOptionNo, kOptionYes, N, N},
     {"No", "Yes", nullptr, nullptr}, 0x1},
    {"InvalidLevelTitle", nullptr, 806, 571, 304, 396, {kOptionResume, N, N, N},
     {"InvalidLevelOk", nullptr, nullptr, nullptr}, 0x1},
    {"SaveCorrupt", "SaveCorruptDesc", 690, 500, 162, 227, {kOptionDeleteSave, kOptionNo, N, N},
     {"DeleteYes", "DeleteNo", nullptr, nullptr}, 0x1},
    {"NotSaveOwner", "NotSaveOwnerDesc", 770, 500, 162, 227, {kOptionDeleteSave, kOptionNo, N, N},
     {"DeleteYes", "DeleteNo", nullptr, nullptr}, 0x1},
    {"LoadFailed", "LoadFailedDesc", 640, 500, 162, 227, {kOptionDeleteSave, kOptionNo, N, N},
     {"DeleteYes", "DeleteNo", nullptr, nullptr}, 0x1},
    {"NotEnoughSpace", "NotEnoughSpaceDesc", 856, 448, 162, 269, {kOptionResume, N, N, N},
     {"OK", nullptr, nullptr, nullptr}, 0x1},
    {"SaveFailed", "SaveFailedDesc", 586, 548, 162, 269, {kOptionDeleteFailedSave, kOptionNo, N, N},
     {"DeleteYes", "DeleteNo", nullptr, nullptr}, 0x1},
};
// clang-format on

void Init() {
    // Each resource is created only while its pointer is null, so a second Init keeps the existing
    // ones.
    if (!sBoardSheet) sBoardSheet = new SpriteSheet("Textures/menu/popup.ssht");
    if (!sIconSheet) sIconSheet = new SpriteSheet("Textures/menu/popupicon.ssht");
    if (!sBookFont) sBookFont = FontResource::LoadFromFileAsync("Fonts/Quicksand_Book.qzfnt");
    if (!sBoldFont) sBoldFont = FontResource::LoadFromFileAsync("Fonts/Quicksand_Bold.qzfnt");
}

// PopUps already built hold their own copies of these pointers, so they must be deleted before
// this runs.
void Shutdown() {
    SafeRelease(sBookFont);
    SafeRelease(sBoldFont);
    // The sheet pointers are reset so that a later Init creates them again.
    delete sBoardSheet;
    sBoardSheet = nullptr;
    delete sIconSheet;
    sIconSheet = nullptr;
}

// --- PopUp -------------------------------------------------------------------------

PopUp::PopUp(Type type_, int player_, const char* text)
    : boardSheet(sBoardSheet),
      iconSheet(sIconSheet),
      type(type_),
      optionCount(0),
      bookFont(sBookFont),
      boldFont(sBoldFont),
      selected(0),
      cursor(0.0f),
      batch(20),
      icon(0),
      player(player_) {
    // An out-of-range type is logged and replaced, so info always points at a row of the table.
    if (int(type) < 0 || int(type) >= kTypeCount) {
        Kernel_Log("PopUp: unknown type %d, opening the pause dialog", int(type));
        type = kTypePaused;
    }
    info = &Popups[type];
    width = info->width;
    height = info->height;
    // Centres the board and rounds down to whole pixels: a 640 x 591 board sits at (640, 244),
    // because 489 / 2 = 244.5 floors to 244.
    x = std::floor((1920.0f - width) * 0.5f);
    y = std::floor((1080.0f - height) * 0.5f);
    titleText[0] = '\0';
    if (text) {
        // The byte size limits the copy to 127 bytes plus the terminator; the character limit of
        // 128 can never be reached first. title then points into this object's own buffer, which
        // is why copying a PopUp is deleted.
        CopyChars(titleText, sizeof titleText, text, sizeof titleText);
        title = titleText;
    } else {
        // Without a caller's text, the row's title key is looked up; a row with no key, or a
        // lookup giving null, leaves an empty title.
        const char* localised = Localised(info->titleKey);
        title = localised ? localised : "";
    }
    for (int i = 0; i < kMaxOptions; ++i) options[i] = kOptionNone;
    // Only the row's real options are appended, in table order, so optionCount equals the number
    // of filled slots.
    for (int i = 0; i < kMaxOptions; ++i)
        if (info->options[i] != kOptionNone) _AddItem(info->options[i]);
    // The name shown by the save dialog until a caller writes its own.
    String_Copy(levelName, "CUSTOM", sizeof levelName);
}

PopUp::~PopUp() {}

bool PopUp::ButtonPressed(Input::Button button) const {
    // A negative player means the pop-up has no owner, and every controller is listened to.
    if (player < 0) return Input::ButtonPressedOnAny(button);
    return Input::ButtonPressedOrKeyboard(player, button);
}

int PopUp::Update(float dt) {
    // The icon picker has its own grid navigation and results.
    if (type == kTypeSelectAnIcon) return UpdateSelectIcon();

    // Pressing down and up together cancels out. The selection does not wrap; it is clamped to the
    // list.
    if (ButtonPressed(Input::kButtonDown)) ++selected;
    if (ButtonPressed(Input::kButtonUp)) --selected;
    if (selected > optionCount - 1) selected = optionCount - 1;
    // With no options, the first clamp sets -1 and this one brings it back to 0.
    if (selected < 0) selected = 0;

    // The pointer closes a share of the distance each frame; a long frame
    // takes it onto the selection without overshooting.
    float step = dt * 20.0f;
    // A zero, negative or NaN dt leaves the pointer where it is. At 60 fps the step is about 0.33,
    // and any dt of 0.05 s or more lands the pointer on the selection in one frame.
    if (!(step > 0.0f)) step = 0.0f;
    if (step > 1.0f) step = 1.0f;
    cursor += (float(selected) - cursor) * step;

    if (ButtonPressed(Input::kButtonConfirm)) {
        // Confirm on a page without options, such as Instructions, returns 9, its type.
        if (optionCount == 0) return int(type);
        Option chosen = options[selected];
        // Confirm on NameYourLevel returns nothing, so the dialog stays open unless back or pause
        // is also pressed.
        if (chosen != kOptionNameYourLevel) return int(chosen);
    }
    // Back and pause are read from every controller whatever the owner, and both return
    // kOptionResume (0).
    if (Input::ButtonPressedOnAny(Input::kButtonBack) || Input::ButtonPressedOnAny(Input::kButtonPause))
        return int(kOptionResume);
    return kResultOpen;
}

int PopUp::UpdateSelectIcon() {
    // Callers may have written any value: the grid holds 24 icons.
    if (selected < 0) selected = 0;
    if (selected > kIconCount - 1) selected = kIconCount - 1;
    const int last = kIconColumns - 1;
    // Navigation stops at the edges instead of wrapping: down needs a row below (selected under
    // 18) and up needs a row above (over 5). All four directions are tested in one frame, so down
    // and right from 10 give 17.
    if (ButtonPressed(Input::kButtonDown) && selected < kIconCount - kIconColumns) selected += kIconColumns;
    if (ButtonPressed(Input::kButtonUp) && selected > kIconColumns - 1) selected -= kIconColumns;
    if (ButtonPressed(Input::kButtonLeft) && selected % kIconColumns != 0) selected -= 1;
    if (ButtonPressed(Input::kButtonRight) && selected % kIconColumns != last && selected != kIconCount - 1)
        selected += 1;
    // Confirm returns the icon index 0-23, which cannot collide with -1 or -2.
    if (ButtonPressed(Input::kButtonConfirm)) return selected;
    if (Input::ButtonPressedOnAny(Input::kButtonBack)) return kResultIconBack;
    return kResultOpen;
}

Option PopUp::GetHover() const {
    // This also guards against a selected value written by callers or left by the icon picker,
    // which can exceed the option list.
    if (selected < 0 || selected >= optionCount) return kOptionNone;
    return options[selected];
}

void PopUp::SetSelection(Option option) {
    if (optionCount <= 0) return;
    if (options[0] == option) {
        selected = 0;
        cursor = 0.0f;
        return;
    }
    // An option not in the list leaves both selected and cursor as they were; with duplicates, the
    // first match wins.
    for (int i = 1; i < optionCount; ++i) {
        if (options[i] == option) {
            selected = i;
            cursor = float(i);
            return;
        }
    }
}

void PopUp::_AddItem(Option option) {
    // A fifth option is logged and dropped, which keeps options within its four slots.
    if (optionCount >= kMaxOptions) {
        Kernel_Log("PopUp: no room for option %d", int(option));
        return;
    }
    options[optionCount++] = option;
}

const char* PopUp::FitTitle(TextRenderer* renderer, const char* text, float maxWidth, char* out, int outSize) {
    // A non-positive size leaves out untouched.
    if (outSize <= 0) return out;
    out[0] = '\0';
    if (!text) return out;
    // First the whole text is copied, as much as fits in outSize bytes. It is returned as is when
    // there is no renderer, when the buffer is too small for "..." and a terminator, or when it
    // already fits.
    CopyChars(out, outSize, text, outSize);
    if (!renderer || outSize < 4 || renderer->getStringSize(out).x <= maxWidth) return out;
    // Cut to at most 29 characters, then drop one character at a time, until
    // the text with three full stops fits (or nothing of it is left).
    int n = CopyChars(out, outSize - 3, text, kCutTitleChars);
    for (;;) {
        std::memcpy(out + n, "...", 4);
        // When n reaches 0 the loop stops with just "...", even if that is still too wide.
        if (n == 0 || renderer->getStringSize(out).x <= maxWidth) break;
        // Steps back over continuation bytes, so the cut always lands on the start of a character.
        do --n;
        while (n > 0 && !StartsChar(out[n]));
    }
    return out;
}

// --- Drawing -----------------------------------------------------------------------

void PopUp::DrawBoard() {
    // Any bit in the high byte of flags selects the alternative board; in the table, only the rows
    // flagged 0x100 have one.
    const bool alt = (info->flags & 0xFF00u) != 0;
    // Nine frames in reading order; both boards share the centre frame.
    const char* const names[9] = {
        alt ? "backboard2_NW" : "backboard_NW", alt ? "backboard2_N" : "backboard_N",
        alt ? "backboard2_NE" : "backboard_NE", alt ? "backboard2_W" : "backboard_W",
        "backboard_center",                     alt ? "backboard2_E" : "backboard_E",
        alt ? "backboard2_SW" : "backboard_SW", alt ? "backboard2_S" : "backboard_S",
        alt ? "backboard2_SE" : "backboard_SE",
    };
    const float c = kCorner;
    // Corners keep their 64 x 64 size while the edges and centre stretch: a 640 x 591 board has a
    // 512 x 463 centre. A board 128 px or less across gets no middle column, because DrawStretched
    // skips non-positive sizes.
    const float innerW = width - 2.0f * c, innerH = height - 2.0f * c;
    const float right = x + width - c, bottom = y + height - c;
    DrawStretched(batch, boardSheet, names[0], x, y, c, c);
    DrawStretched(batch, boardSheet, names[1], x + c, y, innerW, c);
    DrawStretched(batch, boardSheet, names[2], right, y, c, c);
    DrawStretched(batch, boardSheet, names[3], x, y + c, c, innerH);
    DrawStretched(batch, boardSheet, names[4], x + c, y + c, innerW, innerH);
    DrawStretched(batch, boardSheet, names[5], right, y + c, c, innerH);
    DrawStretched(batch, boardSheet, names[6], x, bottom, c, c);
    DrawStretched(batch, boardSheet, names[7], x + c, bottom, innerW, c);
    DrawStretched(batch, boardSheet, names[8], right, bottom, c, c);
}

void PopUp::Draw() {
    // Darkens the whole canvas to 70 % over the scene behind the dialog, before the board is
    // drawn.
    Render::DrawRect(Rect(0.0f, 0.0f, 1920.0f, 1080.0f), RealColor{0.0f, 0.0f, 0.0f, 0.7f});

    batch.Begin();
    DrawBoard();
    if (optionCount > 0)
        DrawSprite(batch, boardSheet, "arrow", x + info->listX - 40.0f, y + info->listY - 8.0f + cursor * RowStep());
    // Rows with any bit of the low byte set show the logo near the board's lower right corner.
    if (info->flags & 0xFFu) DrawSprite(batch, boardSheet, "logo", x + width - 253.0f, y + height - 89.0f);
    batch.End();

    // Texts come after the batch has ended so they lie over the board; the special pages are drawn
    // last.
    DrawTexts();
    if (type == kTypeSelectAnIcon) DrawSelectIcon();
    if (type == kTypeInstructions) DrawInstructions();
}

void PopUp::DrawTexts() {
    const bool alt = (info->flags & 0xFF00u) != 0;
    {
        // This title renderer lives only in this block. The title has three styles: teal and
        // left-aligned on the normal board, black and left-aligned for the two arena dialogs, and
        // black and centred for other alternative-board rows.
        TextRenderer bold(boldFont, 72.0f);
        if (!alt) {
            bold.setColor(kTeal);
            bold.drawJustified(Vector2(x + 32.0f, y + 32.0f), kJustifyLeft, title);
        } else if (type == kTypeArenaActions || type == kTypeDeleteArena) {
            bold.setColor(kBlack);
            const char* shown = title;
            char cut[kTitleSize];
            // Only the arena-actions title is cut, to the board's width less a 32 px margin on
            // each side.
            if (type == kTypeArenaActions) shown = FitTitle(&bold, title, width - 64.0f, cut, sizeof cut);
            bold.drawJustified(Vector2(x + 32.0f, y + 32.0f), kJustifyLeft, shown);
        } else {
            bold.setColor(kBlack);
            bold.drawJustified(Vector2(x + width * 0.5f, y + 32.0f), kJustifyCentre, title);
        }
    }

    TextRenderer book(bookFont, 42.0f);
    book.setColor(kBlack);
    // The body, when the row has a key, starts 115 px down, below the title.
    if (const char* body = Localised(info->bodyKey)) book.drawJustified(Vector2(x + 32.0f, y + 115.0f), kJustifyLeft, body);
    if (type == kTypeInvalidLevel)
        book.drawJustified(Vector2(x + 126.0f, y + 204.0f), kJustifyLeft, Localization::GetString("InvalidLevelMessage"));

    // The icon picker and the control sheet have no option list.
    if (type != kTypeSelectAnIcon && type != kTypeInstructions) {
        TextRenderer bold(boldFont, 63.0f);
        bold.setColor(kBlack);
        book.setFontSize(63.0f);
        // The i < kMaxOptions test keeps labelKeys in range. An entry whose label lookup gives
        // null is skipped but keeps its row, so spacing still follows the index.
        for (int i = 0; i < optionCount && i < kMaxOptions; ++i) {
            const char* label = Localised(info->labelKeys[i]);
            if (!label) continue;
            const float ly = y + info->listY + float(i) * RowStep();
            // The selected entry is drawn in bold and 4 px higher than the others.
            if (i == selected)
                bold.drawJustified(Vector2(x + info->listX, ly - 4.0f), kJustifyLeft, label);
            else
                book.drawJustified(Vector2(x + info->listX, ly), kJustifyLeft, label);
        }
    }

    if (type == kTypeSaveYourLevel) {
        book.setFontSize(40.0f);
        book.drawJustified(Vector2(x + width * 0.5f, y + info->listY + 96.0f), kJustifyCentre, levelName);
        book.flush();
        // The chosen icon beside its option.
        if (icon >= 0 && icon < kIconCount && iconSheet) {
            char name[16];
            String_Printf(name, sizeof name, "extra%d", icon + 1);
            batch.Begin();
            DrawIcon(batch, iconSheet->GetSpriteFrame(name), x + width - 64.0f - 120.0f,
                     y + info->listY + RowStep() - 28.0f, 120.0f, kWhite);
            batch.End();
        }
    }
}

void PopUp::DrawSelectIcon() {
    if (!iconSheet) return;
    const int current = selected;
    batch.Begin();
    for (int i = 0; i < kIconCount; ++i) {
        // Icons fill a six-column grid row by row: icon 13 is column 1, row 2, drawn at x + 256, y
        // + 447.
        const int column = i % kIconColumns, row = i / kIconColumns;
        char name[16];
        String_Printf(name, sizeof name, "extra%d", i + 1);
        const SpriteFrame* frame = iconSheet->GetSpriteFrame(name);
        const float ix = x + 88.0f + float(column) * 168.0f, iy = y + 143.0f + float(row) * 152.0f;
        // The current icon gets a backdrop and is drawn white, 8 px up and left of its cell; the
        // others are drawn teal.
        if (i == current) {
            DrawSprite(batch, iconSheet, "large_icon_backdrop", x + 69.0f + float(column) * 168.0f,
                       y + 125.0f + float(row) * 152.0f);
            DrawIcon(batch, frame, ix - 8.0f, iy - 8.0f, 120.0f, kWhite);
        } else {
            DrawIcon(batch, frame, ix, iy, 120.0f, kTeal);
        }
    }
    batch.End();
}

void PopUp::DrawInstructions() {
    struct Row {
        const char* sprite;  // a button of the board sheet, or null
        const char* label;   // a button's name drawn in its place
        const char* text;
    };
    // A row's button is drawn as a sprite of the board sheet when it has one, otherwise as its
    // label in bold.
    static const Row kRows[7] = {
        {"xButton", nullptr, "PLACE OBJECT"},    {"oButton", nullptr, "DELETE"},
        {"sqButton", nullptr, "UNDO"},           {nullptr, "R1", "NEXT OBJECT"},
        {nullptr, "L1", "PREV. OBJECT"},         {nullptr, "L2/R2", "TURBO"},
        {"startButton", nullptr, "QUIT/SAVE"},
    };
    TextRenderer book(bookFont, 48.0f);
    TextRenderer bold(boldFont, 48.0f);
    book.setColor(kBlack);
    bold.setColor(kBlack);
    batch.Begin();
    for (int i = 0; i < 7; ++i) {
        // Rows are 75 px apart from the list origin, with the button to the left of the text. A
        // sprite sits 118 px left and 15 px up; a label is right-aligned 64 px left of the text.
        const float px = x + info->listX, py = y + info->listY + float(i) * 75.0f;
        book.drawJustified(Vector2(px, py), kJustifyLeft, kRows[i].text);
        if (kRows[i].sprite)
            DrawSprite(batch, boardSheet, kRows[i].sprite, px - 118.0f, py - 15.0f);
        else
            bold.drawJustified(Vector2(px - 64.0f, py), kJustifyRight, kRows[i].label);
    }
    batch.End();
}

}  // namespace PopUp
}  // namespace Common
