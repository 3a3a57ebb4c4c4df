/*
 * A player is a fixed-rotation Box2D body made of a two-piece hull, a foot sensor, a movable
 * kicking foot and an impale sensor, gripping a Pole through two motorised revolute joints.
 * Respawn builds the body first, then creates or joins a pole, attaches the grips and ghosts the
 * player. Update then runs once per step: it reads the sticks, lets go on request, drives the walk
 * and slide loops, picks animations and steers the grip motors toward the right stick. Land and
 * LiftOff count foot contacts, so only the first and the last contact change state. A shared pole
 * is deleted only by its owner, which tells its partner to forget it.
 */
#include "games/Skelvanti/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Input.h"
#include "SpriteSheet.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Pole.h"
#include "games/Skelvanti/Scenery.h"

namespace Skelvanti {

const float Player::_hitBoxWidth = 48.0f;
const float Player::_hitBoxHeight = 100.0f;
const float Player::_density = 1.1f;
const float Player::_restitution = 0.0f;
const float Player::_friction = 0.8f;
// Stick threshold: walking, the walk loop and pole swinging ignore any deflection at or under 0.2.
const float Player::_deadZone = 0.2f;
const float Player::hullDensity = 0.72368425f;

// Each table lists sheet frames, their count, a rate and a flag that only the walk sets. Every
// full kick ends on frame 11, the frame poleIdleAnim shows, and each _hold table is its kick
// without the recovery frames.
const AnimationData Player::walkAnim = {{0, 1, 2, 3, 4, 5, 6, 7}, 8, 30.0f, true};
const AnimationData Player::idleAnim = {{16}, 1, 0.0f, false};
const AnimationData Player::poleIdleAnim = {{11}, 1, 0.0f, false};
const AnimationData Player::turnAnim = {{9, 8, 16}, 3, 15.0f, false};
const AnimationData Player::liftoffAnim = {{10, 11}, 2, 15.0f, false};
const AnimationData Player::landingAnim = {{12, 13, 14, 15, 16}, 5, 15.0f, false};
const AnimationData Player::fallingAnim = {{17, 18, 19, 20}, 4, 15.0f, false};
const AnimationData Player::fellAnim = {{21, 22, 23}, 3, 10.0f, false};
const AnimationData Player::kickAnimE = {{36, 37, 38, 39, 39, 39, 38, 11}, 8, 30.0f, false};
const AnimationData Player::kickAnimNE = {{36, 37, 38, 30, 30, 30, 38, 11}, 8, 30.0f, false};
const AnimationData Player::kickAnimSE = {{36, 37, 38, 31, 31, 31, 38, 11}, 8, 30.0f, false};
const AnimationData Player::kickAnimW = {{24, 25, 26, 27, 27, 27, 26, 11}, 8, 30.0f, false};
const AnimationData Player::kickAnimNW = {{24, 25, 26, 28, 28, 28, 26, 11}, 8, 30.0f, false};
const AnimationData Player::kickAnimSW = {{24, 25, 26, 29, 29, 29, 26, 11}, 8, 30.0f, false};
const AnimationData Player::kickAnimS = {{32, 33, 34, 35, 11}, 5, 30.0f, false};
const AnimationData Player::kickAnimE_hold = {{36, 37, 38, 39, 39, 39}, 6, 30.0f, false};
const AnimationData Player::kickAnimNE_hold = {{36, 37, 38, 30, 30, 30}, 6, 30.0f, false};
const AnimationData Player::kickAnimSE_hold = {{36, 37, 38, 31, 31, 31}, 6, 30.0f, false};
const AnimationData Player::kickAnimW_hold = {{24, 25, 26, 27, 27, 27}, 6, 30.0f, false};
const AnimationData Player::kickAnimNW_hold = {{24, 25, 26, 28, 28, 28}, 6, 30.0f, false};
const AnimationData Player::kickAnimSW_hold = {{24, 25, 26, 29, 29, 29}, 6, 30.0f, false};
const AnimationData Player::smashAnimData = {{0, 1, 1, 2, 2, 3, 3, 3}, 8, 30.0f, false};

namespace {

const float kPi = 3.14159265f;

const int32_t& PlayerTag(int index) {
    switch (index) {
        case 0: return Assets::BODY_PLAYER1;
        case 1: return Assets::BODY_PLAYER2;
        case 2: return Assets::BODY_PLAYER3;
        case 3: return Assets::BODY_PLAYER4;
        default: return Assets::BODY_NONE;
    }
}

b2Filter MakeFilter(uint16 category, uint16 mask) {
    b2Filter f;
    f.categoryBits = category;
    f.maskBits = mask;
    f.groupIndex = 0;
    return f;
}

// Box2D lets two fixtures touch only if each one's category bits meet the other's mask, so a
// ghosted or let-go fixture meets only fixtures in category 0x0001 whose mask includes its own
// bit.
const b2Filter kGhostFilter = MakeFilter(0x0100, 0x0001);
const b2Filter kLetGoFilter = MakeFilter(0x0080, 0x0001);

// Converts pixels to world units by dividing both coordinates by Assets::ratio.
b2Vec2 Px(float x, float y) { return b2Vec2(x / Assets::ratio, y / Assets::ratio); }

}  // namespace

// Teams 0 and 1 get categories 0x0002 and 0x0004, each with its own mask; any other team value
// collides with everything.
b2Filter Player::BodyFilter(int team) {
    if (team == 0) return MakeFilter(0x0002, 0xFE35);
    if (team == 1) return MakeFilter(0x0004, 0xFE2B);
    return MakeFilter(0x0001, 0xFFFF);
}

// The kicking foot uses the same category as the team's body but a different mask.
b2Filter Player::KickFilter(int team) {
    if (team == 0) return MakeFilter(0x0002, 0xFE24);
    if (team == 1) return MakeFilter(0x0004, 0xFE22);
    return MakeFilter(0x0001, 0xFFFF);
}

// sessionIndex is clamped to 0..3 before it selects the session player and controller, so 5 picks
// session player 3. partnerIndex pairs 0 with 2 and 1 with 3. Each construction reseeds brisvel's
// random generator from the high-resolution timer.
Player::Player(b2World* world_, int sessionIndex, int index_, int team_, int, SpriteSheet* sheet_, Dust* dust_)
    : stats(new Stats(index_)), world(world_), sheet(sheet_), dust(dust_), team(team_), index(index_),
      partnerIndex((index_ + 2) % 4) {
    int s = std::max(0, std::min(3, sessionIndex));
    session = Common::Session::Get()->players[s];
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
    controllerNum = Common::Input::GetControllerNum(s);
    sessionController = session.controller;
    ghostTimer = -1.0f;
    _MakeSounds();
    _LoadSheets();
}

// The body goes first; the pole is then deleted only if this player owns it.
Player::~Player() {
    if (world && body) {
        // The grip joints go with the body.
        world->DestroyBody(body);
        body = nullptr;
    }
    _DestroyOwnPole();
    pole = nullptr;
}

// The fields are cleared before the delete, and the partner is told through ForgetPole, so neither
// player keeps a pointer to the deleted pole; a borrowed pole is only dropped.
void Player::_DestroyOwnPole() {
    if (!pole) return;
    if (ownsPole) {
        Pole* gone = pole;
        pole = nullptr;
        ownsPole = false;
        if (partner) partner->ForgetPole(gone);
        delete gone;
    } else {
        pole = nullptr;
    }
}

// Does nothing unless gone is the pole this player borrows; the grip pointers are only nulled, not
// destroyed.
void Player::ForgetPole(Pole* gone) {
    if (pole != gone || ownsPole) return;
    pole = nullptr;
    grip1 = grip2 = nullptr;
}

// Nulls whichever grip matches a joint destroyed elsewhere, so _DestroyGripJoints never destroys
// that joint a second time.
void Player::JointGone(b2Joint* joint) {
    if (joint == grip1) grip1 = nullptr;
    if (joint == grip2) grip2 = nullptr;
}

b2Body* Player::GetHammer() const { return pole ? pole->Hammer() : nullptr; }

// Resets the per-life state and rebuilds the body from scratch after destroying any old one; the
// body origin sits 50 px less in y than the given point.
void Player::SpawnPlayerBody(float x, float y) {
    footContacts = poleContacts = 0;
    alive = true;
    boostStrength = boostTime = 0.0f;
    bodyLive = true;
    ghost = false;
    onPole = true;
    fade = -1.0f;
    onGround = true;
    addFlare = footIdle = kicking = false;
    active = true;
    ballCollisionTimer = 0.0f;
    rumbleTime = rumbleStrength = 0.0f;
    bendVolume = 0.0f;
    groundNormal.Set(0.0f, -1.0f);
    // poleLeft starts true for every team except 0.
    poleLeft = team != 0;

    if (body) world->DestroyBody(body);
    body = nullptr;
    hull[0] = hull[1] = kickingFoot = footSensor = impaleSensor = nullptr;

    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = Px(x, y - 50.0f);
    bd.angle = 0.0f;
    bd.fixedRotation = true;
    bd.linearDamping = Assets::linearDamping;
    bd.angularDamping = 0.0f;
    bd.allowSleep = true;
    bd.awake = true;
    bd.bullet = false;
    bd.enabled = true;
    bd.userData.pointer = Assets::TagData(PlayerTag(index));
    body = world->CreateBody(&bd);

    const b2Filter bodyFilter = BodyFilter(team);
    b2FixtureDef fd;
    fd.friction = _friction;
    fd.restitution = 0.0f;
    fd.density = hullDensity;
    fd.filter = bodyFilter;

    // The hull: a box from the head down to where the rounded bottom starts,
    // and the rounded bottom as a second convex piece (a polygon holds at
    // most eight vertices).
    b2PolygonShape box;
    // Half extents 16 by 40 px around (0, -12): the box spans y -52 to 28, where the cap takes
    // over.
    box.SetAsBox(16.0f / Assets::ratio, 40.0f / Assets::ratio, Px(0.0f, -12.0f), 0.0f);
    fd.shape = &box;
    hull[0] = body->CreateFixture(&fd);
    // Seven points on an arc of radius about 16 px around (0, 28), running from the box's right
    // corner to its left and closing the hull at y 43.8.
    const b2Vec2 cap[7] = {Px(16, 28),      Px(13.857f, 35.904f),  Px(8, 41.69f),  Px(0, 43.808f),
                           Px(-8, 41.69f),  Px(-13.857f, 35.904f), Px(-16, 28)};
    b2PolygonShape capShape;
    capShape.Set(cap, 7);
    fd.shape = &capShape;
    hull[1] = body->CreateFixture(&fd);

    // A sensor circle of radius 16 px at y 50, just past the cap's 43.8, tagged FIXTURE_SENSOR so
    // the foot can be told apart from the hull.
    b2CircleShape foot;
    foot.m_radius = 16.0f / Assets::ratio;
    foot.m_p = Px(0.0f, 50.0f);
    b2FixtureDef sd;
    sd.shape = &foot;
    sd.friction = 0.8f;
    sd.density = 0.55f;
    sd.isSensor = true;
    sd.userData.pointer = Assets::TagData(Assets::FIXTURE_SENSOR);
    sd.filter = bodyFilter;
    footSensor = body->CreateFixture(&sd);

    // A solid circle at the body origin; _FootBoxTo moves its centre and _OffPole destroys it.
    b2CircleShape kick;
    kick.m_radius = 16.0f / Assets::ratio;
    kick.m_p.SetZero();
    b2FixtureDef kd;
    kd.shape = &kick;
    kd.friction = 0.8f;
    kd.restitution = 0.5f;
    kd.density = 0.1375f;
    kd.filter = KickFilter(team);
    kickingFoot = body->CreateFixture(&kd);

    // A 4 by 40 px sensor strip centred at y -10 inside the hull, tagged FIXTURE_IMPALE.
    b2PolygonShape impale;
    impale.SetAsBox(2.0f / Assets::ratio, 20.0f / Assets::ratio, Px(0.0f, -10.0f), 0.0f);
    b2FixtureDef id;
    id.shape = &impale;
    id.friction = 0.8f;
    id.density = 0.001f;
    id.isSensor = true;
    id.userData.pointer = Assets::TagData(Assets::FIXTURE_IMPALE);
    id.filter = bodyFilter;
    impaleSensor = body->CreateFixture(&id);

    bodyAnimation = Animation();
    smashAnimation = Animation();
    bodyAnimation.Play(&walkAnim);
}

// Two motorised revolute joints tie the body to the pole: segments 0 and 2 at the near end, or 9
// and 7 at the far end, both anchored at the body's x and at the height of segment 1 or 8. Each
// segment's anchor is shifted 20 px (near) or 10 px (far) along that segment's own x. The motors
// start at speed 0 with torque poleSwingTorque, holding the pole still until _SwingPole sets them.
void Player::_CreateGripJoints(bool farEnd) {
    if (!pole || !body) return;
    b2Body* a = pole->Segment(farEnd ? 9 : 0);
    b2Body* b = pole->Segment(farEnd ? 7 : 2);
    b2Vec2 grip(body->GetPosition().x, pole->Segment(farEnd ? 8 : 1)->GetPosition().y);
    b2Vec2 shift(farEnd ? -10.0f / Assets::ratio : -20.0f / Assets::ratio, 0.0f);
    b2RevoluteJoint** out[2] = {&grip1, &grip2};
    b2Body* segs[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        b2RevoluteJointDef jd;
        jd.bodyA = body;
        jd.bodyB = segs[i];
        jd.localAnchorA = body->GetLocalPoint(grip);
        jd.localAnchorB = segs[i]->GetLocalPoint(grip) + shift;
        // Team 1's pole is created at angle pi, so its joints take pi as their rest angle.
        jd.referenceAngle = team == 0 ? 0.0f : kPi;
        jd.collideConnected = false;
        jd.enableLimit = false;
        jd.enableMotor = true;
        jd.motorSpeed = 0.0f;
        jd.maxMotorTorque = Assets::poleSwingTorque;
        // Each grip joint carries this player as its user data.
        jd.userData.pointer = reinterpret_cast<uintptr_t>(this);
        *out[i] = static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));
    }
}

