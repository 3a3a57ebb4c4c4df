/*
 * Runs one game of Zonq in a zero-gravity Box2D world. _SetupWorld builds the static walls, goals
 * and guides once, and _Respawn rebuilds the ball and each player's anchor and four-box bat.
 * Update is called once per 2 ms step: it reads input, runs the phase clock (phaseTimer below 0 is
 * the opening countdown, 0 is play, above 0 is the end of the match), serves and scores, sets the
 * joint motors, steps the world and appends the step's bat quads and ball position to buffers that
 * ReleaseFrame frees. BeginContact only records pendingPoint during world->Step, and the following
 * step scores it.
 */
#include "modules/Zonq/PlayState.h"

#include <algorithm>
#include <cmath>

#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "modules/Zonq/Assets.h"

namespace Zonq {

// Defined false here and only read in the constructor, so turning it on affects only play states
// built afterwards.
bool Assets::debug = false;

// These live at namespace scope rather than in a play state, so the mouse meter and the anchor
// targets persist from one play state to the next.
float mouseLast = 0.0f;
float desiredPosition1 = 0.0f;
float desiredPosition2 = 0.0f;
int available_mice = 0;

// Holds kSoundCount entries; any entry left without an initializer would be a null pointer.
const char* const kSoundPaths[kSoundCount] = {
    "zonq/Boop.wav", "zonq/Zonq.ogg", "zonq/Click.wav", "zonq/Score.wav", "zonq/Serve.wav",
};

namespace {

const float kPi = 3.14159265358979f;
const float kTwoPi = 6.28318530717959f;

// Half the height and half the width of every box of a bat, an anchor or a guide.
const float kBoxHalf = 0.5f;
const float kBallRadius = 0.5f;
const float kAnchorX = 12.25f;
// The guide boxes sit at this height, inside the top wall box (y 7.171875 to 11.171875), behind
// the wall face the ball meets.
const float kGuideY = 8.9375f;
// The guide is above the anchor, so the slide joint's translation is guide y minus anchor y. The
// limits [0, 16.875] therefore keep an anchor's centre between y -7.9375 and 8.9375.
const float kSlideTravel = 16.875f;
// Equals (64 + 540) / 64, the target that a full stick throw gives in UpdateSlide, so the stick's
// extreme is not clipped. Keyboard and mouse targets are clamped to the same value.
const float kDesiredLimit = 9.4375f;
// In metres per second; Update pushes the ball with a force equal to its shortfall below this.
const float kMinimumBallSpeed = 9.375f;
// A drawn bat is 2 m wide and reaches this far past the centres of its end segments.
const float kBatHalfWidth = 1.0f;
const float kBatEndReach = 1.09375f;
// The bat quads are indexed with 16-bit numbers.
const size_t kMaxBatVertices = 65536;

// User data holds the address of one of the Assets tag ints, or 0. This reads the int behind the
// address and returns 0 for anything untagged, such as the walls' fixtures.
int TagOf(uintptr_t pointer) { return pointer ? *reinterpret_cast<const int*>(pointer) : 0; }
int BodyTag(b2Fixture* f) { return TagOf(f->GetBody()->GetUserData().pointer); }
int FixtureTag(b2Fixture* f) { return TagOf(f->GetUserData().pointer); }

// Returns a reference because _Respawn stores its address as body user data; the address of a
// temporary would dangle.
const int& PlayerTag(int p) { return p == 0 ? Assets::BODY_PLAYER1 : Assets::BODY_PLAYER2; }

// An angle brought into [0, 2pi).
float Wrap(float a) {
    // std::fmod keeps the sign of its first argument, so a negative angle lands in (-2pi, 0] and
    // the next line lifts it; e.g. -1 becomes 5.283.
    float r = std::fmod(a, kTwoPi);
    if (r < 0.0f) r += kTwoPi;
    return r;
}

}  // namespace

PlayState::PlayState(Controls& controls_, Feedback& feedback_, bool loadSheets)
    : controls(controls_), feedback(feedback_) {
    // The count is kept in the global; ReadMice skips events from device numbers at or above it.
    available_mice = controls.OpenMice();

    // The first two connected pads, in slot order, go to player 0 and player 1.
    for (int c = 0; c < 4; ++c) {
        // If only one pad is connected, player 1 keeps controller -1, and _UpdateSticks gives that
        // player centred sticks.
        if (!controls.Connected(c)) continue;
        if (controller[0] < 0) {
            controller[0] = c;
        } else if (controller[1] < 0) {
            controller[1] = c;
            break;
        }
    }

    // The world must exist before the debug renderer is attached to it below.
    _SetupWorld();
    camera.reset(new Camera(-15.0f, 15.0f));
    if (loadSheets) {
        // Both sheets add their pictures to the frame (source alpha, one).
        sprites.reset(new SpriteSheet("Textures/zonq/sprites.ssht"));
        sprites->SetBlendMode(2);
        numbers.reset(new SpriteSheet("Textures/zonq/numbers.ssht"));
        numbers->SetBlendMode(2);
    }
    // The seed is the low 32 bits of the high-resolution timer. It feeds servingSide below and the
    // random serve speeds.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer() & 0xFFFFFFFF));
    feedback.CreateSounds();

    if (Assets::debug) {
        debugRenderer.reset(new DebugRender());
        debugRenderer->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
        // The world keeps only this pointer, so the destructor detaches it before the renderer is
        // freed.
        world->SetDebugDraw(debugRenderer.get());
    }

    feedback.SetReverb(false, -12.0f, 0.2f);
    feedback.SetReverb(true, -8.0f, 1.0f);
    feedback.SetCompressor(false, -10.0f, 5.0f);
    feedback.SetCompressor(true, -10.0f, 5.0f);

    // Two seconds of opening countdown (1000 steps of 2 ms). Because respawnPending is set, the
    // first Update builds the moving bodies at once, and the end of the countdown rebuilds them
    // again.
    phaseTimer = -2.0f;
    respawnPending = true;
    servingSide = (brisvel::rand() & 1) != 0;
}

PlayState::~PlayState() {
    camera.reset();
    // The world is made to forget the debug renderer before the renderer is freed, so the world
    // never holds a freed pointer.
    if (world) world->SetDebugDraw(nullptr);
    debugRenderer.reset();
    world.reset();
    sprites.reset();
    numbers.reset();
    feedback.ReleaseSounds();
    ReleaseFrame();
    controls.CloseMice();
}

// ---------------------------------------------------------------------------
// World and bodies

void PlayState::_SetupWorld() {
    // With no gravity, the ball moves only by serves, bat hits and the forces Update applies. The
    // play state is its own contact listener, so the callbacks below run inside world->Step.
    world.reset(new b2World(b2Vec2(0.0f, 0.0f)));
    world->SetAllowSleeping(true);
    world->SetContactListener(this);

    struct StaticBox {
        float halfW, halfH, x, y;
        const int* bodyTag;
        const int* fixtureTag;
    };
    // Rows: the top and bottom walls (inner faces at y ±7.171875), the two goals (inner faces at x
    // ±16.75) tagged with the player whose side they guard, and the two guides. The goals carry
    // FIXTURE_SENSOR only as a tag; their fixtures are solid, so the ball bounces off them after
    // BeginContact has noted the point.
    const StaticBox boxes[6] = {
        {30.625f, 2.0f, 0.0f, 9.171875f, &Assets::BODY_WALL, nullptr},
        {30.625f, 2.0f, 0.0f, -9.171875f, &Assets::BODY_WALL, nullptr},
        {2.0f, 15.625f, -18.75f, 0.0f, &Assets::BODY_PLAYER1, &Assets::FIXTURE_SENSOR},
        {2.0f, 15.625f, 18.75f, 0.0f, &Assets::BODY_PLAYER2, &Assets::FIXTURE_SENSOR},
        {0.5f, 0.5f, -kAnchorX, kGuideY, &Assets::BODY_WALL, &Assets::FIXTURE_SENSOR},
        {0.5f, 0.5f, kAnchorX, kGuideY, &Assets::BODY_WALL, &Assets::FIXTURE_SENSOR},
    };
    b2Body* made[6];
    for (int i = 0; i < 6; ++i) {
        const StaticBox& s = boxes[i];
        b2BodyDef bd;
        bd.type = b2_staticBody;
        bd.position.Set(s.x, s.y);
        // Only the address is stored; BodyTag and FixtureTag read the int through it when contacts
        // arrive.
        bd.userData.pointer = reinterpret_cast<uintptr_t>(s.bodyTag);
        made[i] = world->CreateBody(&bd);
        b2PolygonShape box;
        box.SetAsBox(s.halfW, s.halfH);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = 0.0f;
        // With restitution 1 and no friction, the ball keeps its speed off the walls and goals.
        fd.restitution = 1.0f;
        fd.density = 5.0f;
        fd.isSensor = false;
        // Category 1 meets only bodies whose mask includes bit 1. The ball's mask (0xFFFF) does;
        // the segments' (0xFFF8) and the anchors' (0) do not, so bats pass through walls.
        fd.filter.categoryBits = 1;
        fd.filter.maskBits = 0xFFFF;
        fd.filter.groupIndex = 0;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(s.fixtureTag);
        made[i]->CreateFixture(&fd);
    }
    // Only four of the six bodies are kept; the goals are recognised later through their tags.
    topWall = made[0];
    bottomWall = made[1];
    guide[0] = made[4];
    guide[1] = made[5];
}

// Every moving body gets the shared damping from Assets and a single fixture. The tag goes on the
// body while the fixture's user data stays 0, so FixtureTag of a moving body returns 0.
b2Body* PlayState::CreateMovingBody(const b2Shape& shape, float friction, float restitution,
                                    float density, brisvel::u16 category, brisvel::u16 mask,
                                    const int* tag, const b2Vec2& at) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = at;
    bd.linearDamping = Assets::linearDamping;
    bd.angularDamping = Assets::angularDamping;
    bd.allowSleep = true;
    bd.awake = true;
    bd.fixedRotation = false;
    bd.bullet = false;
    bd.enabled = true;
    bd.userData.pointer = reinterpret_cast<uintptr_t>(tag);
    b2Body* body = world->CreateBody(&bd);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = friction;
    fd.restitution = restitution;
    fd.density = density;
    fd.isSensor = false;
    fd.filter.categoryBits = category;
    fd.filter.maskBits = mask;
    fd.filter.groupIndex = 0;
    body->CreateFixture(&fd);
    return body;
}

