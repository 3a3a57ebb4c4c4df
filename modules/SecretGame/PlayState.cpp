/*
 * Runs a SecretGame match between two ragdoll players. The Box2D world has a floor and two walls,
 * and a wrist joint ties the two players' arms together. Update advances the world by a fixed step
 * and keeps the timers, colours, dust and camera current. The class also listens for the world's
 * contacts: the tags on the bodies involved decide landings, lift-offs and broken necks. Each
 * broken neck scores for the other player through _ScorePoint, which shakes the camera, may freeze
 * play briefly, and either schedules a respawn or starts the ending.
 */
#include "modules/SecretGame/PlayState.h"

#include <cmath>

#include "Input.h"
#include "Sound.h"
#include "SpriteSheet.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Texture.h"
#include "brisvel/util/Random.h"
#include "modules/SecretGame/Assets.h"
#include "modules/SecretGame/Camera.h"
#include "modules/SecretGame/Dust.h"
#include "modules/SecretGame/Player.h"
#include "modules/SecretGame/Sounds.h"

namespace SecretGame {

namespace Assets {
// Read only when a play state is built.
bool debug = false;
}  // namespace Assets

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;

// Each body and fixture stores the address of one tag constant. ReadTag reads the tag back, and a
// null pointer reads as 0.
uintptr_t Tag(const int* tag) { return reinterpret_cast<uintptr_t>(tag); }
int ReadTag(uintptr_t pointer) { return pointer ? *reinterpret_cast<const int*>(pointer) : 0; }

// Rgba(255, 180, 64, 110) packs to 0x6EFFB440, with alpha in the top byte.
brisvel::Color32 Rgba(int r, int g, int b, int a) {
    return (brisvel::Color32(a) << 24) | (brisvel::Color32(r) << 16) | (brisvel::Color32(g) << 8) |
           brisvel::Color32(b);
}

// The respawn colours marking each hundred points, left then right player.
struct HundredColours {
    int m;
    int left[3];
    int right[3];
};
// An entry applies only while the higher score equals its m exactly. With a best score of 300, the
// third pair sets both respawn colours.
const HundredColours kHundreds[] = {
    {100, {71, 232, 115}, {232, 97, 79}},  {200, {8, 222, 255}, {255, 11, 161}},
    {300, {200, 10, 232}, {255, 91, 52}},  {400, {104, 255, 13}, {232, 181, 0}},
    {500, {232, 220, 90}, {94, 221, 255}}, {600, {63, 255, 200}, {255, 138, 183}},
    {700, {255, 64, 64}, {64, 64, 255}},
};

// Every static box is tagged as ground, so any contact with a wall counts as contact with the
// ground.
b2Body* StaticBox(b2World* world, b2Vec2 centre, float halfW, float halfH) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = centre;
    def.userData.pointer = Tag(&Assets::BODY_GROUND);
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(halfW, halfH);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.friction = 1.2f;
    fd.restitution = 0.0f;
    fd.density = 5.0f;
    fd.isSensor = false;
    fd.filter.categoryBits = 1;
    fd.filter.maskBits = 0xFFFF;
    fd.filter.groupIndex = 0;
    body->CreateFixture(&fd);
    return body;
}

void LoadTexture(const char* path, brisvel::FragmentBlendMode mode, brisvel::Texture** texture,
                 brisvel::Material** material) {
    // Loaded asynchronously, like the sheets, so the loading screen covers it instead of a blocking read.
    *texture = brisvel::Texture::LoadFromFile(path);
    *material = *texture ? brisvel::Material::CreateFromTexture(*texture, mode) : nullptr;
}

}  // namespace