void Player::_DestroyGripJoints() {
    if (grip1) world->DestroyJoint(grip1);
    if (grip2) world->DestroyJoint(grip2);
    grip1 = grip2 = nullptr;
}

// Called once the body and grips exist. With footContacts at 0, LiftOff runs its full take-off
// path, so the player starts airborne with the liftoff animation playing.
void Player::_AfterRespawn() {
    mayPlayLandSound = false;
    mayPlayHammerSound = true;
    mayPlayDeathSound = true;
    LiftOff(false);
    letGoRequest = unshareRequest = false;
    standingOnPole = false;
    addFlare = false;
    // Every respawn resets the run speed to 2100/64.
    runSpeed = 2100.0f / 64.0f;
    tapGate = tauntCooldown = fartTime = smashAlpha = walkVolume = 0.0f;
    for (float& e : elbows) e = 0.0f;
}

// Order matters: the new body must exist before the pole is placed at its position, converted back
// with 64 and 24 px less in y, and before the grips are made. The player owns this pole, holds its
// near end and is ghosted for 0.3 s.
void Player::Respawn(float x, float y, bool hammer, float length, bool shared, bool shortPole_) {
    SpawnPlayerBody(x, y);
    _DestroyOwnPole();
    sharingPole = shared;
    onFarEnd = false;
    shortPole = shortPole_;
    pole = new Pole(64.0f * body->GetPosition().x, 64.0f * body->GetPosition().y - 24.0f, world, team, index,
                    team == 0 ? 0.0f : kPi, sheet, hammer, length, shared, shortPole_);
    ownsPole = true;
    _CreateGripJoints(false);
    _AfterRespawn();
    SetGhost(true, 0.3f);
}