void PlayState::_Respawn() {
    // A goal the ball touched while this rebuild was pending is discarded here rather than scored
    // afterwards.
    respawnPending = false;
    pendingPoint = -1;

    // Destroying a body takes its joints with it; every joint is made anew below.
    for (int p = 0; p < kPlayers; ++p) {
        swingJoint[p] = nullptr;
        slideJoint[p] = nullptr;
        for (int j = 0; j < kSegments - 1; ++j) segmentJoint[p][j] = nullptr;
    }

    b2PolygonShape box;
    box.SetAsBox(kBoxHalf, kBoxHalf);
    b2CircleShape circle;
    circle.m_radius = kBallRadius;

    // Anchors use categories 2 and 4 with mask 0, so they collide with nothing and only carry the
    // swing and slide joints. Player 0 starts at y 1 and player 1 at y -1.
    if (anchor[0]) world->DestroyBody(anchor[0]);
    anchor[0] = CreateMovingBody(box, 1.0f, 1.0f, 0.4f, 2, 0, &Assets::BODY_PLAYER1, b2Vec2(-kAnchorX, 1.0f));
    if (anchor[1]) world->DestroyBody(anchor[1]);
    anchor[1] = CreateMovingBody(box, 1.0f, 1.0f, 0.4f, 4, 0, &Assets::BODY_PLAYER2, b2Vec2(kAnchorX, -1.0f));
    if (ball) world->DestroyBody(ball);
    // Density 1 and radius 0.5 give the ball a mass of about 0.785 kg, which sets how fast
    // _Serve's impulse sends it.
    ball = CreateMovingBody(circle, 1.0f, 1.0f, 1.0f, 8, 0xFFFF, &Assets::BODY_BALL, b2Vec2(0.0f, 0.0f));

    for (int p = 0; p < kPlayers; ++p) {
        // Player 0's bat hangs down from its anchor, player 1's stands up from it.
        float direction = p == 0 ? -1.0f : 1.0f;
        brisvel::u16 category = p == 0 ? 2 : 4;
        b2Vec2 base = anchor[p]->GetPosition();
        for (int k = 1; k <= kSegments; ++k) {
            b2Body*& seg = segment[p][k - 1];
            if (seg) world->DestroyBody(seg);
            // Mask 0xFFF8 lets segments meet only the ball, never the walls, each other or the
            // anchors. Densities are 0.2, 0.4, 0.6 and 0.8 for k = 1 to 4, so the free end is
            // heaviest. The boxes sit 1 m apart and touch edge to edge; player 0's run from y 1
            // down to y -2.
            seg = CreateMovingBody(box, 1.5f, 1.25f, 0.2f * float(k), category, 0xFFF8, &PlayerTag(p),
                                   b2Vec2(base.x, base.y + direction * float(k - 1)));
            if (k == 1) {
                b2RevoluteJointDef jd;
                jd.bodyA = anchor[p];
                jd.bodyB = seg;
                jd.localAnchorA = anchor[p]->GetLocalCenter();
                jd.localAnchorB = seg->GetLocalPoint(anchor[p]->GetWorldCenter());
                jd.enableLimit = false;
                jd.enableMotor = true;
                jd.motorSpeed = 0.0f;
                jd.maxMotorTorque = 0.0f;
                // The motor starts with zero torque, so the bat swings freely until the next
                // UpdateSwing sets one.
                swingJoint[p] = static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));
            } else {
                b2Body* previous = segment[p][k - 2];
                b2Vec2 mid = 0.5f * (previous->GetPosition() + seg->GetPosition());
                b2RevoluteJointDef jd;
                // Initialize places the joint at the midpoint of the two centres, the boxes'
                // shared edge. The ±0.2 rad limits let each link bend only slightly.
                jd.Initialize(previous, seg, mid);
                jd.enableLimit = true;
                jd.lowerAngle = -0.2f;
                jd.upperAngle = 0.2f;
                jd.enableMotor = true;
                jd.motorSpeed = 0.0f;
                jd.maxMotorTorque = 0.0f;
                segmentJoint[p][k - 2] = static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));
            }
        }
    }

    for (int p = 0; p < kPlayers; ++p) {
        b2PrismaticJointDef jd;
        jd.bodyA = anchor[p];
        jd.bodyB = guide[p];
        jd.localAnchorA = anchor[p]->GetLocalCenter();
        jd.localAnchorB = guide[p]->GetLocalCenter();
        jd.collideConnected = true;
        // The slide axis is the anchor's local y. The joint also fixes relative rotation, so the
        // anchor stays at x ±12.25 and moves only vertically.
        jd.localAxisA.Set(0.0f, 1.0f);
        jd.referenceAngle = 0.0f;
        jd.enableLimit = true;
        jd.lowerTranslation = 0.0f;
        jd.upperTranslation = kSlideTravel;
        jd.enableMotor = true;
        jd.motorSpeed = 0.0f;
        jd.maxMotorForce = 0.0f;
        slideJoint[p] = static_cast<b2PrismaticJoint*>(world->CreateJoint(&jd));
    }
}

