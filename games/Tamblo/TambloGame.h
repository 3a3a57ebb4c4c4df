// The Tamblo game object: owns the sprite sheet, the font and the active game
// mode, and turns frame time into fixed steps of 1/60 s.
#pragma once

#include "games/Tamblo/Types.h"

class SpriteSheet;
class SpriteFrame;

namespace brisvel {
class FontResource;
}

namespace Tamblo {

class GameMode {
public:
    virtual ~GameMode() = default;
    virtual void Update(Rectangle, float) {}
    virtual void Draw() {}
    virtual void Enter(Point) {}
    virtual void Exit() {}
};

class MainGame;

class TambloGame {
public:
    explicit TambloGame(bool editorLaunch);
    ~TambloGame();
    TambloGame(const TambloGame&) = delete;
    TambloGame& operator=(const TambloGame&) = delete;

    bool Update(float dt);
    void Draw();
    const SpriteFrame* LoadTexture(const char* name);
    int GetLevelEditorSlot() const;
    static Position GetPosition(Vector2 v);
    static Vector2 GetVector(Position p);
    MainGame* Match() const;

    float accumulator = 0.0f;
    bool started = false;
    Point screenSize{kFieldWidth, kFieldHeight};
    Point fillSize{kFieldWidth, kFieldHeight};
    GameMode* mode = nullptr;
    SpriteSheet* sheet = nullptr;
    const SpriteFrame* square16 = nullptr;
    brisvel::FontResource* font = nullptr;
    bool systemPaused = false;
    bool keepStepping = false;
    bool editorLaunch = false;
    // Steps run since the start (tests).
    int stepsRun = 0;

    static TambloGame* instance;
    static Rectangle ClientBounds;
    static const SpriteFrame* FillSquare;
    static const brisvel::Color32 Color_GhostWhite, Color_Black, Color_White;
};

// The screen scale setting read when the module began (0.7 to 1.0).
float ScreenScale();

}  // namespace Tamblo