// Joins a pole another player owns: the grips go on the far end and there is no ownership, hammer
// or length of its own. Any pole this player owned is deleted first, and unlike the other overload
// this one sets no ghost.
void Player::Respawn(float x, float y, bool, Pole* shared) {
    SpawnPlayerBody(x, y);
    _DestroyOwnPole();
    pole = shared;
    ownsPole = false;
    sharingPole = true;
    onFarEnd = true;
    shortPole = false;
    _CreateGripJoints(true);
    walkVolume = 0.0f;
    _AfterRespawn();
}

void Player::_RefilterContacts() {
    // Box2D filters a body's contacts again whenever one of its fixtures gets
    // new filter data; the bodies whose filters changed are refiltered here
    // once more so that contacts made earlier in this step follow too.
    if (body)
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

// Turning on puts every body fixture and every pole segment fixture, a shared pole's included, on
// the ghost filter. Turning off restores each fixture by role: the kicking foot gets the kick
// filter and the rest the body filter, while each pole segment gets a tag and a SegmentFilter
// whose end flag marks the gripped segments. Only turning off raises justUnghosted.
void Player::SetGhost(bool on, float time) {
    ghostTimer = time;
    ghost = on;
    if (!body) return;
    if (on) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(kGhostFilter);
        if (pole)
            for (int i = 0; i < Pole::kSegments; ++i)
                for (b2Fixture* f = pole->Segment(i)->GetFixtureList(); f; f = f->GetNext())
                    f->SetFilterData(kGhostFilter);
        justUnghosted = false;
        _RefilterContacts();
        return;
    }
    const b2Filter bodyFilter = BodyFilter(team);
    if (kickingFoot) kickingFoot->SetFilterData(KickFilter(team));
    for (b2Fixture* f : {footSensor, impaleSensor, hull[0], hull[1]})
        if (f) f->SetFilterData(bodyFilter);
    if (pole) {
        const int32_t& own = PlayerTag(index);
        const int32_t& mate = PlayerTag(partnerIndex);
        for (int i = 0; i < Pole::kSegments; ++i) {
            const int32_t* tag = &Assets::BODY_POLE;
            bool end = false;
            // On a shared pole, segments 0-1 carry this player's tag and segments 8 and up the
            // partner's; a far-end grip marks only segment 9, and an ordinary owner marks 0-1.
            // Every other segment is BODY_POLE.
            if (sharingPole) {
                if (i <= 1) tag = &own, end = true;
                else if (i >= 8) tag = &mate, end = true;
            } else if (onFarEnd) {
                if (i == 9) tag = &own, end = true;
            } else if (i <= 1) {
                tag = &own, end = true;
            }
            b2Body* seg = pole->Segment(i);
            seg->GetUserData().pointer = Assets::TagData(*tag);
            for (b2Fixture* f = seg->GetFixtureList(); f; f = f->GetNext())
                f->SetFilterData(Pole::SegmentFilter(team, end));
        }
    }
    justUnghosted = true;
}

// The flag lasts one step, because it is cleared here before the countdown can raise it again. The
// timer runs only while on the pole; 0.3 s at 1/60 ends after 18 steps.
void Player::UpdateGhostTimer(float dt) {
    justUnghosted = false;
    if (ghostTimer > 0.0f && onPole) {
        ghostTimer -= dt;
        if (ghostTimer <= 0.0f) SetGhost(false, -1.0f);
    }
}