// Both players start inactive. A countdown or a respawn must activate them before they play.
PlayState::PlayState() {
    _SetupWorld();
    // The camera bounds of ±2400 pixels come to ±9.375 m, with world y = 0 at mid-height.
    camera = new Camera(-2400.0f / Assets::ratio, 2400.0f / Assets::ratio, 0.5f);

    sprites = new SpriteSheet("Textures/secretgame/sprites.ssht");
    sprites->SetBlendMode(2);
    numbers = new SpriteSheet("Textures/secretgame/numbers.ssht");
    numbers->SetBlendMode(2);
    LoadTexture("Textures/secretgame/ground.qztex", 2, &groundTexture, &groundMaterial);
    LoadTexture("Textures/secretgame/overlayB.qztex", 4, &overlayTexture, &overlayMaterial);

    dust = new Dust(sprites);
    // The generator is seeded again here. Both the camera's shake and the flicker of colour at 800
    // points draw on it.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer() & 0xFFFFFFFF));

    // The first two connected pads, in slot order, drive the left and the right player.
    int controllers[2] = {-1, -1};
    // If fewer than two pads are connected, the player without one gets -1.
    int found = 0;
    for (int c = 0; c < 4 && found < 2; ++c)
        if (Common::Input::Connected(c)) controllers[found++] = c;

    players[0] = new Player(world, 0, controllers[0], Rgba(255, 180, 64, 110), dust);
    players[0]->Respawn(-spawnOffset / Assets::ratio, 0.0f);
    players[1] = new Player(world, 1, controllers[1], Rgba(255, 80, 255, 110), dust);
    players[1]->Respawn(spawnOffset / Assets::ratio, 0.0f);
    players[0]->SetActive(false);
    players[1]->SetActive(false);
    // The joint needs both players' arms, so it can only be made after both players are built.
    MakeWristJoint();

    ready = new NamedEffect("secretgame/Ready.wav");
    set = new NamedEffect("secretgame/Set.wav");
    go = new NamedEffect("secretgame/Go.wav");

    // The debug drawer is hooked up only if Assets::debug was set before this constructor ran.
    if (Assets::debug) {
        debugDrawer = new DebugRender();
        debugDrawer->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
        world->SetDebugDraw(debugDrawer);
    }

    Common::Sound::SetReverb(true, -12.0f, 0.2f);
    Common::Sound::SetCompressor(true, -10.0f, 5.0f);
}

PlayState::~PlayState() {
    delete camera;
    // Tearing the world down reports its contacts' ends; nothing listens any more.
    world->SetContactListener(nullptr);
    world->SetDebugDraw(nullptr);
    // The drawer is unhooked from the world before it is deleted. The players go before the world,
    // and each material is released before its texture.
    delete debugDrawer;
    delete players[0];
    delete players[1];
    delete world;
    delete sprites;
    delete numbers;
    delete dust;
    delete ready;
    delete set;
    delete go;
    if (groundMaterial) groundMaterial->release();
    if (groundTexture) groundTexture->release();
    if (overlayMaterial) overlayMaterial->release();
    if (overlayTexture) overlayTexture->release();
}

void PlayState::_SetupWorld() {
    // Gravity is +20 along y, because world y points down the screen. The listener is set before
    // any body exists.
    world = new b2World(b2Vec2(0.0f, 20.0f));
    world->SetAllowSleeping(true);
    world->SetContactListener(this);
    float half = 512.0f / Assets::ratio;
    // The floor is centred 2.17 m down, with a half width of 23.4 m and a half height of 0.5 m.
    // The walls are 2 m half boxes centred at x = ±7.906 m.
    floor = StaticBox(world, b2Vec2(0.0f, 556.47f / Assets::ratio), 6000.0f / Assets::ratio, 128.0f / Assets::ratio);
    rightWall = StaticBox(world, b2Vec2(2024.0f / Assets::ratio, -83.94f / Assets::ratio), half, half);
    leftWall = StaticBox(world, b2Vec2(-2024.0f / Assets::ratio, -83.94f / Assets::ratio), half, half);
}

void PlayState::MakeWristJoint() {
    b2RevoluteJointDef def;
    // The anchor is the world origin. The limits hold the two arms within ±0.0628 rad (3.6°) of
    // their angle when joined, and the arms do not collide with each other.
    def.Initialize(players[0]->Arm(), players[1]->Arm(), b2Vec2(0.0f, 0.0f));
    def.enableLimit = true;
    def.lowerAngle = -0.06283185f;
    def.upperAngle = 0.06283185f;
    def.enableMotor = false;
    def.collideConnected = false;
    wristJoint = world->CreateJoint(&def);
}

Result PlayState::GetResult() const {
    Result r;
    r.left = scores[0];
    r.right = scores[1];
    return r;
}

