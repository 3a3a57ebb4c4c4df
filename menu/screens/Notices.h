// The dual-shock and no-rumble notices that stand between a game's page and
// the start of a game. The carousel's checks never lead to them in this
// configuration; they stand in the manager's table ready for one that does.
#pragma once

#include "menu/Screen.h"
#include "menu/elements/Elements.h"

namespace Menu {

class NoticeScreen : public Screen::Screen {
public:
    NoticeScreen();
    ~NoticeScreen() override;
    const Elements::ListMenu& GetList() const { return list; }

protected:
    // Draws the notice: lines[0..2] measure the box, drawn lines at their ys.
    void DrawNotice(float fade, SpriteSheet* sheet, const char* titleKey, const char* const* measureKeys,
                    const char* boxKey, float boxTop, float boxHeight, float boxLeft, float boxExtra, const char* const* lines,
                    const float* ys, int lineCount, float listY);
    Elements::ListMenu list;
    Elements::Animation* dog;
};

namespace EnableDualshocks {
class Screen : public NoticeScreen {
public:
    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
};
}  // namespace EnableDualshocks

namespace NoRumble {
class Screen : public NoticeScreen {
public:
    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
};
}  // namespace NoRumble

}  // namespace Menu