// ---------------------------------------------------------------------------
// Contacts

void PlayState::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    // The ball touching a goal names the player at the other side.
    if (FixtureTag(a) == Assets::FIXTURE_SENSOR && BodyTag(b) == Assets::BODY_BALL) {
        // Only recorded here, because bodies cannot be destroyed while Step runs. The next Update
        // scores the point, and the rebuild follows through respawnPending.
        pendingPoint = 1 - BodyTag(a);
    }
    if (FixtureTag(b) == Assets::FIXTURE_SENSOR && BodyTag(a) == Assets::BODY_BALL) {
        pendingPoint = 1 - BodyTag(b);
    }
}

void PlayState::EndContact(b2Contact*) {}

void PlayState::PreSolve(b2Contact*, const b2Manifold*) {}

void PlayState::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    // PostSolve runs at every step in which a solid contact is touching, so a lasting contact
    // keeps producing sounds and rumble. The loop tries both orders of the pair because Box2D does
    // not fix which fixture is A. The goal boxes carry the player tags too, so a ball reaching a
    // goal also goes through BatContact.
    int tags[2] = {BodyTag(contact->GetFixtureA()), BodyTag(contact->GetFixtureB())};
    for (int i = 0; i < 2; ++i) {
        int first = tags[i];
        int second = tags[1 - i];
        if (second == Assets::BODY_BALL && first == Assets::BODY_PLAYER1) {
            BatContact(contact, impulse, 0);
        } else if (second == Assets::BODY_BALL && first == Assets::BODY_PLAYER2) {
            BatContact(contact, impulse, 1);
        } else if (first == Assets::BODY_BALL && second == Assets::BODY_WALL) {
            feedback.PlaySound(kSoundClick, 0.2f, 0.0f, 1.0f);
        }
    }
}

