/*
 * Plays frame tables by moving a normalised position from 0 to 1 through them. The goal Target and
 * the ShockWave each own an Animation, switch tables on game events and build sprite names from
 * the current frame. Target owns its sprite sheet, while ShockWave only borrows one.
 */
#include "games/Skelvanti/Animation.h"

#include <cmath>

#include "SpriteSheet.h"
#include "brisvel/util/String.h"
#include "games/Skelvanti/Render.h"

namespace Skelvanti {

// The default table of a new Animation, so data is never null.
const AnimationData nullAnimation = {{0}, 1, 1.0f, false};
const AnimationData scoreArrow1idle = {{3}, 1, 15.0f, false};
// Cycles frames 0 to 3 six times. At 15 fps this lasts 24 / 15 = 1.6 s.
const AnimationData scoreArrow1 = {{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
                                   24, 15.0f, false};
const AnimationData scoreArrow2idle = {{7}, 1, 15.0f, false};
const AnimationData scoreArrow2 = {{4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7},
                                   24, 15.0f, false};
const AnimationData gullIdle = {{0}, 1, 15.0f, false};
const AnimationData gullTurn = {{0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0}, 23, 30.0f, false};
const AnimationData Target::animWait = {{0}, 1, 15.0f, false};
const AnimationData Target::animHit = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 0},
                                       23, 15.0f, false};
const AnimationData ShockWave::stoppedAnimData = {{0}, 1, 30.0f, false};
const AnimationData ShockWave::animData = {{0, 2, 4, 6, 8, 10, 12, 14}, 8, 30.0f, false};

b2Vec2 UnitOrSame(b2Vec2 d) {
    float len = d.Length();
    // The threshold is FLT_EPSILON. Shorter vectors are returned as they are, which avoids
    // dividing by a near-zero length.
    if (len >= 1.1920929e-07f) d *= 1.0f / len;
    return d;
}

// ---------------------------------------------------------------------------
// Animation

void Animation::Play(const AnimationData* table) {
    // Playing the table already playing is ignored, so a repeated call does not restart it. This
    // reset also puts rate back to 1.
    if (!table || table == data) return;
    data = table;
    position = 0.0f;
    rate = 1.0f;
    playing = true;
}

void Animation::Play(const AnimationData* table, bool restart) {
    // Restarting resets the position even when the table is unchanged, a case the one-argument
    // Play ignores.
    if (restart) {
        position = 0.0f;
        playing = true;
    }
    Play(table);
}

void Animation::Update(float dt) {
    // Each update adds dt × rate × fps / count. For 24 frames at 15 fps and dt 1/60, that is 1/96,
    // so the whole table takes 96 updates. A table that does not loop stops advancing once it
    // reaches 1.
    if (position < 1.0f) position += dt * rate * data->fps / float(data->count);
    // A looping table wraps back into [0, 1).
    if (position >= 1.0f && data->loop)
        while (position >= 1.0f) position -= 1.0f;
}

int Animation::GetFrame() {
    if (position < 1.0f) {
        // The index is position × count, so 0.5 of a 24-frame table is entry 12. It is clamped
        // into range.
        int i = int(position * float(data->count));
        if (i < 0) i = 0;
        if (i >= data->count) i = data->count - 1;
        return data->frames[i];
    }
    // Past the end, a table that does not loop stops playing and keeps showing its last entry.
    if (!data->loop) playing = false;
    return data->frames[data->count - 1];
}

// A value outside [0, 1] restarts the table instead of being clamped.
void Animation::SetPosition(float p) { position = (p >= 0.0f && p <= 1.0f) ? p : 0.0f; }

// ---------------------------------------------------------------------------
// Target

Target::Target(float x_, float y_, bool flipped_)
    : x(x_), y(y_), flipped(flipped_),
      sheet(new SpriteSheet(flipped_ ? "Textures/skelvanti/target2.ssht" : "Textures/skelvanti/target.ssht")) {
    animation.Play(&animWait);
}

Target::~Target() = default;

void Target::Update(float dt) {
    animation.Update(dt);
    // Returns to the waiting pose once the hit table has run out, because animHit does not loop.
    if (animation.GetData() == &animHit && animation.IsFinished()) animation.Play(&animWait);
}

void Target::Draw(brisvel::Transform transform) {
    char name[32];
    // Frame 7 gives the name "target_007".
    brisvel::String_Printf(name, sizeof name, "target_%03d", animation.GetFrame());
    Render::DrawTransformedSprite(x, y, sheet->GetSpriteFrame(name), transform,
                                  flipped ? TextureDraw::kFlipHorizontal : TextureDraw::kFlipNone, 0.0f, -1, -1,
                                  0xFFFFFFFFu);
}

void Target::GoalScored() { animation.Play(&animHit); }

// ---------------------------------------------------------------------------
// ShockWave

ShockWave::ShockWave(SpriteSheet* sheet_) : sheet(sheet_) { animation.Play(&stoppedAnimData); }

ShockWave::~ShockWave() = default;

void ShockWave::Trigger(b2Vec2 at, b2Vec2 from) {
    active = true;
    animation.Play(&animData);
    x = at.x;
    y = at.y;
    b2Vec2 d = UnitOrSame(at - from);
    // The ring faces the direction from `from` to `at`. If the two points coincide, d is zero and
    // the angle is 0.
    angle = std::atan2(d.y, d.x);
}

void ShockWave::Update(float dt) {
    if (!active) return;
    animation.Update(dt);
    // animData does not loop, so the wave switches itself off after its 8 frames, about 0.27 s at
    // 30 fps.
    if (animation.IsFinished()) {
        active = false;
        animation.Play(&stoppedAnimData);
    }
}

void ShockWave::Draw(brisvel::Transform transform, bool front) {
    if (!active || !sheet) return;
    char name[32];
    // animData lists only even frames, so the back half draws the even sprite and the front half
    // draws the odd sprite after it.
    brisvel::String_Printf(name, sizeof name, "shockwave_%03d", animation.GetFrame() + (front ? 1 : 0));
    const SpriteFrame* frame = sheet->GetSpriteFrame(name);
    if (!frame || !frame->record) return;
    // Half the frame's width, converted to metres at 64 pixels each.
    float h = float(frame->record->width) * 0.5f / 64.0f;
    float s = front ? h : -h;
    // The front half sits that far ahead of the hit point along the angle and the back half sits
    // behind it. Each half is rotated a quarter turn less than the angle.
    Render::DrawTransformedSprite(x + std::cos(angle) * s, y + std::sin(angle) * s, frame, transform,
                                  TextureDraw::kFlipNone, angle - 1.5707964f, -1, -1, 0xFFFFFFFFu);
}

}  // namespace Skelvanti
