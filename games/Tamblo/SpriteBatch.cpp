/*
 * Keeps one process-wide batch, created by Init and freed by Shutdown, and turns each Draw form
 * into one quad for it. Every form ends in Submit, which drops the call when the frame, its record
 * or the batch is missing, adds the record's offset to the destination and counts the quads since
 * the last Begin. Draw calls belong between Begin and End. Sprite draws one frame, either at the
 * frame's own size or stretched to its own size.
 */
#include "games/Tamblo/SpriteBatch.h"

#include <cmath>

#include "BatchDraw.h"
#include "SpriteSheet.h"

namespace Tamblo {

namespace {

BatchDraw* sBatchDraw = nullptr;
int sDrawn = 0;

void Submit(const SpriteFrame* frame, float x, float y, float width, float height, brisvel::Color32 colour,
            float rotation, float originX, float originY, int effects, float depth) {
    if (!frame || !frame->record || !sBatchDraw) return;
    const SpriteRecord* r = frame->record;
    TextureDraw::DrawOptions o = TextureDraw::FrameOptions(frame);
    o.destX = x + float(r->offsetX);
    o.destY = y + float(r->offsetY);
    o.destWidth = width;
    o.destHeight = height;
    o.depth = depth;
    // Only the two low bits of effects, the two flip flags, reach the flip option.
    o.flip = TextureDraw::Flip(effects & 3);
    o.color = colour;
    o.rotation = rotation;
    o.pivotX = originX;
    o.pivotY = originY;
    sBatchDraw->Draw(&o);
    ++sDrawn;
}

}  // namespace

void SpriteBatch::Init() {
    // A second Init keeps the existing batch.
    if (!sBatchDraw) sBatchDraw = new BatchDraw(kCapacity);
}

void SpriteBatch::Shutdown() {
    delete sBatchDraw;
    sBatchDraw = nullptr;
}

void SpriteBatch::Begin() {
    sDrawn = 0;
    if (sBatchDraw) sBatchDraw->Begin();
}

void SpriteBatch::End() {
    if (sBatchDraw) sBatchDraw->End();
}

int SpriteBatch::DrawnSinceBegin() { return sDrawn; }
BatchDraw* SpriteBatch::Get() { return sBatchDraw; }

void SpriteBatch::Draw(const SpriteFrame* frame, const Rectangle& d, brisvel::Color32 colour) {
    Submit(frame, d.X, d.Y, float(d.Width), float(d.Height), colour, 0.0f, 0.0f, 0.0f, 0, 0.0f);
}

void SpriteBatch::Draw(const SpriteFrame* frame, const Vector2& p, brisvel::Color32 colour) {
    Submit(frame, p.X, p.Y, float(FrameWidth(frame)), float(FrameHeight(frame)), colour, 0.0f, 0.0f, 0.0f, 0,
           0.0f);
}

void SpriteBatch::Draw(const SpriteFrame* frame, const Rectangle& d, const Rectangle&, brisvel::Color32 colour,
                       float rotation, const Vector2& origin, SpriteEffects effects, float depth) {
    // The destination is moved back by origin, which is also passed as the rotation pivot.
    Submit(frame, d.X - origin.X, d.Y - origin.Y, float(d.Width), float(d.Height), colour, rotation, origin.X,
           origin.Y, int(effects), depth);
}

void SpriteBatch::Draw(const SpriteFrame* frame, const Rectangle& d, const Rectangle& s, brisvel::Color32 colour) {
    Draw(frame, d, s, colour, 0.0f, Vector2(0.0f, 0.0f), kNone, 0.0f);
}

int FrameWidth(const SpriteFrame* frame) { return frame && frame->record ? frame->record->width : 0; }
int FrameHeight(const SpriteFrame* frame) { return frame && frame->record ? frame->record->height : 0; }

Sprite::Sprite(const SpriteFrame* f, Vector2 position, brisvel::Color32 c, bool)
    : frame(f), X(position.X), Y(position.Y), Width(0), Height(0), colour(c), sized(false),
      source(0.0f, 0.0f, FrameWidth(f), FrameHeight(f)) {}

Sprite::Sprite(const SpriteFrame* f, Vector2 position, Point size, brisvel::Color32 c)
    : frame(f), X(position.X), Y(position.Y), Width(size.X), Height(size.Y), colour(c), sized(true),
      source(0.0f, 0.0f, FrameWidth(f), FrameHeight(f)) {}

void Sprite::Draw() {
    if (!frame) return;
    if (sized) {
        // Sized sprites truncate their position to whole units; unsized ones keep the fractional
        // position.
        destination = Rectangle(std::trunc(X), std::trunc(Y), Width, Height);
        SpriteBatch::Draw(frame, destination, source, colour);
    } else {
        SpriteBatch::Draw(frame, Vector2(X, Y), colour);
    }
}

void Sprite::FadeAway(int step) {
    int a = AlphaOf(colour);
    // Alpha 10 with step 4 goes 6, then 2, then stays at 2 because 2 - 4 is below 0; an alpha of 0
    // is left as it is.
    if (a != 0 && a - step >= 0) colour = WithAlpha(colour, a - step);
}

}  // namespace Tamblo
