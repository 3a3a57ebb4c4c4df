// The credits and backers rolls: a long pane of centred texts, images and
// two-column name lists that lays itself out while it draws, rolled past the
// players below the coat of arms, ending in a drawn scene.
#pragma once

#include "menu/Screen.h"
#include "menu/elements/Elements.h"

namespace Common {
namespace Names {
class List;
}
}  // namespace Common

namespace Menu {
namespace Elements {

enum TextType : int {
    kTextSectionTitle = 0,
    kTextRole = 1,
    kTextName = 2,
    kTextNoteName = 3,
    kTextNote = 4,
    kTextSource = 5,
    kTextSoundLine = 6,
    kTextProducer = 7,
    kTextPlain = 8,
    kTextTypeCount = 9,
};

enum NameSize : int { kNameLarge = 0, kNameMedium = 1, kNameSmall = 2, kNameSizeCount = 3 };

class CreditsPane {
public:
    enum { kMaxRows = 256 };
    enum RowKind : int { kRowText = 0, kRowImage = 1, kRowNames = 2 };
    struct Row {
        RowKind kind;
        TextType type;
        const char* text;
        const Common::Names::List* list;
        NameSize size;
    };
    void AddText(TextType type, const char* text);
    void AddImage(const char* frame);
    void AddNameList(const Common::Names::List* list, NameSize size);
    Row* GetLastElement() { return rowCount > 0 ? &rows[rowCount - 1] : nullptr; }
    int GetHeight() const { return height; }
    int GetRowCount() const { return rowCount; }
    void Draw(SpriteSheet* sheet, int y0);

private:
    void Add(const Row& row);
    Row rows[kMaxRows] = {};
    int rowCount = 0;
    int height = 1080;
};

}  // namespace Elements

// What the two rolls share: the coat of arms, the scroller and the pane.
class RollScreen : public Screen::Screen {
public:
    // Restarts the scroll and the coat of arms.
    void Enter() override;
    const Elements::CreditsPane& GetPane() const { return pane; }
    const Elements::Scroller& GetScroller() const { return scroller; }

protected:
    // Back on any controller: the back sound and the game selection; else stay.
    static int BackOrStay(Sound* sound);
    // Fills the canvas, draws the coat of arms and the pane where the scroll
    // puts them, and answers the y just below the pane.
    float DrawRoll(float fade, SpriteSheet* sheet, const brisvel::RealColor& background);

    Elements::CoatOfArms arms;
    Elements::Scroller scroller;
    Elements::CreditsPane pane;
};

namespace Credits {
class Screen : public RollScreen {
public:
    Screen();
    ~Screen() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

private:
    Elements::CreditsPane::Row* drxRow = nullptr;
    float blink = 0.0f;
    Common::Names::List* lists[3];
    Elements::Animation* dog;
};
}  // namespace Credits

namespace Backers {
class Screen : public RollScreen {
public:
    Screen();
    ~Screen() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
    bool AchievementGiven() const { return achievementGiven; }

private:
    Common::Names::List* lists[4];
    Elements::Animation* animations[5];
    bool achievementGiven = false;
};
}  // namespace Backers

}  // namespace Menu
