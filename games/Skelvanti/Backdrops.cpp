// The arena backdrops: skies, parallax tile layers, the animated scenery and
// the ambience loops.
#include <cmath>
#include <cstdio>

#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Texture.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/Random.h"
#include "games/Skelvanti/Band.h"
#include "games/Skelvanti/Render.h"
#include "games/Skelvanti/Scenery.h"

namespace Skelvanti {

namespace {

// 512 pixels at 64 to the metre.
const float kTile = 8.0f;  // metres per 512-pixel tile
const float kTwoPi = 6.28318531f;

// The six frames loop every 0.4 s.
const AnimationData animGoose = {{0, 1, 2, 3, 4, 5}, 6, 15.0f, true};
// Frame 1 appears twice, so the crew rocks 0-1-2-1 once every 0.8 s.
const AnimationData animCrew = {{0, 1, 2, 1}, 4, 5.0f, true};
const AnimationData animWindmill = {{0, 1, 2, 3, 4, 5, 6, 7}, 8, 30.0f, true};

float Uniform01() { return float(brisvel::rand()) / 32767.0f; }

// Subtracts one period at most, so step must stay below period. For example, 6.27 + 1/60 passes 2π
// and becomes about 0.0035.
float Advance(float phase, float step, float period) {
    phase += step;
    if (phase > period) phase -= period;
    return phase;
}

void DrawSprite(const SpriteFrame* f, float x, float y, brisvel::Transform t, float alpha = 1.0f,
                TextureDraw::Flip flip = TextureDraw::kFlipNone) {
    // A missing frame or record draws nothing.
    if (!f || !f->record) return;
    // The frame's trim offset in pixels is the same in metres over 64.
    Render::DrawTransformedSprite(x + float(f->record->offsetX) / 64.0f, y + float(f->record->offsetY) / 64.0f, f, t,
                                  flip, 0.0f, 0, 0, TextureDraw::AlphaColor(alpha));
}

// Draws a tile or strip whose trimmed picture has its top-left corner at the
// frame's trim offset from (left, top), in metres: the sprite drawing centres
// its frame, so the centre is passed.
void DrawTile(const SpriteFrame* f, float left, float top, brisvel::Transform t, float alpha) {
    // A missing frame or record draws nothing, and a missing tile in DrawLayer is null.
    if (!f || !f->record) return;
    const SpriteRecord* r = f->record;
    const b2Vec2 c = Backdrop::TileCentre(left, top, r->offsetX, r->offsetY, r->width, r->height);
    Render::DrawTransformedSprite(c.x, c.y, f, t, TextureDraw::kFlipNone, 0.0f, 0, 0, TextureDraw::AlphaColor(alpha));
}

// Draws a frame's whole picture on the screen from (x, y), scaled.
void DrawScaled(const SpriteFrame* f, float x, float y, float scale) {
    // f and its record must be non-null, because neither is checked here.
    TextureDraw::Rectangle dest = {x, y, scale * float(f->record->width), scale * float(f->record->height)};
    TextureDraw::Draw(f, &dest, 0.5f, nullptr, 1.0f, TextureDraw::kFlipNone);
}

}  // namespace

namespace Backdrop {

// Converts a drift counter to metres and scales it. For example, counter 384 at 38.4 per metre and
// scale 1 gives -10.
float DriftShift(float counter, float perMetre, float scale) { return -(counter / perMetre) * scale; }

b2Vec2 TileCentre(float left, float top, int offsetX, int offsetY, int width, int height) {
    // For example, left 0, offsetX 10 and width 100 put the centre at (10 + 50) / 64 = 0.9375 m.
    return b2Vec2(left + (float(offsetX) + 0.5f * float(width)) / 64.0f,
                  top + (float(offsetY) + 0.5f * float(height)) / 64.0f);
}

// Moves x by a × (camera x + drift) + b and keeps groundRow still on y while scaling the distance
// from it by c. With a 0.6, b 400 and camera x -100, x becomes 340. With groundRow 500, camera y
// 600 and c 1.2, y becomes 620.
brisvel::Transform Parallax(const brisvel::Transform& camera, float groundRow, float a, float b, float c,
                            float drift) {
    brisvel::Transform t = camera;
    const float tx = camera.translation.x, ty = camera.translation.y;
    t.translation.x = a * (tx + drift) + b;
    t.translation.y = groundRow + c * (ty - groundRow);
    return t;
}

float PulseAlpha(int layer, float phase) {
    const float s = std::sin(float(layer) * phase / 1024.0f);
    // Stays between 0.3 and 1.0. Layer 0, as drawn in arena 5, keeps sin at 0 and an alpha of 0.3.
    return 0.3f + 0.7f * s * s;
}

float NextSway(float sway, float u) {
    // Moves 5% of the way toward a target of 1.2u - 1, which lies in [-1, 0.2]. Above 0.2 the
    // value is clamped, but below -1 it returns to 0.
    float s = 0.95f * sway + 0.05f * (1.2f * u - 1.0f);
    if (s > 0.2f) return 0.2f;
    if (s < -1.0f) return 0.0f;
    return s;
}

float Wrap(float counter, float step, float width) {
    // fmod can leave a negative result, which is shifted up by one width. For example, 3135 + 2
    // with width 3136 gives 1.
    counter = std::fmod(counter + step, width);
    return counter < 0.0f ? counter + width : counter;
}

b2Vec2 TileCorner(const TileGrid& g, int i) {
    // In arena 1, with 7 columns, tile 9 is in row 1 and column 2. Its corner is ((2 - 3) × 8 -
    // 28/64, (1 - 2.45) × 8), which is (-8.4375, -11.6).
    const int row = i / g.columns, column = i % g.columns;
    return b2Vec2((float(column) + g.originX) * kTile + g.shiftX / 64.0f, (float(row) + g.originY) * kTile);
}

}  // namespace Backdrop

// ---------------------------------------------------------------------------
// Shared

Background::Background()
    : Background(1, {"level1bg.ssht", "geese.ssht"}, {{"Textures/skelvanti/level1sky.qztex", 1, true}},
                 "skelvanti/Boulder.ogg", 0.2f, 3136.0f, &animGoose) {}

Background::Background(int arena_, std::initializer_list<const char*> sheetNames, std::initializer_list<Sky> skyList,
                       const char* loop, float gain_, float wrap_, const AnimationData* scenery)
    : arena(arena_), skies(skyList), gain(gain_), wrap(wrap_) {
    // Each sheet is loaded from the skelvanti texture folder, and the destructor deletes it. The
    // subclasses index sheets in this order.
    for (const char* name : sheetNames) {
        char path[128];
        std::snprintf(path, sizeof path, "Textures/skelvanti/%s", name);
        sheets.push_back(new SpriteSheet(path));
    }
    // The skies load with the sheets, so that they are ready by LoadComplete;
    // a sky marked synchronous is read here and now.
    for (Sky& sky : skies)
        sky.resource = sky.async ? brisvel::Resource_LoadFromFileAsync(sky.path) : brisvel::Resource_LoadFromFile(sky.path);
    // The loop starts silent. StartFrame sets its volume on every frame.
    ambience.reset(new Common::Sound::Persistent(loop, true, true, Common::Sound::kPriorityNormal, false));
    ambience->SetVolume(0.0f);
    ambience->Play();
    // Only arenas 1, 2 and 4 pass a scenery table. Arenas 2 and 4 call animation->GetFrame()
    // without a check, so they need one.
    if (scenery) {
        animation.reset(new Animation);
        animation->Play(scenery);
    }
}

Background::~Background() {
    // A sky's resource is already null after LoadComplete has handled it.
    for (Sky& s : skies) {
        if (s.material) s.material->release();
        if (s.texture) s.texture->release();
        if (s.resource) s.resource->release();
    }
    for (SpriteSheet* s : sheets) delete s;
}

// Turns each loaded sky resource into a texture and a material. A sky that already has a texture,
// or has no resource, is skipped, so repeated calls do nothing more.
void Background::LoadComplete() {
    for (Sky& s : skies) {
        if (s.texture || !s.resource) continue;
        if (s.resource->getType() == brisvel::kResourceTypeTexture) {
            s.texture = brisvel::Texture::LoadFromResource(static_cast<brisvel::TextureResource*>(s.resource), 0);
            // The sky's blend number chooses the fragment blend mode.
            s.material = brisvel::Material::CreateFromTexture(s.texture, brisvel::FragmentBlendMode(s.blend));
        } else {
            // This sky keeps a null material, so DrawSky and the arena 5 drawing skip it.
            brisvel::Kernel_Log("Skelvanti: %s is not a texture", s.path);
        }
        // The texture holds the resource from here on.
        s.resource->release();
        s.resource = nullptr;
    }
}

// Sheets are searched in construction order. A name found in two sheets resolves to the earlier
// one, and frames without a record count as absent.
const SpriteFrame* Background::Find(const char* name) const {
    for (SpriteSheet* s : sheets) {
        const SpriteFrame* f = s ? s->GetSpriteFrame(name) : nullptr;
        if (f && f->record) return f;
    }
    return nullptr;
}

void Background::StartFrame() {
    // For example, volume 1 and arena 1's gain of 0.2 give 0.2.
    loopVolume = volume * gain;
    if (ambience) ambience->SetVolume(loopVolume);
    // A fixed 1/60 s step, so the scenery keeps pace with frames drawn rather than with elapsed
    // time.
    if (animation) animation->Update(1.0f / 60.0f);
}

void Background::DrawSky(int sky, float width, float srcSize, float depth, float alpha) {
    // An index past the list, or a sky that has no material yet, draws nothing.
    if (sky >= int(skies.size()) || !skies[size_t(sky)].material) return;
    // Fills width × 1080 screen pixels from the top-left corner with the srcSize square of the
    // texture.
    TextureDraw::Rectangle dest = {0.0f, 0.0f, width, 1080.0f};
    TextureDraw::Rectangle src = {0.0f, 0.0f, srcSize, srcSize};
    TextureDraw::Draw(skies[size_t(sky)].material, &dest, depth, &src, alpha, TextureDraw::kFlipNone);
}

void Background::DrawLayer(brisvel::Transform t, int layer, float alpha, const char* pattern) {
    const TileGrid& g = GridOf(arena);
    // A layer's tiles are looked up by name once, on its first drawing (the
    // sheets are loaded by then); a tile the sheets lack stays empty.
    std::vector<const SpriteFrame*>& tiles = tileFrames[std::make_pair(pattern, layer)];
    if (tiles.empty()) {
        char name[64];
        for (int i = 0; i < g.columns * g.rows; ++i) {
            // The pattern takes the layer and a tile number counted from 1. With "layer%db_%02d",
            // layer 1 and i 0 give "layer1b_01".
            std::snprintf(name, sizeof name, pattern, layer, i + 1);
            tiles.push_back(Find(name));
        }
    }
    // Tiles the sheets lack are null entries, and DrawTile skips them.
    for (int i = 0; i < int(tiles.size()); ++i) {
        const b2Vec2 at = Backdrop::TileCorner(g, i);
        DrawTile(tiles[size_t(i)], at.x, at.y, t, alpha);
    }
}

void Background::DrawDrifting(brisvel::Transform camera, float groundRow, int layer, float a, float b, float c,
                              float counter, float perMetre) {
    const float s = camera.scale.x;
    // Two copies are drawn. The first is shifted back by counter, the second forward by wrap minus
    // counter, so they lie wrap / perMetre metres apart before scaling. In arena 1 this is 3136 /
    // 38.4, about 81.7 m, so one copy covers the gap the other leaves as it scrolls.
    DrawLayer(Backdrop::Parallax(camera, groundRow, a, b, c, Backdrop::DriftShift(counter, perMetre, s)), layer);
    DrawLayer(Backdrop::Parallax(camera, groundRow, a, b, c, -Backdrop::DriftShift(wrap - counter, perMetre, s)),
              layer);
}

// ---------------------------------------------------------------------------
// Arena 1

int Background::ActiveGeese() const {
    int n = 0;
    for (const Goose& g : geese) n += g.active ? 1 : 0;
    return n;
}

// Reuses the first free slot and returns false when all kGeese slots are in use. A goose starts at
// x -24.5 m, with y between -150/64 m (u 0) and 0 (u 1).
bool Background::AddGoose() {
    for (Goose& g : geese) {
        if (g.active) continue;
        const float u = Uniform01();
        g.x = -3136.0f / 128.0f;
        g.y = -150.0f / 64.0f * (1.0f - u);
        g.vx = 0.001f, g.vy = -0.0005f;
        // Between 0.08 and 0.12 m per step.
        g.topSpeed = 0.08f + 0.04f * Uniform01();
        g.active = true;
        return true;
    }
    return false;
}

void Background::StepGeese(int f) {
    for (Goose& g : geese) {
        if (!g.active) continue;
        g.x += g.vx, g.y += g.vy;
        // The goose speeds up by 0.005 per step until it reaches topSpeed, which from 0.001 takes
        // 16 steps to pass 0.08.
        if (g.vx <= g.topSpeed) g.vx += 0.005f;
        if (g.vx > g.topSpeed) g.vx = g.topSpeed;
        // Climbs at a fifth of the forward speed, with a small wobble driven by the scenery frame.
        g.vy = -0.2f * g.vx + 0.02f * std::sin(0.9548f * float(f + 3));
        // A goose switches off past (512 + 3136) / 96 = 38 m.
        if (g.x > (512.0f + 3136.0f) / 96.0f) g.active = false;
    }
}

void Background::_DrawGeese(brisvel::Transform t) {
    // While a slot is free, each frame has a 0.5% chance of launching a goose, about one every 200
    // frames.
    if (ActiveGeese() < kGeese && Uniform01() < 0.005f) AddGoose();
    const int f = animation ? animation->GetFrame() : 0;
    StepGeese(f);
    char name[16];
    // The double modulo keeps the name within Goose0 to Goose5, even for a negative frame.
    std::snprintf(name, sizeof name, "Goose%d", ((f % 6) + 6) % 6);
    const SpriteFrame* frame = Find(name);
    for (const Goose& g : geese)
        if (g.active) DrawSprite(frame, g.x, g.y, t, 1.0f, TextureDraw::kFlipHorizontal);
}

void Background::_DrawGrass(brisvel::Transform t) {
    // Each tuft has a frame and an x in pixels. Tufts 0 and 5 stand on a higher line, 18 pixels
    // instead of 164.
    static const int kFrames[9] = {0, 1, 2, 3, 4, 5, 1, 2, 3};
    static const float kX[9] = {-1410, -1536, -1024, -512, 0, 1050, 512, 1024, 1536};
    char name[16];
    for (int i = 0; i < 9; ++i) {
        // Sway is stepped once per tuft, nine times a frame, so the tufts lean by slightly
        // different amounts.
        sway = Backdrop::NextSway(sway, Uniform01());
        std::snprintf(name, sizeof name, "grass%d", kFrames[i]);
        const SpriteFrame* f = Find(name);
        if (!f || !f->record) continue;
        // The tuft's picture lies at its trim below the tuft's line; its top
        // edge leans sideways by the sway while its foot stays put.
        const SpriteRecord* r = f->record;
        const float left = kX[i] / 64.0f + float(r->offsetX) / 64.0f;
        const float top = ((i == 0 || i == 5) ? 18.0f : 164.0f) / 64.0f + float(r->offsetY) / 64.0f;
        // Sway runs from -1 to 0.2, so the lean runs from -0.3125 m to 0.0625 m.
        const float w = float(r->width) / 64.0f, h = float(r->height) / 64.0f, lean = sway * 20.0f / 64.0f;
        const brisvel::Vector2 upper[2] = {Render::ToScreen(t, left + lean, top), Render::ToScreen(t, left + w + lean, top)};
        const brisvel::Vector2 lower[2] = {Render::ToScreen(t, left, top + h), Render::ToScreen(t, left + w, top + h)};
        const float u[2] = {0.0f, 1.0f};
        // The band uses the first sheet's material while Find searches every sheet, so the grass
        // frames must live in sheets[0].
        Render::DrawBand(f, sheets[0]->GetMaterial(), upper, lower, u, 2, false, 0.5f, 0xFFFFFFFFu);
    }
}

void Background::Draw(brisvel::Transform t, float groundRow) {
    // Volume and scenery are updated once per frame here, and each arena's Draw does the same.
    StartFrame();
    // Layers 0 and 1 drift at 1 and 2 counter units per frame, wrapping at the arena's width.
    scroll[0] = Backdrop::Wrap(scroll[0], 1.0f, wrap);
    scroll[1] = Backdrop::Wrap(scroll[1], 2.0f, wrap);
    // Drawn back to front: sky, the drifting layers, parallax layers whose factors rise toward 1,
    // the geese, then layer 4 and the grass fixed to the camera.
    DrawSky(0, 1920.0f, 1024.0f, 0.5f, 1.0f);
    DrawDrifting(t, groundRow, 0, 0.6f, 400.0f, 1.2f, scroll[0], 38.4f);
    DrawDrifting(t, groundRow, 1, 0.6f, 400.0f, 1.2f, scroll[1], 38.4f);
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.6f, 200.0f, 1.2f, 0.0f), 2);
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.8f, 100.0f, 1.1f, 0.0f), 3);
    _DrawGeese(Backdrop::Parallax(t, groundRow, 0.9f, 50.0f, 1.05f, 0.0f));
    DrawLayer(t, 4);
    _DrawGrass(t);
}

