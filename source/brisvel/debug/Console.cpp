/*
 * Edits one input line from key events and runs commands from it. Enter echoes the line as a
 * command line, cuts it into words and calls the handler named by the first word. Output and
 * echoes share a list of at most 16 lines that drops the oldest. The list also serves as the
 * history: Up and Down walk the echoed lines through historyPosition, which addLine shifts as
 * lines drop out. Tab completes a lone word to the first matching command name. The first draw
 * that finds a default font takes a counted reference to it, and the destructor releases it.
 */
#include "brisvel/debug/Console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "brisvel/debug/DebugCanvas.h"
#include "brisvel/input/InputEvents.h"
#include "brisvel/util/String.h"
#include "brisvel/window/VirtualKey.h"

namespace brisvel {

// historyPosition -1 means no line is recalled.
Console::Console() : DebugDashboard(kDebugDashboardConsole), inputLength(0), font(nullptr), historyPosition(-1) {
    input[0] = 0;
}

Console::~Console() {
    // Releases the reference drawScreen took; font stays null when no draw ever found a font.
    if (font) Debug_GetCanvas()->releaseFont(font);
}

bool Console::isOpen() const { return Debug_GetActiveDashboard() == this; }

void Console::addCommand(const char* name, ConsoleCommandHandler handler) {
    // The lookup ignores case, so "Help" collides with an existing "help".
    if (findCommand(name)) {
        addLine("error: command '%s' already exists", name);
        return;
    }
    Command command;
    String_MustCopy(command.name, name, kNameSize);
    command.handler = handler;
    commands.append(command);
}

Console::Command* Console::findCommand(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < commands.count; ++i)
        if (String_AreEqualCI(commands[i].name, name)) return &commands[i];
    return nullptr;
}

Console::Line* Console::addLine(const char* format, ...) {
    // At 16 lines the other 15 move down one slot and the count drops, so the append below reuses
    // the last slot.
    if (lines.count == kMaxLines) {
        std::memmove(static_cast<void*>(&lines[0]), &lines[1], sizeof(Line) * size_t(kMaxLines - 1));
        --lines.count;
        // The recalled line moved up with the others (the oldest stays the
        // oldest when it was the one that dropped out).
        if (historyPosition > 0) --historyPosition;
    }
    Line line;
    va_list args;
    va_start(args, format);
    String_Vprintf(line.text, kLineSize, format, args);
    va_end(args);
    // Measured after formatting, so the length counts at most 127 characters.
    line.length = int(std::strlen(line.text));
    line.isCommand = false;
    lines.append(line);
    return &lines[lines.count - 1];
}

void Console::print(const char* format, ...) {
    char buffer[kPrintSize];
    va_list args;
    va_start(args, format);
    String_Vprintf(buffer, kPrintSize, format, args);
    va_end(args);
    // The text goes in through "%s", so percent signs in it are not formatted a second time;
    // addLine cuts the 256-byte text to 127 characters.
    addLine("%s", buffer);
}

