// The settings screen: one page of options for the chosen game (or the menu's
// own options), edited on a private copy of the save record that reaches
// config.ini and save.dat when the players leave. It also holds the code entry
// of Pennet's hidden options, the way to the Tamblo picture calibration and a
// restore-defaults button with a confirmation dialog.
#pragma once

#include <memory>

#include "common/PopUp.h"
#include "common/Save.h"
#include "menu/Screen.h"
#include "menu/elements/Elements.h"
#include "menu/settings/Elements.h"

namespace Menu {
namespace Settings {

class Screen : public Menu::Screen::Screen {
public:
    enum { kElementCount = 52, kVisibleRows = 4 };
    // Ids of the rows that other code refers to.
    enum : int {
        kIdMenuMusic = 0,
        kIdAnnouncer = 6,
        kIdSecretAnnouncer = 7,
        kIdPlaylist = 8,
        kIdControls = 17,
        kIdTeams = 19,
        kIdSuddenDeath = 20,
        kIdCalibrate = 37,
        kIdCode = 50,
        kIdRestore = 51,
    };

    Screen();
    ~Screen() override;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

    void _UpdateEnabled();

    // Tests and tools.
    Element* GetElement(int id) const { return id >= 0 && id < kElementCount ? elements[id].get() : nullptr; }
    int GetVisibleCount() const { return visibleCount; }
    int GetVisibleId(int i) const { return i >= 0 && i < visibleCount ? visibleIds[i] : -1; }
    int GetSelected() const { return selected; }
    int GetSelectedId() const { return GetVisibleId(selected); }
    int GetTop() const { return top; }
    const Common::Save::Game& GetEdited() const { return edited; }
    bool HasPopUp() const { return popUp != nullptr; }
    bool GetSecretAtEntry() const { return secretAtEntry; }
    // The page colour of a game (the menu's own for any other).
    static brisvel::Color32 PageColor(int game);

private:
    void Build();
    void RestoreDefaults(int game);
    // The bool and option rows edit screen-side copies of the record's bytes
    // and words: Pull fills them from the record, Push writes them back.
    void Pull();
    void Push();
    const char* DescriptionOf(int id) const;
    void DrawDecoration(int game, float fade, SpriteSheet* menuSheet);

    SpriteSheet* sheet = nullptr;
    std::unique_ptr<Element> elements[kElementCount];
    Element* visible[kElementCount] = {};
    int visibleIds[kElementCount] = {};
    int visibleCount = 0;
    int selected = 0;
    float indentVisual = 0.0f;
    float selectorVisual = 0.0f;
    int top = 0;
    float scrollVisual = 0.0f;
    float blink = 0.0f;
    float upArrowVisual = 0.0f, downArrowVisual = 0.0f;
    int lastGame = 10;
    Common::Save::Game edited;
    bool secretAtEntry = false;
    std::unique_ptr<Common::PopUp::PopUp> popUp;
    float phases[3] = {};
    std::unique_ptr<Elements::Animation> animations[5];
    bool restorePending = false;
    const char** playlistNames = nullptr;
    int playlistCount = 0;
    int playlistIndex = 0;

    bool flags[kElementCount] = {};
    int options[kElementCount] = {};
    bool secretFlag = false;
    bool musicFlag = false;
};

}  // namespace Settings
}  // namespace Menu