// ---------------------------------------------------------------------------
// Arena 2

Background_Level2::Background_Level2()
    : Background(2, {"level2bg.ssht", "level2bg_trees.ssht"}, {{"Textures/skelvanti/level2sky.qztex", 1, true}},
                 "skelvanti/Princeton.ogg", 0.4f, 3877.0f, &animCrew) {}

// Only the sky and the far layers 0 and 4 are drawn here. DrawMid and DrawFront draw the rest.
void Background_Level2::Draw(brisvel::Transform t, float groundRow) {
    StartFrame();
    DrawSky(0, 1920.0f, 1024.0f, 0.5f, 1.0f);
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.3f, 660.0f, 1.4f, 0.0f), 0);
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.8f, 200.0f, 1.2f, 0.0f), 4);
}

void Background_Level2::DrawMid(brisvel::Transform t, float groundRow) {
    const brisvel::Transform mid = Backdrop::Parallax(t, groundRow, 0.8f, 200.0f, 1.2f, 0.0f);
    DrawLayer(mid, 1);
    // A second tile set of layer 1, named "layer1b_01" and on, cached apart from the first.
    DrawLayer(mid, 1, 1.0f, "layer%db_%02d");
    char name[16];
    // The crew table holds frames 0 to 2, giving CrewB0 to CrewB2.
    std::snprintf(name, sizeof name, "CrewB%d", animation->GetFrame());
    DrawSprite(Find(name), 0.0f, -166.0f / 64.0f, mid);
    DrawSprite(Find("CrewA"), -350.0f / 64.0f, -158.0f / 64.0f, mid);
    // Moves almost with the camera, while layer 3 below moves with it exactly.
    const brisvel::Transform near = Backdrop::Parallax(t, groundRow, 0.96f, 0.0f, 1.1f, 0.0f);
    DrawLayer(near, 2);
    DrawLayer(t, 3);
}

