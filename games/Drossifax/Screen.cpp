#include "games/Drossifax/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DrxSprites.h"
#include "games/Drossifax/Camera.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/DrxMath.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Room.h"
#include "games/Drossifax/Settings.h"
#include "games/Drossifax/SoundManager.h"
#include "games/Drossifax/SpriteLookup.h"

namespace Drossifax {

namespace {
enum { kSoundTimer = 138 };
const brisvel::Color32 kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGrey = 0xFF808080u;

GameStateManager* Match() { return GameStateManager::m_Instance; }

// The two tally panels stand 920 apart, the left team's from x 60, the right team's from
// 980; a figure placed on the right panel takes the same place on the left one.
const float kTallyPanelLeft[2] = {60.0f, 980.0f};
const float kTallyOutsX = 1352.0f - 980.0f;

// The intro cards' portraits, and the partners beside them, are drawn one and a half times
// their frames' size.
const float kPortraitScale = 1.5f;

HudState& NoFlags() {
    static HudState none;
    return none;
}

const SpriteInfo* Named(const char* name) { return FindSprite(name); }

void Sprite(const SpriteInfo* s, int frame, float x, float y, float scale, brisvel::Color32 c, float alpha) {
    DrawManager::DrawSpriteExt(s, frame, x, y, scale, scale, 0, c, alpha);
}

// A figure standing on `feet`, its body drawn `height` pixels tall, whatever the size of
// its frames: the cards' partners and the tally's win and lose loops are 288x210 copies of
// the fighters' loops (six pixels a unit), the tally's start-ups 192x315 (nine). Each holds
// the body from its top row down to its origin, the point between the feet, and keeps room
// below it for the outline under the feet.
void Figure(const SpriteInfo* s, int frame, float x, float feet, float height, brisvel::Color32 c) {
    if (!s || s->originY <= 0) return;
    Sprite(s, frame, x, feet, height / static_cast<float>(s->originY), c, 1);
}

void Rect(float x1, float y1, float x2, float y2, brisvel::Color32 c) {
    DrawManager::DrawRectColor(x1, y1, x2, y2, c, c, c, c, false);
}

// The bars along the top and bottom edges that warn of the last seconds or sudden death.
void WarningBars(brisvel::Color32 c) {
    Rect(-16, -16, 1936, 12, c);
    Rect(-16, 1068, 1936, 1096, c);
}

// A number in one of the digit fonts, centred on x, digits `step` apart.
void Number(const SpriteInfo* font, int value, float x, float y, float scale, float step, brisvel::Color32 c,
            float alpha, bool shadow) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    const int n = static_cast<int>(std::strlen(text));
    float left = x - (n - 1) * step / 2;
    for (int i = 0; i < n; ++i, left += step) {
        const int frame = text[i] == '-' ? 10 : text[i] - '0';
        if (shadow) Sprite(font, frame, left + 4, y + 4, scale, kBlack, 0.15f * alpha);
        Sprite(font, frame, left, y, scale, c, alpha);
    }
}

brisvel::Color32 Colour(brisvel::Color32 c, brisvel::u8 a) { return (c & 0x00FFFFFFu) | (brisvel::Color32(a) << 24); }
}  // namespace

Screen::Screen(Room* r) : GameObject(r, -16, -16) {
    GameStateManager* s = Match();
    if (s) s->screen.active = true;
    for (int slot = 0; slot < 4; ++slot) {
        const int c = CurrentSettings.character[slot];
        winSprite[slot] = Named(c == 1 ? "sSariWin" : c == 2 ? "sPopoWin" : "sMonkWin");
    }
}

HudState& Screen::Flags() const { return Match() ? Match()->screen : NoFlags(); }

int Screen::SecondsLeft() const {
    int seconds = 0;
    if (GameStateManager* s = Match()) s->ConvertTime(&seconds, nullptr);
    return seconds;
}

int Screen::BallShare(int side) {
    const ScoreManager* score = ScoreManager::m_Instance;
    if (!score) return 50;
    // The left team counts the steps with the ball in the right half (the half it
    // attacks), the right team those in the left half.
    const int own = score->ballSide[side == 0 ? 0 : 1], other = score->ballSide[side == 0 ? 1 : 0];
    if (own == other) return 50;
    return static_cast<int>(std::lround(100.0 * own / (own + other)));
}

