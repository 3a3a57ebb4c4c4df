// The arena as a container: it owns every object of the match, steps them in a fixed
// order, adds and removes objects only between passes, draws everything by depth and
// answers collision queries by kind. Each arena is a subclass.
#pragma once

#include <vector>

#include "brisvel/kernel/Types.h"
#include "games/Drossifax/GameObject.h"

class SpriteFrame;

namespace Drossifax {

namespace Particles {
class ParticleSystem;
}
class WaterFill;

// The arena's background: a picture of the first sheet over a vertical gradient.
struct BGData {
    const char* frame;  // null for none
    brisvel::Color32 top, bottom;
    brisvel::i32 gradientBottom;
    float x, y, width, height;
    brisvel::u8 parallaxX, parallaxY;
};

// The arena's camera record: its tint, limits and view sizes.
struct ArenaData {
    brisvel::Color32 colour;
    brisvel::i32 values[7];
    float value;
};

// Larger depths are drawn first.
bool DrawItemSort(const Drawable* a, const Drawable* b);

class Room {
public:
    Room();
    virtual ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    virtual void Process();
    // The backdrop: the arena's gradient from kGradientTop down, its picture over it.
    virtual void Draw();
    static constexpr float kGradientTop = -500;
    virtual void UpdateAnimations();
    // Builds the water row and looks up the background picture.
    virtual void Init();
    void MakeWater();
    virtual void SetupStartPositions() {}

    void AddObject(GameObject* obj);     // joins at the start of the next Process
    void RemoveObject(GameObject* obj);  // deleted at the end of the next Process
    void AddParticles(Particles::ParticleSystem* p);
    void RemoveParticles(Particles::ParticleSystem* p);
    void UpdateAlarms();

    // Queries: the first match in join order; a candidate is skipped when it is the
    // object itself (or `exclude`) or, for a mask other than 0, shares no kind bit.
    GameObject* CollisionTest(const GameObject* obj, int kindMask);
    std::vector<GameObject*> CollisionTestList(const GameObject* obj, int kindMask);
    GameObject* CollisionRectangle(float x1, float y1, float x2, float y2, int kindMask, const GameObject* exclude);
    GameObject* CollisionHLine(float x1, float x2, float y, int kindMask, const GameObject* exclude);
    GameObject* CollisionVLine(float y1, float y2, float x, int kindMask, const GameObject* exclude);
    GameObject* CollisionLine(float x1, float y1, float x2, float y2, int kindMask, bool flag,
                              const GameObject* exclude);

    const std::vector<GameObject*>& Objects() const { return objects; }
    size_t PendingCount() const { return toAdd.size(); }

    struct Point {
        float x, y;
    };

    int width = 0;
    int height = 0;
    Point start[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    Point ballStart = {-1, -1};
    bool stretchBackground = false;
    int waterOffsetX = -48;
    int waterOffsetY = -200;
    const ArenaData* arenaData = nullptr;
    const BGData* backgroundData = nullptr;
    const SpriteFrame* backgroundFrame = nullptr;
    WaterFill* waterFill = nullptr;
    float cameraX = 0, cameraY = 0;  // the view centre, for parallax

protected:
    static bool Matches(const GameObject* o, int kindMask, const GameObject* self) {
        return o != self && (kindMask == 0 || (o->kind & static_cast<unsigned>(kindMask)) != 0);
    }

    std::vector<GameObject*> objects;
    std::vector<GameObject*> toAdd;
    std::vector<GameObject*> toRemove;
    std::vector<Particles::ParticleSystem*> particles;
};

}  // namespace Drossifax
