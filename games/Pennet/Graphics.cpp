/*
 * Turns a per-frame GameState snapshot into the stage picture. Graphics::Update advances
 * everything that moves: the background pieces, the banner fade, the confetti, the seven Columns,
 * the grid layout, the message slide, the title and the intro. It also keeps a copy of the
 * snapshot for drawing. Each Column maps its seat's state to an animation, a playback rate and a
 * scale. LayoutGrid then shares the screen width in proportion to those scales, and UpdateGrid
 * swaps idle seats outward one pair at a time. Graphics::Draw paints the layers back to front in a
 * fixed order, so Update must run first to set the fades, positions and state it reads.
 */
#include "games/Pennet/Graphics.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Localization.h"
#include "Session.h"
#include "SharedRender.h"
#include "TextureDraw.h"
#include "Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextRenderer.h"
#include "brisvel/util/Random.h"
#include "games/Pennet/Settings.h"

namespace Pennet {
namespace Graphics {

using brisvel::Color32;
using brisvel::Color32_Make;

namespace {

const float kPi = 3.14159265358979f;
const float kTwoPi = 2.0f * kPi;
// Slot draw order from the outside in, with centre slot 3 last so it overlaps its neighbours.
const int kRenderOrder[7] = {0, 6, 1, 5, 2, 4, 3};
// The starting screen slot of each seat: the constructor sets order[kScreenSlot[s]] = s, so seat 3
// starts in slot 0 and seat 5 in the centre slot 3.
const int kScreenSlot[7] = {6, 4, 2, 0, 1, 3, 5};

// Maps brisvel::rand() onto 0..1 by taking 32767 as its top value.
float Uniform() { return float(brisvel::rand()) / 32767.0f; }
float Between(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
// Rounds and clamps to a byte: 300 gives 255, -4 gives 0 and 127.6 gives 128.
brisvel::u8 Byte(float v) { return brisvel::u8(v < 0.0f ? 0 : (v > 255.0f ? 255 : int(std::lround(v)))); }

// Draws a frame over a rectangle, tinted, turned about its centre and mirrored.
void DrawStretched(const SpriteFrame* frame, float x, float y, float w, float h, Color32 colour,
                   TextureDraw::Flip flip = TextureDraw::kFlipNone, float angle = 0.0f) {
    // A failed frame lookup returns null, so the draw is skipped instead of reading through it.
    if (!frame || !frame->record) return;
    const SpriteRecord* r = frame->record;
    TextureDraw::DrawOptions o = {};
    o.srcX = float(r->x);
    o.srcY = float(r->y);
    o.srcWidth = float(r->width);
    o.srcHeight = float(r->height);
    o.destX = x;
    o.destY = y;
    o.destWidth = w;
    o.destHeight = h;
    o.depth = 0.5f;
    o.flip = flip;
    o.color = colour;
    o.rotation = angle;
    // The pivot is half the destination size, so the rotation turns about the rectangle's centre
    // rather than its corner.
    o.pivotX = w * 0.5f;
    o.pivotY = h * 0.5f;
    o.srcWidthScale = o.srcHeightScale = 1.0f;
    o.frame = frame;
    TextureDraw::Draw(&o);
}

// Draws a frame centred on (cx, cy) at a scale.
void DrawCentred(const SpriteFrame* frame, float cx, float cy, float scale, Color32 colour, float angle = 0.0f,
                 TextureDraw::Flip flip = TextureDraw::kFlipNone) {
    if (!frame || !frame->record) return;
    // The size is the sprite record's size times the scale. A 200 px wide frame at scale 0.5 is
    // 100 px wide, with its left edge at cx - 50.
    const float w = float(frame->record->width) * scale, h = float(frame->record->height) * scale;
    DrawStretched(frame, cx - w * 0.5f, cy - h * 0.5f, w, h, colour, flip, angle);
}

Color32 White(float alpha) { return Color32_Make(255, 255, 255, Byte(alpha * 255.0f)); }

// The localised text, or the key itself when the table lacks it.
const char* Text(const char* key) {
    const char* s = Common::Localization::GetString(key);
    // Falls back to the key on a null or empty result, so the key itself shows on screen.
    return s && s[0] ? s : key;
}

}  // namespace

// Each count is the number of frames in the matching animation (idle, slow, fast, danger, death,
// win). Column::FrameName appends a two-digit index below that count to the prefix.
const Character violin = {"ViolinOff",
                          {"ViolinIdle", "ViolinSlow", "ViolinFast", "ViolinDanger", "ViolinDeath", "ViolinWin"},
                          {3, 8, 5, 4, 1, 3}};
const Character trumpet = {"TrumpetOff",
                           {"TrumpetIdle", "TrumpetSlow", "TrumpetFast", "TrumpetDanger", "TrumpetDeath", "TrumpetWin"},
                           {3, 7, 5, 4, 1, 3}};
const Character piano = {"PianoOff",
                         {"PianoIdle", "PianoSlow", "PianoFast", "PianoDanger", "PianoDeath", "PianoWin"},
                         {3, 7, 5, 2, 1, 3}};
const Character harp = {"HarpOff",
                        {"HarpIdle", "HarpSlow", "HarpFast", "HarpDanger", "HarpDeath", "HarpWin"},
                        {3, 8, 4, 3, 1, 3}};
const Character guitar = {"GuitarOff",
                          {"GuitarIdle", "GuitarSlow", "GuitarFast", "GuitarDanger", "GuitarDeath", "GuitarWin"},
                          {3, 8, 5, 2, 1, 3}};
const Character flute = {"FluteOff",
                         {"FluteIdle", "FluteSlow", "FluteFast", "FluteDanger", "FluteDeath", "FluteWin"},
                         {3, 8, 6, 4, 1, 3}};
const Character cello = {"CelloOff",
                         {"CelloIdle", "CelloSlow", "CelloFast", "CelloDanger", "CelloDeath", "CelloWin"},
                         {3, 8, 4, 4, 1, 3}};

const char* MessageFrame(int message) {
    static const char* const kFrames[kMessageCount] = {"5",  "4",     "3",      "2",           "1",            "GetReadyTo",
                                                       "Pennet", "Go", "Freeze", "SuddenDeath", "MoveEvenSlowe"};
    // kMessageNone equals kMessageCount (11), so "no message" falls out of range and yields null,
    // and DrawMessage draws nothing.
    return message >= 0 && message < kMessageCount ? kFrames[message] : nullptr;
}

const char* BannerKey(int banner) {
    static const char* const kKeys[kBannerCount] = {"PressAnyButtonToJoin", "ForceStart",         "PlayerWins",
                                                    "TeamWins",             "EveryoneWins",       "ConnectControllers",
                                                    "WaitingForConductor",  "WhoIsConductor",     "NoValidAudio"};
    // Panics rather than returning null; kBannerNone (9) is out of range here, so callers must
    // test for it first, as BannerLine does.
    if (banner < 0 || banner >= kBannerCount) brisvel::Kernel_Panic("Invalid banner ID %d", banner);
    return kKeys[banner];
}

const char* ColourKey(int colour, int teamMode) {
    static const char* const kKeys[8] = {"Blue", "Green", "Yellow", "Purple", "Orange", "Pink", "Cyan", "Magenta"};
    // Colour 8 stands for no winner; in the traitors mode colour 1 is named as the traitor instead
    // of its army colour.
    if (colour == 8) return "NobodyWins";
    if (colour == 1 && teamMode == kTeamsTraitors) return "Traitor";
    return colour >= 0 && colour < 8 ? kKeys[colour] : "Invalid";
}

Color32 ConfettiColour(int colour, int shade) {
    static const brisvel::u8 kTable[9][5][3] = {
        {{48, 134, 202}, {255, 255, 255}, {153, 194, 255}, {51, 116, 213}, {199, 212, 255}},
        {{206, 255, 74}, {117, 255, 105}, {29, 90, 18}, {196, 255, 18}, {255, 255, 255}},
        {{255, 246, 107}, {255, 255, 255}, {255, 192, 0}, {255, 243, 163}, {160, 140, 3}},
        {{180, 59, 136}, {255, 255, 255}, {140, 45, 232}, {195, 132, 255}, {251, 187, 255}},
        {{255, 199, 30}, {255, 235, 65}, {255, 247, 177}, {217, 107, 18}, {255, 255, 255}},
        {{255, 175, 190}, {255, 255, 255}, {182, 56, 81}, {226, 49, 49}, {255, 70, 66}},
        {{120, 255, 228}, {255, 255, 255}, {30, 167, 192}, {148, 255, 221}, {52, 228, 172}},
        {{241, 199, 255}, {255, 255, 255}, {207, 46, 164}, {239, 58, 173}, {203, 65, 248}},
        {{0, 0, 0}, {255, 255, 255}, {46, 5, 28}, {11, 28, 46}, {15, 5, 10}},
    };
    // A winner colour outside 0..8 falls back to row 8, and a shade outside 0..4 falls back to
    // shade 0.
    const int c = colour >= 0 && colour <= 8 ? colour : 8;
    const int s = shade >= 0 && shade < 5 ? shade : 0;
    return Color32_Make(kTable[c][s][0], kTable[c][s][1], kTable[c][s][2], 255);
}

// --- Background pieces ----------------------------------------------------------

void Piece::_NewShape() {
    // Gives a piece a new random velocity, shape, colour, angle and spin but leaves its position
    // alone. Update calls this when a piece reaches the edge of its field.
    vx = Between(-30.0f, 30.0f);
    vy = Between(-30.0f, 30.0f);
    shape = brisvel::rand() % 8;
    int ch[3] = {brisvel::rand() % 33, brisvel::rand() % 33, brisvel::rand() % 33};
    // In 60% of cases the first channel is strong (96..255) and green or blue is middling
    // (32..96). Otherwise two random picks, possibly the same channel, get 64..192. The remaining
    // channels keep 0..32.
    if (Uniform() < 0.6f) {
        ch[0] = 96 + brisvel::rand() % 160;
        ch[brisvel::rand() % 2 == 0 ? 1 : 2] = 32 + brisvel::rand() % 65;
    } else {
        ch[brisvel::rand() % 3] = 64 + brisvel::rand() % 129;
        ch[brisvel::rand() % 3] = 64 + brisvel::rand() % 129;
    }
    // The brightness of 0.05..0.2 keeps every piece dark: a channel of 200 at brightness 0.1
    // becomes 20.
    const float brightness = Between(0.05f, 0.2f);
    colour = Color32_Make(Byte(float(ch[0]) * brightness), Byte(float(ch[1]) * brightness),
                          Byte(float(ch[2]) * brightness), 255);
    angle = Between(0.0f, kTwoPi);
    spin = Between(-0.1f, 0.1f);
}

// --- Confetti ----------------------------------------------------------------------

void ConfettiPiece::Init() {
    // Pieces start above the screen, between -256 - 3*fall and -50. At 180..350 px/s the lowest
    // arrive at once and the highest take about three to four seconds, so the shower is staggered.
    fall = Between(180.0f, 350.0f);
    side = Between(-40.0f, 40.0f);
    x = Between(-50.0f, 1970.0f);
    y = Between(-256.0f - 3.0f * fall, -50.0f);
    shape = brisvel::rand() % 4;
    shade = brisvel::rand() % 5;
    flip = Uniform();
    flipRate = Between(1.0f, 5.0f);
    quarterTurn = brisvel::rand() % 2 == 0;
    alpha = Between(0.5f, 1.0f);
    scale = Between(0.5f, 1.0f);
}

void ConfettiPiece::Update(float dt) {
    y += fall * dt;
    x += side * dt;
    if (x < 0.0f) x += 1970.0f;
    if (x > 1920.0f) x -= 1970.0f;
    // Fallen pieces rest along the bottom edge where they landed.
    if (y > 1080.0f) y = 1080.0f;
    // The flip phase wraps into 0..1. DrawConfetti mirrors the piece for the first half of each
    // cycle, so a flipRate of 2 flips it four times a second.
    flip += flipRate * dt;
    flip -= std::floor(flip);
}

// --- Columns -----------------------------------------------------------------------

Column::Column(const Character* character, const char* sheetPath, int seat)
    : character(character), sheet(std::make_unique<SpriteSheet>(sheetPath)), seat(seat) {
    char shader[brisvel::kFilePathMax];
    // The character shader path is built under the resource base directory and truncated to
    // kFilePathMax.
    std::snprintf(shader, sizeof shader, "%s/Shaders/pennetchar.qzshader", brisvel::Resource_GetBaseDirectory());
    sheet->SetShader(shader);
    // Staggers each seat's starting phase by (seat*4)%7/7: seat 1 starts at 4/7 and seat 2 at 1/7,
    // so the columns do not animate in lockstep.
    progress = float((seat * 4) % 7) / 7.0f;
}

void Column::Update(float dt, const SeatState& s, float tempo) {
    seatState = s;
    int next = kIdle;
    switch (s.state) {
        case kFast: next = kAnimFast; break;
        case kSlow: next = kAnimSlow; break;
        case kDanger: next = kAnimDanger; break;
        case kRespawning:
        case kDead: next = kAnimDeath; break;
        case kWinner: next = kAnimWin; break;
        default: next = kIdle; break;
    }
    // A change of animation restarts it from its first frame.
    changing = next != animation;
    if (changing) {
        animation = next;
        progress = 0.0f;
    }
    // Tempo above 1 counts only half as much: tempo 2 gives rate 1.5, and tempo 0.8 stays 0.8. A
    // new or danger animation plays at least at half speed, and invincible seats always play at
    // rate 1.
    float r = tempo > 1.0f ? 0.5f + tempo / 2.0f : tempo;
    if ((changing || s.state == kDanger) && r < 0.5f) r = 0.5f;
    if (s.state == kInvincible) r = 1.0f;
    const int count = character->count[animation];
    // Dividing by the frame count makes playback 7*r frames a second whatever the animation's
    // length; at r = 1 an 8-frame cycle takes 8/7 s.
    progress += dt * 7.0f * r / float(count);
    progress -= std::floor(progress);
    if (s.state == kDead || s.state == kRespawning)
        deadTimer += dt;
    else
        deadTimer = 0.0f;
    // The scale sets both the drawn size and the column's share of the width in LayoutGrid. A seat
    // that has just died shows at 1.5 for its first second in a death state, then shrinks to 0.5.
    switch (s.state) {
        case kNotConnected: scale = 0.25f; break;
        case kConnected: scale = 0.5f; break;
        case kWinner: scale = 2.0f; break;
        case kDead:
        case kRespawning: scale = deadTimer < 1.0f ? 1.5f : 0.5f; break;
        default: scale = 1.0f; break;
    }
}

std::string Column::FrameName() const {
    // Seats that are not connected or only connected show the still off frame, whatever their
    // animation.
    if (seatState.state == kNotConnected || seatState.state == kConnected) return character->off;
    const int count = character->count[animation];
    int frame = int(progress * float(count));
    // Guards against float rounding at progress just under 1. For example, progress 0.9 with 8
    // frames gives frame 7, shown as "...Slow07".
    if (frame >= count) frame = count - 1;
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d", character->prefix[animation], frame);
    return name;
}

void Column::Draw(float x, float width, SpriteSheet* colourSheet, brisvel::FontResource* font) {
    const SpriteFrame* frame = sheet->GetSpriteFrame(FrameName().c_str());
    const float cx = x + width * 0.5f;
    const float cy = 620.0f;
    // Scales above 1 grow only a quarter as much when drawn, so a winner's 2.0 draws at 1.25 while
    // the layout still gives it a double share.
    const float s = scale > 1.0f ? 1.0f + (scale - 1.0f) * 0.25f : scale;
    static const brisvel::u8 kTint[8][3] = {{40, 110, 255}, {40, 220, 60},  {250, 230, 40}, {150, 60, 240},
                                            {255, 140, 30}, {255, 120, 190}, {40, 230, 210}, {240, 40, 140}};
    const int c = seatState.colour >= 0 && seatState.colour < 8 ? seatState.colour : 0;
    // Seats up to kConnected are drawn grey and dead seats darker grey; all others use their
    // colour's tint, with colours outside 0..7 using tint 0.
    Color32 tint = seatState.state <= kConnected ? Color32_Make(160, 160, 160, 255)
                                                  : Color32_Make(kTint[c][0], kTint[c][1], kTint[c][2], 255);
    if (seatState.state == kDead) tint = Color32_Make(90, 90, 90, 255);
    DrawCentred(frame, cx, cy, s, tint);
    const float iconY = 880.0f;
    if (seatState.pad) DrawCentred(colourSheet->GetSpriteFrame("DSIcon"), cx - 50.0f, iconY, 1.0f, White(1.0f));
    // Badge 0 shows no icon and no number. Badge 1 shows lives with a heart, or an infinity symbol
    // and no number when lives is -1. Any other badge shows the score with a star.
    if (seatState.badge == 0 || !font) return;
    const char* icon = seatState.badge == 1 ? (seatState.lives == -1 ? "SymbolInfinity" : "IconHeart") : "IconStar";
    DrawCentred(colourSheet->GetSpriteFrame(icon), cx + 10.0f, iconY, 1.0f, White(1.0f));
    if (seatState.badge == 1 && seatState.lives == -1) return;
    brisvel::TextRenderer text(font, 43.0f);
    text.setColor(Color32_Make(0, 0, 0, 255));
    text.drawJustifiedf(brisvel::Vector2(cx + 40.0f, iconY - 22.0f), brisvel::kJustifyLeft, "%d",
                        seatState.badge == 1 ? seatState.lives : seatState.score);
}

// --- Graphics ----------------------------------------------------------------------

Graphics::Graphics() {
    // Two sheets load the same background texture with different blend modes; DrawBackground uses
    // the first for pieces 0..31 and the second for 32..63.
    colourSheet = std::make_unique<SpriteSheet>("Textures/pennet/color.ssht");
    messageSheet = std::make_unique<SpriteSheet>("Textures/pennet/messages.ssht");
    bgSheets[0] = std::make_unique<SpriteSheet>("Textures/pennet/bgpieces.ssht");
    bgSheets[0]->SetBlendMode(6);
    bgSheets[1] = std::make_unique<SpriteSheet>("Textures/pennet/bgpieces.ssht");
    bgSheets[1]->SetBlendMode(2);
    // Seat s gets the character and sheet at index s, so seat 0 is always the cello.
    static const Character* const kCharacters[7] = {&cello, &violin, &flute, &guitar, &piano, &harp, &trumpet};
    static const char* const kSheets[7] = {"Textures/pennet/cello.ssht",  "Textures/pennet/violin.ssht",
                                           "Textures/pennet/flute.ssht",  "Textures/pennet/guitar.ssht",
                                           "Textures/pennet/piano.ssht",  "Textures/pennet/harp.ssht",
                                           "Textures/pennet/trumpet.ssht"};
    for (int s = 0; s < 7; ++s) {
        columns[s] = std::make_unique<Column>(kCharacters[s], kSheets[s], s);
        order[kScreenSlot[s]] = s;
    }
    for (Piece& p : pieces) {
        p.x = Between(Piece::kMinX, Piece::kMaxX);
        p.y = Between(Piece::kMinY, Piece::kMaxY);
        p._NewShape();
    }
    for (ConfettiPiece& c : confetti) c.Init();
    // The font loads asynchronously and may be null; every text path checks it and skips the text
    // or uses a fixed size when it is null.
    font = brisvel::FontResource::LoadFromFileAsync("Fonts/vevey.qzfnt");
    // Sets the first column positions, because Draw can run before any Update.
    LayoutGrid();
}

Graphics::~Graphics() {
    if (font) font->release();
}

void Graphics::Update(float dt, float, const GameState& s) {
    // Background.
    const float speed = std::max(s.tempo * s.tempo * s.tempo, 0.2f);
    for (Piece& p : pieces) {
        const float d = dt * speed;
        p.x += p.vx * d;
        p.y += p.vy * d;
        p.angle = std::fmod(p.angle + p.spin * d, kTwoPi);
        if (p.angle < 0.0f) p.angle += kTwoPi;
        bool out = false;
        // A piece that crosses its field's bounds is pinned to the edge and given a new shape and
        // random heading, so it stays in the field.
        if (p.x < Piece::kMinX) p.x = Piece::kMinX, out = true;
        if (p.x > Piece::kMaxX) p.x = Piece::kMaxX, out = true;
        if (p.y < Piece::kMinY) p.y = Piece::kMinY, out = true;
        if (p.y > Piece::kMaxY) p.y = Piece::kMaxY, out = true;
        if (out) p._NewShape();
    }

    // Banner: a new text waits until the old one has faded out.
    if (s.banner != kBannerNone && (s.banner < 0 || s.banner >= kBannerCount))
        brisvel::Kernel_Panic("Invalid banner ID %d", s.banner);
    if (s.banner == banner) {
        // At 1.5 a second a full fade in or out takes two thirds of a second. While the banner
        // holds, its colour follows the snapshot's winning colour.
        bannerFade += 1.5f * dt;
        if (bannerFade > 1.0f) bannerFade = 1.0f;
        bannerColour = s.winningColour;
    } else {
        bannerFade -= 1.5f * dt;
        if (bannerFade <= 0.0f) {
            bannerFade = 0.0f;
            // The new banner and its colour are taken only once the old one has fully faded out.
            banner = s.banner;
            bannerColour = s.winningColour;
        }
    }

    // Confetti.
    if (s.postRound && !lastPostRound) {
        brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
        for (ConfettiPiece& c : confetti) c.Init();
        confettiColour = s.winningColour;
        confettiActive = true;
    }
    // Confetti hides as soon as the post-round ends and stays frozen until the next one starts.
    if (!s.postRound) confettiActive = false;
    lastPostRound = s.postRound;
    if (confettiActive)
        for (ConfettiPiece& c : confetti) c.Update(dt);

    // Musicians.
    for (int seat = 0; seat < 7; ++seat) columns[seat]->Update(dt, s.seats[seat], s.tempo);
    UpdateGrid(dt);

    // Message.
    if (s.message != message) {
        message = s.message;
        messageT = 1.0f;
    }
    messageT -= 10.0f * dt;
    if (messageT < 0.0f) messageT = 0.0f;

    // Title line: shown outside the intro.
    titleVisibility += (s.intro ? -dt : dt) / 12.0f;
    titleVisibility = titleVisibility < 0.0f ? 0.0f : (titleVisibility > 1.0f ? 1.0f : titleVisibility);

    // Intro logo.
    if (s.introStep != introStep) {
        introStep = s.introStep;
        introValue = 1.0f;
    }
    introValue -= (introStep == 3 ? 2.0f : 4.0f) * dt;
    if (introValue < 0.0f) introValue = 0.0f;
    // Logos of earlier steps stay fully shown and the current one grows as introValue falls.
    // kIntroNone (4) leaves them as they were, and leaving the intro clears them all.
    for (int i = 0; i < 4; ++i) {
        if (introStep != kIntroNone && i < introStep) introShown[i] = 1.0f;
        if (introStep != kIntroNone && i == introStep) introShown[i] = 1.0f - introValue;
        if (!s.intro) introShown[i] = 0.0f;
    }
    // Draw reads the track name and intro flag from this copy.
    state = s;
}

// Empty, idle and dead seats move away from the centre, one neighbouring pair
// a frame.
void Graphics::UpdateGrid(float dt) {
    // A seat counts as busy unless it is empty, merely connected or dead.
    auto busy = [this](int seat) {
        const int st = columns[seat]->Seat().state;
        return st != kNotConnected && st != kConnected && st != kDead;
    };
    if (swapTimer > 0.0f) {
        const float before = swapTimer;
        swapTimer -= dt * 4.0f;
        // While a swap settles (timer falling at 4 a second, 0.25 s), the layout is refreshed only
        // as the timer passes 0.55 and when it ends.
        if ((before > 0.55f && swapTimer <= 0.55f) || swapTimer <= 0.0f) LayoutGrid();
        if (swapTimer < 0.0f) swapTimer = 0.0f;
        return;
    }
    for (int i = 0; i + 1 < 7; ++i) {
        // Distance from the centre slot 3 picks which slot of the pair is inner. For i = 1, di = 2
        // and dj = 1, so slot 2 is inner and slot 1 outer.
        const float di = std::fabs(float(i) - 3.0f), dj = std::fabs(float(i + 1) - 3.0f);
        const int inner = di < dj ? i : i + 1, outer = di < dj ? i + 1 : i;
        // The first pair with an idle inner slot and a busy outer one swaps, and the next swap
        // waits for the timer. Busy seats therefore move toward the centre one step at a time.
        if (!busy(order[inner]) && busy(order[outer])) {
            std::swap(order[inner], order[outer]);
            swapTimer = 1.0f;
            LayoutGrid();
            return;
        }
    }
    LayoutGrid();
}

// Shares 1555 px, starting at x = 161 with 6 px gaps, between the seven columns in proportion to
// their scales. For example, a 2.0 winner among six 0.25 seats would take 889 px, over the 640 px
// cap. Padding then grows by 0.05 per pass, up to just over 10, until the widest share fits; here
// that takes about 0.3.
void Graphics::LayoutGrid() {
    float scales[7], padding = 0.0f, total = 0.0f, widest = 0.0f;
    for (;;) {
        total = widest = 0.0f;
        for (int slot = 0; slot < 7; ++slot) {
            scales[slot] = columns[order[slot]]->Scale() + padding;
            total += scales[slot];
            widest = std::max(widest, scales[slot]);
        }
        if (total <= 0.0f || widest / total * 1555.0f <= 640.0f || padding > 10.0f) break;
        padding += 0.05f;
    }
    float x = 161.0f;
    for (int slot = 0; slot < 7; ++slot) {
        // If every scale sums to zero, the columns fall back to equal widths of 1555/7.
        const float w = total > 0.0f ? scales[slot] / total * 1555.0f : 1555.0f / 7.0f;
        columnX[order[slot]] = x;
        columnWidth[order[slot]] = w;
        x += w + 6.0f;
    }
}

// Layers are painted back to front, so the intro logos cover everything and the background covers
// nothing.
void Graphics::Draw(const Setup& setup) {
    DrawBackground();
    DrawTitleLine();
    DrawGrid();
    DrawBanner(setup);
    DrawMessage();
    DrawConfetti();
    DrawIntro();
}

void Graphics::DrawBackground() {
    DrawStretched(bgSheets[0]->GetSpriteFrame("EmptyBG"), 0.0f, 0.0f, 1920.0f, 1080.0f, White(1.0f));
    char name[32];
    for (int i = 0; i < 64; ++i) {
        const Piece& p = pieces[i];
        std::snprintf(name, sizeof name, "BGPiece%d", p.shape + 1);
        DrawCentred(bgSheets[i < 32 ? 0 : 1]->GetSpriteFrame(name), p.x, p.y, 1.0f, p.colour, p.angle);
    }
}

void Graphics::DrawTitleLine() {
    // The eased offset pushes the top text and rules up and the bottom rules down as
    // titleVisibility falls.
    const float slide = Common::Tween::QuadEaseIn(1.0f - titleVisibility, 0.0f, 200.0f, 1.0f);
    Common::Session::Data* session = Common::Session::Get();
    // With a DualShock session the title text is dropped and the track name uses the larger font
    // in a taller box.
    const bool large = session && session->dualShock;
    if (font) {
        brisvel::TextRenderer text(font, large ? 73.0f : 43.0f);
        text.setColor(Color32_Make(255, 255, 255, 255));
        // Both texts sit on the middle line of the track name's box.
        const brisvel::Rect box(760.0f, (large ? 71.0f : 91.0f) - slide, 990.0f, large ? 70.0f : 40.0f);
        if (!large)
            text.drawJustified(brisvel::Rect(160.0f, box.y, 600.0f, box.height),
                               brisvel::Justification(brisvel::kJustifyLeft | brisvel::kJustifyMiddle), Text("PennetTitle"));
        // Clipping keeps a long track name inside its box.
        text.setClipRect(box);
        text.drawJustified(box, brisvel::Justification(brisvel::kJustifyRight | brisvel::kJustifyMiddle),
                           state.trackName.c_str());
        text.clearClipRect();
    }
    const brisvel::RealColor black{0.0f, 0.0f, 0.0f, 0.5f};
    Common::Render::DrawRect(brisvel::Rect(0.0f, 128.0f - slide, 1920.0f, 3.0f), black);
    Common::Render::DrawRect(brisvel::Rect(0.0f, 136.0f - slide, 1920.0f, 3.0f), black);
    Common::Render::DrawRect(brisvel::Rect(0.0f, 129.0f - slide, 1920.0f, 1.0f), black);
    Common::Render::DrawRect(brisvel::Rect(0.0f, 137.0f - slide, 1920.0f, 1.0f), black);
    Common::Render::DrawRect(brisvel::Rect(0.0f, 1045.0f + slide, 1920.0f, 3.0f), black);
    Common::Render::DrawRect(brisvel::Rect(0.0f, 1046.0f + slide, 1920.0f, 1.0f), black);
}

void Graphics::DrawGrid() {
    for (int i = 0; i < 7; ++i) {
        // Walks the slots in kRenderOrder, drawing the seat each slot holds at its laid-out
        // position.
        const int seat = order[kRenderOrder[i]];
        columns[seat]->Draw(columnX[seat], columnWidth[seat], colourSheet.get(), font);
    }
}

std::string Graphics::BannerLine(int teamMode) const {
    if (banner == kBannerNone) return std::string();
    const char* format = Text(BannerKey(banner));
    char line[256];
    // Banners 2 and 3 name the winner; with colour 8 the whole line becomes the no-winner text.
    if ((banner == 2 || banner == 3) && bannerColour == 8) {
        std::snprintf(line, sizeof line, "%s", Text("NobodyWins"));
    } else if (banner == 2 || banner == 3) {
        // The colour's name stands where the text has "%s".
        const char* colour = Text(ColourKey(bannerColour, teamMode));
        // The colour is spliced in by hand at the first "%s", so the localised text itself is
        // never used as a printf format. Without a "%s", the colour goes in front, followed by a
        // space.
        const char* at = std::strstr(format, "%s");
        if (at)
            std::snprintf(line, sizeof line, "%.*s%s%s", int(at - format), format, colour, at + 2);
        else
            std::snprintf(line, sizeof line, "%s %s", colour, format);
    } else {
        std::snprintf(line, sizeof line, "%s", format);
    }
    return line;
}

void Graphics::DrawBanner(const Setup& setup) {
    if (banner == kBannerNone || bannerFade <= 0.0f) return;
    // Banners 2 to 5 use the big banner pieces and text size.
    const bool big = banner >= 2 && banner <= 5;
    const float size = big ? 105.0f : 59.0f;
    const std::string text = BannerLine(setup.teamMode);
    const char* line = text.c_str();
    const float height = big ? 150.0f : 90.0f, cy = big ? 300.0f : 250.0f;
    float width = 800.0f;
    if (font) {
        brisvel::TextRenderer measure(font, size);
        // The banner is the text's width plus 80 px, or 800 px when there is no font.
        width = measure.getStringSize(line).x + 80.0f;
    }
    const SpriteFrame* edge = colourSheet->GetSpriteFrame(big ? "BigBannerEdge" : "BannerEdge");
    const SpriteFrame* middle = colourSheet->GetSpriteFrame(big ? "BigBannerMiddle" : "BannerMiddle");
    // Each edge keeps its aspect ratio at the banner's height, with a 40 px fallback when the
    // frame is missing.
    const float edgeW = edge && edge->record ? float(edge->record->width) * height / float(edge->record->height) : 40.0f;
    const Color32 c = White(bannerFade);
    DrawStretched(edge, 960.0f - width * 0.5f - edgeW, cy - height * 0.5f, edgeW, height, c);
    DrawStretched(middle, 960.0f - width * 0.5f, cy - height * 0.5f, width, height, c);
    // The right edge is the left edge piece mirrored.
    DrawStretched(edge, 960.0f + width * 0.5f, cy - height * 0.5f, edgeW, height, c, TextureDraw::kFlipHorizontal);
    if (font) {
        brisvel::TextRenderer text(font, size);
        text.setColor(Color32_Make(255, 255, 255, Byte(bannerFade * 255.0f)));
        text.drawJustified(brisvel::Vector2(960.0f, cy), brisvel::Justification(brisvel::kJustifyCentre | brisvel::kJustifyMiddle), line);
    }
}

void Graphics::DrawMessage() {
    const char* name = MessageFrame(message);
    if (!name) return;
    // The offset eases quadratically: 1600 px right of centre at messageT 1, 400 px at 0.5 and
    // centred at 0.
    const float offset = 1600.0f * messageT * messageT;
    DrawCentred(messageSheet->GetSpriteFrame(name), 960.0f + offset, 540.0f, 1.0f, White(1.0f));
}

void Graphics::DrawConfetti() {
    if (!confettiActive) return;
    char name[32];
    for (const ConfettiPiece& c : confetti) {
        std::snprintf(name, sizeof name, "confetti/Confetti%d", c.shape + 1);
        Color32 colour = ConfettiColour(confettiColour, c.shade);
        // Keeps the low 24 colour bits and puts the piece's own alpha in the top byte.
        colour = (colour & 0x00FFFFFFu) | (Color32(Byte(c.alpha * 255.0f)) << 24);
        DrawCentred(colourSheet->GetSpriteFrame(name), c.x, c.y, c.scale, colour, c.quarterTurn ? kPi * 0.5f : 0.0f,
                    c.flip <= 0.5f ? TextureDraw::kFlipVertical : TextureDraw::kFlipNone);
    }
}

void Graphics::DrawIntro() {
    if (!state.intro || introStep == kIntroNone) return;
    static const char* const kLogos[3] = {"logo/LogoVeskar", "logo/LogoMirthal", "logo/LogoPennet"};
    for (int i = 0; i < 3; ++i) {
        if (introShown[i] <= 0.0f) continue;
        // Logo i sits 200 px below logo i-1 and slides in horizontally as its introShown value
        // rises.
        const float x = Common::Tween::QuadEaseIn(1.0f - introShown[i], 960.0f, 1920.0f, 1.0f);
        DrawCentred(colourSheet->GetSpriteFrame(kLogos[i]), x, 300.0f + 200.0f * float(i), 1.0f, White(1.0f));
    }
    // On step 3 the seven teal marks appear left to right, 100 px apart, each once the reveal
    // passes k/7; the first appears at once.
    if (introStep == 3) {
        const float shown = 1.0f - introValue;
        for (int k = 0; k < 7; ++k)
            if (shown >= float(k) / 7.0f)
                DrawCentred(colourSheet->GetSpriteFrame("logo/LogoTeal"), 660.0f + 100.0f * float(k), 900.0f, 1.0f,
                            White(1.0f));
    }
}

}  // namespace Graphics
}  // namespace Pennet