void Screen::Process() {
    HudState& f = Flags();
    if (!f.active) return;
    if (f.splashVisible) UpdateSplash();
    UpdateInGame();
    GameStateManager* s = Match();
    if (f.countdownVisible && s && s->countdownValue == 0) {
        f.splashVisible = false;
        splashMode = -1;
    }
    if (!IsPaused()) ++frameCounter;
}

void Screen::UpdateSplash() {
    GameStateManager* s = Match();
    auto character = [&](int slot) { return s ? s->characters[slot] : CurrentSettings.character[slot]; };
    switch (splashMode) {
        case 0:
            if (titleY > 400) titleY *= 0.975f;
            titleAlpha = std::min(1.0f, titleAlpha + 0.02f);
            titleAngle += titleSpin;
            titleSpin = std::max(0.5f, titleSpin - 0.1f);
            break;
        case 1:
            cardX = cardX > 300 ? cardX * 0.9f : 300;
            titleY = 200;
            if (character(0) == 1) introFrame += 0.3f;
            break;
        case 2:
            cardX = cardX < 1620 ? cardX * 1.2f : 1620;
            titleY = 200;
            if (character(1) == 1) introFrame += 0.3f;
            break;
        default:
            break;
    }
}

void Screen::UpdateInGame() {
    HudState& f = Flags();
    GameStateManager* s = Match();
    const bool sudden = s && s->suddenDeath;
    if (f.hudVisible) UpdateHud();
    if (f.roundOver && f.timeUpShown && !suppressRoundOver && !sudden) timeSignX = std::min(960.0f, timeSignX + 80);
    if (f.nextRoundTimer < 0) {
        cardAlpha = std::min(1.0f, cardAlpha + 0.05f);
        if (++f.nextRoundTimer == 0 && s) {
            // The sudden-death round: new fighters and a new camera, whose intro skips the pan.
            s->MakePlayers();
            if (s->room) {
                s->room->RemoveObject(s->camera);
                s->camera = new Camera(s->room);
            }
            s->clock = 0;
        }
    }
    if (closeTimer < 0 && ++closeTimer == 0) {
        if (s) s->clock = 0;
        f.active = false;
    }
    if (f.tallyVisible) UpdateTally();
    if (sudden) {
        warningAlpha -= 0.0333f;
        if (warningAlpha < 0) warningAlpha = 1.0f;
    }
}

void Screen::UpdateHud() {
    HudState& f = Flags();
    for (Message& m : messages) {
        if (!m.on) continue;
        m.y -= 2 * std::ceil(m.speed);
        if (m.speed > 1) m.speed -= 0.925f;
        if (m.y < m.stopY) m.alpha -= 0.02f;
        if (m.alpha < 0) {
            m.on = false;
            m.sprite = nullptr;
        }
    }
    bool* popOn[2] = {&f.leftPopOn, &f.rightPopOn};
    const float targetX[2] = {896, 1024};
    for (int i = 0; i < 2; ++i) {
        Pop& p = pops[i];
        if (*popOn[i]) {
            p.y -= 8;
            if (p.y < 359.64f) {
                const float dir = PointDirection(p.x, p.y, targetX[i], 24);
                p.x += LengthDirX(16, dir);
                p.y += LengthDirY(16, dir);
                p.scale = std::max(0.25f, p.scale - 0.1f);
                p.alpha *= 0.95f;
            }
            if (p.y < 32) {
                *popOn[i] = false;
                p.value = 0;
                p.scale = 1;
            }
        }
        if (p.scoreTimer < 1) ++p.scoreTimer;
    }
    GameStateManager* s = Match();
    leftArrowShift = rightArrowShift = 0;
    if (s && s->ball && s->room) {
        const float half = s->room->width / 2.0f;
        if (s->ball->x < half) leftArrowShift = (frameCounter % 24) - 24;
        else if (s->ball->x > half) rightArrowShift = (frameCounter % 24) - 24;
    }
    const int seconds = SecondsLeft();
    if (seconds == 3 && !timerSoundPlayed) {
        SoundManager::PlaySound(kSoundTimer);
        timerSoundPlayed = 1;
    }
    if (seconds >= 1 && seconds <= 9) {
        warningAlpha -= 0.04f;
        if (warningAlpha <= 0) warningAlpha = 1.0f;
    } else if (seconds <= 0) {
        warningAlpha = 1.0f;
    }
}

