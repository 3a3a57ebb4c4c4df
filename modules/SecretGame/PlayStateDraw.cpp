// Drawing a SecretGame match. Every draw adds fresh random jitter, and the
// module draws a match four times a frame with a step between, so the layered
// copies give the picture its trembling, sketched look.
#include <cmath>
#include <cstring>

#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "Tween.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/util/Random.h"
#include "modules/SecretGame/Assets.h"
#include "modules/SecretGame/Camera.h"
#include "modules/SecretGame/DebugRender.h"
#include "modules/SecretGame/Dust.h"
#include "modules/SecretGame/Player.h"
#include "modules/SecretGame/PlayState.h"
#include "modules/SecretGame/Render.h"
#include "modules/SecretGame/Sounds.h"

namespace SecretGame {

namespace {

const brisvel::Color32 kWhite = 0xFFFFFFFFu;

// A fresh jitter in [-2, 2] pixels.
float J() { return -2.0f + 4.0f * float(brisvel::rand()) / 32767.0f; }
// The same in metres.
float JM() { return J() / Assets::ratio; }

// One countdown word: how it drops in and fades out as the countdown time t runs down.
struct Word {
    const char* frame;
    float dropFrom, dropTo;  // dropping while dropTo < t <= dropFrom
    float fadeTo;            // fading while fadeTo < t < dropTo
    float fadeLength;
};
// Each word drops for 0.4 s and then fades. At t = 1.6, "get" is 0.2 s into its drop (1.4 < 1.6 <=
// 1.8). At t = 1.2 it is fading (1.0 < 1.2 < 1.4) while "on" starts dropping. The huge negative
// fadeTo keeps "top" fading until DrawCountdown stops at t <= 0.
const Word kWords[] = {
    {"get", 1.8f, 1.4f, 1.0f, 0.4f},
    {"on", 1.2f, 0.8f, 0.4f, 0.4f},
    {"top", 0.6f, 0.2f, -1.0e30f, 0.2f},
};

}  // namespace

void PlayState::DrawCountdown() {
    // Taking the larger timer lets the same three words serve both the opening countdown and the
    // wait before a respawn. Nothing is drawn once both are at or below zero.
    float t = respawnTimer > startTimer ? respawnTimer : startTimer;
    if (t <= 0.0f) return;
    const SpriteFrame* frames[3];
    for (int i = 0; i < 3; ++i) frames[i] = sprites->GetSpriteFrame(kWords[i].frame);
    for (int i = 0; i < 3; ++i) {
        const Word& w = kWords[i];
        float y, alpha;
        // A word whose windows t has not reached, or has already left, takes the last branch and
        // is drawn fully transparent at its resting height.
        if (t > w.dropTo && t <= w.dropFrom) {
            // The drop is timed from the moment t passed dropFrom and eases over 0.4 s, the width
            // of every word's drop window.
            y = Common::Tween::QuintEaseIn(w.dropFrom - t, -160.0f, 200.0f, 0.4f) + J();
            alpha = 1.0f;
        } else if (t > w.fadeTo && t < w.dropTo) {
            y = 200.0f + J();
            // The fade is timed from dropTo and runs over the word's fadeLength.
            alpha = Common::Tween::ExpoEaseOut(w.dropTo - t, 1.0f, 0.0f, w.fadeLength);
        } else {
            y = 200.0f + J();
            alpha = 0.0f;
        }
        // A frame missing from the sheet is skipped, but its sound below still plays.
        if (frames[i]) TextureDraw::Draw(frames[i], 788.0f + J(), y, 0.5f, alpha, TextureDraw::kFlipNone);
    }
    NamedEffect* words[3] = {ready, set, go};
    const float below[3] = {1.4f, 0.8f, 0.2f};
    // The thresholds equal each word's dropTo, so a sound starts as its word lands. The counter
    // stops Draw's repeated calls from replaying it, and the && check keeps the index below 3
    // before it is read. At most one sound starts per call.
    if (countdownSoundsPlayed < 3 && t < below[countdownSoundsPlayed]) {
        words[countdownSoundsPlayed]->Play(0.8f, 0.0f, 1.0f);
        ++countdownSoundsPlayed;
    }
}

void PlayState::Draw() {
    brisvel::Transform T = camera->Transform();
    // overlayTime grows by one physics step per Draw call rather than per Update, so its rate
    // follows how often Draw runs.
    overlayTime += timeStep;

    dust->Draw(T);
    players[0]->Draw(T);
    players[1]->Draw(T);

    // The floor and the walls: the ground texture repeated and scrolling.
    const float camX = T.translation.x, camY = T.translation.y;
    const float r = Assets::ratio;
    {
        TextureDraw::Rectangle src = {0.0f, 0.0f, 128.0f, 128.0f};
        b2Vec2 f = floor->GetPosition();
        // The floor rectangle is 6000 px square and centred on the camera's x. Its top is the
        // floor body's y in pixels, moved by the camera and raised 128 px. Its last offset runs
        // backwards with overlayTime, which scrolls the texture.
        TextureDraw::Rectangle dest = {camX - 3000.0f + J(), f.y * r + camY - 128.0f + J(), 6000.0f, 6000.0f};
        TextureDraw::Draw(groundMaterial, &dest, 0.5f, &src, 0.25f, 46, 0.0f, 0.01f - overlayTime);
        // The wall squares cover the wall bodies.
        b2Vec2 lw = leftWall->GetPosition();
        // Each wall square is 1024 px and centred on its wall body. The two walls' texture offsets
        // move in opposite directions as overlayTime grows.
        dest = {lw.x * r + camX - 512.0f + J(), lw.y * r + camY - 512.0f + J(), 1024.0f, 1024.0f};
        TextureDraw::Draw(groundMaterial, &dest, 0.5f, &src, 0.25f, 10, 4.0f * overlayTime + 10.0f, 4.0f);
        b2Vec2 rw = rightWall->GetPosition();
        dest = {rw.x * r + camX - 512.0f + J(), rw.y * r + camY - 512.0f + J(), 1024.0f, 1024.0f};
        TextureDraw::Draw(groundMaterial, &dest, 0.5f, &src, 0.25f, 10, -4.0f * overlayTime, 10.0f);
    }

    Render::DrawNumber(scores[0], 0, 300.0f + J(), 100.0f + J(), 80.0f, numbers, players[0]->GetColor());
    // This is measured from the right edge. Integer division makes any tens digit add 80/256 px: a
    // score of 12 draws at 1920 - (0.3125 + 280) ≈ 1639.7.
    Render::DrawNumber(scores[1], 0, 1920.0f - (float(80 * (scores[1] / 10)) / 256.0f + 280.0f) + J(),
                       100.0f + J(), 80.0f, numbers, players[1]->GetColor());

    // The field lines along the floor's surface and the walls' inner faces.
    float floorY = floor->GetPosition().y;
    // These positions are in metres and transformed by T. The line sits 128 px' worth of metres
    // above the floor's centre and is stretched 187 times wide.
    Render::DrawTransformedSprite(0.0f, floorY - 128.0f / r, sprites->GetSpriteFrame("horizontal"), T,
                                  TextureDraw::kFlipNone, 0.0f, 0, 0, 187.0f, 1.0f, kWhite);
    const SpriteFrame* vertical = sprites->GetSpriteFrame("vertical");
    // Both vertical lines share one y taken from the floor's. Each sits 2 m inside its wall's
    // centre and is stretched 32 times tall.
    float wallLineY = 476.0f / r - floorY;
    Render::DrawTransformedSprite(leftWall->GetPosition().x + 2.0f, wallLineY, vertical, T, TextureDraw::kFlipNone,
                                  0.0f, 0, 0, 1.0f, 32.0f, kWhite);
    Render::DrawTransformedSprite(rightWall->GetPosition().x - 2.0f, wallLineY, vertical, T, TextureDraw::kFlipNone,
                                  0.0f, 0, 0, 1.0f, 32.0f, kWhite);

    DrawCountdown();

    if (debugDrawer && Assets::debug) {
        SceneMeshSink sink;
        debugDrawer->SetTransform(T);
        // The sink is a local, so the drawer points at it only for this DebugDraw call and is
        // cleared before the sink goes out of scope.
        debugDrawer->SetSink(&sink);
        world->DebugDraw();
        debugDrawer->SetSink(nullptr);
    }

    // endProgress stays negative until Reset sets it to 0, so the closing fade appears only after
    // closing begins. The opening fade draws while fadeIn is above zero, and both can stack.
    if (endProgress >= 0.0f) Render::FadeScreen(endProgress);
    if (fadeIn > 0.0f) Render::FadeScreen(fadeIn);
}

void PlayState::DrawOverlay() {
    TextureDraw::Rectangle dest = {0.0f, 0.0f, 1920.0f, 1080.0f};
    TextureDraw::Rectangle src = {0.0f, 0.0f, 512.0f, 512.0f};
    // This covers the whole 1920×1080 screen, with the texture offsets moving twice as fast
    // vertically as horizontally.
    TextureDraw::Draw(overlayMaterial, &dest, 0.5f, &src, 1.0f, 6, -500.0f * overlayTime, -1000.0f * overlayTime);
}

// ---------------------------------------------------------------------------
// Ragdoll

void Player::Draw(brisvel::Transform camera) {
    // torso is null before the first spawn and after DestroyBodies, so there is no ragdoll to
    // draw.
    if (!torso) return;
    struct Part {
        const char* frame;
        b2Body* body;
        bool target;
    };
    // Array order is draw order. The head body is drawn twice: once with its own frame in the
    // player's colour, then with the target frame in targetColor, which _BreakNeck turns grey.
    const Part parts[] = {
        {"body", torso, false}, {"head", head, false}, {"target", head, true},
        {"calf", shin, false},  {"foot", foot, false}, {"thigh", thigh, false},
    };
    TextureDraw::Flip flip = side == 0 ? TextureDraw::kFlipHorizontal : TextureDraw::kFlipNone;
    for (const Part& p : parts) {
        const SpriteFrame* frame = sheet->GetSpriteFrame(p.frame);
        if (!frame || !frame->record || !p.body) continue;
        b2Vec2 at = p.body->GetPosition();
        // Each sprite is rotated by its body's angle about the centre of its frame record.
        Render::DrawTransformedSprite(at.x + JM(), at.y + JM(), frame, camera, flip, p.body->GetAngle(),
                                      frame->record->width / 2, frame->record->height / 2, 1.0f, 1.0f,
                                      p.target ? targetColor : color);
    }
    DrawArm(camera);
}

// Draws the arm as one bending textured strip rather than four rigid sprites. It uses two rows of
// nine points, one row along each long edge, mapped across the arm frame's rectangle in the sheet.
void Player::DrawArm(const brisvel::Transform& camera) {
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    const SpriteFrame* frame = sheet->GetSpriteFrame("arm");
    brisvel::Material* material = sheet->GetMaterial();
    if (!scene || !frame || !frame->record || !material || !arm[0] || !arm[3]) return;
    brisvel::Vector2 size = TextureDraw::TextureSize(frame);
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const SpriteRecord* rec = frame->record;
    float u0 = float(rec->x) / size.x, v0 = float(rec->y) / size.y;
    float du = float(rec->width) / size.x, dv = float(rec->height) / size.y;

    // Points of each row along the arm: the even columns lie on the arm's
    // bodies, the odd ones on a Catmull-Rom curve through them.
    const float W = 99.2f / Assets::ratio;
    // s mirrors the local x of every point and the edge offsets for the right player.
    const float s = side == 0 ? 1.0f : -1.0f;
    b2Vec2 points[2][9];
    for (int row = 0; row < 2; ++row) {
        const float e = row == 0 ? -1.0f : 1.0f;
        const float edge = e * 0.5f * W * s;
        b2Vec2* c = points[row];
        // Even columns hold arm[0]'s two ends, then the front ends of arm[1] and arm[2], then a
        // point 0.65 W along arm[3]. before and after add one more W at each end, so the outer
        // curve points have neighbours.
        c[0] = arm[0]->GetWorldPoint(b2Vec2(-0.5f * W * s, edge));
        c[2] = arm[0]->GetWorldPoint(b2Vec2(0.5f * W * s, edge));
        c[4] = arm[1]->GetWorldPoint(b2Vec2(0.5f * W * s, edge));
        c[6] = arm[2]->GetWorldPoint(b2Vec2(0.5f * W * s, edge));
        c[8] = arm[3]->GetWorldPoint(b2Vec2(0.65f * W * s, edge));
        b2Vec2 before = arm[0]->GetWorldPoint(b2Vec2(-W * s, edge));
        b2Vec2 after = arm[3]->GetWorldPoint(b2Vec2(W * s, edge));
        // Each odd column is the curve point midway between its two even neighbours.
        c[1] = _PointOnCurve(before, c[0], c[2], c[4]);
        c[3] = _PointOnCurve(c[0], c[2], c[4], c[6]);
        c[5] = _PointOnCurve(c[2], c[4], c[6], c[8]);
        c[7] = _PointOnCurve(c[4], c[6], c[8], after);
    }

    // Requests 18 vertices (2 × 9) and 48 indices: 8 quads of two triangles each.
    brisvel::TextureRenderMesh* mesh = scene->getTextureMesh(material, 18, 48, brisvel::kPrimitiveIndexedTriangles);
    if (!mesh) return;
    brisvel::TextureVertex* v = mesh->getVertices();
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 9; ++c) {
            brisvel::Vector3 out;
            // Jitter is added per vertex after the curve is built, so the arm's outline trembles
            // independently of the other parts.
            camera.transform(&out, brisvel::Vector3(points[row][c].x + JM(), points[row][c].y + JM(), 0.0f));
            // u moves one eighth of the frame's width per column; row 0 takes the frame's top v
            // and row 1 its bottom.
            v[row * 9 + c] = brisvel::TextureVertex{out.x, out.y, 0.5f, color, u0 + float(c) * du / 8.0f,
                                                    v0 + float(row) * dv};
        }
    mesh->numVertices = 18;
    brisvel::u16 indices[48];
    for (int c = 0; c < 8; ++c) {
        // Quad c is split into triangles (c, c+1, 9+c) and (c+1, 10+c, 9+c), which join the two
        // rows.
        brisvel::u16 a = brisvel::u16(c), b = brisvel::u16(c + 1), d = brisvel::u16(9 + c), f = brisvel::u16(10 + c);
        brisvel::u16* q = indices + 6 * c;
        q[0] = a;
        q[1] = b;
        q[2] = d;
        q[3] = b;
        q[4] = f;
        q[5] = d;
    }
    mesh->addIndices(indices, 48);
    scene->releaseMesh(mesh);
}

}  // namespace SecretGame
