// The game carousel: the chosen game's illustrated page, the pager across the
// top with which players page between the four games, and the list of what can
// be done with the game. Entering it starts a fresh set-up.
#pragma once

#include "menu/Screen.h"
#include "menu/elements/Elements.h"

namespace Menu {

// A game's illustrated page: drawn and stepped by the carousel, never entered
// by the manager.
class GamePage : public Screen::Screen {
public:
    // One piece of art: a frame or an animation at (x, y) that leaves by
    // (dx, dy) x fade^2 as the screen fades.
    struct Art {
        const char* frame;  // null: the animation `animation`
        int animation;
        float x, y, dx, dy;
    };
    struct AnimationDef {
        const char* name;
        int count, first;
    };
    GamePage(Main::SelectGame::Game game, const AnimationDef* animations, int animationCount, const float* rates,
             int phaseCount, const Art* art, int artCount);
    ~GamePage() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
    float GetPhase(int i) const { return phases[i]; }
    int AnimationCount() const { return animationCount; }
    const Elements::Animation* GetAnimation(int i) const { return animations[i]; }

protected:
    // The page's own moving parts, drawn after its table of art.
    virtual void DrawExtras(float, SpriteSheet*) {}
    void DrawArt(const Art& art, float fade, SpriteSheet* sheet, float extraX = 0.0f, float extraY = 0.0f);

    Main::SelectGame::Game game;
    enum { kMaxAnimations = 10, kMaxPhases = 4 };
    Elements::Animation* animations[kMaxAnimations] = {};
    int animationCount;
    float rates[kMaxPhases] = {};
    float phases[kMaxPhases] = {};
    int phaseCount;
    const Art* art;
    int artCount;
};

namespace Drossifax {
class Screen : public GamePage {
public:
    Screen();
    float _GetBounce(int i) const;
    void _DrawSplash(SpriteSheet* sheet, int phase, int x, int y);

protected:
    void DrawExtras(float fade, SpriteSheet* sheet) override;
};
}  // namespace Drossifax

namespace Pennet {
class Screen : public GamePage {
public:
    Screen();

protected:
    void DrawExtras(float fade, SpriteSheet* sheet) override;
};
}  // namespace Pennet

namespace Skelvanti {
class Screen : public GamePage {
public:
    Screen();

protected:
    void DrawExtras(float fade, SpriteSheet* sheet) override;
};
}  // namespace Skelvanti

namespace Tamblo {
class Screen : public GamePage {
public:
    Screen();
};
}  // namespace Tamblo

namespace GameCarousel {

class Screen : public Menu::Screen::Screen {
public:
    Screen();
    ~Screen() override;
    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;
    void _SetListOptions(int game);
    static void _ResetSessionData();
    static bool _ShouldShowEnableDualshocks() { return false; }
    static bool _NotEnoughRumble() { return false; }

    int GetShownGame() const { return game; }
    float GetTransition() const { return transition; }
    const Elements::ListMenu& GetList() const { return list; }
    GamePage* GetPage(int i) { return pages[i]; }

private:
    int game = 0;
    GamePage* pages[4];
    Elements::ScreenMenu* pager;
    float transition = 0.0f;
    Elements::ListMenu list;
};

}  // namespace GameCarousel
}  // namespace Menu