void Screen::PrepareTallySprites(int slot) {
    TallyEntry& t = tally[slot];
    t = TallyEntry();
    GameStateManager* s = Match();
    const int c = s && s->characters[slot] >= 0 ? s->characters[slot] : CurrentSettings.character[slot];
    if (c < 0 || c > 2) return;
    t.shown = true;
    const int side = slot % 2 == 0 ? 1 : 2;
    const ScoreManager* score = ScoreManager::m_Instance;
    if (score && side != score->winner) {
        // The tally's own finer copies of the fighters' win and lose loops.
        static const char* const kStart[3] = {"sMonkWinStartup", "sSariWinStartup", "sPopoTallyWin"};
        static const char* const kLoop[3] = {"sMonkTallyWin", "sSariTallyWin", "sPopoTallyWin"};
        t.start = Named(kStart[c]);
        t.loop = Named(kLoop[c]);
    } else {
        static const char* const kLose[3] = {"sMonkTallyLose", "sSariTallyLose", "sPopoTallyLose"};
        t.start = t.loop = Named(kLose[c]);
    }
}

void Screen::UpdateTally() {
    if (!tallyPrepared) {
        for (int slot = 0; slot < 4; ++slot) PrepareTallySprites(slot);
        tallyPrepared = 1;
    }
    for (TallyEntry& t : tally) {
        if (!t.shown) continue;
        t.frame += 0.1f;
        if (t.phase == 0) {
            if (t.start && t.frame > t.start->frameCount) {
                t.phase = 1;
                t.frame = 0;
            }
        } else if (t.loop && t.loop->frameCount > 0) {
            t.frame = std::fmod(t.frame, static_cast<float>(t.loop->frameCount));
        }
    }
}

void Screen::StartMessage(Message& m, Message& other, float mx, float my, float stopY, float speed, float a, float scale,
                          const SpriteInfo* sprite) {
    m.on = true;
    m.x = mx;
    m.y = my;
    m.stopY = stopY;
    m.speed = speed;
    m.alpha = a;
    m.scale = scale;
    m.sprite = sprite;
    if (other.on && std::fabs(my - other.y) <= 200) {
        // Two messages at once are pushed apart.
        const float push = my <= other.y ? -80.0f : 80.0f;
        m.y += push;
        other.y -= push;
    }
}

void Screen::P1Message(float mx, float my, float stopY, float speed, float a, float scale, const SpriteInfo* sprite) {
    StartMessage(messages[0], messages[1], mx, my, stopY, speed, a, scale, sprite);
}

void Screen::P2Message(float mx, float my, float stopY, float speed, float a, float scale, const SpriteInfo* sprite) {
    StartMessage(messages[1], messages[0], mx, my, stopY, speed, a, scale, sprite);
}

void Screen::DoMessaging(int side, const SpriteInfo* sprite, float position, float stopY, float fighterX) {
    const int code = static_cast<int>(position);
    const int halfWidth = sprite ? sprite->width / 2 : 0;
    float mx = position;
    GameStateManager* s = Match();
    if (code == -1) {
        const int half = s && s->room ? s->room->width / 2 : 960;
        mx = fighterX < static_cast<float>(half) ? 200.0f : static_cast<float>(1780 - halfWidth);
    } else if (code == -2) {
        mx = 960;
    } else if (code == 1) {
        mx = 140;
    } else if (code == 2) {
        mx = static_cast<float>(1800 - halfWidth);
    }
    const float my = 1080 + y - 32;
    if (side == 1) P1Message(mx, my, stopY, 10, 1, 8, sprite);
    else P2Message(mx, my, stopY, 10, 1, 8, sprite);
}

void Screen::DoScore(int side, int value) {
    HudState& f = Flags();
    const int i = side == 0 || side == 2 ? 0 : 1;
    Pop& p = pops[i];
    p.x = i == 0 ? 210.0f : 1710.0f;
    p.y = 1080 + y - 100;
    p.alpha = 1;
    p.scale = 4;
    p.scoreTimer = -20;
    p.value = value;
    (i == 0 ? f.leftPopOn : f.rightPopOn) = true;
}