void Background_Level2::DrawFront(brisvel::Transform t, float) {
    DrawSprite(Find("pool"), 2.0f / 64.0f, 71.0f / 64.0f, t);
}

// ---------------------------------------------------------------------------
// Arena 3

Background_Level3::Background_Level3()
    : Background(3, {"level3bg.ssht", "level3bg_add.ssht", "level3bg_mul.ssht"},
                 {{"Textures/skelvanti/level3sky.qztex", 1, true}}, "skelvanti/Seascape.ogg", 0.2f, 3877.0f, nullptr) {
    // Sheets 1 and 2 get blend modes 2 and 4, and the droplets draw from these same two sheets.
    sheets[1]->SetBlendMode(brisvel::FragmentBlendMode(2));
    sheets[2]->SetBlendMode(brisvel::FragmentBlendMode(4));
    droplets = new Droplet(sheets[1], sheets[2]);
}

Background_Level3::~Background_Level3() { delete droplets; }

void Background_Level3::Splash(b2Vec2 at, b2Vec2 velocity) {
    const float u = Uniform01();
    // The random value runs from 0.3 (u 0) to 1.5 (u 1), and each call is counted in splashes.
    droplets->AddParticle(at, 0.3f * (1.0f - u) + 1.5f * u, velocity);
    ++splashes;
}

