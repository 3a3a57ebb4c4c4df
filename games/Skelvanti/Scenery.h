// The arena backdrops and the end screen as the match sees them.
#pragma once

#include <box2d/box2d.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Session.h"
#include "brisvel/math/Transform.h"
#include "Sound.h"
#include "games/Skelvanti/Animation.h"
#include "games/Skelvanti/BackdropTable.h"
#include "games/Skelvanti/Particles.h"

class SpriteSheet;
class SpriteFrame;
namespace brisvel {
class Resource;
class Texture;
class Material;
}  // namespace brisvel

namespace Skelvanti {

// Pure steps of the backdrops, shared by the drawing and the tests.
namespace Backdrop {
// The camera transform with its translation slid for a parallax layer:
// (a x (tx + drift) + b, groundRow + c x (ty - groundRow)); drift is in
// pixels already scaled.
brisvel::Transform Parallax(const brisvel::Transform& camera, float groundRow, float a, float b, float c,
                            float drift);
// The alpha of arena 5's pulsing tile layer at the given phase: 0.3 plus 0.7
// of the square of sin(layer x phase / 1024).
float PulseAlpha(int layer, float phase);
// The grass sway after one step with the fresh draw u in [0, 1].
float NextSway(float sway, float u);
// A drift counter after growing by step, wrapped to [0, width).
float Wrap(float counter, float step, float width);
// The sideways shift in screen pixels of a layer drifted by counter pixels,
// drawn at perMetre pixels per metre under a camera of scale pixels per metre.
float DriftShift(float counter, float perMetre, float scale);
// Tile i's top-left corner in metres (before the frame's trim) on the grid.
b2Vec2 TileCorner(const TileGrid& grid, int i);
// The centre, in metres, of a trimmed tile picture of width x height pixels
// lying offset pixels from the cell's top-left corner (left, top).
b2Vec2 TileCentre(float left, float top, int offsetX, int offsetY, int width, int height);
}  // namespace Backdrop

// One goose of arena 1's flock (metres per frame).
struct Goose {
    float x, y, vx, vy, topSpeed;
    bool active;
};

// The backdrop of one arena: its sheets, its skies, its ambience loop. The
// base class is arena 1's: the sky, five tile layers, the geese and the grass.
class Background {
public:
    Background();
    virtual ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    virtual void LoadComplete();
    void SetVolume(float v) { volume = v; }
    virtual void Draw(brisvel::Transform t, float groundRow);
    virtual void DrawMid(brisvel::Transform t, float groundRow) { (void)t, (void)groundRow; }
    virtual void DrawFront(brisvel::Transform t, float groundRow) { (void)t, (void)groundRow; }
    float Volume() const { return volume; }
    float Gain() const { return gain; }
    // The loop's volume as the last Draw set it.
    float LoopVolume() const { return loopVolume; }

    // Arena 1's flock, for the tests.
    enum { kGeese = 24 };
    const Goose& GetGoose(int i) const { return geese[i]; }
    int ActiveGeese() const;
    // Fills the lowest free slot with a fresh goose; false when all are flying.
    bool AddGoose();
    // Moves every goose one frame with the flock's wing frame f.
    void StepGeese(int f);
    float Sway() const { return sway; }

protected:
    struct Sky {
        const char* path;
        int blend;
        bool async;
        brisvel::Resource* resource = nullptr;
        brisvel::Texture* texture = nullptr;
        brisvel::Material* material = nullptr;
    };
    // The loading every arena shares: its sheets, skies and ambience loop,
    // and the scenery animation playing the table given (none for null).
    Background(int arena, std::initializer_list<const char*> sheetNames, std::initializer_list<Sky> skyList,
               const char* loop, float gain, float wrap, const AnimationData* scenery);
    void StartFrame();
    void DrawSky(int sky, float width, float srcSize, float depth, float alpha);
    // Draws layer `layer` of the tiles named pattern, from any sheet holding them.
    void DrawLayer(brisvel::Transform t, int layer, float alpha = 1.0f, const char* pattern = "layer%d_%02d");
    // Draws a layer twice, the second copy one wrap width on, drifting by counter.
    void DrawDrifting(brisvel::Transform camera, float groundRow, int layer, float a, float b, float c,
                      float counter, float perMetre);
    const SpriteFrame* Find(const char* name) const;

    int arena = 1;
    std::vector<SpriteSheet*> sheets;
    std::vector<Sky> skies;
    std::unique_ptr<Common::Sound::Persistent> ambience;
    float volume = 0.0f, gain = 0.0f, loopVolume = 0.0f, wrap = 3136.0f;
    float scroll[2] = {0.0f, 0.0f};
    std::unique_ptr<Animation> animation;
    // The frames of each drawn layer's tiles, by name pattern (a literal) and layer.
    std::map<std::pair<const char*, int>, std::vector<const SpriteFrame*>> tileFrames;

private:
    void _DrawGeese(brisvel::Transform t);
    void _DrawGrass(brisvel::Transform t);
    Goose geese[kGeese] = {};
    float sway = 0.0f;
};

class Background_Level2 : public Background {
public:
    Background_Level2();
    void Draw(brisvel::Transform t, float groundRow) override;
    void DrawMid(brisvel::Transform t, float groundRow) override;
    void DrawFront(brisvel::Transform t, float groundRow) override;
};

class Background_Level3 : public Background {
public:
    Background_Level3();
    ~Background_Level3() override;
    void Draw(brisvel::Transform t, float groundRow) override;
    void DrawFront(brisvel::Transform t, float groundRow) override;
    // One droplet at the position with the velocity.
    void Splash(b2Vec2 at, b2Vec2 velocity);
    int Splashes() const { return splashes; }
    const Droplet* Droplets() const { return droplets; }

private:
    void _DrawWater(brisvel::Transform t, float p, const char* frame, float alpha);
    Droplet* droplets = nullptr;
    float sunPhase = 0.0f, waterPhase = 0.0f;
    int splashes = 0;
};

class Background_Level4 : public Background {
public:
    Background_Level4();
    void Draw(brisvel::Transform t, float groundRow) override;
    void DrawFront(brisvel::Transform t, float groundRow) override;
    float Counter(int k) const { return counters[k]; }

private:
    float phase = 0.0f;
    float counters[10] = {};
};

class Background_Level5 : public Background {
public:
    Background_Level5();
    ~Background_Level5() override;
    void Draw(brisvel::Transform t, float groundRow) override;

private:
    std::unique_ptr<Common::Sound::Effect> harmonics[2];
    float phase = 0.0f;
};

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
    void _DrawSpotlight(int i, float alpha);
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
    brisvel::Material* spotlights[3] = {};
    SpriteSheet *additive = nullptr, *elements = nullptr, *nameSheet = nullptr, *numbers = nullptr,
                *rankings = nullptr, *winners = nullptr, *losers = nullptr, *winnersRight = nullptr,
                *losersFront = nullptr;
};

}  // namespace Skelvanti
