// The how-to-play screen: the chosen game's instructions as a short run of
// pages, each one to three pictures with coloured bands, a few lines of text
// and button icons. Left and right page while no page moves; confirm pages on
// at any time and leaves after the last page, as back does at once.
#pragma once

#include "menu/Screen.h"

namespace Menu {
namespace HowToPlay {

// Whether a band is drawn behind the page's pictures or in front of them.
enum Ordering : int { kInFront = 0, kBehind = 1 };

// The pictures either slide sideways when the page changes or fall with the text.
enum SlideMode : int { kSlideSideways = 0, kSlideDown = 1 };

// The two button icons a text may show.
enum IconKind : int { kIconX = 0, kIconSquare = 1 };

struct Band {
    int top, bottom;
    int red, green, blue;
    Ordering ordering;
};

struct Text {
    const char* key;  // string-table key
    int x;            // -1 for the screen's centre
    int y;
};

struct Icon {
    IconKind kind;
    int x, y;  // the icon's centre
};

struct Page {
    int pictureCount;  // 1 to 3
    const char* pictures[3];
    SlideMode slide;
    int bandCount;  // 0 to 2
    Band bands[2];
    int textCount;  // 1 to 4
    Text texts[4];
    int iconCount;  // 0 to 2
    Icon icons[2];
};

struct PageTable {
    int count;
    const Page* pages;
};

class Screen : public Menu::Screen::Screen {
public:
    Screen() = default;

    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

    // The pages of one of the four games; an empty table for any other.
    static PageTable TableFor(int game);

    int GetShown() const { return shown; }
    int GetTarget() const { return target; }
    int GetPageCount() const { return table.count; }
    float GetTransition() const { return transition; }
    bool IsBackwards() const { return backwards; }
    float GetLeftAlpha() const { return leftAlpha; }
    float GetRightAlpha() const { return rightAlpha; }
    float GetArrowPhase() const { return arrowPhase; }
    // The horizontal shift of sideways pictures and the fall of the text for
    // the present transition.
    float PictureShift() const;
    float Fall() const;

private:
    // The shown page's bands of one ordering, lowered by yOffset.
    void _DrawBoxes(Ordering ordering, float yOffset);

    int shown = 0;
    int target = 0;
    float transition = 0.0f;
    PageTable table = {0, nullptr};
    float arrowPhase = 0.0f;
    float leftAlpha = 0.0f;
    float rightAlpha = 1.0f;
    bool backwards = false;
};

}  // namespace HowToPlay
}  // namespace Menu