void Background_Level3::Draw(brisvel::Transform t, float groundRow) {
    StartFrame();
    // Grows without wrapping. Sun 1 at speed 0.05 circles once every 2π / 0.05, about 126 s, and
    // sun 2 turns the other way every 78.5 s.
    sunPhase += 1.0f / 60.0f;
    DrawSky(0, 1920.0f, 1024.0f, 0.5f, 1.0f);
    for (const SunPath& s : kSuns) {
        const SpriteFrame* f = Find(s.frame);
        if (!f) continue;
        const float angle = sunPhase * s.speed;
        // Drawn in screen pixels around each path's centre.
        TextureDraw::Draw(f, s.x + s.radius * std::cos(angle), s.y + s.radius * std::sin(angle), 0.5f, 1.0f,
                          TextureDraw::kFlipNone);
    }
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.3f, 700.0f, 1.4f, 0.0f), 0);
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.3f, 1100.0f, 1.2f, 0.0f), 1);
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.8f, 200.0f, 1.1f, 0.0f), 2);
    DrawLayer(t, 3);
}

void Background_Level3::_DrawWater(brisvel::Transform t, float p, const char* frame, float alpha) {
    const SpriteFrame* f = Find(frame);
    if (!f) return;
    // Seven strips lie two tiles (16 m) apart at a top of 3.064 m. As p runs from 0 to 1 they
    // slide left by exactly one spacing, so the wrap is seamless.
    for (int i = 0; i <= 12; i += 2)
        DrawTile(f, (float(i) - 2.0f * p - 4.755f) * kTile, 0.383f * kTile, t, alpha);
}