void PlayState::BatContact(b2Contact*, const b2ContactImpulse* impulse, int p) {
    // Only the first manifold point is used. Example: tangent 0.2 and normal 0.6 give s = 0.4, a
    // boop at volume 0.3 and rumble of 0.35 strength for 0.068 s. Above s = 1 the values stay
    // where the formula reaches at s = 1.
    float s = (std::fabs(impulse->tangentImpulses[0]) + impulse->normalImpulses[0]) * 0.5f;
    feedback.PlaySound(kSoundBoop, std::min(s, 0.3f), 0.0f, 1.0f);
    float a, b;
    if (s > 1.0f) {
        a = 0.5f;
        b = 0.11f;
    } else {
        a = 0.25f + 0.25f * s;
        b = 0.04f + 0.07f * s;
    }
    RumbleBump(p, a, b);
}

// ---------------------------------------------------------------------------
// The step

void PlayState::ReadMice() {
    // All channels are cleared each step, so motion and clicks count only in the step whose poll
    // delivers them. A later motion event on a channel replaces an earlier one rather than adding
    // to it.
    for (int i = 0; i < kMouseChannels; ++i) {
        mouseMotion[i] = 0.0f;
        mousePrimary[i] = false;
        mouseOther[i] = false;
    }
    MouseEvent e;
    while (controls.PollMouse(&e)) {
        // Motion items 0 and 1 land in channels 0 and 3 for even device numbers and in 1 and 2 for
        // odd ones, scaled by 0.1. UpdateSwing reads channels 0 and 1; UpdateSlide reads 2 and 3.
        if (e.device >= unsigned(available_mice)) continue;
        bool odd = (e.device & 1) != 0;
        if (e.type == MouseEvent::kMotion) {
            if (e.item == 0) {
                mouseMotion[odd ? 1 : 0] = float(e.value) * 0.1f;
            } else if (e.item == 1) {
                mouseMotion[odd ? 2 : 3] = float(e.value) * 0.1f;
            }
        } else if (e.type == MouseEvent::kButton) {
            if (e.item == 0) {
                mousePrimary[odd ? 1 : 0] = true;
            } else if (odd) {
                mouseOther[0] = true;
            }
        }
    }
}

void PlayState::UpdateMouseMeter() {
    // The meter picks mouse or stick control. Each step it loses 0.002, gains one per active
    // channel up to 50, and loses 10 per player whose right stick is past 0.5. From full, an idle
    // mouse hands control back after 25000 steps (50 s); a stick push does it in 5 steps.
    if (mouseLast > 0.0f) mouseLast -= 0.002f;
    int active = 0;
    for (int i = 0; i < kMouseChannels; ++i) {
        if (mouseOther[i] || mousePrimary[i] || mouseMotion[i] > 0.0001f) ++active;
    }
    if (active > 0) mouseLast += float(active);
    if (mouseLast > 50.0f) mouseLast = 50.0f;
    for (int p = 0; p < kPlayers; ++p) {
        if (std::sqrt(rightStick[p].x * rightStick[p].x + rightStick[p].y * rightStick[p].y) > 0.5f) {
            mouseLast -= 10.0f;
        }
    }
    if (mouseLast < 0.0f) mouseLast = 0.0f;
}

