// The opening quote: a quotation on a teal field for up to seven seconds.
#pragma once

#include "menu/Screen.h"

namespace Menu {
namespace Quote {

class Screen : public Menu::Screen::Screen {
public:
    Screen();
    ~Screen() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
    float GetTime() const { return time; }
    bool Leaving() const { return leaving; }

private:
    float time = 0.0f;
    SpriteSheet* sheet;
    bool leaving = false;
};

}  // namespace Quote
}  // namespace Menu