void Background_Level3::DrawFront(brisvel::Transform t, float) {
    // Wraps at 2π, so the water cycles once every 6.28 s at 60 frames per second.
    waterPhase = Advance(waterPhase, 1.0f / 60.0f, kTwoPi);
    brisvel::Transform w = t;
    // The water moves 1.12 times as fast as the camera.
    w.translation.x = 1.12f * t.translation.x;
    _DrawWater(w, waterPhase / kTwoPi, "water_mult", 1.0f);
    _DrawWater(w, waterPhase / kTwoPi, "water", 0.8f);
    // Updated and drawn with the plain camera, in front of the water.
    droplets->Update(1.0f / 60.0f);
    droplets->Draw(t);
}

// ---------------------------------------------------------------------------
// Arena 4

Background_Level4::Background_Level4()
    : Background(4, {"level4bg_pt1.ssht", "level4bg_pt2.ssht"},
                 {{"Textures/skelvanti/Level4sky.qztex", 4, true}, {"Textures/skelvanti/Level4skybg.qztex", 1, true}},
                 "skelvanti/Australia.ogg", 0.15f, 5227.0f, &animWindmill) {}

void Background_Level4::Draw(brisvel::Transform t, float groundRow) {
    StartFrame();
    phase = Advance(phase, 1.0f / 60.0f, kTwoPi);
    for (int k = 0; k < 10; ++k)
        counters[k] = Backdrop::Wrap(counters[k], float(k) * (1.0f + 0.2f * std::sin(float(k) + phase)), wrap);
    // Sky 1 is drawn behind everything, and sky 0 is drawn last over the scene at alpha 0.8.
    DrawSky(1, 2020.0f, 16.0f, 0.5f, 1.0f);
    for (int k = 1; k <= 9; ++k) {
        const float fk = float(k);
        // From k 1 to 9, a falls from 0.6 to 0.2, b rises from 400 to 800, c falls from 1.6 to 1.2
        // and perMetre from 38.4 to 12.8.
        const float a = 0.65f - 0.05f * fk, b = 350.0f + 50.0f * fk, c = 1.65f - 0.05f * fk;
        // The amplitude falls from 10 for layer 1 to 2 for layer 9, and each layer is offset in
        // phase.
        const float bob = (11.0f - fk) * std::sin(0.4f + 0.1f * fk + phase);
        brisvel::Transform lifted = t;
        lifted.translation.y -= bob;
        DrawDrifting(lifted, groundRow, k, a, b, c, counters[k], 41.6f - 3.2f * fk);
    }
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.7f, 400.0f, 1.4f, 0.0f), 10);
    DrawLayer(Backdrop::Parallax(t, groundRow, 0.9f, 200.0f, 1.6f, 0.0f), 11);
    DrawLayer(t, 12);
    char name[16];
    std::snprintf(name, sizeof name, "fan%d", animation->GetFrame());
    // The fan sits at (-2169, -797) pixels, about (-33.9, -12.5) m.
    DrawSprite(Find(name), -2169.0f / 64.0f, -797.0f / 64.0f, t);
    DrawSky(0, 2020.0f, 16.0f, 0.4f, 0.8f);
}