void PlayState::Update(int n) {
    // The step length is fixed at 2 ms whatever n is; n only sizes and colours what the step
    // gathers.
    float dt = stepLength;

    ReadMice();
    UpdateMouseMeter();
    stepsThisFrame = n;

    // Phases of the match.
    if (respawnPending && phaseTimer <= 0.0f) _Respawn();
    // The respawn check above runs before the phase code. A rebuild requested when the countdown
    // reaches 0 therefore happens on the following step, and requests made during the end phase
    // wait for _Reset. During the countdown, flash falls linearly from 1 at -2 s to 0, e.g. 0.25
    // at phaseTimer -0.5.
    if (phaseTimer < 0.0f) {
        phaseTimer += dt;
        if (phaseTimer < 0.0f) {
            flash = -0.5f * phaseTimer;
        } else {
            phaseTimer = 0.0f;
            respawnPending = true;
            flash = 0.0f;
        }
    } else if (phaseTimer == 0.0f) {
        if (flash > 0.0f) flash = std::max(0.0f, flash - dt);
    } else {
        // End of match: flash rises to 1 while phaseTimer runs down from 1 s; at 0, _Reset starts
        // a new match with the scores cleared.
        if (flash < 1.0f) flash = std::min(1.0f, flash + dt);
        phaseTimer -= dt;
        if (phaseTimer <= 0.0f) {
            phaseTimer = 0.0f;
            _Reset();
        }
    }

    // A point waits while a rebuild is pending or a phase runs. Goals during the end phase are
    // therefore never scored; _Respawn later discards them.
    if (pendingPoint >= 0 && !respawnPending && phaseTimer <= 0.0f) _ScorePoint(pendingPoint);

    // Hit-stop after a point: the world stands still for a few steps.
    if (punchTime > 0.0f) {
        punchTime -= dt;
        if (punchTime < 0.0f) punchTime = 0.0f;
    }
    // The hit-stop zeroes dt for the rest of the step, freezing the serve timer, camera, fade and
    // world. After a point it lasts 7 steps unless punchTime has reached 5; e.g. a third point
    // less than 1 s after the first gets none.
    if (punchFrames > 0) {
        --punchFrames;
        dt = 0.0f;
    }

    // inputSeen is cleared by _Reset. It holds the next serve until a click, a mouse move over 0.1
    // or a button press, so a new match does not start by itself.
    if (!inputSeen) {
        for (int i = 0; i < kMouseChannels; ++i) {
            if (mousePrimary[i] || mouseOther[i] || std::fabs(mouseMotion[i]) > 0.1f) inputSeen = true;
        }
        if (controls.ButtonPressedOnAny(kButtonAny)) inputSeen = true;
    }

    // After _Reset, serveTimer 0.99 gives 0.98 s (490 steps) after the first input; after a point,
    // 0.2 gives 0.19 s. _Serve then sets it to 0, the value that marks play. The -1 set at the end
    // of a match keeps it from running.
    if (serveTimer > 0.01f && phaseTimer == 0.0f && inputSeen) {
        serveTimer -= dt;
        if (serveTimer < 0.01f) {
            serveTimer = 0.01f;
            _Serve();
        }
    }

    camera->ClearFocus();
    camera->AddFocus(0.0f, 0.0f);
    camera->Update(dt);

    if (fadeIn > 0.0f) fadeIn -= 2.0f * dt;

    world->SetContinuousPhysics(false);
    // Outside play the world runs at one hundredth speed, a slow motion for the countdown and end
    // phase. The solver uses 10 velocity and 5 position iterations.
    world->Step(phaseTimer == 0.0f ? dt : dt * 0.01f, 10, 5);
    world->ClearForces();

    // Sticks are read after the world step, so the motors set below use them but act only in the
    // next step.
    _UpdateSticks(0);
    _UpdateSticks(1);

    if (!anchor[0] || !anchor[1]) return;

    UpdateSlide(0);
    UpdateSlide(1);
    UpdateSwing(0);
    UpdateSwing(1);

    // The bats' segment joints pull back towards straight.
    for (int j = 0; j < kSegments - 1; ++j) {
        for (int p = 0; p < kPlayers; ++p) {
            b2RevoluteJoint* joint = segmentJoint[p][j];
            // Each link acts as a damped spring. A link bent 0.1 rad at rest gives u = 0.05, so
            // its motor runs at -3.2 rad/s with at most 75 N·m; the pull grows with the bend.
            float u = joint->GetJointAngle() * 0.5f + joint->GetJointSpeed() * 0.015f;
            joint->SetMaxMotorTorque(std::fabs(u) * 1500.0f);
            joint->SetMotorSpeed(-u * 64.0f);
        }
    }

    // Spin curves the ball's path.
    b2Vec2 v = ball->GetLinearVelocity();
    float spin = ball->GetAngularVelocity();
    // The force is the velocity turned a quarter turn anticlockwise, times 0.03 and the spin, so a
    // ball spinning anticlockwise curves to its left.
    ball->ApplyForce(0.03f * spin * b2Vec2(-v.y, v.x), ball->GetWorldCenter(), true);

    // During play the ball never slows below a minimum horizontal speed.
    if (phaseTimer == 0.0f && serveTimer == 0.0f && std::fabs(v.x) < kMinimumBallSpeed) {
        // Applies only in play (both timers 0) and only to horizontal speed; e.g. vx = -5 gives a
        // push of -4.375 this step. A ball with vx exactly 0 is pushed to the right.
        float push = kMinimumBallSpeed - std::fabs(v.x);
        if (v.x < 0.0f) push = -push;
        ball->ApplyForce(b2Vec2(push, 0.0f), ball->GetWorldCenter(), true);
    }

    // Runs during hit-stop and slow motion too, so every step of a frame fills its own trail slot.
    DrawSubframe(n);
}

void PlayState::UpdateSlide(int p) {
    float w = mousePrimary[1] ? 0.2f : 0.0f;
    float& desired = p == 0 ? desiredPosition1 : desiredPosition2;
    if (p == 0) {
        if (controls.ButtonHeld(kKeyboardController, kButtonUp)) {
            w += 0.2f;
        } else if (controls.ButtonHeld(kKeyboardController, kButtonDown)) {
            w -= 0.2f;
        }
        w += mouseMotion[2];
    } else {
        if (controls.ButtonHeld(kKeyboardController, kButtonLeft)) {
            w += 0.2f;
        } else if (controls.ButtonHeld(kKeyboardController, kButtonRight)) {
            w -= 0.2f;
        }
        w += mouseMotion[3];
    }
    desired += w;
    // In stick mode the stick overwrites the keyboard and mouse target. For player 0, a stick at y
    // = 1 gives (64 - 540) / 64 = -7.4375, and y = -1 gives 9.4375, the clamp limit.
    if (mouseLast <= 0.0f) {
        // Stick mode: the stick's full throw spans +-540 pixels, and the anchor
        // sits one metre above (player 0) or below (player 1) the stick's point.
        float offset = p == 0 ? 64.0f : -64.0f;
        desired = (offset - 540.0f * leftStick[p].y) / 64.0f;
    }
    desired = std::max(-kDesiredLimit, std::min(kDesiredLimit, desired));

    // A PD controller on height: 0.95 of the error, damped by 0.15 of the vertical speed. The
    // force limit scales with the error, so a bat at its target gets no motor force.
    float e = (anchor[p]->GetPosition().y - desired) * 0.95f - anchor[p]->GetLinearVelocity().y * 0.15f;
    if (p == 1) e += w;
    slideJoint[p]->SetMaxMotorForce(std::fabs(e) * Assets::batForce);
    slideJoint[p]->SetMotorSpeed(e * Assets::batSpeedFactor);
}