void PlayState::UpdateColours(float dt) {
    // Colours follow the leader's score. At 900 or more both players cycle through a rainbow. From
    // 800 the left player respawns white and the right player goes black and flickers. Below 800,
    // each hundred sets fixed respawn colours.
    int m = scores[0] > scores[1] ? scores[0] : scores[1];
    if (m >= 900) {
        players[0]->SetRainbow(true);
        players[1]->SetRainbow(true);
        rainbowPhase += 4.0f * dt;
        if (rainbowPhase > kTwoPi) rainbowPhase -= kTwoPi;
        float phi = rainbowPhase;
        float psi = phi + kPi;
        // A channel stays between 1 and 255. The right player's phase is half a turn behind the
        // left's, so their colours differ.
        auto channel = [](float a) { return int(128.0f + 127.0f * std::sin(a)); };
        if (players[0]->GetRainbow())
            players[0]->SetColor(Rgba(channel(3 * phi), channel(5 * phi), channel(7 * phi), 110));
        if (players[1]->GetRainbow())
            players[1]->SetColor(Rgba(channel(7 * psi), channel(3 * psi), channel(5 * psi), 110));
    } else if (m >= 800) {
        players[0]->SetRespawnColor(Rgba(255, 255, 255, 110));
        players[1]->SetBlack(true);
        // Every update picks a new random alpha from 0 to 60, so the right player flickers.
        if (players[1]->GetBlack()) players[1]->SetColor(Rgba(255, 255, 255, brisvel::rand() % 61));
    } else {
        for (const HundredColours& h : kHundreds) {
            if (h.m != m) continue;
            players[0]->SetRespawnColor(Rgba(h.left[0], h.left[1], h.left[2], 110));
            players[1]->SetRespawnColor(Rgba(h.right[0], h.right[1], h.right[2], 110));
        }
    }
}

void PlayState::Update() {
    float dt = timeStep;

    // The punch meter drains by the real step even during a freeze, because it is reduced before
    // dt is zeroed.
    if (punchMeter > 0.0f) {
        punchMeter -= dt;
        if (punchMeter < 0.0f) punchMeter = 0.0f;
    }
    // A freeze zeroes dt for freezeCounter updates, which pauses the physics and every dt-based
    // timer.
    if (freezeCounter > 0) {
        --freezeCounter;
        dt = 0.0f;
    }

    UpdateColours(dt);

    if (fadeIn > 0.0f) fadeIn -= 2.0f * dt;

    if (endProgress >= 0.0f) {
        // The ending does not depend on dt. Adding 1/84 each update sets gameOver after about 84
        // updates, 1.4 s at 1/60 s.
        endProgress += 0.011904763f;
        if (endProgress > 1.0f) gameOver = true;
    }

    if (respawnTimer > 0.0f) {
        respawnTimer -= dt;
        if (respawnTimer <= 0.0f) {
            respawnTimer = 0.0f;
            // The hands go with the old bodies, and the wrist joint with them.
            wristJoint = nullptr;
            players[0]->Respawn(-spawnOffset / Assets::ratio, 0.0f);
            players[1]->Respawn(spawnOffset / Assets::ratio, 0.0f);
            MakeWristJoint();
            players[0]->SetActive(true);
            players[1]->SetActive(true);
        }
    }
    if (startTimer > 0.0f) {
        startTimer -= dt;
        if (startTimer <= 0.0f) {
            startTimer = 0.0f;
            players[0]->SetActive(true);
            players[1]->SetActive(true);
        }
    }

    world->SetContinuousPhysics(false);
    // The world does not step at all while both players are poised.
    if (!(players[0]->GetPoised() && players[1]->GetPoised())) {
        world->Step(dt, 24, 12);
        ++worldSteps;
    }
    world->ClearForces();

    for (int i = 0; i < 2; ++i) {
        Player* p = players[i];
        p->Update(dt);
        // A neck pulled harder than 8 breaks at a point 133 pixels above the body's origin, and
        // the point goes to the other player.
        if (p->GetNeckReactionForce() > 8.0f && p->Alive() && Scoring()) {
            p->BreakNeck(p->Body()->GetWorldPoint(b2Vec2(0.0f, -133.0f / Assets::ratio)));
            if (Scoring()) _ScorePoint(1 - i);
        }
    }

    dust->Update(dt);

    camera->ClearFocus();
    for (Player* p : players) {
        b2Vec2 c = p->Head()->GetWorldCenter();
        // Head x is counted at 1.5 times its value, so the view spreads wider than the heads
        // themselves.
        camera->AddFocus(1.5f * c.x, c.y);
    }
    camera->Update(dt);
}

void PlayState::_PunchTime() {
    // Each point adds 2 s to the meter, but play freezes for 7 updates only while the meter is
    // below 5. Points 0.5 s apart freeze at 2 and at 3.5. A third point soon after, at 5 or more,
    // does not freeze.
    punchMeter += 2.0f;
    if (punchMeter < 5.0f) freezeCounter = 7;
}

void PlayState::_ScorePoint(int winner) {
    // Once the match is closing (or a respawn is pending) no further point counts.
    if (!Scoring()) return;
    camera->Shake(80.0f, 80.0f, 0.3f);
    _PunchTime();
    players[winner]->SetActive(false);
    players[1 - winner]->ParalyzeBody();
    scores[winner] += 1;
    players[0]->RumbleBump(0.6f, 0.5f);
    players[1]->RumbleBump(0.6f, 0.5f);
    // A score past 999 starts the ending. Otherwise the countdown sounds are reset and a respawn
    // comes 2 s later.
    if (scores[0] > 999 || scores[1] > 999) {
        endProgress = 0.0f;
    } else {
        countdownSoundsPlayed = 0;
        respawnTimer = 2.0f;
    }
}