// Layer 13 is drawn in front of the players.
void Background_Level4::DrawFront(brisvel::Transform t, float) { DrawLayer(t, 13); }

// ---------------------------------------------------------------------------
// Arena 5

Background_Level5::Background_Level5()
    : Background(5, {"Level5bg_pt1.ssht", "Level5bg_pt2.ssht", "Level5bg_add.ssht", "ringrainbowshine.ssht"},
                 {{"Textures/skelvanti/rainbowtile.qztex", 1, true},
                  {"Textures/skelvanti/rainbowtile.qztex", 2, true},
                  {"Textures/skelvanti/rainbow.qztex", 2, false}},
                 "skelvanti/Space.ogg", 0.2f, 3502.0f, nullptr) {
    // Sheets 2 and 3 get blend mode 2, and harmonics owns both effects.
    sheets[2]->SetBlendMode(brisvel::FragmentBlendMode(2));
    sheets[3]->SetBlendMode(brisvel::FragmentBlendMode(2));
    harmonics[0].reset(new Common::Sound::Effect("skelvanti/Harmonic1.ogg", Common::Sound::kPriorityNormal));
    harmonics[1].reset(new Common::Sound::Effect("skelvanti/Harmonic2.ogg", Common::Sound::kPriorityNormal));
}

Background_Level5::~Background_Level5() = default;