void PlayState::UpdateSwing(int p) {
    b2Vec2 s1 = segment[p][0]->GetPosition();
    b2Vec2 s4 = segment[p][kSegments - 1]->GetPosition();
    float side = p == 0 ? -1.0f : 1.0f;
    // A bat in its rest pose gives theta 0: player 0's hangs straight down and player 1's stands
    // straight up. That matches the aim of a centred stick.
    float theta = std::atan2(-(s4.y - s1.y), s4.x - s1.x) + side * kPi * 0.5f;
    float omega = swingJoint[p]->GetJointSpeed();

    const Stick& r = rightStick[p];
    float length = std::sqrt(r.x * r.x + r.y * r.y);
    float strength, aim, rate;
    // By stick length: 1 or more aims at full strength; above 0.3 aims with strength equal to the
    // length; above 0.2 straightens with that strength; otherwise a weak straightening at 0.2.
    // Straightening keeps 0.2 of the old target per step, aiming keeps 0.5.
    if (length >= 1.0f) {
        strength = 1.0f;
        aim = std::atan2(r.y, r.x) + side * kPi * 0.5f;
        rate = 0.5f;
    } else if (length > 0.3f) {
        strength = length;
        aim = std::atan2(r.y, r.x) + side * kPi * 0.5f;
        rate = 0.5f;
    } else if (length > 0.2f) {
        strength = length;
        aim = 0.0f;
        rate = 0.2f;
    } else {
        strength = 0.2f;
        aim = 0.0f;
        rate = 0.2f;
    }
    swingTarget[p] = _LerpAngle(aim, swingTarget[p], rate);

    // d is theta minus the target, brought into (-pi, pi]; e.g. theta 0.1 and target 6.2 give
    // -6.1, which wraps to 0.183.
    float d = Wrap(Wrap(theta) - Wrap(swingTarget[p]));
    if (d > kPi) d -= kTwoPi;

    if (mouseLast <= 0.0f) {
        float u = (d * 0.4f - omega * 0.03f) * strength;
        float torque = std::fabs(u) * Assets::batTorque;
        // Quadrupled whenever strength is 0.3 or less, which covers every stick within 0.3 of
        // centre. The bat then returns firmly to its rest pose.
        if (strength <= 0.3f) torque *= 4.0f;
        swingJoint[p]->SetMaxMotorTorque(torque);
        swingJoint[p]->SetMotorSpeed(u * Assets::batSwingSpeedFactor);
    } else {
        // In mouse mode, the motion on channel 0 or 1 drives the swing motor directly and its size
        // sets the torque. A still mouse gives zero torque and lets the bat swing freely.
        float h = mouseMotion[p == 0 ? 0 : 1];
        swingJoint[p]->SetMaxMotorTorque(std::fabs(h) * Assets::batTorque);
        swingJoint[p]->SetMotorSpeed(h * Assets::batSwingSpeedFactor);
    }
}

// The result is a + (b - a) t, so t = 0 gives a and t = 1 gives b. When a and b lie more than pi
// apart, the path goes through 0; e.g. a = 6.1, b = 0.1, t = 0.5 gives 6.1 + 0.283 × 0.5 = 6.2415.
float PlayState::_LerpAngle(float a, float b, float t) {
    float r;
    if (std::fabs(b - a) <= kPi) {
        r = a + (b - a) * t;
    } else if (b > a) {
        r = (a + kTwoPi) + (b - a - kTwoPi) * t;
    } else {
        r = a + (b + kTwoPi - a) * t;
    }
    if (r > kTwoPi || r < 0.0f) return std::fmod(r, kTwoPi);
    return r;
}

void PlayState::_UpdateSticks(int p) {
    // A player without a pad gets centred sticks every step, which UpdateSwing treats as the weak
    // straightening zone.
    if (controller[p] == -1) {
        leftStick[p] = Stick();
        rightStick[p] = Stick();
        return;
    }
    leftStick[p] = controls.LeftStick(controller[p]);
    rightStick[p] = controls.RightStick(controller[p]);
}

// ---------------------------------------------------------------------------
// Serving, scoring and the match

void PlayState::_Serve() {
    float speed;
    // A match's first serve is a gentle 5. Later serves scale brisvel::rand() by 1/32767 to t and
    // mix 6 to 14, e.g. t = 0.5 gives 10. The value is an impulse, so 5 starts the 0.785 kg ball
    // at about 6.4 m/s.
    if (score[0] == 0 && score[1] == 0) {
        speed = 5.0f;
    } else {
        float t = float(brisvel::rand()) / 32767.0f;
        speed = (1.0f - t) * 6.0f + t * 14.0f;
    }
    // With servingSide true the ball goes left, towards player 0.
    if (servingSide) speed = -speed;
    // Only a dynamic ball takes the impulse; the sound and the end of the serve timer follow
    // either way.
    if (ball && ball->GetType() == b2_dynamicBody) {
        ball->SetAwake(true);
        ball->ApplyLinearImpulse(b2Vec2(speed, 0.0f), ball->GetWorldCenter(), true);
    }
    feedback.PlaySound(kSoundServe, 0.5f, 0.0f, 1.0f);
    serveTimer = 0.0f;
}

