// The console driven by key sequences in the engine's key codes, as the window
// layer makes them from SDL keys: typing, editing, completion, submitting and
// the history; its lines, its commands and its page.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "TestSupport.h"
#include "brisvel/debug/Console.h"
#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/window/VirtualKey.h"

using namespace brisvel;
using namespace debugtest;

namespace {

typedef std::vector<std::string> Strings;

// Every handler call as "name arg|arg|..." ("name -" for no arguments).
Strings& Calls() {
    static Strings calls;
    return calls;
}

std::string Record(const char* name, char** args, int n) {
    std::string call = name;
    if (!args) {
        EXPECT_EQ(n, 0);
        return call + " -";
    }
    for (int i = 0; i < n; ++i) call += std::string(i ? "|" : " ") + args[i];
    return call;
}

int Stats(char** args, int n) {
    Calls().push_back(Record("stats", args, n));
    return 0;
}
int Step(char** args, int n) {
    Calls().push_back(Record("step", args, n));
    return 1;
}
int Quit(char** args, int n) {
    Calls().push_back(Record("quit", args, n));
    return 2;
}

// The key event of an SDL key code with modifiers, as the window layer makes it.
KeyEvent Key(SDL_Keycode key, u16 mod = 0) {
    KeyEvent event;
    event.type = 7;
    EXPECT_TRUE(VirtualKey_FillKeyEvent(key, mod, &event)) << "no key for " << key;
    return event;
}

// An event with only a key code, as a sender without the virtual key makes it.
KeyEvent CodeOnly(u32 key) {
    KeyEvent event;
    event.type = 7;
    event.key = key;
    return event;
}

// A key and whether the console handles it.
struct Stroke {
    KeyEvent event;
    bool handled;
};

// Keys written as text: a printable character is its key; the names below
// stand for the keys that have none (or, on the keypad, one of their own).
std::vector<Stroke> Keys(const std::string& text) {
    struct Named {
        const char* name;
        SDL_Keycode key;
        bool handled;
    };
    const Named named[] = {
        {"<tab>", SDLK_TAB, true}, {"<ret>", SDLK_RETURN, true}, {"<bs>", SDLK_BACKSPACE, true},
        {"<esc>", SDLK_ESCAPE, true}, {"<up>", SDLK_UP, true}, {"<down>", SDLK_DOWN, true},
        {"<kp0>", SDLK_KP_0, true}, {"<kp1>", SDLK_KP_1, true}, {"<kp9>", SDLK_KP_9, true},
        {"<kp*>", SDLK_KP_MULTIPLY, true}, {"<kp+>", SDLK_KP_PLUS, true}, {"<kp->", SDLK_KP_MINUS, true},
        {"<kp.>", SDLK_KP_PERIOD, true}, {"<kp/>", SDLK_KP_DIVIDE, true},
        // Keys without a character: not handled, nothing typed.
        {"<left>", SDLK_LEFT, false}, {"<right>", SDLK_RIGHT, false}, {"<prtsc>", SDLK_PRINTSCREEN, false},
        {"<ins>", SDLK_INSERT, false}, {"<del>", SDLK_DELETE, false}, {"<lgui>", SDLK_LGUI, false},
        {"<rgui>", SDLK_RGUI, false}, {"<menu>", SDLK_APPLICATION, false}, {"<home>", SDLK_HOME, false},
        {"<f1>", SDLK_F1, false},
    };
    std::vector<Stroke> keys;
    for (size_t i = 0; i < text.size();) {
        bool found = false;
        for (const Named& n : named) {
            size_t len = std::strlen(n.name);
            if (text.compare(i, len, n.name) == 0) {
                keys.push_back(Stroke{Key(n.key), n.handled});
                i += len;
                found = true;
                break;
            }
        }
        if (!found) keys.push_back(Stroke{Key(SDL_Keycode(text[i++])), true});
    }
    return keys;
}

class ConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        Kernel_Begin(KernelConfig());
        Debug_Begin();
        console = new Console();
        Debug_AddAndPassOwnershipOfDashboard(console);
    }
    void TearDown() override {
        Debug_End();
        Kernel_End();
    }
    void AddCommands() {
        console->addCommand("stats", Stats);
        console->addCommand("step", Step);
        console->addCommand("quit", Quit);
    }
    bool Press(const KeyEvent& event) { return console->keyDown(event); }
    void Type(const std::string& text) {
        for (const Stroke& key : Keys(text))
            EXPECT_EQ(Press(key.event), key.handled) << "key " << key.event.key << " in " << text;
    }
    // Lines as drawn: "> " before the echoed commands.
    Strings Lines() {
        Strings lines;
        for (int i = 0; i < console->getNumLines(); ++i) {
            const Console::Line* line = console->getLineAt(i);
            EXPECT_EQ(line->length, int(std::strlen(line->text)));
            lines.push_back((line->isCommand ? "> " : "") + std::string(line->text));
        }
        return lines;
    }

    Console* console = nullptr;
};

}  // namespace