// Clears mask bit 0x0020 while ballCollisionTimer runs and sets it otherwise, on the hull, the
// kicking foot and every pole segment fixture; sensors are left alone. Off the pole nothing
// changes.
void Player::_SetBallCollisionFilters() {
    if (!onPole || !body) return;
    bool ignore = ballCollisionTimer > 0.0f;
    auto apply = [ignore](b2Fixture* f) {
        if (!f) return;
        b2Filter filter = f->GetFilterData();
        if (ignore)
            filter.maskBits = uint16(filter.maskBits & ~0x0020);
        else
            filter.maskBits = uint16(filter.maskBits | 0x0020);
        f->SetFilterData(filter);
    };
    apply(hull[0]);
    apply(hull[1]);
    apply(kickingFoot);
    if (pole)
        for (int i = 0; i < Pole::kSegments; ++i)
            for (b2Fixture* f = pole->Segment(i)->GetFixtureList(); f; f = f->GetNext()) apply(f);
}

void Player::SetBallCollisions(bool on) {
    // Turning collisions off opens a 0.6 s window that Update counts down; turning them on ends
    // the window at once.
    ballCollisionTimer = on ? 0.0f : 0.6f;
    if (onPole) _SetBallCollisionFilters();
}

// A further foot contact only bumps the count. The first one plays the landing animation if the
// player was airborne, puts the foot back to rest and sets onGround. Any landing ends a
// ball-ignore window.
void Player::Land(bool onPole_) {
    kicking = false;
    standingOnPole = onPole_;
    if (footContacts > 0) {
        ballCollisionTimer = 0.0f;
        ++footContacts;
        if (onPole) _SetBallCollisionFilters();
        return;
    }
    footContacts = 0;
    if (onPole) {
        if (!onGround && bodyAnimation.GetData() != &landingAnim) bodyAnimation.Play(&landingAnim);
        _FootBoxTo(0.0f, 0.0f);
    }
    onGround = true;
    ++footContacts;
    ballCollisionTimer = 0.0f;
    if (onPole) _SetBallCollisionFilters();
}

// Only the last foot contact leaving counts as a take-off: it rearms the land sound and records a
// jump. On the pole it also clears onGround and plays a random bend loop if the pole is being
// touched. Off the pole, onGround is left as it is.
void Player::LiftOff(bool) {
    --footContacts;
    if (footContacts > 0) return;
    mayPlayLandSound = true;
    stats->AddJump();
    footContacts = 0;
    standingOnPole = false;
    if (onPole) {
        onGround = false;
        bodyAnimation.Play(&liftoffAnim);
        if (poleContacts > 0) {
            Persistent* bend = brisvel::rand() % 2 ? bendB.get() : bendA.get();
            if (bend) {
                bend->Stop();
                bend->Play();
            }
        }
    }
    footIdle = true;
}

// The hammer sound is rearmed only once no hammer contact is left, and the count never goes below
// 0.
void Player::HammerLiftoff() {
    --hammerContacts;
    if (hammerContacts < 1) {
        hammerContacts = 0;
        mayPlayHammerSound = true;
    }
}

void Player::PoleContactAdjust(int delta) {
    poleContacts += delta;
    if (poleContacts < 0) poleContacts = 0;
}

// With no manifold points the normal falls back to (0, -1); otherwise the manifold normal is
// flipped when needed so its y is never positive, the same vertical sense as the fallback.
void Player::UpdateNormal(b2Contact* contact) {
    if (!onPole || !contact) return;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    if (contact->GetManifold()->pointCount == 0) {
        groundNormal.Set(0.0f, -1.0f);
        return;
    }
    groundNormal = wm.normal;
    if (groundNormal.y > 0.0f) groundNormal = -groundNormal;
}

// An airborne player on the pole who touches a wall gets an impulse of 150 px in x toward the
// arena centre, -2.34 when at positive x.
void Player::WallCollision() {
    if (!onPole || onGround || !body || body->GetType() != b2_dynamicBody) return;
    body->SetAwake(true);
    float push = body->GetPosition().x >= 0.0f ? -150.0f / 64.0f : 150.0f / 64.0f;
    body->ApplyLinearImpulse(b2Vec2(push, 0.0f), body->GetWorldCenter(), true);
}

// Only makes a request: Update lets go on its next run, and a pole sharer also asks to split the
// shared pole.
void Player::OffPole() {
    letGoRequest = true;
    if (sharingPole) unshareRequest = true;
}

// The short ghost means SetGhost(false) runs 0.05 s later and retags the pole segments for a pole
// that is no longer shared.
void Player::UnsharePole() {
    sharingPole = false;
    SetGhost(true, 0.05f);
}

// Letting go brings a rumble, removes the grips, detaches the pole, puts every body fixture on the
// let-go filter, removes the kicking foot and makes the hull bouncier. A grounded player gets an
// impulse of -7 in y, the sense of the default ground normal. Contacts are refiltered last so they
// follow the new filters.
void Player::_OffPole() {
    rumbleStrength = std::min(1.0f, rumbleStrength + 0.9f);
    rumbleTime += 0.45f;
    onPole = false;
    _DestroyGripJoints();
    if (pole) pole->Detach(!sharingPole);
    if (!body) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(kLetGoFilter);
    if (kickingFoot) {
        kickingFoot->SetFilterData(MakeFilter(0x0080, 0x0000));
        body->DestroyFixture(kickingFoot);
        kickingFoot = nullptr;
    }
    for (b2Fixture* f : hull)
        if (f) f->SetRestitution(0.2f);
    // Contacts keep the restitution mixed when they began; the body's own
    // take the new one at once.
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->contact->ResetRestitution();
    if (onGround && body->GetType() == b2_dynamicBody) {
        body->SetAwake(true);
        body->ApplyLinearImpulse(b2Vec2(0.0f, -7.0f), body->GetWorldCenter(), true);
    }
    _RefilterContacts();
}

// Shifts in x only, keeping y and angle. The hammer always moves, but the segments move only when
// withPole is true.
void Player::Teleport(float dx, bool withPole) {
    auto move = [dx](b2Body* b) {
        if (b) b->SetTransform(b2Vec2(b->GetPosition().x + dx, b->GetPosition().y), b->GetAngle());
    };
    move(body);
    if (pole) {
        if (withPole)
            for (int i = 0; i < Pole::kSegments; ++i) move(pole->Segment(i));
        move(pole->Hammer());
    }
}

// ---------------------------------------------------------------------------
// Sounds

