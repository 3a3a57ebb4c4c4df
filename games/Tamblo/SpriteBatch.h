// Tamblo's drawing primitives: one shared batch of 15,360 quads through which
// every sprite of the game is drawn, and Sprite, one positioned frame.
#pragma once

#include "games/Tamblo/Types.h"

class BatchDraw;
class SpriteFrame;

namespace Tamblo {

class SpriteBatch {
public:
    enum SpriteEffects { kNone = 0, kFlipHorizontally = 1, kFlipVertically = 2 };
    enum { kCapacity = 15360 };

    static void Init();
    static void Shutdown();
    static void Begin();
    static void End();
    // Each form ignores a null frame and adds the frame's draw offset.
    static void Draw(const SpriteFrame* frame, const Rectangle& destination, brisvel::Color32 colour);
    static void Draw(const SpriteFrame* frame, const Vector2& position, brisvel::Color32 colour);
    // The source rectangle is not used: the frame's own always applies.
    static void Draw(const SpriteFrame* frame, const Rectangle& destination, const Rectangle& source,
                     brisvel::Color32 colour, float rotation, const Vector2& origin, SpriteEffects effects,
                     float depth);
    static void Draw(const SpriteFrame* frame, const Rectangle& destination, const Rectangle& source,
                     brisvel::Color32 colour);
    // Quads drawn since the last Begin (tests).
    static int DrawnSinceBegin();
    static BatchDraw* Get();
};

// A frame's width and height in units (0 for a null frame).
int FrameWidth(const SpriteFrame* frame);
int FrameHeight(const SpriteFrame* frame);

class Sprite {
public:
    // An unsized sprite, drawn at the frame's own size (the flag is not used).
    Sprite(const SpriteFrame* frame, Vector2 position, brisvel::Color32 colour, bool unused);
    // A sized sprite, drawn stretched to size.
    Sprite(const SpriteFrame* frame, Vector2 position, Point size, brisvel::Color32 colour);
    void Draw();
    // Lowers the alpha by step while that keeps it at 0 or above.
    void FadeAway(int step);

    const SpriteFrame* frame;
    float X, Y;
    brisvel::i32 Width, Height;
    brisvel::Color32 colour;
    bool sized;
    Rectangle source;
    Rectangle destination;
};

}  // namespace Tamblo
