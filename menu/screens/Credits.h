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

namespace Credits {
class Screen : public Menu::Screen::Screen {
public:
    Screen();
    ~Screen() override;
    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
    const Elements::CreditsPane& GetPane() const { return pane; }
    const Elements::Scroller& GetScroller() const { return scroller; }

private:
    Elements::CoatOfArms arms;
    Elements::Scroller scroller;
    Elements::CreditsPane pane;
    Elements::CreditsPane::Row* drxRow = nullptr;
    float blink = 0.0f;
    Common::Names::List* lists[3];
    Elements::Animation* dog;
};
}  // namespace Credits

namespace Backers {
class Screen : public Menu::Screen::Screen {
public:
    Screen();
    ~Screen() override;
    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
    const Elements::CreditsPane& GetPane() const { return pane; }
    const Elements::Scroller& GetScroller() const { return scroller; }
    bool AchievementGiven() const { return achievementGiven; }

private:
    Elements::CoatOfArms arms;
    Elements::Scroller scroller;
    Elements::CreditsPane pane;
    Common::Names::List* lists[4];
    Elements::Animation* animations[5];
    bool achievementGiven = false;
};
}  // namespace Backers

}  // namespace Menu