void Player::_MakeSounds() {
    // Tap and ball effects load for any team; the team sounds and loops below load only for teams
    // 0 and 1, with file number team + 1.
    const Common::Sound::Priority pr = Common::Sound::kPriorityNormal;
    char path[64];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(path, sizeof path, "skelvanti/Tap%d.ogg", i + 1);
        taps[i].reset(new Effect(path, pr));
    }
    for (int i = 0; i < 4; ++i) {
        std::snprintf(path, sizeof path, "skelvanti/Ball%d.ogg", i + 1);
        balls[i].reset(new Effect(path, pr));
    }
    if (team != 0 && team != 1) return;
    const int t = team + 1;
    auto effect = [&](const char* fmt) {
        std::snprintf(path, sizeof path, fmt, t);
        return std::unique_ptr<Effect>(new Effect(path, pr));
    };
    deathA = effect("skelvanti/Death%dA.ogg");
    deathB = effect("skelvanti/Death%dB.ogg");
    landHard = effect("skelvanti/Land%dHard.ogg");
    landSoft = effect("skelvanti/Land%dSoft.ogg");
    kickA = effect("skelvanti/Kick%dA.ogg");
    kickB = effect("skelvanti/Kick%dB.ogg");
    slide.reset(new Persistent("skelvanti/Slide.ogg", true, false, pr, false));
    // The set: 1 and 3 for the left team (index 0 or not), 2 and 4 for the right.
    const int set = team == 0 ? (index == 0 ? 1 : 3) : (index == 1 ? 2 : 4);
    // The snake option gives both bend loops the same rattle file.
    if (Assets::snake) {
        bendA.reset(new Persistent("skelvanti/Rattle.ogg", false, false, pr, false));
        bendB.reset(new Persistent("skelvanti/Rattle.ogg", false, false, pr, false));
    } else {
        std::snprintf(path, sizeof path, "skelvanti/Bend%dA.ogg", set);
        bendA.reset(new Persistent(path, false, false, pr, false));
        std::snprintf(path, sizeof path, "skelvanti/Bend%dB.ogg", set);
        bendB.reset(new Persistent(path, false, false, pr, false));
    }
    std::snprintf(path, sizeof path, "skelvanti/Hit%dA.ogg", set);
    hitA.reset(new Effect(path, pr));
    std::snprintf(path, sizeof path, "skelvanti/Hit%dB.ogg", set);
    hitB.reset(new Effect(path, pr));
    std::snprintf(path, sizeof path, "skelvanti/Walk%d.ogg", set);
    walk.reset(new Persistent(path, true, false, pr, false));
}

// A missing effect is skipped.
void Player::_PlayOne(Effect* e, float volume) {
    if (e) e->Play(volume, 0.0f, 1.0f);
}

// Both loops start silent here and keep playing; from then on only their volumes change.
void Player::LoadComplete() {
    walkVolume = slideVolume = 0.0f;
    if (walk) {
        walk->SetVolume(0.0f);
        walk->Play();
    }
    if (slide) {
        slide->SetVolume(0.0f);
        slide->Play();
    }
}

// Strengths add up to at most 1, while durations add without a cap.
void Player::RumbleBump(float strength, float time) {
    rumbleStrength = std::min(1.0f, rumbleStrength + strength);
    rumbleTime += time;
}

// Each call scales the strength by 0.95 but never below 0.1, and spends dt of the remaining time.
// While time lasts, the vibration is (s - 0.5 above 0.5, s), so s 0.8 gives (0.3, 0.8); it is zero
// when Assets::shouldRumble is off. Once time runs out, the vibration stops and the time resets to
// 0.
void Player::_Rumble(float dt) {
    const float t = rumbleTime - dt;
    float s = 0.95f * rumbleStrength;
    if (s <= 0.1f) s = 0.1f;
    rumbleStrength = s;
    if (t > 0.0f) {
        rumbleTime = t;
        if (Assets::shouldRumble)
            Common::Input::VirtualUpdateVibration(s > 0.5f ? s - 0.5f : 0.0f, s, session);
        else
            Common::Input::VirtualUpdateVibration(0.0f, 0.0f, session);
    } else {
        rumbleTime = 0.0f;
        Common::Input::VirtualUpdateVibration(0.0f, 0.0f, session);
    }
}

// The land sound plays once per flight, rearmed by LiftOff, but every call adds rumble.
void Player::PlayLandSound(float volume, bool hard) {
    if (mayPlayLandSound) {
        _PlayOne(hard ? landHard.get() : landSoft.get(), volume);
        mayPlayLandSound = false;
    }
    RumbleBump(0.5f * volume, 0.15f);
}

// Hard hits use the hard landing sound and others a random tap; HammerLiftoff rearms the sound.
void Player::PlayHammerSound(float volume, bool hard) {
    if (mayPlayHammerSound) {
        _PlayOne(hard ? landHard.get() : taps[brisvel::rand() % 3].get(), volume);
        mayPlayHammerSound = false;
    }
    RumbleBump(0.5f * volume, 0.15f);
}

void Player::PlayHitSound(float volume) {
    _PlayOne(brisvel::rand() % 2 ? hitB.get() : hitA.get(), volume);
    RumbleBump(0.8f, 0.15f);
}

void Player::PlayKickSound(float volume) {
    _PlayOne(brisvel::rand() % 2 ? kickB.get() : kickA.get(), volume);
    RumbleBump(0.6f, 0.15f);
}

// Plays once per life; _AfterRespawn rearms it.
void Player::PlayDeathSound(float volume) {
    if (!mayPlayDeathSound) return;
    _PlayOne(brisvel::rand() % 2 ? deathB.get() : deathA.get(), volume);
    mayPlayDeathSound = false;
    RumbleBump(0.4f, 0.6f);
}

// Assets::ballSoundIndex is shared by every player, so ball sounds cycle 1, 2, 3, 4 across the
// whole match rather than per player.
void Player::PlayBallSound(float volume) {
    int& i = Assets::ballSoundIndex;
    if (i >= 0 && i < 4) _PlayOne(balls[i].get(), volume);
    i = i + 1 >= 4 ? 0 : i + 1;
}

void Player::PlayTap(float volume) {
    // tapGate starts at 1 and Update lowers it by dt/0.2, so taps are at least 0.2 s apart.
    if (tapGate > 0.0f) return;
    _PlayOne(taps[brisvel::rand() % 3].get(), volume);
    tapGate = 1.0f;
}

// Shows only while mayPlayHammerSound is set, so nothing appears if PlayHammerSound has already
// run for this hit; the smash sits 30 px less in y than the point.
void Player::ShowSmash(b2Vec2 at) {
    if (!mayPlayHammerSound) return;
    smashAlpha = 1.0f;
    smashPosition.Set(at.x, at.y - 30.0f / 64.0f);
    smashAnimation.Play(&smashAnimData, true);
}