// ---------------------------------------------------------------------------
// Contacts

void PlayState::ContactToInts(b2Contact* contact, int* bodyA, int* fixtureA, int* bodyB, int* fixtureB) const {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    *fixtureA = ReadTag(fa->GetUserData().pointer);
    *fixtureB = ReadTag(fb->GetUserData().pointer);
    *bodyA = ReadTag(fa->GetBody()->GetUserData().pointer);
    *bodyB = ReadTag(fb->GetBody()->GetUserData().pointer);
}

void PlayState::BeginContact(b2Contact* contact) {
    int b1, f1, b2, f2;
    ContactToInts(contact, &b1, &f1, &b2, &f2);
    BeginContactInner(contact, b1, f1, b2, f2);
    // Each contact is handled in both orders, so each inner handler only needs to check one order
    // of tags.
    BeginContactInner(contact, b2, f2, b1, f1);
}

void PlayState::EndContact(b2Contact* contact) {
    int b1, f1, b2, f2;
    ContactToInts(contact, &b1, &f1, &b2, &f2);
    if (endProgress < 0.0f) EndContactInner(b1, f1, b2, f2);
    if (endProgress < 0.0f) EndContactInner(b2, f2, b1, f1);
}

void PlayState::PreSolve(b2Contact*, const b2Manifold*) { PreSolveInner(); }

void PlayState::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    int b1, f1, b2, f2;
    ContactToInts(contact, &b1, &f1, &b2, &f2);
    PostSolveInner(contact, impulse, b1, f1, b2, f2);
    PostSolveInner(contact, impulse, b2, f2, b1, f1);
}

// While the match is ending, new contacts are ignored. A player tag of 0 or 1 is used directly as
// the player's index. Head tag 2 stands for player 0, and head tag 3 for player 1.
void PlayState::BeginContactInner(b2Contact* contact, int b1, int, int b2, int) {
    if (endProgress >= 0.0f) return;
    if ((b1 == Assets::BODY_PLAYER1 || b1 == Assets::BODY_PLAYER2) && b2 == Assets::BODY_GROUND)
        players[b1]->Land();
    if ((b1 == Assets::BODY_HEAD1 || b1 == Assets::BODY_HEAD2) && b2 == Assets::BODY_GROUND && Scoring())
        HeadGroundCollision(contact, b1 == Assets::BODY_HEAD1 ? 0 : 1);
}

void PlayState::EndContactInner(int b1, int, int b2, int) {
    if ((b1 == Assets::BODY_PLAYER1 || b1 == Assets::BODY_PLAYER2) && b2 == Assets::BODY_GROUND)
        players[b1]->LiftOff();
}

// A player's body hitting the other player's head scores for the one whose body hit. A ground tag
// first, with any tag second, goes to GroundContact.
void PlayState::PostSolveInner(b2Contact* contact, const b2ContactImpulse* impulse, int b1, int, int b2, int) {
    if (endProgress >= 0.0f) return;
    if (b1 == Assets::BODY_PLAYER1 && b2 == Assets::BODY_HEAD2) {
        if (Scoring()) PlayerCollision(contact, impulse, 0, 1);
    } else if (b1 == Assets::BODY_PLAYER2 && b2 == Assets::BODY_HEAD1) {
        if (Scoring()) PlayerCollision(contact, impulse, 1, 0);
    } else if (b1 == Assets::BODY_GROUND) {
        GroundContact(contact, impulse, 0);
    }
}

void PlayState::HeadGroundCollision(b2Contact* contact, int player) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    players[player]->BreakNeck(wm.points[0]);
    if (Scoring()) _ScorePoint(1 - player);
}

void PlayState::PlayerCollision(b2Contact* contact, const b2ContactImpulse* impulse, int winner, int victim) {
    // The blow is the first point's normal impulse plus the size of its tangent impulse. For
    // example, 0.8 + 0.3 = 1.1 is enough to break the neck, while 1.0 is not.
    float strength = impulse->normalImpulses[0] + std::fabs(impulse->tangentImpulses[0]);
    if (strength <= 1.0f) return;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    players[victim]->BreakNeck(wm.points[0]);
    if (Scoring()) _ScorePoint(winner);
}

void PlayState::GroundContact(b2Contact* contact, const b2ContactImpulse*, int) {
    // Where the contact lies; nothing depends on it.
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
}

}  // namespace SecretGame
