// The head-up display: the intro splash cards, the start count, the two scores with
// the clock, the ball-side arrows, the fighters' rising messages, the score pops, the
// "TIME" sign, the sudden-death card and the end-of-match tally. Drawn in screen space
// after the arena; the flags the match flow sets live in the match state (HudState).
#pragma once

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

struct HudState;

class Screen : public GameObject {
public:
    explicit Screen(Room* room);
    void Process() override;
    void Draw() override {}  // drawn by DrawGUI, over the arena
    void DrawGUI();

    // A rising message of the left team (side 1) or the right team (P2Message).
    void P1Message(float x, float y, float stopY, float speed, float alpha, float scale, const SpriteInfo* sprite);
    void P2Message(float x, float y, float stopY, float speed, float alpha, float scale, const SpriteInfo* sprite);
    // A fighter's message as the fighters start them: side 1 the left team, any other
    // the right; position -1 by the fighter's half (its x), -2 the centre, 1 the left,
    // 2 the right, any other value the x itself.
    void DoMessaging(int side, const SpriteInfo* sprite, float position, float stopY, float fighterX);
    // A score pop flying into the score: side 0 (the right team's score) on the left.
    void DoScore(int side, int value);
    void PrepareTallySprites(int slot);

    struct Message {
        bool on = false;
        float scale = 1.5f, alpha = 0, x = 0, y = 1080, speed = 0, stopY = 0;
        const SpriteInfo* sprite = nullptr;
    };
    struct Pop {
        float scale = 1.5f, alpha = 0, x = 0, y = 0;
        int value = 0;
        int scoreTimer = 1;  // counts up to 1; the score digit shows while above 0
    };
    struct TallyEntry {
        const SpriteInfo* start = nullptr;
        const SpriteInfo* loop = nullptr;
        float frame = 0;
        int phase = 0;
        bool shown = false;
    };

    int closeTimer = 1;
    float warningAlpha = 1.0f;
    float cardAlpha = 0;
    float timeSignX = -100;
    int splashMode = 0;  // 0 title, 1 and 2 the intro cards, 3 done, -1 none
    float introFrame = 0;
    float titleY = 2880;
    float cardX = 960;
    float titleAngle = 0, titleSpin = 8;
    float titleAlpha = 0;
    int barHeight = 155;
    Message messages[2];  // the left team's, the right team's
    Pop pops[2];          // the left pop (the right team's score), the right pop
    int leftArrowShift = 0, rightArrowShift = 0;
    brisvel::u8 suppressRoundOver = 0;
    int frameCounter = 0;
    brisvel::u8 timerSoundPlayed = 0;
    const SpriteInfo* winSprite[4] = {};
    TallyEntry tally[4];
    brisvel::u8 tallyPrepared = 0;

    // The seconds that the clock shows, and whether its digits show this frame.
    int SecondsLeft() const;
    // The tally's share of ball time of a side (0 the left team, 1 the right), per cent.
    static int BallShare(int side);

private:
    HudState& Flags() const;
    void UpdateSplash();
    void UpdateInGame();
    void UpdateHud();
    void UpdateTally();
    void DrawSplash();
    void DrawInGame();
    void DrawHud();
    void DrawCountdown();
    void DrawTally(int side);
    void DrawIntroSprite(int slot, float x);
    void StartMessage(Message& m, Message& other, float x, float y, float stopY, float speed, float alpha, float scale,
                      const SpriteInfo* sprite);
};

}  // namespace Drossifax