// Marks the body dead without the fade that Update starts for a fallen player, and silences the
// slide loop.
void Player::GameOverBody() {
    bodyLive = false;
    alive = false;
    slideVolume = 0.0f;
    if (slide) slide->SetVolume(0.0f);
}

void Player::Silence() {
    walkVolume = slideVolume = 0.0f;
    if (walk) walk->SetVolume(0.0f);
    if (slide) slide->SetVolume(0.0f);
}

// ---------------------------------------------------------------------------
// Control

b2Vec2 Player::FootCentre() const {
    if (!kickingFoot) return b2Vec2(0.0f, 0.0f);
    b2Vec2 c = static_cast<const b2CircleShape*>(kickingFoot->GetShape())->m_p;
    return b2Vec2(c.x * Assets::ratio, c.y * Assets::ratio);
}

// Maps a direction fx, fy, each -1, 0 or 1 from the callers, to a foot position in pixels: x =
// 48(fx - 0.1), mirrored unless the pole is on the left, and y = 33.6 fy - 6.4. At rest (0, 0)
// that gives x -4.8 (4.8 mirrored) and y -6.4; (1, -1) with poleLeft gives (43.2, -40).
void Player::_FootBoxTo(float fx, float fy) {
    if (!kickingFoot || !body) return;
    float x = 48.0f * (fx - 0.1f);
    if (!poleLeft) x = -x;
    const float y = 0.7f * 48.0f * fy - 6.4f;
    b2CircleShape* shape = static_cast<b2CircleShape*>(kickingFoot->GetShape());
    const b2Transform& own = body->GetTransform();
    bool allowed = true;
    // Bodies tagged 0..3, other than this player's index, are tested against the foot at its
    // current centre. An overlap blocks the move unless it is with the other team, this player is
    // airborne and that body is at least 32 px further in y.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        uintptr_t data = b->GetUserData().pointer;
        if (!data || b == body) continue;
        const int tag = Assets::TagOf(data);
        if (tag < 0 || tag >= 4 || tag == index) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (!b2TestOverlap(shape, 0, f->GetShape(), 0, own, b->GetTransform())) continue;
            const bool otherTeam = (tag % 2) != (index % 2);
            const bool below = b->GetPosition().y >= body->GetPosition().y + 32.0f / Assets::ratio;
            allowed = otherTeam && !onGround && below;
        }
    }
    if (allowed) shape->m_p.Set(x / Assets::ratio, y / Assets::ratio);
}

// On flare ground the usual dust is left out; arena 4 adds one more particle in any case.
void Player::_RaiseDust(bool twice) {
    if (!onGround || !alive || standingOnPole || !dust || !body) return;
    const b2Vec2 at = body->GetPosition(), v = body->GetLinearVelocity();
    if (!addFlare) {
        dust->AddParticle(at, v, false);
        if (twice) dust->AddParticle(at, v, false);
    }
    if (Assets::currentLevel == 4) dust->AddParticle(at, v, false);
}

// The force runs along the ground's tangent (-n.y, n.x): on flat ground the normal (0, -1) gives
// (1, 0), so a positive stick pushes toward +x. The walk animation rate follows |v.x|/12, never
// below 0.1, and a turn is not cut short.
void Player::_Push(float stickX) {
    if (body->GetType() == b2_dynamicBody) {
        body->SetAwake(true);
        body->ApplyForce(runSpeed * stickX * b2Vec2(-groundNormal.y, groundNormal.x), body->GetWorldCenter(), true);
    }
    if (bodyAnimation.GetData() != &turnAnim) {
        bodyAnimation.Play(&walkAnim);
        bodyAnimation.SetRate(std::max(0.1f, std::fabs(body->GetLinearVelocity().x) / 12.0f));
    }
}

namespace {

// Both helpers compare table addresses, so only the static tables count.
bool IsHold(const AnimationData* t) {
    return t == &Player::kickAnimE_hold || t == &Player::kickAnimNE_hold || t == &Player::kickAnimSE_hold ||
           t == &Player::kickAnimW_hold || t == &Player::kickAnimNW_hold || t == &Player::kickAnimSW_hold;
}

bool IsKick(const AnimationData* t) {
    return t == &Player::kickAnimE || t == &Player::kickAnimNE || t == &Player::kickAnimSE ||
           t == &Player::kickAnimW || t == &Player::kickAnimNW || t == &Player::kickAnimSW || t == &Player::kickAnimS;
}

// Returns a in [0, 2pi); -1 gives 5.283.
float Wrap2Pi(float a) {
    const float twoPi = 2.0f * kPi;
    a = std::fmod(a, twoPi);
    if (a < 0.0f) a += twoPi;
    return a;
}

}  // namespace

// The stick is normalised, its y negated and, without poleLeft, its x mirrored; one of six sectors
// then picks a hold table and a foot direction. E covers pi/8 either side of 0, SE and SW lie
// below, NE and NW above, and W lies past 7pi/8. Stick (0, 1) with poleLeft gives -pi/2, which is
// NE. Switching between hold tables keeps the frame position, so the pose changes without
// restarting.
void Player::_HoldPose(float x, float y) {
    float len = std::sqrt(x * x + y * y);
    if (len >= 1.1920929e-07f) x /= len, y /= len;
    const float a = poleLeft ? std::atan2(-y, x) : std::atan2(-y, -x);
    const AnimationData* was = bodyAnimation.GetData();
    const float at = bodyAnimation.GetPosition();
    const AnimationData* table;
    float fx, fy;
    if (a < -7.0f * kPi / 8.0f || a >= 7.0f * kPi / 8.0f) table = &kickAnimW_hold, fx = -1, fy = 0;
    else if (a < -kPi / 2.0f) table = &kickAnimNW_hold, fx = -1, fy = -1;
    else if (a < -kPi / 8.0f) table = &kickAnimNE_hold, fx = 1, fy = -1;
    else if (a < kPi / 8.0f) table = &kickAnimE_hold, fx = 1, fy = 0;
    else if (a < kPi / 2.0f) table = &kickAnimSE_hold, fx = 1, fy = 1;
    else table = &kickAnimSW_hold, fx = -1, fy = 1;
    bodyAnimation.Play(table);
    _FootBoxTo(fx, fy);
    if (IsHold(was) && was != table) bodyAnimation.SetPosition(at);
    footIdle = false;
}