void PlayState::_ScorePoint(int p) {
    punchTime += 2.0f;
    // The next serve goes towards the player who just scored.
    servingSide = p == 0;
    // punchTime gains 2 per point and drains 2 ms per step, so points close together push it past
    // 5 and skip the hit-stop.
    if (punchTime < 5.0f) punchFrames = 7;
    feedback.PlaySound(kSoundScore, 0.4f, 0.0f, 1.0f);
    score[p] += 1;
    for (int q = 0; q < kPlayers; ++q) RumbleBump(q, 0.3f, 0.05f);
    if (score[0] > 9 || score[1] > 9) {
        // The first to ten points wins; the match restarts after the end phase.
        phaseTimer = 1.0f;
        // The same settings Reset applies. The -1 keeps the serve timer idle until _Reset sets
        // 0.99.
        serveTimer = -1.0f;
        feedback.PlaySound(kSoundTheme, 0.8f, 0.0f, 1.0f);
        flash = 0.0f;
        swingTarget[0] = swingTarget[1] = 0.0f;
    } else {
        flash = 0.6f;
        serveTimer = 0.2f;
    }
    // After a normal point the bodies are rebuilt at the next step. At the end of a match the
    // rebuild waits for _Reset.
    respawnPending = true;
    pendingPoint = -1;
}

// Adds the same 2 s that a point adds and returns the total.
float PlayState::_PunchTime() {
    punchTime += 2.0f;
    return punchTime;
}

void PlayState::Reset() {
    // Starts the same end phase a winning point does, leaving the scores as they are. Respawns
    // wait while phaseTimer is above 0.
    phaseTimer = 1.0f;
    serveTimer = -1.0f;
    feedback.PlaySound(kSoundTheme, 0.8f, 0.0f, 1.0f);
    respawnPending = true;
    flash = 0.0f;
    swingTarget[0] = swingTarget[1] = 0.0f;
}

void PlayState::_Reset() {
    // Called when the end phase runs out. With phaseTimer 0 and respawnPending still set, the next
    // step rebuilds the bodies.
    phaseTimer = 0.0f;
    score[0] = score[1] = 0;
    inputSeen = false;
    serveTimer = 0.99f;
    for (int p = 0; p < kPlayers; ++p) {
        // Zeroed rumble lets UpdateRumble silence the pads on the next drawn frame.
        rumbleDuration[p] = 0.0f;
        rumbleIntensity[p] = 0.0f;
        leftStick[p] = Stick();
        rightStick[p] = Stick();
    }
    // This flash fades back to 0 over 1 s of play steps.
    flash = 1.0f;
    servingSide = (brisvel::rand() & 1) != 0;
}

void PlayState::LoadComplete() { feedback.PlaySound(kSoundTheme, 0.8f, 0.0f, 1.0f); }

// ---------------------------------------------------------------------------
// Rumble

void PlayState::RumbleBump(int p, float a, float b) {
    // Strength adds up to at most 1; duration adds without a cap.
    rumbleIntensity[p] = std::min(1.0f, rumbleIntensity[p] + a);
    rumbleDuration[p] += b;
}

void PlayState::_UpdateVibration(int p, float low, float high) {
    if (controller[p] >= 0) feedback.Vibrate(controller[p], low, high);
}

void PlayState::UpdateRumble() {
    for (int p = 0; p < kPlayers; ++p) {
        // Per drawn frame, the duration loses 0.012525 s and strength scales by 0.98, never below
        // 0.1. E.g. 0.8 becomes 0.784, driving the low motor at 0.284 and the high at 0.784.
        rumbleDuration[p] -= 0.012525f;
        rumbleIntensity[p] = std::max(0.1f, 0.98f * rumbleIntensity[p]);
        if (rumbleDuration[p] <= 0.0f) {
            rumbleDuration[p] = 0.0f;
            _UpdateVibration(p, 0.0f, 0.0f);
        } else {
            _UpdateVibration(p, std::max(0.0f, rumbleIntensity[p] - 0.5f), rumbleIntensity[p]);
        }
    }
}

// ---------------------------------------------------------------------------
// Gathering what the frame draws

brisvel::Color32 PlayState::SubframeColor(int k, int n) {
    // Alpha is 511 / n kept to 8 bits: 255 for n = 1 or 2, 170 for 3 and 63 for 8. With n = 1, n /
    // 2 is 0, so the single step is blue.
    if (n < 1) n = 1;
    brisvel::Color32 alpha = brisvel::Color32(511 / n) & 0xFF;
    // The colour constants stay below bit 24, so adding the shifted alpha equals a bitwise or.
    return (alpha << 24) + (k < n / 2 ? 0xFF8000u : 0x0080FFu);
}

void PlayState::ReleaseFrame() {
    batVertices.clear();
    batVertices.shrink_to_fit();
    batIndices.clear();
    batIndices.shrink_to_fit();
    ballTrail.clear();
    ballTrail.shrink_to_fit();
    gathering = false;
    subframe = 0;
}