char Console::TypedCharacter(const KeyEvent& event) {
    if (event.key >= 256) return 0;  // modifier bits, or no character
    // Typing goes by the virtual key: its key code could be a character that
    // only shares the key's number (Right 39 is "'", Delete 46 ".", keypad 1
    // 97 "a").
    const u32 vk = event.virtualKey;
    // Letters come out as capitals only, since the virtual keys for letters are the capital codes.
    if (vk == kVirtualKeySpace || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return char(vk);
    // The keypad digits are consecutive, so Numpad0 + 7 types '7'.
    if (vk >= kVirtualKeyNumpad0 && vk <= kVirtualKeyNumpad0 + 9) return char('0' + (vk - kVirtualKeyNumpad0));
    switch (vk) {
        case 106: return '*';  // the keypad's operators and decimal point
        case 107: return '+';
        case 109: return '-';
        case 110: return '.';
        case 111: return '/';
        case 186: return ';';  // the punctuation keys, unshifted
        case kVirtualKeyOemPlus: return '=';
        case 188: return ',';
        case 189: return '-';
        case 190: return '.';
        case 191: return '/';
        case 192: return '`';
        case 219: return '[';
        case 220: return '\\';
        case 221: return ']';
        case 222: return '\'';
        case 226: return '<';
        default: return 0;
    }
}

bool Console::keyDown(const KeyEvent& event) {
    switch (event.key) {
        case kVirtualKeyBack:
            // Handled even on an empty input.
            if (inputLength > 0) input[--inputLength] = 0;
            return true;
        case kVirtualKeyTab:
            completeCommand();
            return true;
        case kVirtualKeyEscape:
            if (isOpen()) Debug_SetActiveDashboard(nullptr);
            return true;
        case kVirtualKeyReturn:
            submitLine();
            return true;
        case kVirtualKeyUp:
            navigateHistory(-1);
            return true;
        case kVirtualKeyDown:
            navigateHistory(1);
            return true;
        default:
            break;
    }
    const char c = TypedCharacter(event);
    // Keys that type nothing are reported unhandled, so the caller may pass them on.
    if (!c) return false;
    // With 127 characters typed, further characters are dropped but still count as handled.
    if (inputLength < kInputSize - 1) {
        input[inputLength++] = c;
        input[inputLength] = 0;
    }
    return true;
}

// For example, "give  sword,3" yields "give", "sword" and "3". Each separator after a word is
// overwritten with 0, runs of separators give no empty words, and every word points into `text`.
void Console::BreakIntoWords(char* text, FlexArray<char*>* words) {
    char* p = text;
    for (;;) {
        while (*p == ' ' || *p == ',') ++p;
        if (!*p) return;
        words->append(p);
        while (*p && *p != ' ' && *p != ',') ++p;
        if (!*p) return;
        *p++ = 0;
    }
}

void Console::submitLine() {
    // The echo is made before BreakIntoWords writes zeros into input. isCommand is set at once
    // because the returned line stays valid only until the next addLine.
    Line* echo = addLine("%s", input);
    echo->isCommand = true;

    FlexArray<char*> words;
    BreakIntoWords(input, &words);
    if (words.count > 0) {
        Command* command = findCommand(words[0]);
        if (!command) {
            addLine("invalid command %s", words[0]);
        } else if (command->handler) {
            // The handler may add commands, which can move the command records.
            ConsoleCommandHandler handler = command->handler;
            // The words point into the input buffer, so a handler must copy any word it keeps
            // beyond the call.
            handler(words.count > 1 ? &words[1] : nullptr, words.count - 1);
        }
    }
    clearInput();
    // The next Up starts again from the newest echoed command.
    historyPosition = -1;
}

void Console::completeCommand() {
    char copy[kInputSize];
    // Works on a copy because BreakIntoWords cuts its text in place and the input must stay as
    // typed.
    String_Copy(copy, input, kInputSize);
    FlexArray<char*> words;
    BreakIntoWords(copy, &words);
    // Completes only a lone word: an empty input, or "sp x", is left alone.
    if (words.count != 1) return;
    for (int i = 0; i < commands.count; ++i) {
        if (String_AreEqualWithinCI(commands[i].name, input, inputLength)) {
            setInput(commands[i].name);
            return;
        }
    }
}

void Console::navigateHistory(int direction) {
    if (lines.count == 0) return;
    // From no recall, Up starts at count-1 and scans back to the newest command; Down starts at
    // count+1 and skips the loop.
    int i = (historyPosition == -1 ? lines.count : historyPosition) + direction;
    for (; i >= 0 && i < lines.count; i += direction) {
        if (lines[i].isCommand) {
            setInput(lines[i].text);
            historyPosition = i;
            return;
        }
    }
    // Running off the newest end empties the input and ends the recall; running off the oldest end
    // leaves the input and the position unchanged.
    if (i >= lines.count) {
        clearInput();
        historyPosition = -1;
    }
}

void Console::setInput(const char* text) {
    String_Copy(input, text, kInputSize);
    inputLength = int(std::strlen(input));
}

void Console::clearInput() {
    input[0] = 0;
    inputLength = 0;
}

void Console::drawScreen() {
    if (!isOpen()) return;
    DebugCanvas* canvas = Debug_GetCanvas();
    if (!font) {
        font = canvas->getDefaultFont();
        if (font) canvas->retainFont(font);
    }
    DebugText* text = canvas->createText(font, 16.0f);
    if (!text) return;  // no font to draw with yet
    float lineHeight = text->getLineHeight();
    // The background spans the lines plus one row for the prompt; 16 lines at a height of 20 give
    // 340 pixels.
    canvas->drawRect(0.0f, 0.0f, float(canvas->getTargetWidth()), float(lines.count + 1) * lineHeight, 0xC0000000u);
    float y = 0.0f;
    for (int i = 0; i < lines.count; ++i, y += lineHeight) {
        if (lines[i].isCommand)
            text->drawf(0.0f, y, "> %s", lines[i].text);
        else
            text->drawJustified(0.0f, y, 0, lines[i].text);
    }
    // "> " + 127 characters + "_" fits.
    char prompt[kInputSize + 4];
    String_Printf(prompt, sizeof(prompt), "> %s_", input);
    text->drawJustified(0.0f, y, 0, prompt);
    // Deleting the renderer draws everything queued above.
    delete text;
}

}  // namespace brisvel
