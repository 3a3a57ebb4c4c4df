// The arena selection screen: the chosen game's arenas as a scrolling grid of
// tiles beside a large preview of the highlighted one. Screen 6 picks the
// arena of Drossifax, Skelvanti or Tamblo and writes it into the session;
// screen 7 lists the user-made Tamblo arenas of the save record, from which
// one is opened in the arena editor, deleted, or a new one created.
#pragma once

#include <memory>

#include "brisvel/kernel/Types.h"
#include "menu/Screen.h"
#include "menu/elements/ColorSelect.h"
#include "menu/elements/Elements.h"

namespace Common {
namespace PopUp {
class PopUp;
}
}  // namespace Common

namespace Menu {
namespace Arena {

// One tile of the grid. The texts point at fixed strings or at the screen's
// table of user arena names.
struct Entry {
    const char* name;
    const char* title;       // shown above the preview
    const char* icon;        // sprite frame
    const char* screenshot;  // sprite frame, or null
    brisvel::i32 index;      // the arena id the game receives; -1 the random choice
};

class Screen : public Menu::Screen::Screen {
public:
    // The longest list: Tamblo's 8 arenas, 54 user arenas and the random entry.
    enum { kMaxEntries = 63 };

    explicit Screen(bool editorList);
    ~Screen() override;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

    void _AddArena(const char* name, const char* icon, const char* screenshot, int index, const char* title = nullptr);
    void _RemoveArena(int entry);
    void _CreateTambloArenas();
    void _AdvanceToGame(Sound* sound);
    void _DrawPreview(int entry, float x, float y);
    void _DrawTambloPreview(int entry, int x, int y);
    void _DrawDRXWater(int x, int y);

    // The road of a game page's "CreateArena": 7 (the list of user arenas)
    // when any slot holds one; else the session is set for a new arena in the
    // editor and the answer is 20 (start the editor), or 11 (calibration
    // first) while calibration has not been done.
    static int AdvanceToEditor();
    // Whether any custom arena slot of the save record holds a user arena.
    static bool AnyUserArena();
    // The controller on which confirm went down this frame: the first pad 0
    // to 3, else the keyboard (7); -1 when none did. With shoulders, the
    // shoulder buttons that confirm a choice count too.
    static int ConfirmingPad(bool shoulders = false);
    // The session's arena id and random-arena flag of the chosen game (no
    // flag for a game without an arena choice here).
    static int StoredArena();
    static void StoreArena(int id);
    static brisvel::u8* RandomFlag();

    int GetCount() const { return count; }
    const Entry& GetEntry(int i) const { return entries[i]; }
    int GetColumns() const { return columns; }
    int GetCursor() const { return cursor; }
    int GetTop() const { return top; }
    int GetRandomPick() const { return randomPick; }
    int GetResult() const { return result; }
    float GetDelay() const { return delay; }
    bool HasCreateEntry() const { return hasCreateEntry; }
    bool IsEditorList() const { return editorList; }
    Common::PopUp::PopUp* GetPopUp() const { return popUp.get(); }
    // The entry the preview shows: the highlighted one, or the random pick
    // while the random entry is highlighted.
    int PreviewEntry() const;

private:
    bool IsRandomEntry(int entry) const;
    // Every tile back to the empty one, and none listed.
    void ClearEntries();
    void OpenPopUp(int type);
    void UpdatePopUp(float dt, Sound* sound);
    void DeleteHighlighted();

    int result = kResultBaseStay;
    float delay = 0.0f;
    SpriteSheet* sheet = nullptr;
    int count = 0;
    int columns = 3;
    int cursor = 0;
    int top = 0;
    float scroll = 0.0f;
    brisvel::RealColor highlightColor = {1, 1, 1, 1};
    brisvel::RealColor tileColor = {1, 1, 1, 1};
    float tileWidth = 247.0f, tileHeight = 226.0f;
    Entry entries[kMaxEntries];
    float phaseSlow = 0.0f;
    float downArrow = 0.0f, upArrow = 0.0f;
    float phaseFast = 0.0f;
    int randomPick = 0;
    float randomTimer = 1.0f;
    bool editorList;
    bool hasCreateEntry = false;
    Elements::ColorSelect colors;
    std::unique_ptr<Elements::Animation> sparkle;
    std::unique_ptr<Common::PopUp::PopUp> popUp;
};

}  // namespace Arena
}  // namespace Menu
