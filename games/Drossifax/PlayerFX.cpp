/*
 * Holds the match's hit-spark particles and draws the swing trails of the fighters in the match's
 * player list. The constructor builds one particle system with one emitter and one spark type.
 * DoHitSparx changes that spark type's direction and colour before each burst, so settings carry
 * from call to call. The shape and gravity changes come after the burst, so the first burst keeps
 * the constructor's settings.
 */
#include "games/Drossifax/PlayerFX.h"

#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Player.h"

namespace Drossifax {

namespace {
const int kSparkCount = 5;
const float kSparkSpread = 30;
}  // namespace

PlayerFX::PlayerFX(Room* r, float px, float py) : GameObject(r, px, py) {
    depth = 1.0f;
    sparks = new Particles::ParticleSystem(r);
    sparks->depth = depth + 1;
    emitter = sparks->NewEmitter();
    spark = sparks->NewType();
    spark->sizeMin = spark->sizeMax = 0.05f;
    spark->speedMin = 2;
    spark->speedMax = 4;
    spark->lifeMin = 30;
    spark->lifeMax = 40;
    spark->colour1 = spark->colour2 = Colors::White;
    spark->alpha1 = spark->alpha2 = spark->alpha3 = 1.0f;
    spark->gravityDir = 270;
}

PlayerFX::~PlayerFX() {
    delete sparks;
    GameStateManager* match = GameStateManager::m_Instance;
    // Clears the match's reference only if it still names this object.
    if (match && match->playerFX == this) match->playerFX = nullptr;
}

void PlayerFX::Draw() {
    const GameStateManager* match = GameStateManager::m_Instance;
    if (!visible || !match) return;
    // dynamic_cast skips any entry that is not a Player.
    for (GameObject* o : match->players)
        if (Player* p = dynamic_cast<Player*>(o)) p->DrawWoosh();
}

void PlayerFX::DoHitSparx(float direction, brisvel::Color32 colour, float x1, float y1, float x2, float y2) {
    spark->dirMin = direction - kSparkSpread;
    // Direction 90 gives sparks between 60 and 120.
    spark->dirMax = direction + kSparkSpread;
    spark->colour1 = spark->colour2 = colour;
    emitter->SetRegion(x1, x2, y1, y2, static_cast<Particles::Distribution>(1));
    emitter->Burst(spark, kSparkCount);
    // Set after the burst, so these take effect from the next call on.
    spark->shape = Particles::kParticleSquare;
    spark->gravityAmount = 0;
}

}  // namespace Drossifax