// Runs a PD controller on each grip. The error between a gripped segment's angle and the stick
// angle is wrapped to (-pi, pi], then s = kp*e + kd*w is clamped to ±0.4. The motor gets speed s *
// spinSpeedFactor * 4 and torque |s| * poleSwingTorque * 4; with an error of 1 rad, no spin and
// the default gains, s is 0.06. Inside the dead zone both motors get zero torque and the pole
// hangs free.
void Player::_SwingPole(float x, float y) {
    if (!pole) return;
    // During a spawn boost the target is fixed along the team's direction, mirrored at the far
    // end.
    if (boostTime > 0.0f) {
        x = team % 2 == 0 ? 1.0f : -1.0f;
        y = 0.0f;
        if (onFarEnd) x = -x;
    }
    const float t = std::atan2(y, x);
    float angle[2], w[2];
    if (!onFarEnd) {
        angle[0] = -pole->Segment(0)->GetAngle(), w[0] = -pole->Segment(0)->GetAngularVelocity();
        angle[1] = -pole->Segment(2)->GetAngle(), w[1] = -pole->Segment(2)->GetAngularVelocity();
    } else {
        angle[0] = kPi - pole->Segment(7)->GetAngle(), w[0] = -pole->Segment(7)->GetAngularVelocity();
        angle[1] = kPi - pole->Segment(9)->GetAngle(), w[1] = -pole->Segment(9)->GetAngularVelocity();
    }
    b2RevoluteJoint* joints[2] = {grip1, grip2};
    const bool swing = std::sqrt(x * x + y * y) > _deadZone;
    float kp = 0.06f, kd = 0.004f;
    // A hammer pole gets a softer gain, and a short pole a stiffer one with more damping.
    if (pole->Hammer()) kp = 0.04f, kd = 0.004f;
    else if (shortPole) kp = 0.07f, kd = 0.014f;
    for (int i = 0; i < 2; ++i) {
        if (!joints[i]) continue;
        if (!swing) {
            joints[i]->SetMotorSpeed(0.0f);
            joints[i]->SetMaxMotorTorque(0.0f);
            continue;
        }
        float e = Wrap2Pi(Wrap2Pi(angle[i]) - Wrap2Pi(t));
        if (e > kPi) e -= 2.0f * kPi;
        const float s = std::max(-0.4f, std::min(0.4f, kp * e + kd * w[i]));
        joints[i]->SetMotorSpeed(s * Assets::spinSpeedFactor * 4.0f);
        joints[i]->SetMaxMotorTorque(std::fabs(s) * Assets::poleSwingTorque * 4.0f);
    }
}

void Player::Update(float dt) {
    // 1. Rumble.
    _Rumble(dt);
    // 2. The pole's bend drives the bend loops, only while held: a fallen player's pole lies loose or is gone.
    if (pole && onPole) {
        // The angle between the pole's two end segments: 1 rad gives bend volume 0.6, capped at
        // 0.8, and frequency 1.05.
        const float d = pole->Segment(9)->GetAngle() - pole->Segment(0)->GetAngle();
        bendVolume = std::min(0.8f, 0.3f * std::fabs(d) + 0.3f);
        for (Persistent* b : {bendA.get(), bendB.get()})
            if (b) {
                b->SetVolume(bendVolume);
                b->SetFrequency(0.15f * d * d + 0.9f);
            }
    }
    // 3. Sticks.
    brisvel::Vector4 left, right;
    // Inactive players read no sticks, so both vectors stay as constructed.
    if (active) {
        left = Common::Input::VirtualLeftStick(session);
        right = Common::Input::VirtualRightStick(session);
    }
    rightStick.Set(right.x, right.y);
    // 4. Let go.
    if (letGoRequest) {
        // A let-go requested by OffPole happens here, before the body is read.
        if (onPole) _OffPole();
        letGoRequest = false;
    }
    // 5. Fade.
    if (fade >= 0.0f && fade < 1.0f) fade += 0.5f * dt;
    if (!body) return;
    const b2Vec2 v = body->GetLinearVelocity();
    // 6. Walk loop.
    if (onGround && onPole && std::fabs(left.x) > _deadZone) {
        // s grows with v.x squared. Since the steady value of 0.9 v + 0.1 s is s, the volume eases
        // toward s up to 0.3, and above that it settles at 0.3 (0.9 v + 0.03 = v).
        const float s = 64.0f * v.x * v.x / 300.0f;
        walkVolume = 0.9f * walkVolume + (s <= 0.3f ? 0.1f * s : 0.03f);
    } else if (walkVolume > 0.0f) {
        walkVolume *= 0.9f;
    }
    if (walk) walk->SetVolume(walkVolume);
    // 7. Flares on the glowing ground of the second arena.
    if (Assets::currentLevel == 2 && bodyLive)
        addFlare = std::fabs(body->GetPosition().x) < 550.0f / 64.0f && alive &&
                   body->GetPosition().y > 20.0f / 64.0f;
    // 8. Spawn boost.
    if (boostTime > 0.0f) {
        if (body->GetType() == b2_dynamicBody) {
            body->SetAwake(true);
            // The force falls with the square of the remaining time: at the start 0.8² * 100/64 =
            // 1, so it equals boostStrength and fades to 0 over 0.8 s.
            body->ApplyForce(b2Vec2(boostStrength * boostTime * boostTime * 100.0f / 64.0f, 0.0f),
                             body->GetWorldCenter(), true);
        }
        boostTime -= dt;
    }
    // 9. Body by state.
    const float slideFromSpeed = std::max(0.03f, std::min(1.0f, v.Length() / 40.0f));
    if (!onPole) {
        // A fallen player on ground whose normal has negative y keeps the fell pose; otherwise it
        // shows the falling pose.
        if ((onGround && groundNormal.y < 0.0f) || (bodyAnimation.GetData() == &fellAnim && groundNormal.y < 0.0f))
            bodyAnimation.Play(&fellAnim);
        else
            bodyAnimation.Play(&fallingAnim);
        if (onGround) {
            if (v.x * v.x + v.y * v.y >= 0.03f) {
                if (bodyLive && std::fabs(v.x) > 0.0f && alive && !standingOnPole) _RaiseDust(false);
            } else if (bodyLive) {
                // A fallen player who stops on the ground (speed squared under 0.03) dies: alive
                // and bodyLive go false and the fade starts, reaching 1 after 2 s.
                bodyLive = false;
                fade = 0.0f;
                alive = false;
                slideVolume = 0.0f;
            }
        }
    } else if (onGround) {
        _FootBoxTo(0.0f, 0.0f);
        if (left.x > _deadZone) {
            // Pushing against the current motion is a skid that raises dust and sounds the slide
            // loop; pushing right while moving left raises dust twice.
            if (v.x < 0.0f) _RaiseDust(true), slideVolume = slideFromSpeed;
            else slideVolume = 0.0f;
            _Push(left.x);
        } else if (left.x < -_deadZone) {
            if (v.x > 0.0f) _RaiseDust(false), slideVolume = slideFromSpeed;
            else slideVolume = 0.0f;
            _Push(left.x);
        } else {
            // Without input, the slide loop keeps playing while 64|v.x| is above 26.
            if (std::fabs(64.0f * v.x) <= 26.0f) slideVolume = 0.0f;
            else _RaiseDust(false), slideVolume = slideFromSpeed;
            const AnimationData* now = bodyAnimation.GetData();
            if (now != &landingAnim && now != &turnAnim) bodyAnimation.Play(&idleAnim);
        }
    } else {
        slideVolume = 0.0f;
        if (!kicking) {
            // Airborne on the pole, a left stick up to 0.8 long keeps the foot at rest; a longer
            // stick holds a kick pose.
            if (std::sqrt(left.x * left.x + left.y * left.y) <= 0.8f) {
                bodyAnimation.Play(&poleIdleAnim);
                _FootBoxTo(0.0f, 0.0f);
                footIdle = true;
            } else {
                _HoldPose(left.x, left.y);
            }
        }
    }
    if (slide) slide->SetVolume(slideVolume);
    // 10. Pole swing.
    if (onPole) _SwingPole(right.x, right.y);
    // 11. Which side the pole is on turns the player, on the ground only.
    if (pole && onPole && onGround) {
        // The player faces by the pole's far end, segment 9 or segment 1 when gripping the far
        // end; crossing sides plays the turn animation.
        const float endX = pole->Segment(onFarEnd ? 1 : 9)->GetPosition().x;
        if (endX <= body->GetPosition().x) {
            if (!poleLeft) bodyAnimation.Play(&turnAnim);
            poleLeft = true;
        } else {
            if (poleLeft) bodyAnimation.Play(&turnAnim);
            poleLeft = false;
        }
    }
    // 12. Ball-collision timer.
    if (ballCollisionTimer > 0.0f) {
        ballCollisionTimer -= dt;
        // At exactly 0 as well: the ball bit must come back once the timer
        // has run out, or the player ignores the ball for good.
        if (ballCollisionTimer <= 0.0f) {
            ballCollisionTimer = 0.0f;
            if (onPole) _SetBallCollisionFilters();
        }
    }
    // 13. Body animation.
    bodyAnimation.Update(dt);
    // Hold poses never hand over here; only turns, landings and full kicks do.
    if (bodyAnimation.IsFinished()) {
        const AnimationData* now = bodyAnimation.GetData();
        if (now == &turnAnim || now == &landingAnim) {
            bodyAnimation.Play(&idleAnim);
        } else if (IsKick(now)) {
            bodyAnimation.Play(&poleIdleAnim);
            kicking = false;
        }
    }
    // 14. Timers.
    auto down = [](float& v, float by) {
        if (v > 0.0f) v = std::max(0.0f, v - by);
    };
    // Each gate runs from 1 to 0: taps in 0.2 s, the fart in 0.66 s and the smash in 0.05 s. The
    // taunt cooldown counts plain seconds.
    down(tapGate, dt / 0.2f);
    down(tauntCooldown, dt);
    down(fartTime, dt / 0.66f);
    down(smashAlpha, dt / 0.05f);
    smashAnimation.Update(dt);
    // The clock wraps at 200, so it stays within (0, 200].
    clock += dt;
    while (clock > 200.0f) clock -= 200.0f;
}

