// The shared loading screen and exit fade. The main loop draws it while files
// or sounds load; every module also uses its fade value as the curtain through
// which it is left: while a module ends, it feeds Update(dt, true), the screen
// fades in over the game and CanExitNow says when the curtain is closed far
// enough to switch modules.
#pragma once

#include "brisvel/kernel/Types.h"

class SpriteSheet;

namespace Common {
namespace Loading {

class LoadScreen {
public:
    // Opens "Textures/menu/loading.ssht" and "Textures/menu/loadingbg.ssht"
    // (the latter drawn additively).
    LoadScreen();
    ~LoadScreen();
    LoadScreen(const LoadScreen&) = delete;
    LoadScreen& operator=(const LoadScreen&) = delete;

    // Fades by 3 x dt: up to at most 2 while exiting; otherwise down, first
    // capped at 1 (a closed curtain left by the previous module opens at once),
    // and never below 0.
    void Update(float dt, bool exiting);
    // The spinner: one cycle of its four frames every 2 seconds.
    void Animate(float dt);
    bool CanExitNow() const { return value > 1.5f; }
    bool Visible() const { return value > 0.0f; }
    void SetTint(const brisvel::RealColor& color) { tint = color; }
    // Draws on the current 1920 x 1080 scene at the given fade value.
    void Draw(float v);
    void Draw() { Draw(value); }

    float GetValue() const { return value; }
    void SetValue(float v) { value = v; }
    float GetPhase() const { return phase; }
    const brisvel::RealColor& GetTint() const { return tint; }

private:
    SpriteSheet* loadingSheet;
    SpriteSheet* backgroundSheet;
    float value = 1.0f;
    brisvel::RealColor tint = {0.0f, 0.0f, 0.0f, 1.0f};
    float phase = 0.0f;
};

void CreateScreen();
void DeleteScreen();
// The one screen; null before CreateScreen and after DeleteScreen.
LoadScreen* GetScreen();

}  // namespace Loading
}  // namespace Common
