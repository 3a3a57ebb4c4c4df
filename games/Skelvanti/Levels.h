// The five arenas: each builds its static bodies in the match's world from
// literal dimensions (pixels, 64 to the metre, y down) and gives the match its
// width, goal spacing and spawn heights.
#pragma once

class b2World;

namespace Skelvanti {

struct LevelParameters {
    float spawnBoost, spawnHeight, targetWidth, ballHeight, levelWidth;
    float cameraZoom, firstSpawnX;
};

// The parameters of arena n; any n other than 2 to 5 is arena 1.
const LevelParameters& ArenaParameters(int n);
// The arena built for n: n when it is 2 to 5, else 1.
int ArenaNumber(int n);

class Level {
public:
    virtual ~Level() = default;

protected:
    explicit Level(b2World* world) : world(world) {}
    b2World* world;
};

#define SKELVANTI_LEVEL(N, BOOST, SPAWN, TARGET, BALL, WIDTH)                        \
    class Level##N : public Level {                                                  \
    public:                                                                          \
        static constexpr float _spawnBoost = BOOST, _spawnHeight = SPAWN,           \
                               _targetWidth = TARGET, _ballHeight = BALL,           \
                               _levelWidth = WIDTH;                                 \
        Level##N(float x, float y, b2World* world) : Level(world) { CreateBody(x, y); } \
        void CreateBody(float x, float y);                                           \
    };
SKELVANTI_LEVEL(1, 50.0f, -612.0f, 2606.0f, -394.0f, 2800.0f)
SKELVANTI_LEVEL(2, 80.0f, -782.0f, 2600.0f, -394.0f, 3520.0f)
SKELVANTI_LEVEL(3, 55.0f, -652.0f, 2294.0f, -364.0f, 2930.0f)
SKELVANTI_LEVEL(4, 150.0f, -512.0f, 3600.0f, -421.0f, 4652.0f)
SKELVANTI_LEVEL(5, 70.0f, -652.0f, 2600.0f, -394.0f, 2926.0f)
#undef SKELVANTI_LEVEL

// Builds the arena for n in the world.
Level* MakeLevel(int n, b2World* world);

}  // namespace Skelvanti