TEST_F(ConsoleTest, TypingEditingAndCompletion) {
    struct Case {
        const char* keys;
        const char* input;
    };
    // Commands "stats", "step", "quit", added in that order. Letter keys give
    // their capitals; completion ignores case and takes the first command added.
    const Case cases[] = {
        {"abc", "ABC"},
        {"ab<bs>c", "AC"},
        {"<bs><bs>x", "X"},
        {"a b,c1", "A B,C1"},
        {";'[]/.-`\\,", ";'[]/.-`\\,"},
        {"=<", "=<"},  // the two punctuation keys the window layer leaves as virtual keys
        {"<kp0><kp1><kp9><kp*><kp+><kp-><kp.><kp/>", "019*+-./"},
        // Keys without a character whose codes are those of ' , - . [ \\ ] `, a and $ %
        {"a<right>b<prtsc><ins><del>c", "ABC"},
        {"<lgui><rgui><menu><f1><home><left>x", "X"},
        {"1<right>,<del>.<ins>-<prtsc>'", "1,.-'"},
        {"st<tab>", "stats"},
        {"ste<tab>", "step"},
        {"q<tab>", "quit"},
        {"stats<tab>", "stats"},
        {"st<tab><bs><bs><bs>ep<tab>", "step"},
        {"statsx<tab>", "STATSX"},
        {"x<tab>", "X"},
        {"<tab>", ""},
        {"st x<tab>", "ST X"},
        {" st<tab>", " ST"},  // the word does not start the line
    };
    AddCommands();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        while (console->getInputLength() > 0) Press(Key(SDLK_BACKSPACE));
        Type(c.keys);
        EXPECT_STREQ(console->getInput(), c.input);
        EXPECT_EQ(console->getInputLength(), int(std::strlen(c.input)));
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(console->getNumLines(), 0);
}

TEST_F(ConsoleTest, KeysThatTypeNothing) {
    // Keys with modifiers, keys without a character and events without their
    // virtual key are not handled and leave the input alone (F1 would otherwise
    // type "p", Home and Left "$" and "%", Right "'", Delete ".", Insert "-",
    // PrintScreen ",", the GUI and Menu keys "[", "\\" and "]").
    const KeyEvent keys[] = {Key(SDLK_a, KMOD_LSHIFT), Key(SDLK_a, KMOD_LCTRL), Key(SDLK_SEMICOLON, KMOD_LSHIFT),
                             Key(SDLK_KP_1, KMOD_LCTRL), Key(SDLK_F1), Key(SDLK_HOME), Key(SDLK_LEFT),
                             Key(SDLK_RIGHT), Key(SDLK_DELETE), Key(SDLK_INSERT), Key(SDLK_PRINTSCREEN),
                             Key(SDLK_LGUI), Key(SDLK_RGUI), Key(SDLK_APPLICATION), Key(SDLK_PAGEUP), Key(SDLK_END),
                             Key(SDLK_F12), Key(SDLK_LSHIFT), Key(SDLK_RCTRL), Key(SDLK_RETURN, KMOD_LALT),
                             CodeOnly('A'), CodeOnly(','), CodeOnly(0), CodeOnly(300)};
    Type("ab");
    for (const KeyEvent& key : keys) {
        SCOPED_TRACE(key.key);
        EXPECT_EQ(Console::TypedCharacter(key), 0);
        EXPECT_FALSE(Press(key));
        EXPECT_STREQ(console->getInput(), "AB");
    }
    EXPECT_EQ(Console::TypedCharacter(Key(SDLK_z)), 'Z');
    EXPECT_EQ(Console::TypedCharacter(Key(SDLK_SPACE)), ' ');
    EXPECT_EQ(Console::TypedCharacter(Key(SDLK_COMMA)), ',');
    EXPECT_EQ(Console::TypedCharacter(Key(SDLK_TAB)), 0);
    EXPECT_EQ(Console::TypedCharacter(Key(SDLK_UP)), 0);
    EXPECT_EQ(Console::TypedCharacter(Key(SDLK_DOWN)), 0);
}

TEST_F(ConsoleTest, TypingStopsAt127Characters) {
    for (int i = 0; i < 130; ++i) EXPECT_TRUE(Press(Key(SDLK_a + i % 26)));
    EXPECT_EQ(console->getInputLength(), 127);
    EXPECT_EQ(std::strlen(console->getInput()), 127u);
    Type("<bs>z");
    EXPECT_EQ(console->getInput()[126], 'Z');
    // The echo of a full line keeps all of it.
    Type("<ret>");
    EXPECT_EQ(console->getLineAt(0)->length, 127);
}