void Background_Level5::Draw(brisvel::Transform t, float groundRow) {
    StartFrame();
    for (auto& h : harmonics)
        if (Uniform01() < 0.0015f) h->Play(0.05f, 0.0f, 1.0f);
    // Wraps at 512 rather than 2π.
    phase = Advance(phase, 1.0f / 60.0f, 512.0f);
    TextureDraw::Rectangle dest = {0.0f, 0.0f, 2020.0f, 1080.0f};
    TextureDraw::Rectangle src = {0.0f, 0.0f, 128.0f, 128.0f};
    if (skies[0].material)
        TextureDraw::Draw(skies[0].material, &dest, 0.5f, &src, 1.0f, 5, phase * 3.0f, phase * 1.5f);
    if (skies[1].material)
        TextureDraw::Draw(skies[1].material, &dest, 0.5f, &src, 1.0f, 6, -phase * 1.5f, -phase * 3.0f);
    const brisvel::Transform far = Backdrop::Parallax(t, groundRow, 0.5f, 480.0f, 1.2f, 0.0f);
    DrawLayer(far, 0, Backdrop::PulseAlpha(0, phase));
    // The ring the players stand on: the rainbow stretched over its band of
    // the world, adding light.
    if (skies.size() > 2 && skies[2].material) {
        brisvel::Vector3 corner;
        // The band's top-left corner (-14.5, -0.09375) m goes to the screen, and its 29 by 1.125 m
        // size is scaled to match.
        t.transform(&corner, brisvel::Vector3(kRainbowRing.x / 64.0f, kRainbowRing.y / 64.0f, 0.0f));
        TextureDraw::Rectangle ring = {corner.x, corner.y, kRainbowRing.width / 64.0f * t.scale.x,
                                       kRainbowRing.height / 64.0f * t.scale.y};
        TextureDraw::Draw(skies[2].material, &ring, 0.5f, nullptr, 1.0f, TextureDraw::kFlipNone);
    }
    // Layer 9 is fixed to the screen: 4 by 3 cells of 512 pixels, doubled.
    char name[32];
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "layer9_%02d", i + 1);
        const SpriteFrame* f = Find(name);
        if (!f) continue;
        const SpriteRecord* r = f->record;
        // Cell 5 lies in column 1 and row 1, at (512, 512) plus its trim. Only the size is
        // doubled, not the cell position.
        DrawScaled(f, float(i % 4) * 512.0f + float(r->offsetX), float(i / 4) * 512.0f + float(r->offsetY), 2.0f);
    }
    // Drawn at (704, 120) on the screen at twice its size.
    if (const SpriteFrame* f = Find("ringrainbowshine")) DrawScaled(f, kRingShine.x, kRingShine.y, kRingShine.scale);
}

}  // namespace Skelvanti
