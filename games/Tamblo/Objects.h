// The plain objects of a Tamblo match: arena tiles, goals and their segments,
// floor blocks, trails and particles. Each belongs to one list of the match
// controller (MainGame), which deletes it; one that expires takes itself out
// of its list through the match controller.
#pragma once

#include <string>
#include <vector>

#include "games/Tamblo/Types.h"

class SpriteFrame;

namespace brisvel {
class TextRenderer;
}

namespace Tamblo {

class Human;
class Ball;

class Obstacle {
public:
    explicit Obstacle(Vector2 position);
    void Draw();
    Rectangle collisionRectangle() const;
    const SpriteFrame* frame;
    Vector2 position;
    brisvel::Color32 colour;
};

class Marshland {
public:
    explicit Marshland(Vector2 position);
    void Draw();
    Rectangle collisionRectangle() const;
    const SpriteFrame* frame;
    Vector2 position;
    brisvel::Color32 colour;
};

class Goal {
public:
    Goal(Vector2 position, int team);
    void Update() {}
    void Draw();
    Rectangle collisionRectangle() const;
    const SpriteFrame* frame;
    float X, Y;
    brisvel::i32 Width = 120, Height = 120;
    brisvel::i32 team;
    brisvel::Color32 colour, baseColour;
    bool occupied = false;
};

class GoalFiller {
public:
    GoalFiller(Goal* goal, Point cell, int team);
    void Update();
    void Draw();
    void ResetColors();
    const SpriteFrame* frame;
    Goal* goal;
    Point cell;
    brisvel::i32 team;
    brisvel::Color32 colour;
    bool lit = false;
    bool filled = false;
    float X, Y;
};

class GoalFillerParticle {
public:
    GoalFillerParticle(GoalFiller* segment, int corner, const SpriteFrame* frame, Point size);
    // False once the particle has removed itself (it is deleted then).
    void Update();
    void Draw();
    const SpriteFrame* frame;
    GoalFiller* segment;
    int corner;
    Vector2 position, target, velocity;
    float speed = 10.0f;
    int life;
    Point size;
};

class BackgroundBlock {
public:
    enum BlockType { kGlow = 0, kTrail = 1 };
    BackgroundBlock(Point cell, brisvel::Color32 colour, BlockType type);
    void Update();
    void Draw();
    const SpriteFrame* frame;
    Point cell;
    brisvel::Color32 colour;
    BlockType blockType;
    double phase = 0.05;
    bool rising = true;
    int peakAlpha = 200;
    int minAlpha = 3;
    Vector2 position;
};

class BackgroundBlockGameOver {
public:
    void Init(Point cell, brisvel::Color32 colour, const SpriteFrame* frame);
    void Update();
    void Draw();
    const SpriteFrame* frame = nullptr;
    Point cell;
    brisvel::Color32 colour = 0;
    double phase = 0.05;
    Vector2 position;
    bool rising = true;
};

class FoxTrax {
public:
    FoxTrax(const SpriteFrame* frame, Vector2 position, double speed);
    void Update();
    void Draw();
    const SpriteFrame* frame;
    Vector2 position;
    double speed;
    brisvel::Color32 colour;
    int fadeStep = 10;
};

class BallCreationParticle {
public:
    BallCreationParticle(Ball* ball, int index);
    void Update();
    void Draw();
    const SpriteFrame* frame;
    Point size{6, 6};
    Ball* ball;
    int index;
    Vector2 position, target;
    brisvel::Color32 colour = 0;
    int speed = 2;
    Vector2 velocity;
    int life;
};

// The eight-way bursts of a steal and of the match end.
class ExplosionParticle {
public:
    ExplosionParticle(Vector2 position, int index, brisvel::Color32 colour);
    void Update();
    void Draw();
    const SpriteFrame* frame;
    Point size{8, 8};
    Vector2 position;
    int index;
    brisvel::Color32 colour;
    int speed = 2;
    int life = 180;
};

class StealBallParticle {
public:
    StealBallParticle(Human* player, int index);
    void Update();
    void Draw();
    const SpriteFrame* frame;
    Point size{8, 8};
    Human* player;
    int index;
    Vector2 position;
    brisvel::Color32 colour;
    int speed = 3;
    int life = 80;
};

// Moves a position one step by a burst particle's index.
void BurstStep(Vector2* position, int index, int speed);

class PostGameObject {
public:
    PostGameObject(Vector2 position, Point size, int delay, brisvel::Color32 colour);
    PostGameObject(const char* text, Vector2 position, int delay, float textSize);
    PostGameObject(const char* text, Vector2 position, int delay, float textSize, bool centred);
    PostGameObject(std::vector<const char*> words, std::vector<brisvel::Color32> colours, Vector2 position,
                   int delay, float textSize, bool centred);
    ~PostGameObject();
    PostGameObject(const PostGameObject&) = delete;
    PostGameObject& operator=(const PostGameObject&) = delete;
    void Init(float textSize);
    void InitText();
    // Bars go into the sprite batch; texts are drawn after it has ended, so
    // that they lie over the panel.
    void Draw();
    void DrawText();
    // Width of a text in this object's font and size (0 without a font).
    float Measure(const char* s);
    const SpriteFrame* frame;
    Vector2 position;
    Point size;
    brisvel::Color32 colour = 0xFF000000u;
    float textSize = 0.0f;
    std::string text;
    int delay = 0;
    std::vector<std::string> words;
    std::vector<brisvel::Color32> wordColours;
    float textWidth = 0.0f;
    Vector2 screenOffset;
    brisvel::TextRenderer* renderer = nullptr;
};

}  // namespace Tamblo