TEST_F(ConsoleTest, SubmittedLines) {
    struct Case {
        const char* keys;
        Strings calls;
        Strings lines;
    };
    const Case cases[] = {
        {"stats<ret>", {"stats -"}, {"> STATS"}},
        {"step 1, 2<ret>", {"step 1|2"}, {"> STEP 1, 2"}},
        {"quit a,,b  c<ret>", {"quit A|B|C"}, {"> QUIT A,,B  C"}},
        {"  stats <ret>", {"stats -"}, {">   STATS "}},
        {"st<tab> 3<ret>", {"stats 3"}, {"> stats 3"}},
        {"nope 1<ret>", {}, {"> NOPE 1", "invalid command NOPE"}},
        {"<ret>", {}, {"> "}},
        {", ,<ret>", {}, {"> , ,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TearDown();
        SetUp();
        AddCommands();
        Type(c.keys);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_STREQ(console->getInput(), "");
        EXPECT_EQ(console->getHistoryPosition(), -1);
    }
}

TEST_F(ConsoleTest, History) {
    struct Case {
        const char* keys;  // typed after "stats<ret>" and "step 2<ret>"
        const char* input;
        int position;
    };
    // Lines: 0 "> STATS", 1 "ran", 2 "> STEP 2", 3 "ran".
    const Case cases[] = {
        {"<up>", "STEP 2", 2},
        {"<up><up>", "STATS", 0},
        {"<up><up><up>", "STATS", 0},      // past the oldest: unchanged
        {"<up><up><up><down>", "STEP 2", 2},
        {"<up><down>", "", -1},            // past the newest: emptied
        {"<down>", "", -1},
        {"qu<up>", "STEP 2", 2},           // replaces what was typed
        {"<up><bs>3", "STEP 3", 2},
        {"<up>x<down>", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TearDown();
        SetUp();
        AddCommands();
        Type("stats<ret>");
        console->print("ran");
        Type("step 2<ret>");
        console->print("ran");
        Type(c.keys);
        EXPECT_STREQ(console->getInput(), c.input);
        EXPECT_EQ(console->getHistoryPosition(), c.position);
    }

    // Recalled and submitted again: a new command line, the handler runs.
    TearDown();
    SetUp();
    AddCommands();
    Type("<up>");  // no lines: nothing happens
    EXPECT_STREQ(console->getInput(), "");
    Type("step 5<ret><up><ret>");
    EXPECT_EQ(Calls(), (Strings{"step 5", "step 5"}));
    EXPECT_EQ(Lines(), (Strings{"> STEP 5", "> STEP 5"}));
}

TEST_F(ConsoleTest, HistoryFollowsTheLinesWhenTheOldestDropsOut) {
    AddCommands();
    Type("stats 1<ret>");
    for (int i = 0; i < 13; ++i) console->print("out %d", i);
    Type("stats 2<ret>stats 3<ret>");
    ASSERT_EQ(console->getNumLines(), 16);
    Type("<up><up>");
    EXPECT_STREQ(console->getInput(), "STATS 2");
    EXPECT_EQ(console->getHistoryPosition(), 14);
    console->print("late");  // "STATS 1" drops out; the recalled line is now 13
    EXPECT_EQ(console->getHistoryPosition(), 13);
    Type("<down>");
    EXPECT_STREQ(console->getInput(), "STATS 3");
    Type("<up><up>");
    EXPECT_STREQ(console->getInput(), "STATS 2");  // no older command is left
}

TEST_F(ConsoleTest, LinesKeepTheNewest16AndPrintTakesTextAsItIs) {
    for (int i = 0; i < 20; ++i) console->addLine("line %d", i);
    ASSERT_EQ(console->getNumLines(), 16);
    EXPECT_STREQ(console->getLineAt(0)->text, "line 4");
    EXPECT_STREQ(console->getLineAt(15)->text, "line 19");
    EXPECT_EQ(console->getLineAt(16), nullptr);

    console->print("%s", "100% sure, %s %d %n");
    EXPECT_STREQ(console->getLineAt(15)->text, "100% sure, %s %d %n");
    std::string longText(300, 'x');
    console->print("%s", longText.c_str());
    EXPECT_EQ(console->getLineAt(15)->length, 127);
    Console::Line* line = console->addLine("%s!", longText.c_str());
    EXPECT_EQ(line->length, 127);
    EXPECT_FALSE(line->isCommand);
}

TEST_F(ConsoleTest, Commands) {
    AddCommands();
    EXPECT_EQ(console->getNumCommands(), 3);
    EXPECT_EQ(console->findCommand("STEP")->handler, &Step);
    EXPECT_EQ(console->findCommand("ste"), nullptr);
    console->addCommand("Stats", Quit);
    EXPECT_EQ(console->getNumCommands(), 3);
    EXPECT_EQ(console->findCommand("stats")->handler, &Stats);
    EXPECT_EQ(Lines(), (Strings{"error: command 'Stats' already exists"}));

    std::string message;
    std::string longName(32, 'n');
    EXPECT_TRUE(testsupport::CatchPanic([&] { console->addCommand(longName.c_str(), Quit); }, &message));
    EXPECT_NE(message.find("string: failed to copy"), std::string::npos) << message;
    console->addCommand(std::string(31, 'n').c_str(), Quit);
    EXPECT_EQ(console->getNumCommands(), 4);

    // A command without a handler is known but runs nothing.
    console->addCommand("idle", nullptr);
    Type("idle 1<ret>");
    EXPECT_EQ(Lines().back(), "> IDLE 1");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ConsoleTest, EscapeClosesTheConsole) {
    Debug_SetActiveDashboard(console);
    EXPECT_TRUE(console->isOpen());
    Type("ab<esc>");
    EXPECT_FALSE(console->isOpen());
    EXPECT_EQ(Debug_GetActiveDashboard(), nullptr);
    EXPECT_STREQ(console->getInput(), "AB");

    // Escape on a console that is not open leaves the open dashboard alone.
    Console* other = new Console();
    Debug_AddAndPassOwnershipOfDashboard(other);  // replaces the first console
    console = other;
    Console* stray = new Console();
    Debug_SetActiveDashboard(other);
    EXPECT_TRUE(stray->keyDown(Key(SDLK_ESCAPE)));
    EXPECT_EQ(Debug_GetActiveDashboard(), other);
    delete stray;
}

TEST_F(ConsoleTest, PageShowsTheLinesAndThePromptWhileOpen) {
    RecordingCanvas canvas;
    AddCommands();
    console->print("hello");
    Type("stats<ret>ab");

    console->drawScreen();  // not open: nothing
    EXPECT_TRUE(canvas.events.empty());
    EXPECT_EQ(canvas.fontReferences, 0);

    Debug_SetActiveDashboard(console);
    Debug_DrawScreen();
    // Text at height 16 (line height 20); a black veil at alpha 192 behind
    // the two lines and the prompt.
    ASSERT_EQ(canvas.rects.size(), 1u);
    EXPECT_EQ(canvas.rects[0].x, 0.0f);
    EXPECT_EQ(canvas.rects[0].y, 0.0f);
    EXPECT_EQ(canvas.rects[0].w, 1280.0f);
    EXPECT_EQ(canvas.rects[0].h, 60.0f);
    EXPECT_EQ(canvas.rects[0].color, 0xC0000000u);
    EXPECT_EQ(canvas.textStrings(), (Strings{"hello", "> STATS", "> AB_"}));
    for (size_t i = 0; i < canvas.texts.size(); ++i) {
        EXPECT_EQ(canvas.texts[i].x, 0.0f);
        EXPECT_EQ(canvas.texts[i].y, 20.0f * float(i));
        EXPECT_EQ(canvas.texts[i].justification, 0);
        EXPECT_EQ(canvas.texts[i].height, 16.0f);
    }
    EXPECT_EQ(canvas.events, (Strings{"begin scene", "rect", "text hello", "text > STATS", "text > AB_", "flush",
                                      "end scene"}));

    // The font is taken once; a full input shows whole, with its cursor; a
    // line with '%' is drawn as it is.
    canvas.reset();
    console->print("%s", "50%s %d");
    while (console->getInputLength() < 127) Press(Key(SDLK_q));
    Debug_DrawScreen();
    EXPECT_EQ(canvas.fontReferences, 1);
    ASSERT_EQ(canvas.texts.size(), 4u);
    EXPECT_EQ(canvas.texts[2].text, "50%s %d");
    EXPECT_EQ(canvas.texts[3].text, "> AB" + std::string(125, 'Q') + "_");

    // Deleting the console gives the font back.
    Debug_End();
    EXPECT_EQ(canvas.fontReferences, 0);
    Debug_Begin();
}

TEST_F(ConsoleTest, PageWithoutAFontDrawsNothing) {
    RecordingCanvas canvas;
    canvas.font = nullptr;
    Debug_SetActiveDashboard(console);
    Debug_DrawScreen();
    EXPECT_EQ(canvas.events, (Strings{"begin scene", "end scene"}));
}
