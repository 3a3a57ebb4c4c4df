// The debug console: a dashboard with a typed command line, the last 16 lines
// of output and echoed commands, named commands, completion of command names
// (Tab) and a history of the commands typed (Up and Down). It reads the engine's
// key events (brisvel/window/VirtualKey.h): Backspace, Tab, Escape, Enter, Up and
// Down act by their key codes; the keys that stand for characters (letters,
// digits, space, the punctuation keys and the keypad, without modifiers) type,
// told by their virtual keys. Escape closes the console.
#pragma once

#include "brisvel/debug/Debug.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

class FontResource;

// A command's handler gets the words after the command's name (null when there
// are none) and their number. The console ignores the result.
typedef int (*ConsoleCommandHandler)(char** args, int numArgs);

class Console : public DebugDashboard {
public:
    enum {
        kMaxLines = 16,
        kLineSize = 128,   // at most 127 characters
        kInputSize = 128,  // at most 127 typed characters
        kNameSize = 32,    // command names of at most 31 characters
        kPrintSize = 256,
    };

    struct Line {
        char text[kLineSize];
        int length;
        bool isCommand;  // echoes a submitted command line
    };

    struct Command {
        char name[kNameSize];
        ConsoleCommandHandler handler;
    };

    Console();
    ~Console() override;

    // True while the console is the active dashboard.
    bool isOpen() const;

    // A name already in use adds "error: command '%s' already exists" and keeps
    // the old command. A name of 32 characters or more stops the program.
    void addCommand(const char* name, ConsoleCommandHandler handler);
    // The first command with the name, ignoring case, or null.
    Command* findCommand(const char* name);
    // A new output line (cut to 127 characters); at 16 lines the oldest goes.
    // The line stays valid until the next line is added.
    Line* addLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Formats into 256 bytes and adds the result as a line.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool keyDown(const KeyEvent& event) override;
    void drawScreen() override;

    const char* getInput() const { return input; }
    int getInputLength() const { return inputLength; }
    int getNumLines() const { return lines.count; }
    // Oldest first; null outside 0..count-1.
    const Line* getLineAt(int index) const { return index >= 0 && index < lines.count ? &lines[index] : nullptr; }
    int getNumCommands() const { return commands.count; }
    // The index of the line last recalled from the history, -1 when none.
    int getHistoryPosition() const { return historyPosition; }

    // The character a key event types, 0 for none: letters (as capitals),
    // digits, space, the punctuation keys and the keypad's digits, operators and
    // decimal point, each without modifiers. Keys without a character (arrows,
    // Insert, Delete, PrintScreen, the GUI and Menu keys, function keys) type
    // nothing, nor does an event without its virtual key.
    static char TypedCharacter(const KeyEvent& event);
    // Cuts the text in place at blanks and commas and appends each word's start.
    static void BreakIntoWords(char* text, FlexArray<char*>* words);

private:
    void submitLine();
    void completeCommand();
    void navigateHistory(int direction);
    void setInput(const char* text);
    void clearInput();

    FlexArray<Line> lines;
    char input[kInputSize];
    int inputLength;
    FlexArray<Command> commands;
    FontResource* font;  // counted, taken at the first draw
    int historyPosition;
};

}  // namespace brisvel