// ---------------------------------------------------------------- drawing

void Screen::DrawGUI() {
    HudState& f = Flags();
    if (!f.active) return;
    if (f.splashVisible) DrawSplash();
    DrawInGame();
    if (f.countdownVisible) DrawCountdown();
}

void Screen::DrawIntroSprite(int slot, float px) {
    GameStateManager* s = Match();
    const int c = s ? s->characters[slot] : CurrentSettings.character[slot];
    const brisvel::Color32 colour = SlotBlend(slot, 0);
    const float py = 560;
    if (c == 1)
        Sprite(&Sprites::sSariIntro, std::min(static_cast<int>(std::lround(introFrame)), 28), px, py, kPortraitScale,
               colour, 1);
    else if (c == 2)
        Sprite(&Sprites::sPopoIntro, static_cast<int>(std::lround((frameCounter + 30) * 0.0333f)), px, py,
               kPortraitScale, colour, 1);
    else if (c == 0)
        Sprite(&Sprites::sMonkIntro, static_cast<int>(std::lround((frameCounter + 30) * 0.075f)), px, py,
               kPortraitScale, colour, 1);
    // In two against two the partner taunts inside the card's circle, beside the fighter on
    // the side towards the screen's middle and standing a little behind it: its feet 60
    // pixels above the fighter's, so that the caption sliding in below passes clear of it.
    // Its frames are painted as finely as the portraits and drawn at their scale. MONK's
    // own taunt is sized for play, so the card draws its finer copy.
    const int partner = slot + 2;
    if (s && s->teams2v2 && s->characters[partner] >= 0) {
        const int pc = s->characters[partner];
        const SpriteInfo* taunt = pc == 1   ? &Sprites::sSariTaunt2
                                  : pc == 2 ? &Sprites::sPopoTaunt2
                                            : &Sprites::sMonkCardTaunt;
        Figure(taunt, static_cast<int>(std::lround((frameCounter + 45) * 0.0333f)), px + (slot == 0 ? 204 : -204),
               680, taunt->originY * kPortraitScale, SlotBlend(partner, 1));
    }
}

void Screen::DrawSplash() {
    DrawManager* dm = DrawManager::m_Instance;
    if (!dm) return;
    const brisvel::Color32 keep = dm->colour;
    if (splashMode == 0) {
        dm->colour = Colour(kBlack, 0x3F);
        DrawManager::DrawCircle(960, 540, 560, false);
        dm->colour = WithAlpha(kWhite, titleAlpha);
        DrawManager::DrawCircle(960, 540, 420, false);
        DrawManager::DrawSpriteExt(&Sprites::sCurvedDRX, 0, 960, titleY, 1, 1, std::fmod(titleAngle, 360.0f), kWhite,
                                   titleAlpha);
    } else if (splashMode == 1 || splashMode == 2) {
        dm->colour = Colour(kBlack, 0xBF);
        DrawManager::DrawRect(0, 0, 1920, 1080, false);
        dm->colour = kWhite;
        const int slot = splashMode == 1 ? 0 : 1;
        const float px = splashMode == 1 ? 620.0f : 1300.0f;
        DrawManager::DrawCircle(px, 540, 300, false);
        DrawIntroSprite(slot, px);
        Sprite(&Sprites::sSplashGoals, slot, cardX, titleY + 600, 1, SlotBlend(slot, 0), 1);
    }
    dm->colour = keep;
}

void Screen::DrawCountdown() {
    GameStateManager* s = Match();
    if (!s || s->countdownValue == 4) return;
    Sprite(&Sprites::sCountdown, s->countdownValue, 960, 524, 1, kWhite, 1);
}

