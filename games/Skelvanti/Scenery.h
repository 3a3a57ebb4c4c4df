// The arena backdrops, the particle pools and the end screen as the match
// sees them. Backdrops and particles keep no pictures yet: the match calls
// them and they draw nothing. The end screen runs its timing and input over
// black.
#pragma once

#include <box2d/box2d.h>

#include "Session.h"
#include "brisvel/math/Transform.h"
#include "games/Skelvanti/Particles.h"

class SpriteSheet;

namespace Skelvanti {

// The backdrop of one arena.
class Background {
public:
    virtual ~Background() = default;
    virtual void LoadComplete() {}
    virtual void SetVolume(float volume) { this->volume = volume; }
    virtual void Draw(brisvel::Transform t, float yOffset) { (void)t, (void)yOffset; }
    virtual void DrawMid(brisvel::Transform t) { (void)t; }
    virtual void DrawFront(brisvel::Transform t) { (void)t; }
    float Volume() const { return volume; }

private:
    float volume = 0.0f;
};
class Background_Level2 : public Background {};
class Background_Level3 : public Background {
public:
    void Splash(b2Vec2 at, b2Vec2 velocity) { (void)at, (void)velocity, ++splashes; }
    int Splashes() const { return splashes; }

private:
    int splashes = 0;
};
class Background_Level4 : public Background {};
class Background_Level5 : public Background {};

// The match's result handed to the end screen.
struct Result {
    int32_t fourPlayers;
    int32_t leftScore, rightScore;
    int32_t rightWon;
    int32_t heads[4];
    int32_t awards[4];
};

// The end screen: the winners and losers on a podium with the crowd, flashes
// and lens flares, each player's name and rating, the scores and the win
// streak. Built once per finished match; it also grants the long-odds
// achievement and keeps the running win streak.
class VictoryScene {
public:
    explicit VictoryScene(const Result& result);
    ~VictoryScene();
    VictoryScene(const VictoryScene&) = delete;
    VictoryScene& operator=(const VictoryScene&) = delete;
    // One step: the time runs on; after the first second a confirm or any
    // key finishes the scene, and back in the same frame undoes it.
    void Update();
    bool Finished() const { return finished; }
    void Unfinish() { finished = false; }
    void Draw();
    const Result& GetResult() const { return result; }

    float Time() const { return time; }
    float Eased() const { return eased; }
    // The name and rating frames of player i ("" when none).
    const char* NameFrame(int i) const { return names[i & 3]; }
    const char* RatingFrame(int i) const { return ratings[i & 3]; }
    // The luck total of the session's players (doubled with two players).
    static int LuckTotal(bool fourPlayers);
    // The win streak after a win by the left (0) or right (1) team.
    static int NextStreak(int streak, int rightWon);

private:
    void CalculateRatingStrings();
    void _Draw2Player();
    void _Draw4Player();
    void _DrawTexts();
    void _DrawFlares();
    void _Place(SpriteSheet* sheet, const char* frame, float x, float y, float slide);

    Result result;
    float time = 0.0f, eased = 0.0f;
    bool finished = false;
    int flashCountdown = 0;
    float flashX = 0.0f, flashY = 0.0f;
    bool flicker = false;
    // Start empty: a head or award outside the tables leaves them so.
    char names[4][128] = {};
    char ratings[4][128] = {};
    SpriteSheet *additive = nullptr, *elements = nullptr, *nameSheet = nullptr, *numbers = nullptr,
                *rankings = nullptr, *winners = nullptr, *losers = nullptr, *winnersRight = nullptr,
                *losersFront = nullptr;
};

}  // namespace Skelvanti