// batTexCoords are left as they were (the whole texture, or what SetBatTexCoords set) when there
// is no sheet, frame, record or size.
void PlayState::TakeBatTexCoords() {
    batFrameReady = false;
    if (!sprites) return;
    const SpriteFrame* frame = sprites->GetSpriteFrame("bat");
    brisvel::Vector2 size = TextureDraw::TextureSize(frame);
    if (!frame || !frame->record || !(size.x > 0.0f) || !(size.y > 0.0f)) return;
    const SpriteRecord* r = frame->record;
    BatTexCoords uv;
    // Example: a 64 by 256 record at (128, 0) in a 512 by 512 texture gives su 0.25, sv 0, du
    // 0.125 and dv 0.5.
    uv.su = float(r->x) / size.x;
    uv.sv = float(r->y) / size.y;
    uv.du = float(r->x + r->width) / size.x - uv.su;
    uv.dv = float(r->y + r->height) / size.y - uv.sv;
    batTexCoords = uv;
    batFrameReady = true;
}

void PlayState::DrawSubframe(int n) {
    // The camera's shake draws its random numbers at every step, drawn or not.
    camera->Transform();

    if (gathering) {
        ++subframe;
    } else {
        // The frame's first step: room for every step of the frame. Steps of
        // frames that were never drawn keep appending to the same records.
        int steps = std::max(n, 1);
        // Each bat and step takes 10 vertices and 8 triangles, hence 2 × 10 and 2 × 8 × 3 per
        // step. The trail gets exactly one slot per step.
        batVertices.reserve(size_t(steps) * 2 * 10);
        batIndices.reserve(size_t(steps) * 2 * 8 * 3);
        ballTrail.assign(size_t(steps), TrailRecord{-10.0f, 0.0f, 0.0f, 0.0f});
        subframe = 0;
        gathering = true;
        TakeBatTexCoords();
    }

    // While a rebuild is pending, including the whole end phase, a step adds nothing and the trail
    // keeps its placeholder records.
    if (respawnPending) return;

    brisvel::Color32 color = SubframeColor(subframe, n);
    // Later steps of a frame sit slightly further along z: 0.5 for the first, 0.57 for the eighth.
    float z = 0.5f + 0.01f * float(subframe);
    for (int p = 0; p < kPlayers; ++p) {
        if (!anchor[p]) continue;
        // A bat is dropped when its 10 vertices would push an index past 65535, the largest 16-bit
        // index.
        if (batVertices.size() + 10 > kMaxBatVertices) break;
        // Rows from the bat's lower end to its upper end: the segment each lies in
        // and its height in that segment's frame.
        b2Body* rowBody[5];
        float rowY[5];
        if (p == 0) {
            b2Body* const order[5] = {segment[0][3], segment[0][3], segment[0][2], segment[0][1], segment[0][0]};
            const float ys[5] = {-kBatEndReach, 0.5f, 0.5f, 0.5f, kBatEndReach};
            for (int r = 0; r < 5; ++r) rowBody[r] = order[r], rowY[r] = ys[r];
        } else {
            b2Body* const order[5] = {segment[1][0], segment[1][1], segment[1][2], segment[1][3], segment[1][3]};
            const float ys[5] = {-kBatEndReach, -0.5f, -0.5f, -0.5f, kBatEndReach};
            for (int r = 0; r < 5; ++r) rowBody[r] = order[r], rowY[r] = ys[r];
        }
        // Vertices form two columns of five: left side at first to first + 4, right side at first
        // + 5 to first + 9. Texture u runs from su to su + du across the bat; v rises in quarter
        // steps along it.
        size_t first = batVertices.size();
        for (int side = 0; side < 2; ++side) {
            float localX = side == 0 ? -kBatHalfWidth : kBatHalfWidth;
            for (int r = 0; r < 5; ++r) {
                b2Vec2 w = rowBody[r]->GetWorldPoint(b2Vec2(localX, rowY[r]));
                BatVertex vtx;
                vtx.x = w.x;
                vtx.y = w.y;
                vtx.z = z;
                vtx.color = color;
                vtx.u = batTexCoords.su + batTexCoords.du * float(side);
                vtx.v = batTexCoords.sv + float(r) * batTexCoords.dv / 4.0f;
                batVertices.push_back(vtx);
            }
        }
        // Quad r joins rows r and r + 1: left r is b, left r + 1 is b + 1, right r is b + 5 and
        // right r + 1 is b + 6. The quad is split into two triangles sharing b + 1 and b + 5.
        for (int r = 0; r < 4; ++r) {
            brisvel::u16 b = brisvel::u16(first + size_t(r));
            const brisvel::u16 tri[6] = {brisvel::u16(b + 1), b, brisvel::u16(b + 5),
                                         brisvel::u16(b + 6), brisvel::u16(b + 1), brisvel::u16(b + 5)};
            batIndices.insert(batIndices.end(), tri, tri + 6);
        }
    }

    // Each step writes only its own slot; steps beyond the count the frame planned for are not
    // recorded.
    if (ball && size_t(subframe) < ballTrail.size()) {
        // The ball throbs while a countdown runs and rests at about 1.118 in play.
        float t = std::fabs(phaseTimer);
        // The serve timer drives the throb while it is at least |phaseTimer|; otherwise the phase
        // timer does. The cosine's argument grows as exp(c), so the throb is fastest early in a
        // countdown and slows as it nears 0.
        float s = serveTimer;
        float a, c;
        if (t <= s) {
            a = 0.5f * std::exp(4.0f * std::fabs(s) - 4.0f) + 1.2f;
            c = 4.0f * std::fabs(s) - 3.0f;
        } else {
            a = 0.5f * std::exp(t - 1.0f) + 1.0f;
            c = t - 1.0f;
        }
        float scale = std::fabs(std::cos(std::exp(c) * 2.5f * kPi) * a);
        b2Vec2 pos = ball->GetPosition();
        ballTrail[size_t(subframe)] = TrailRecord{pos.x, pos.y, ball->GetAngle(), scale};
    }
}

}  // namespace Zonq