void Screen::DrawInGame() {
    HudState& f = Flags();
    GameStateManager* s = Match();
    const bool sudden = s && s->suddenDeath;
    if (f.hudVisible) {
        DrawHud();
    } else if (sudden && !f.roundOver && f.nextRoundTimer >= 0) {
        Sprite(&Sprites::sSuddenDeathHUD, 0, 964, 124, 1, kGrey, 0.25f);
        Sprite(&Sprites::sSuddenDeathHUD, 0, 960, 120, 1, kRed, 1);
    }
    if (f.roundOver && f.timeUpShown && !sudden && !suppressRoundOver) {
        const ScoreManager* score = ScoreManager::m_Instance;
        const int winner = score ? score->winner : -1;
        const brisvel::Color32 band = SlotBlend(winner == 1 ? 1 : 0, 1);
        Rect(-16, 524.0f - barHeight, 1936, 556.0f + barHeight, band);
        Rect(-16, 460, 1936, 604, band);
        Rect(-16, 540.0f - barHeight, 1936, 540.0f + barHeight, Colour(kBlack, 0x99));
        Sprite(&Sprites::sTime, 0, timeSignX, 540, 0.5f, kRed, 1);
    }
    if (f.nextRoundTimer < 0) {
        Rect(0, 0, 1920, 1080, WithAlpha(kWhite, cardAlpha));
        Sprite(&Sprites::sSuddenDeathText, 0, 960, 540, 1, kWhite, 1);
    }
    if (closeTimer < 0 && f.bigMessage) {
        DrawManager::SetFont(DrawManager::kFont72);
        char line[64];
        const char* text = f.bigMessage;
        float ly = 540 + y - 60;
        while (*text) {
            const char* end = std::strchr(text, '\n');
            const size_t n = std::min(end ? static_cast<size_t>(end - text) : std::strlen(text), sizeof line - 1);
            std::memcpy(line, text, n);
            line[n] = 0;
            DrawManager::DrawText(960 + x - n * 0.55f * 72 * 0.8f / 2, ly, line, 0.8f, 0.8f);
            ly += 72 * 0.8f * 1.2f;
            text += n;
            if (*text == '\n') ++text;
        }
        DrawManager::SetFont(DrawManager::kFont36);
    }
    if (f.tallyVisible) {
        for (int side = 0; side < 2; ++side) {
            const float left = kTallyPanelLeft[side];
            Rect(left, 160, left + 880, 940, Colour(kGrey, 0xBF));
            Rect(left, 160, left + 880, 940, Colour(SlotBlend(side, 0), 0x33));
            DrawTally(side);
        }
    }
    if (sudden) WarningBars(WithAlpha(kRed, warningAlpha));
}

