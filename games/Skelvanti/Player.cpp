#include "games/Skelvanti/Player.h"

#include <algorithm>
#include <cmath>

#include "Input.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Pole.h"

namespace Skelvanti {

const float Player::_hitBoxWidth = 48.0f;
const float Player::_hitBoxHeight = 100.0f;
const float Player::_density = 1.1f;
const float Player::_restitution = 0.0f;
const float Player::_friction = 0.8f;
const float Player::_deadZone = 0.2f;
const float Player::hullDensity = 0.72368425f;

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

const b2Filter kGhostFilter = MakeFilter(0x0100, 0x0001);
const b2Filter kLetGoFilter = MakeFilter(0x0080, 0x0001);

b2Vec2 Px(float x, float y) { return b2Vec2(x / Assets::ratio, y / Assets::ratio); }

}  // namespace

b2Filter Player::BodyFilter(int team) {
    if (team == 0) return MakeFilter(0x0002, 0xFE35);
    if (team == 1) return MakeFilter(0x0004, 0xFE2B);
    return MakeFilter(0x0001, 0xFFFF);
}

b2Filter Player::KickFilter(int team) {
    if (team == 0) return MakeFilter(0x0002, 0xFE24);
    if (team == 1) return MakeFilter(0x0004, 0xFE22);
    return MakeFilter(0x0001, 0xFFFF);
}

Player::Player(b2World* world_, int sessionIndex, int index_, int team_, int, SpriteSheet* sheet_, Dust* dust_)
    : stats(new Stats(index_)), world(world_), sheet(sheet_), dust(dust_), team(team_), index(index_),
      partnerIndex((index_ + 2) % 4) {
    int s = std::max(0, std::min(3, sessionIndex));
    session = Common::Session::Get()->players[s];
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
    controllerNum = Common::Input::GetControllerNum(s);
    sessionController = session.controller;
    ghostTimer = -1.0f;
}

Player::~Player() {
    if (world && body) {
        // The grip joints go with the body.
        world->DestroyBody(body);
        body = nullptr;
    }
    _DestroyOwnPole();
    pole = nullptr;
}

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

void Player::ForgetPole(Pole* gone) {
    if (pole != gone || ownsPole) return;
    pole = nullptr;
    grip1 = grip2 = nullptr;
}

void Player::JointGone(b2Joint* joint) {
    if (joint == grip1) grip1 = nullptr;
    if (joint == grip2) grip2 = nullptr;
}

b2Body* Player::GetHammer() const { return pole ? pole->Hammer() : nullptr; }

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
    box.SetAsBox(16.0f / Assets::ratio, 40.0f / Assets::ratio, Px(0.0f, -12.0f), 0.0f);
    fd.shape = &box;
    hull[0] = body->CreateFixture(&fd);
    const b2Vec2 cap[7] = {Px(16, 28),      Px(13.857f, 35.904f),  Px(8, 41.69f),  Px(0, 43.808f),
                           Px(-8, 41.69f),  Px(-13.857f, 35.904f), Px(-16, 28)};
    b2PolygonShape capShape;
    capShape.Set(cap, 7);
    fd.shape = &capShape;
    hull[1] = body->CreateFixture(&fd);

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
}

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
        jd.referenceAngle = team == 0 ? 0.0f : kPi;
        jd.collideConnected = false;
        jd.enableLimit = false;
        jd.enableMotor = true;
        jd.motorSpeed = 0.0f;
        jd.maxMotorTorque = Assets::poleSwingTorque;
        jd.userData.pointer = reinterpret_cast<uintptr_t>(this);
        *out[i] = static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));
    }
}

void Player::_DestroyGripJoints() {
    if (grip1) world->DestroyJoint(grip1);
    if (grip2) world->DestroyJoint(grip2);
    grip1 = grip2 = nullptr;
}

void Player::_AfterRespawn() {
    mayPlayLandSound = false;
    mayPlayHammerSound = true;
    mayPlayDeathSound = true;
    LiftOff(false);
    letGoRequest = unshareRequest = false;
    standingOnPole = false;
    addFlare = false;
    runSpeed = 2100.0f / 64.0f;
    tapGate = tauntCooldown = fartTime = smashAlpha = walkVolume = 0.0f;
    for (float& e : elbows) e = 0.0f;
}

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

void Player::UpdateGhostTimer(float dt) {
    justUnghosted = false;
    if (ghostTimer > 0.0f && onPole) {
        ghostTimer -= dt;
        if (ghostTimer <= 0.0f) SetGhost(false, -1.0f);
    }
}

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
    ballCollisionTimer = on ? 0.0f : 0.6f;
    if (onPole) _SetBallCollisionFilters();
}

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
    onGround = true;
    ++footContacts;
    ballCollisionTimer = 0.0f;
    if (onPole) _SetBallCollisionFilters();
}

void Player::LiftOff(bool) {
    --footContacts;
    if (footContacts > 0) return;
    mayPlayLandSound = true;
    stats->AddJump();
    footContacts = 0;
    standingOnPole = false;
    if (onPole) onGround = false;
    footIdle = true;
}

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

void Player::WallCollision() {
    if (!onPole || onGround || !body || body->GetType() != b2_dynamicBody) return;
    body->SetAwake(true);
    float push = body->GetPosition().x >= 0.0f ? -150.0f / 64.0f : 150.0f / 64.0f;
    body->ApplyLinearImpulse(b2Vec2(push, 0.0f), body->GetWorldCenter(), true);
}

void Player::OffPole() {
    letGoRequest = true;
    if (sharingPole) unshareRequest = true;
}

void Player::UnsharePole() {
    sharingPole = false;
    SetGhost(true, 0.05f);
}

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

void Player::Update(float dt) {
    if (letGoRequest) {
        if (onPole) _OffPole();
        letGoRequest = false;
    }
    if (ballCollisionTimer > 0.0f) {
        ballCollisionTimer -= dt;
        // At exactly 0 as well: the ball bit must come back once the timer
        // has run out, or the player ignores the ball for good.
        if (ballCollisionTimer <= 0.0f) {
            ballCollisionTimer = 0.0f;
            if (onPole) _SetBallCollisionFilters();
        }
    }
}

// The player's control, sounds, rumble and looks come with the player's
// animation set; until then these keep only their bookkeeping.
void Player::Kick(b2Vec2) {}
bool Player::Taunting() { return false; }
void Player::TriggerFart() {}
void Player::Boost(float) {}
void Player::RumbleBump(float, float) {}
void Player::PlayKickSound(float) {}
void Player::PlayHitSound(float) {}
void Player::PlayBallSound(float) {}
void Player::PlayTap(float) {}

void Player::PlayLandSound(float, bool) {
    if (!mayPlayLandSound) return;
    mayPlayLandSound = false;
}

void Player::PlayHammerSound(float, bool) {
    if (!mayPlayHammerSound) return;
    mayPlayHammerSound = false;
}

void Player::PlayDeathSound(float) {
    if (!mayPlayDeathSound) return;
    mayPlayDeathSound = false;
}

void Player::ShowSmash(b2Vec2 at) {
    if (!mayPlayHammerSound) return;
    smashAlpha = 1.0f;
    smashPosition.Set(at.x, at.y - 30.0f / 64.0f);
}

void Player::GameOverBody() {
    bodyLive = false;
    alive = false;
}

void Player::Silence() { walkVolume = 0.0f; }

void Player::LoadComplete() {}
void Player::Draw(brisvel::Transform, bool, bool) {}
void Player::DrawHandsAgain(brisvel::Transform) {}
void Player::DrawIconsFront(brisvel::Transform) {}

}  // namespace Skelvanti
