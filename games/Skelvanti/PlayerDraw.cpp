// Drawing a player: body, head, arms bent towards the pole, hands, the fart
// puff, the impact flash, and the player's icon and number.
#include <algorithm>
#include <cmath>

#include "SpriteSheet.h"
#include "brisvel/render/Material.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Band.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/Pole.h"
#include "games/Skelvanti/Render.h"

namespace Skelvanti {

namespace {

// Used only to turn the second hand half a turn when the player holds the pole from the left.
const float kPi = 3.14159265f;

// Per body frame, in the body frame's pixels (y down): right shoulder, left
// shoulder, and the head's centre with the head frame's offset. The falling
// frames 17 to 23 hold no arms.
struct BodyPose {
    // Draw takes 48 from hx and hy and mirrors hx by the facing side, so the head's offset is
    // measured from that point of the head frame.
    float rx, ry, lx, ly, hx, hy;
    // Added to ten times the session character to name the head frame, so each character's heads
    // lie ten frames apart.
    int headOffset;
};
// Forty rows, one per body frame; Draw clamps the animation frame to 0..39 before indexing, so no
// frame reads past the table. The zero shoulder rows are read for arms only while the player is on
// the pole.
const BodyPose kPoses[40] = {
    {77.709f, 42, 60.167f, 40, 51.26f, 8, 0},
    {79.917f, 39.865f, 61.225f, 39.865f, 53.47f, 7.865f, 0},
    {80.27f, 39.354f, 60.75f, 39.865f, 54.969f, 8.729f, 0},
    {82.417f, 38.792f, 62.135f, 39.865f, 55.968f, 8.292f, 0},
    {84.89f, 39.354f, 64.223f, 39.865f, 58.442f, 8.854f, 0},
    {83.054f, 45.344f, 62.555f, 44.479f, 56.746f, 14.844f, 0},
    {79.999f, 49.333f, 60.5f, 48.667f, 54.719f, 16.146f, 0},
    {80.168f, 43.396f, 60.639f, 45, 53.718f, 11.896f, 0},
    {78.459f, 50.623f, 58.325f, 52.333f, 54.988f, 20.166f, 1},
    {78.258f, 50.52f, 58.917f, 52.333f, 54, 20.167f, 2},
    {81.273f, 43.834f, 68.222f, 50.52f, 52.107f, 17.729f, 0},
    {75.31f, 47.104f, 62.135f, 56.365f, 48.857f, 24.417f, 0},
    {84.17f, 51.667f, 70.75f, 43.396f, 61.107f, 16.584f, 0},
    {84.833f, 53.646f, 68.83f, 57.917f, 57.107f, 27.834f, 0},
    {82.663f, 68.292f, 66.438f, 68.292f, 54.607f, 38.084f, 0},
    {79.835f, 64, 64.201f, 65.896f, 54.857f, 38.646f, 0},
    {79.167f, 49.986f, 58.5f, 51.687f, 52.719f, 20.333f, 0},
    {0, 0, 0, 0, 68.627f, 33.097f, 3},
    {0, 0, 0, 0, 83.459f, 43.175f, 4},
    {0, 0, 0, 0, 89.76f, 57.971f, 5},
    {0, 0, 0, 0, 93.25f, 72.721f, 6},
    {0, 0, 0, 0, 86.904f, 97.19f, 7},
    {0, 0, 0, 0, 92.904f, 98, 8},
    {0, 0, 0, 0, 94, 96.929f, 9},
    {88.3f, 48.365f, 67.771f, 49.928f, 56.261f, 19.25f, 0},
    {79.221f, 54.49f, 58.918f, 52.333f, 57.179f, 26.375f, 0},
    {83.459f, 57.74f, 64.955f, 49.75f, 60.96f, 27.24f, 0},
    {103.034f, 54.055f, 86.426f, 49.063f, 83.503f, 21.625f, 0},
    {103.381f, 54.055f, 86.25f, 48.875f, 83.503f, 21.625f, 0},
    {103.381f, 54.055f, 86.25f, 48.875f, 83.503f, 21.625f, 0},
    {54.338f, 49.218f, 43.201f, 55.25f, 30.379f, 21.678f, 2},
    {54.338f, 49.218f, 43.201f, 55.25f, 30.379f, 21.678f, 2},
    {88.3f, 48.365f, 67.771f, 49.928f, 56.261f, 19.25f, 0},
    {88, 59.745f, 68.243f, 62, 56.26f, 29.916f, 0},
    {88.75f, 77.667f, 67.771f, 78.583f, 56.26f, 48.083f, 0},
    {88.3f, 48.365f, 67.771f, 49.928f, 56.26f, 17.082f, 0},
    {88.3f, 48.365f, 67.771f, 49.928f, 56.259f, 19.25f, 0},
    {74.38f, 52.468f, 60.503f, 54.999f, 50.179f, 20.375f, 0},
    {63.174f, 49.75f, 47.749f, 53.63f, 37.648f, 20.959f, 1},
    {54.338f, 49.218f, 43.201f, 55.25f, 30.379f, 21.678f, 2},
};

// Metres per pixel: 64 pixels make one metre, the same scale as the header's run speed of 2100 /
// 64.
const float kPx = 1.0f / 64.0f;
// How far right of its icon a player's number stands in the match: clear of
// the 64-pixel icon.
const float kNumberBeside = 44.0f * kPx;

// Clamps to 0..255, then truncates: 128 + 128 * sin at its peak gives 256 and becomes 255; a
// negative value becomes 0.
int Byte(float v) { return int(std::max(0.0f, std::min(255.0f, v))); }

// Packs alpha, red, green and blue into one 32-bit colour. Each channel is masked to 8 bits so it
// cannot spill into its neighbour; for example, Pack(0x80, 0x80, 0x80, 0x80) is 0x80808080.
brisvel::Color32 Pack(int a, int r, int g, int b) {
    return (brisvel::Color32(a & 255) << 24) | (brisvel::Color32(r & 255) << 16) | (brisvel::Color32(g & 255) << 8) |
           brisvel::Color32(b & 255);
}

// Yields null for a missing sheet, an unknown name or a frame without a record. Every caller skips
// drawing on null, and Draw reads record->width only after this check.
const SpriteFrame* FrameOf(SpriteSheet* sheet, const char* name) {
    if (!sheet) return nullptr;
    const SpriteFrame* f = sheet->GetSpriteFrame(name);
    return f && f->record ? f : nullptr;
}

}  // namespace

// Builds the player's four sheets. The body, head and number sheets share the shader found under
// the resource base directory, while the fart sheet uses its own blend mode.
void Player::_LoadSheets() {
    static const char* const kBodies[4] = {
        "Textures/skelvanti/body1_white.ssht", "Textures/skelvanti/body2_white.ssht",
        "Textures/skelvanti/body1b_white.ssht", "Textures/skelvanti/body2b_white.ssht"};
    char shader[512];
    brisvel::String_Printf(shader, sizeof shader, "%s/Shaders/kvtshader.qzshader",
                           brisvel::Resource_GetBaseDirectory());
    // The extra +4 and % 4 keep a negative index in 0..3: index -1 gives (-1 + 4) % 4 = 3, so the
    // body is body2b.
    bodySheet.reset(new SpriteSheet(kBodies[((index % 4) + 4) % 4]));
    headSheet.reset(new SpriteSheet("Textures/skelvanti/heads_white.ssht"));
    numberSheet.reset(new SpriteSheet("Textures/skelvanti/playernumbers.ssht"));
    for (SpriteSheet* s : {bodySheet.get(), headSheet.get(), numberSheet.get()}) s->SetShader(shader);
    fartSheet.reset(new SpriteSheet("Textures/skelvanti/fart.ssht"));
    fartSheet->SetBlendMode(brisvel::FragmentBlendMode(2));
}

// Treats a and b as unit vectors, so d is the cosine between them. At or above 0.9995 it blends
// linearly. Otherwise it mixes a and b by the cosine and sine of t times the angle. UnitOrSame
// then normalises the result.
b2Vec2 Player::_Slerp(b2Vec2 a, b2Vec2 b, float t) {
    float d = a.x * b.x + a.y * b.y;
    b2Vec2 r;
    if (d >= 0.9995f) {
        r = a + t * (b - a);
    } else {
        // The clamp keeps acos inside its domain when rounding pushes d just past ±1.
        float theta = t * std::acos(std::max(-1.0f, std::min(1.0f, d)));
        r = std::cos(theta) * a + std::sin(theta) * b;
    }
    return UnitOrSame(r);
}

// Alpha falls as fade runs from 0 to 1; for example, fade 0.25 gives 255 * 0.75 = 191. While the
// ball timer runs, f = 1 - (1 - timer)²: timer 1 gives f = 1, and timer 0.5 gives 0.75. Every call
// flips flashToggle and every second call scales f by 0.8, so Draw calls this once per frame.
brisvel::Color32 Player::_Tint(bool dark) {
    int alpha = 255;
    if (fade > 0.0f) alpha = Byte(255.0f * (1.0f - std::min(1.0f, fade)));
    float f = 0.0f;
    if (ballCollisionTimer > 0.0f) {
        float k = 1.0f - ballCollisionTimer;
        f = 1.0f - k * k;
        flashToggle = !flashToggle;
        if (flashToggle) f *= 0.8f;
    }
    int r = dark ? 45 : 128, g = r, b = r;
    // Level 3 ignores dark and uses fixed channels, the same 0x635450 that DrawHandsAgain uses.
    if (Assets::currentLevel == 3) r = 99, g = 84, b = 80;
    // Up to 127 is added to two channels per slot and capped at 255. For example, for index 0, not
    // dark and f = 1, the colour is r 128, g 255, b 255.
    const int up = int(127.0f * f);
    switch (index) {
        case 0: g += up, b += up; break;
        case 1: r += up, g += up; break;
        case 2: r += up, b += up; break;
        case 3: r += up; break;
        default: break;
    }
    return Pack(alpha, std::min(255, r), std::min(255, g), std::min(255, b));
}

// Dereferences pole, so callers check it first. The near end grips segments 2 and 1 and the far
// end grips 9 and 8, each 20 pixels along. Across is 10 pixels on a hammer pole and 8 otherwise,
// mirrored when holding from the left.
void Player::_GripPoints(b2Vec2 out[2], float* angle) const {
    const int segs[2] = {onFarEnd ? 9 : 2, onFarEnd ? 8 : 1};
    const float along = (onFarEnd ? 20.0f : -20.0f) * kPx;
    const float across = (pole && pole->Hammer() ? 10.0f : 8.0f) * kPx * (poleLeft ? -1.0f : 1.0f);
    for (int i = 0; i < 2; ++i) out[i] = pole->Segment(segs[i])->GetWorldPoint(b2Vec2(along, across));
    *angle = pole->Segment(segs[0])->GetAngle();
}

void Player::_DrawHands(const brisvel::Transform& t, brisvel::Color32 colour) {
    const SpriteFrame* hand = FrameOf(headSheet.get(), "hand_white");
    if (!hand || !pole) return;
    b2Vec2 grip[2];
    float angle;
    _GripPoints(grip, &angle);
    // The first hand is drawn unflipped and unrotated. The second is flipped and turned with its
    // segment, plus half a turn from the left.
    Render::DrawTransformedSprite(grip[0].x, grip[0].y, hand, t, TextureDraw::kFlipNone, 0.0f, -1, -1, colour);
    Render::DrawTransformedSprite(grip[1].x, grip[1].y, hand, t, TextureDraw::kFlipHorizontal,
                                  angle + (poleLeft ? kPi : 0.0f), -1, -1, colour);
}

// Draw passes the grip as from and the elbow as to. A zero-length arm falls back to +x so that
// across stays defined. Across is 6.5 pixels each way, which makes a band 13 pixels wide.
void Player::_DrawForeArm(const brisvel::Transform& t, b2Vec2 from, b2Vec2 to, bool flip, brisvel::Color32 tint) {
    const SpriteFrame* arm = FrameOf(headSheet.get(), "forearm_white");
    if (!arm) return;
    b2Vec2 along = to - from;
    if (along.Normalize() < 1.1920929e-07f) along.Set(1.0f, 0.0f);
    const b2Vec2 across(-along.y * 6.5f * kPx, along.x * 6.5f * kPx);
    // Four columns: the two ends reach 6 pixels past the elbow and the hand
    // and keep their size; only the middle stretches.
    const b2Vec2 columns[4] = {from - 6.0f * kPx * along, from, to, to + 6.0f * kPx * along};
    // Texture coordinates of the four columns, in pixels of a 47-pixel-wide frame.
    const float u[4] = {1.0f / 47.0f, 9.0f / 47.0f, 41.0f / 47.0f, 46.0f / 47.0f};
    brisvel::Vector2 top[4], bottom[4];
    for (int k = 0; k < 4; ++k) {
        const b2Vec2 a = columns[k] - across, b = columns[k] + across;
        top[k] = Render::ToScreen(t, a.x, a.y);
        bottom[k] = Render::ToScreen(t, b.x, b.y);
    }
    Render::DrawBand(arm, headSheet->GetMaterial(), top, bottom, u, 4, flip, 0.5f, tint);
}

// Turns the unstretched frame towards the elbow. Draw always puts the elbow 0.40625 m (26 pixels)
// from the shoulder, so the drawn length stays the same. The sprite stands 12 pixels right of and
// 2 below the shoulder.
void Player::_DrawUpperArm(const brisvel::Transform& t, b2Vec2 shoulder, b2Vec2 elbow, brisvel::Color32 tint) {
    const SpriteFrame* upper = FrameOf(headSheet.get(), "upperarm_white");
    if (!upper) return;
    // The frame's shoulder end turns about its pixel (6, 6); the arm reaches
    // the elbow without stretching.
    const b2Vec2 d = elbow - shoulder;
    Render::DrawTransformedSprite(shoulder.x + 12.0f * kPx, shoulder.y + 2.0f * kPx, upper, t, TextureDraw::kFlipNone,
                                  std::atan2(d.y, d.x), 6, 6, tint);
}

void Player::_DrawNumberIcon(const brisvel::Transform& t, float x, float y, float numberDx, float numberDy,
                             brisvel::Color32 colour) {
    char name[32];
    // The icon frame is chosen by the player slot alone, from the shared sheet.
    brisvel::String_Printf(name, sizeof name, "playericon%d", index);
    if (const SpriteFrame* icon = FrameOf(sheet, name))
        Render::DrawTransformedSprite(x, y, icon, t, TextureDraw::kFlipNone, 0.0f, -1, -1, colour);
    // A controller of -1 (or a number past the sheet) names no frame: no number.
    brisvel::String_Printf(name, sizeof name, "playernumbers_%03d", index * 9 + controllerNum);
    if (controllerNum >= 0)
        if (const SpriteFrame* n = FrameOf(numberSheet.get(), name))
            Render::DrawTransformedSprite(x + numberDx, y + numberDy, n, t, TextureDraw::kFlipNone, 0.0f, -1, -1,
                                          colour);
}

// In the dark pass the pole goes down first, behind everything. In the normal pass it comes after
// body and head and before the hands, so the hands cover it.
void Player::Draw(brisvel::Transform t, bool dark, bool icons) {
    if (!body) return;
    const brisvel::Color32 tint = _Tint(dark);
    if (index == 1 && bodySheet) {
        if (brisvel::Material* m = bodySheet->GetMaterial()) {
            // Only slot 1 pulses its body material's green channel with clock; at the sine's peak,
            // 256 is clamped to 255.
            int pulse = Byte(128.0f + 128.0f * std::sin(clock));
            m->setDiffuseColor(Pack(0x80, 0x80, pulse, 0x80));
        }
    }
    // The pole is mirrored opposite to the body.
    const TextureDraw::Flip poleFlip = poleLeft ? TextureDraw::kFlipNone : TextureDraw::kFlipHorizontal;
    // A shared pole is drawn once, by its owner: the partner on its far end would lay the same band over it again.
    const bool drawPole = pole && (ownsPole || !sharingPole);
    if (dark && drawPole) pole->Draw(t, tint, poleFlip);

    const b2Vec2 at = body->GetPosition();
    char name[32];
    // The fart puff.
    if (fartTime > 0.0f) {
        // For fartTime between 0 and 1 this picks frames 0 to 8 (0.5 gives fart_004), while the
        // puff drifts up to 32 pixels away on fartLeft's side.
        brisvel::String_Printf(name, sizeof name, "fart_%03d", int(std::lround((1.0f - fartTime) * 8.0f)));
        if (const SpriteFrame* f = FrameOf(fartSheet.get(), name)) {
            float away = 32.0f * (1.0f - fartTime) * kPx * (fartLeft ? 1.0f : -1.0f);
            Render::DrawTransformedSprite(fartPosition.x + away, fartPosition.y, f, t,
                                          fartLeft ? TextureDraw::kFlipNone : TextureDraw::kFlipHorizontal, 0.0f, -1,
                                          -1, 0xFFFFFFFFu);
        }
    }
    // Icon and number above the player.
    if (icons && !dark && ghostTimer <= 0.0f) {
        // A fade below 0 counts as none; fade 0.5 gives alpha 100.
        int a = Byte(200.0f * (1.0f - std::max(0.0f, fade)));
        // The number stands beside the icon.
        _DrawNumberIcon(t, at.x + (poleLeft ? 5.0f : -5.0f) * kPx, at.y - 1.25f, kNumberBeside, 0.0f,
                        Pack(a, 0x80, 0x80, 0x80));
    }
    // Body.
    int frame = std::max(0, std::min(39, bodyAnimation.GetFrame()));
    // Raised 16 pixels and lowered 0.125 m (8 pixels): 8 pixels up in all.
    const b2Vec2 bodyAt(at.x, at.y - 16.0f * kPx + 0.125f);
    brisvel::String_Printf(name, sizeof name, "body_%03d", frame);
    const SpriteFrame* bodyFrame = FrameOf(bodySheet.get(), name);
    const TextureDraw::Flip mirror = poleLeft ? TextureDraw::kFlipHorizontal : TextureDraw::kFlipNone;
    if (bodyFrame) Render::DrawTransformedSprite(bodyAt.x, bodyAt.y, bodyFrame, t, mirror, 0.0f, -1, -1, tint);
    const BodyPose& pose = kPoses[frame];
    const float side = poleLeft ? -1.0f : 1.0f;
    // Arms, only on the pole.
    b2Vec2 grip[2];
    float gripAngle = 0.0f;
    // Shoulders come from the pose, relative to the frame's centre and mirrored by side. Without a
    // frame, 128 pixels stand in for its size.
    if (onPole && pole) {
        const float w = bodyFrame ? float(bodyFrame->record->width) : 128.0f;
        const float h = bodyFrame ? float(bodyFrame->record->height) : 128.0f;
        b2Vec2 shoulder[2] = {
            bodyAt + kPx * b2Vec2(side * (pose.rx - w / 2.0f + 2.0f), pose.ry - h / 2.0f),
            bodyAt + kPx * b2Vec2(side * (pose.lx - w / 2.0f + 3.0f), pose.ly - h / 2.0f)};
        _GripPoints(grip, &gripAngle);
        float poleAngle = pole->Segment(onFarEnd ? 8 : 1)->GetAngle();
        b2Vec2 poleDir(std::cos(poleAngle), std::sin(poleAngle));
        // With the right stick inside the dead zone the elbows sag by up to 2.5 pixels. The phase
        // is offset by slot so players sag out of step.
        const bool slack = rightStick.Length() < _deadZone;
        float sag = slack ? 2.5f * std::fabs(std::sin(float(index) + 5.0f * clock)) * kPx : 0.0f;
        for (int i = 0; i < 2; ++i) {
            // elbows keeps last frame's elbow for each arm as x, y so the bend eases over frames.
            // A zero start, or one over 2 m away, restarts pointing straight down.
            b2Vec2 old(elbows[2 * i], elbows[2 * i + 1]);
            b2Vec2 dir = old - shoulder[i];
            if (dir.Length() < 1.1920929e-07f || dir.Length() > 2.0f) dir.Set(0.0f, 1.0f);
            dir = UnitOrSame(dir);
            // When slack, the first arm starts perpendicular to the pole before both are pulled
            // towards it.
            if (i == 0 && slack) dir.Set(-poleDir.y, poleDir.x);
            // The first blend moves halfway to the pole's direction; the second moves 30% further.
            dir = _Slerp(_Slerp(dir, poleDir, 0.5f), poleDir, 0.3f);
            b2Vec2 elbow = shoulder[i] + 0.40625f * dir + b2Vec2(0.0f, sag);
            elbows[2 * i] = elbow.x;
            elbows[2 * i + 1] = elbow.y;
            _DrawUpperArm(t, shoulder[i], elbow, tint);
            _DrawForeArm(t, grip[i], elbow, i == 1, tint);
        }
    }
    // Impact flash.
    if (smashAlpha > 0.0f) {
        // Alpha is 128 + 128 * smashAlpha, so 0.5 gives 192 and 1 or more gives 255.
        brisvel::String_Printf(name, sizeof name, "impact%d", smashAnimation.GetFrame());
        if (const SpriteFrame* f = FrameOf(sheet, name))
            Render::DrawTransformedSprite(smashPosition.x, smashPosition.y, f, t, TextureDraw::kFlipNone, 0.0f, -1, -1,
                                          Pack(Byte(128.0f + 128.0f * smashAlpha), 255, 255, 255));
    }
    // Head: a head number without frames in the sheet draws nothing.
    brisvel::String_Printf(name, sizeof name, "head_%03d", pose.headOffset + 10 * session.character);
    // A negative character draws no head; character 2 at offset 1 names head_021.
    if (session.character >= 0)
        if (const SpriteFrame* f = FrameOf(headSheet.get(), name))
            Render::DrawTransformedSprite(at.x + side * (pose.hx - 48.0f) * kPx, at.y + (pose.hy - 48.0f) * kPx, f, t,
                                          mirror, 0.0f, -1, -1, tint);
    // Hands go last so they lie over the pole just drawn.
    if (!dark && drawPole) pole->Draw(t, tint, poleFlip);
    if (onPole && pole) _DrawHands(t, tint);
}

// Redraws only the hands, in plain grey (or level 3's colour) with no flash or dark shade. The
// fade still applies: fade 0.5 gives alpha 127.
void Player::DrawHandsAgain(brisvel::Transform t) {
    if (!body || !onPole || !pole) return;
    int alpha = fade > 0.0f ? Byte(255.0f * (1.0f - fade)) : 255;
    brisvel::Color32 c = Assets::currentLevel == 3 ? 0x635450u : 0x808080u;
    _DrawHands(t, (brisvel::Color32(alpha) << 24) | c);
}

void Player::DrawIconsFront(brisvel::Transform t) {
    // Only on level 4, and only once the player passes the bound of (2326 - 500) / 64, about 28.5
    // m from the centre.
    if (Assets::currentLevel != 4 || !body) return;
    const float bound = (0.5f * 4652.0f - 500.0f) / 64.0f;
    const float x = body->GetPosition().x;
    if (std::fabs(x) <= bound) return;
    // The alpha ramps over the next 10 m: 5 m past the bound gives 100, and 10 m or more gives
    // 200. The icon stands at a fixed height of -480 pixels (-7.5 m).
    int alpha = Byte(200.0f * std::min(1.0f, (std::fabs(x) - bound) / 10.0f));
    // The number sits in the marker's ring, one pixel further and 5 lower.
    _DrawNumberIcon(t, x + (poleLeft ? 5.0f : -5.0f) * kPx, -480.0f * kPx, (poleLeft ? 1.0f : -1.0f) * kPx, 5.0f * kPx,
                    Pack(alpha, 0x80, 0x80, 0x80));
}

}  // namespace Skelvanti
