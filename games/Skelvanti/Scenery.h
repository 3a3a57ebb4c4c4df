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

class VictoryScene {
public:
    explicit VictoryScene(const Result& result) : result(result) {}
    // One step: the time runs on; after the first second a confirm or any
    // key finishes the scene, and back in the same frame undoes it.
    void Update();
    bool Finished() const { return finished; }
    void Unfinish() { finished = false; }
    void Draw();
    const Result& GetResult() const { return result; }

private:
    Result result;
    float time = 0.0f;
    bool finished = false;
};

}  // namespace Skelvanti