void Screen::DrawHud() {
    GameStateManager* s = Match();
    const ScoreManager* score = ScoreManager::m_Instance;
    // Messages: the left team's in the slot-0 colour, the right team's in the slot-1 colour.
    for (int i = 0; i < 2; ++i) {
        const Message& m = messages[i];
        if (!m.on || !m.sprite) continue;
        if (m.alpha == 1) Sprite(m.sprite, 0, m.x + 4, std::floor(m.y) + 4, 0.5f, kGrey, 0.15f);
        Sprite(m.sprite, 0, m.x, std::floor(m.y), 0.5f, SlotBlend(i, 0), m.alpha);
    }
    // Score pops: the left one (the right team's points) in the slot-1 colour.
    const bool popOn[2] = {Flags().leftPopOn, Flags().rightPopOn};
    static const SpriteInfo* popFont = Named("sAharoni48");
    const SpriteInfo* pf = popFont ? popFont : &Sprites::sAharoni64;
    for (int i = 0; i < 2; ++i) {
        const Pop& p = pops[i];
        if (!popOn[i]) continue;
        const brisvel::Color32 c = SlotBlend(i == 0 ? 1 : 0, 0);
        const float py = std::floor(p.y + 64);
        Sprite(pf, p.value < 0 ? 10 : 11, p.x - p.scale * 12, py, p.scale * (popFont ? 1 : 0.75f), c, p.alpha);
        Sprite(pf, std::abs(p.value) % 10, p.x + p.scale * 12, py, p.scale * (popFont ? 1 : 0.75f), c, p.alpha);
    }
    // Scores: the right team's on the left, in the slot-1 colour.
    if (score) {
        if (pops[0].scoreTimer > 0) {
            Sprite(&Sprites::sAharoni64, std::max(0, score->scores[0]) % 10, 932, 108, 1, kGrey, 0.15f);
            Sprite(&Sprites::sAharoni64, std::max(0, score->scores[0]) % 10, 928, 104, 1, SlotBlend(1, 0), 1);
        }
        Rect(958, 82, 962, 124, kWhite);
        if (pops[1].scoreTimer > 0) {
            Sprite(&Sprites::sAharoni64, std::max(0, score->scores[1]) % 10, 996, 108, 1, kGrey, 0.15f);
            Sprite(&Sprites::sAharoni64, std::max(0, score->scores[1]) % 10, 992, 104, 1, SlotBlend(0, 0), 1);
        }
    }
    // Ball-side arrows pointing outward: three a side, 16 apart, the right group the
    // left one mirrored about the middle.
    DrawManager* dm = DrawManager::m_Instance;
    if (dm) {
        const brisvel::Color32 keep = dm->colour;
        for (int i = 0; i < 3; ++i) {
            dm->colour = SlotBlend(1, 0);
            const float lx = 880 - 16.0f * i + leftArrowShift;
            DrawManager::DrawTriangle(lx, 80, lx, 128, lx - 16, 104, false);
            dm->colour = SlotBlend(0, 0);
            const float rx = 1122 + 16.0f * i - rightArrowShift;
            DrawManager::DrawTriangle(rx - 16, 80, rx - 16, 128, rx, 104, false);
        }
        dm->colour = keep;
    }
    // The clock.
    const int seconds = SecondsLeft();
    const int inSecond = s ? s->clock % 60 : 0;
    bool digits = false;
    brisvel::Color32 clockColour = kWhite;
    if (seconds >= 10) {
        digits = true;
    } else if (seconds >= 1) {
        digits = inSecond > 30;
        clockColour = seconds >= 6 ? kWhite : kRed;
    } else if (s && !s->timeUp) {
        s->DoTimeUp();
    }
    if (digits) {
        const bool one = seconds < 10;
        Number(&Sprites::sAharoni64, seconds, 960, one ? 220.0f : 190.0f, one ? 2.0f : 1.0f, 44, clockColour, 1, true);
    }
    if (seconds <= 9) WarningBars(digits ? WithAlpha(kRed, warningAlpha) : kRed);
}

void Screen::DrawTally(int side) {
    const ScoreManager* score = ScoreManager::m_Instance;
    if (!score) return;
    const float left = kTallyPanelLeft[side == 0 ? 0 : 1], mid = left + 440;
    const brisvel::Color32 colour = SlotBlend(side, 0);
    if (side + 1 != score->winner) Sprite(&Sprites::sTeamWins, 0, mid, 220, 1, colour, 1);
    // Its fighters.
    for (int slot = side; slot < 4; slot += 2) {
        const TallyEntry& t = tally[slot];
        if (!t.shown) continue;
        Figure(t.phase == 0 ? t.start : t.loop, static_cast<int>(t.frame),
               mid + (slot < 2 ? -200.0f : 200.0f) * (side == 0 ? 1 : -1), 624, 288, SlotBlend(slot, slot < 2 ? 0 : 1));
    }
    // The score in large digits.
    Number(&Sprites::sAharoni128, score->scores[side == 0 ? 1 : 0], mid, 460, 1, 96, colour, 1, true);
    // The share of ball time in the half it attacks, and its outs.
    Sprite(&Sprites::sTallyText, 0, left + 60, 700, 1, kWhite, 1);
    const int share = BallShare(side);
    Number(&Sprites::sAharoni64, share, left + 560, 700, 1, 44, kWhite, 1, true);
    char text[8];
    std::snprintf(text, sizeof text, "%d", share);
    Sprite(&Sprites::sAharoni64, 12, left + 560 + 22 * (static_cast<float>(std::strlen(text)) + 1), 700, 1, kWhite, 1);
    // The outs, digits 30 apart from x 1352 on the right team's panel, and from the same
    // place in its own panel (x 432) on the left team's.
    Sprite(&Sprites::sTallyText, 1, left + 60, 820, 1, kWhite, 1);
    std::snprintf(text, sizeof text, "%d", score->outs[side == 0 ? 1 : 0]);
    for (int i = 0; text[i]; ++i)
        Sprite(&Sprites::sAharoni64, text[i] - '0', left + kTallyOutsX + 30.0f * i, 820, 1, kWhite, 1);
}

}  // namespace Drossifax
