// The picture calibration: one player shrinks or grows a white rectangle of
// the Tamblo picture's size until its corner arrows touch the edge of the
// television, then holds confirm for a second to save the scale. Screen 10
// comes from the settings, screen 11 stands on the way into the arena editor.
#pragma once

#include "menu/Screen.h"

namespace Menu {
namespace ScreenCalibrate {

class Screen : public Menu::Screen::Screen {
public:
    explicit Screen(bool toEditor);
    ~Screen() override;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

    float GetScale() const { return scale; }
    int GetHoldFrames() const { return holdFrames; }
    // Whether the screen takes input from a pad: the confirming controller,
    // the keyboard, and any pad while the confirming controller is absent.
    static bool Listens(int pad);

private:
    SpriteSheet* sheet = nullptr;
    float scale = 1.0f;
    int holdFrames = 0;
    int swingFrames = 90;
    bool swingBack = true;
    bool toEditor;
};

}  // namespace ScreenCalibrate
}  // namespace Menu