// Picks a kick from the direction between the target and the body, mirrored unless poleLeft,
// turned by -pi/2 and wrapped into 0..2pi. The sectors are 45 degrees: NE up to 3pi/8, then E, SE,
// S, SW and W, and NW past 13pi/8. A target straight toward -x with poleLeft gives angle 0, which
// becomes 3pi/2, a W kick. A kick whose hold pose is already showing does not start.
void Player::Kick(b2Vec2 target) {
    _FootBoxTo(0.0f, 0.0f);
    if (!body) return;
    const b2Vec2 d = UnitOrSame(body->GetPosition() - target);
    float a = (poleLeft ? std::atan2(d.y, d.x) : std::atan2(d.y, -d.x)) - kPi / 2.0f;
    if (a < 0.0f) a += 2.0f * kPi;
    if (a > 2.0f * kPi) a -= 2.0f * kPi;
    const AnimationData* now = bodyAnimation.GetData();
    auto start = [&](const AnimationData* kick, const AnimationData* hold) {
        if (hold && now == hold) return;
        bodyAnimation.Play(kick);
        kicking = true;
    };
    if (a <= 3.0f * kPi / 8.0f) start(&kickAnimNE, &kickAnimNE_hold);
    else if (a <= 5.0f * kPi / 8.0f) start(&kickAnimE, &kickAnimE_hold);
    else if (a <= 7.0f * kPi / 8.0f) start(&kickAnimSE, &kickAnimSE_hold);
    else if (a <= 9.0f * kPi / 8.0f) start(&kickAnimS, nullptr);
    else if (a <= 11.0f * kPi / 8.0f) start(&kickAnimSW, &kickAnimSW_hold);
    else if (a > 13.0f * kPi / 8.0f) start(&kickAnimNW, &kickAnimNW_hold);
    else start(&kickAnimW, &kickAnimW_hold);
}

// The inputs are read before the cooldown check. A taunt needs the taunt button, any left trigger,
// and a stick longer than 0.9 within 0.3 rad of pi/2; each success starts a 0.8 s cooldown.
bool Player::Taunting() {
    const brisvel::Vector4 stick = Common::Input::VirtualLeftStick(session);
    const float trigger = Common::Input::VirtualLeftTrigger(session);
    const bool button = Common::Input::VirtualKVTaunt(session);
    if (tauntCooldown > 0.0f) return false;
    const float len = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    if (button && trigger > 0.0f && len > 0.9f && std::fabs(std::atan2(stick.y, stick.x) - kPi / 2.0f) < 0.3f) {
        tauntCooldown = 0.8f;
        return true;
    }
    return false;
}

// The fart appears 40 px to the side away from the pole and 6 px further in y, and Update fades it
// over 0.66 s.
void Player::TriggerFart() {
    fartTime = 1.0f;
    fartLeft = poleLeft;
    if (body) fartPosition = body->GetPosition() + Px(poleLeft ? 40.0f : -40.0f, 6.0f);
}

// The boost lasts 0.8 s; Update applies its force curve.
void Player::Boost(float strength) {
    boostStrength = strength;
    boostTime = 0.8f;
}


}  // namespace Skelvanti
