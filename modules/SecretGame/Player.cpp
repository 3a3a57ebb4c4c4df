/*
 * Builds and drives one ragdoll fighter. SpawnPlayerBody throws away any old bodies and rebuilds
 * the torso, head, four-box arm chain, thigh, shin and foot with their joints, using a pixel pose
 * that is mirrored for the right player. Update reads the controller sticks and turns them into
 * motor speeds and torques for the hip, knee, ankle and shoulder. BreakNeck only records a point
 * and raises a flag; the next Update runs _BreakNeck, which removes the weld, so a caller inside a
 * locked Box2D callback never destroys a joint. Kick, strain and death sounds add to rumbleLevel
 * and rumbleTime, which Update decays and sends to the controller.
 */
#include "modules/SecretGame/Player.h"

#include <algorithm>
#include <cmath>

#include "Input.h"
#include "SpriteSheet.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/util/Random.h"
#include "modules/SecretGame/Assets.h"
#include "modules/SecretGame/Dust.h"
#include "modules/SecretGame/Sounds.h"

namespace SecretGame {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

// Pixels of the left player's spawn pose to metres.
float M(float pixels) { return pixels / Assets::ratio; }

// Stores the address of a tag int in the body's userData, so contact code can tell bodies apart by
// comparing pointers.
uintptr_t Tag(const int* tag) { return reinterpret_cast<uintptr_t>(tag); }

// Packs alpha into the top byte, then red, green and blue, so kTargetWhite and kTargetGrey are
// drawn at alpha 64.
brisvel::Color32 Rgba(int r, int g, int b, int a) {
    return (brisvel::Color32(a) << 24) | (brisvel::Color32(r) << 16) | (brisvel::Color32(g) << 8) |
           brisvel::Color32(b);
}

const brisvel::Color32 kTargetWhite = Rgba(255, 255, 255, 64);
const brisvel::Color32 kTargetGrey = Rgba(100, 100, 100, 64);

// An angle brought into [0, 2pi).
float Wrap(float a) {
    a = std::fmod(a, kTwoPi);
    // std::fmod keeps the sign of its input, so negative results are shifted up; for example, -1
    // becomes about 5.283.
    if (a < 0.0f) a += kTwoPi;
    return a;
}

float Length(const b2Vec2& v) { return v.Length(); }

float StickLength(float x, float y) { return std::sqrt(x * x + y * y); }

// Every revolute joint gets its motor on at zero speed, so with a non-zero torque it brakes
// motion. collideConnected is false, so the two joined bodies never collide with each other.
b2RevoluteJoint* Revolute(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, bool limit, float lower,
                          float upper, float torque) {
    b2RevoluteJointDef def;
    def.Initialize(a, b, anchor);
    def.collideConnected = false;
    def.enableLimit = limit;
    def.lowerAngle = lower;
    def.upperAngle = upper;
    def.enableMotor = true;
    def.motorSpeed = 0.0f;
    def.maxMotorTorque = torque;
    return static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
}

}  // namespace

Player::Player(b2World* world_, int side_, int controller_, brisvel::Color32 color_, Dust* dust_)
    : world(world_), dust(dust_), side(side_), facing(side_ == 1), color(color_), respawnColor(color_),
      targetColor(kTargetWhite), controller(controller_) {
    sheet.reset(new SpriteSheet("Textures/secretgame/body.ssht"));
    sheet->SetBlendMode(2);
    bool left = side == 0;
    deathA.reset(new NamedEffect(left ? "secretgame/Death1A.wav" : "secretgame/Death2A.wav"));
    deathB.reset(new NamedEffect(left ? "secretgame/Death1B.wav" : "secretgame/Death2B.wav"));
    kickA.reset(new NamedEffect(left ? "secretgame/Kick1A.wav" : "secretgame/Kick2A.wav"));
    kickB.reset(new NamedEffect(left ? "secretgame/Kick1B.wav" : "secretgame/Kick2B.wav"));
    strain.reset(new NamedEffect(left ? "secretgame/Strain1.wav" : "secretgame/Strain2.wav"));
    // Reseeds the shared rand from the timer each time a Player is built.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer() & 0xFFFFFFFF));
}

Player::~Player() { DestroyBodies(); }

// Each pointer is null after one pass, so calling this again, from the destructor or a respawn,
// skips DestroyBody.
void Player::DestroyBodies() {
    // Joints go with their bodies.
    b2Body** bodies[] = {&torso, &thigh, &shin, &head, &foot, &arm[0], &arm[1], &arm[2], &arm[3]};
    for (b2Body** b : bodies) {
        if (*b) world->DestroyBody(*b);
        *b = nullptr;
    }
    shoulder = hip = knee = ankle = nullptr;
    armJoints[0] = armJoints[1] = armJoints[2] = nullptr;
    neck = nullptr;
}

// Each body gets one box fixture with the given filter, the player's friction, restitution and
// density, and the tag in its userData.
b2Body* Player::MakeBox(b2Vec2 centre, float angle, float halfW, float halfH, const int* tag, brisvel::u16 category,
                        brisvel::u16 mask) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = centre;
    def.angle = angle;
    def.linearDamping = Assets::linearDamping;
    def.angularDamping = Assets::angularDamping;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.userData.pointer = Tag(tag);
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(halfW, halfH);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.friction = _friction;
    fd.restitution = _restitution;
    fd.density = _density;
    fd.isSensor = false;
    fd.filter.categoryBits = category;
    fd.filter.maskBits = mask;
    fd.filter.groupIndex = 0;
    body->CreateFixture(&fd);
    return body;
}

void Player::Respawn(float x, float y) { SpawnPlayerBody(x, y); }

// Pose heights come only from the pixel values, so every part's y is fixed no matter which y the
// caller passes.
void Player::SpawnPlayerBody(float x, float) {
    // Pending blackWanted and rainbowWanted requests take effect only here, at the start of a
    // life.
    if (blackWanted) blackOn = true;
    if (rainbowWanted) rainbowOn = true;
    color = respawnColor;
    if (controller >= 0) Common::Input::SetLightColor(controller, color);

    rightStick = leftStick = brisvel::Vector4();
    lastLeftX = lastLeftY = 0.0f;
    rumbleTime = 0.0f;
    rumbleLevel = 0.0f;
    legStrain = armStrain = 0.0f;
    floorContacts = 0;
    onFloor = false;
    alive = true;
    targetColor = kTargetWhite;
    active = false;
    neckBreakPending = false;
    deathSoundArmed = true;
    // poised true and controlRamp 0 make the new body take control gradually.
    poised = true;
    controlRamp = 0.0f;
    facing = side == 1;

    DestroyBodies();

    // The left player's pose in pixels from the spawn x; the right player mirrors x and angles.
    const float s = side == 0 ? 1.0f : -1.0f;
    // The spawn x shifts the pose, and s mirrors each pixel x for the right player.
    auto at = [&](float px, float py) { return b2Vec2(x + s * M(px), M(py)); };
    const int* bodyTag = side == 0 ? &Assets::BODY_PLAYER1 : &Assets::BODY_PLAYER2;
    const int* headTag = side == 0 ? &Assets::BODY_HEAD1 : &Assets::BODY_HEAD2;
    // Left body parts use 0x0002 and 0x0004 is the right's. Their masks leave out both body
    // categories, so the two players' limbs pass through each other and through their own parts.
    // Both heads remain in each body mask except the own head.
    const brisvel::u16 bodyCat = side == 0 ? 0x0002 : 0x0004;
    const brisvel::u16 bodyMask = side == 0 ? 0xFFF1 : 0xFFE9;
    // 0xFFE1 leaves out every body and head category, so arms touch only category 0x0001 and
    // categories above 0x0010.
    const brisvel::u16 armMask = 0xFFE1;
    const brisvel::u16 headCat = side == 0 ? 0x0008 : 0x0010;
    // Each head mask leaves out only its own body's category. So heads hit each other and the
    // opponent's torso and legs, though not the opponent's arm, whose mask leaves out heads.
    const brisvel::u16 headMask = side == 0 ? 0xFFFD : 0xFFFB;

    torso = MakeBox(at(-309.3f, 87.491f), 0.0f, M(52.0f), M(128.0f), bodyTag, bodyCat, bodyMask);
    for (int k = 0; k < 4; ++k) {
        // Box k is centred at -321.046 + (k + 0.25) * 105.2 px: k = 0 gives -294.746 and k = 1
        // gives -189.546. The centres sit one box length (2 × 52.6) apart, so the boxes meet end
        // to end and each joint goes at the shared face.
        arm[k] = MakeBox(at(-321.046f + (float(k) + 0.25f) * 105.2f, 0.0f), 0.0f, M(52.6f), M(40.0f), bodyTag,
                         bodyCat, armMask);
        if (k > 0) {
            b2Vec2 mid = 0.5f * (arm[k - 1]->GetPosition() + arm[k]->GetPosition());
            // The ±0.0628 rad limits and zero motor torque keep the chain nearly straight through
            // its limits alone.
            armJoints[k - 1] = Revolute(world, arm[k - 1], arm[k], mid, true, -0.06283185f, 0.06283185f, 0.0f);
        }
    }
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = at(-309.3f, -112.0f);
        def.linearDamping = Assets::linearDamping;
        def.angularDamping = Assets::angularDamping;
        def.userData.pointer = Tag(headTag);
        head = world->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = M(72.0f);
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.friction = _friction;
        fd.restitution = _restitution;
        fd.density = _density;
        fd.filter.categoryBits = headCat;
        fd.filter.maskBits = headMask;
        head->CreateFixture(&fd);
    }
    thigh = MakeBox(at(-222.438f, 204.118f), s * 0.3490659f, M(124.0f), M(40.0f), bodyTag, bodyCat, bodyMask);
    shin = MakeBox(at(-197.498f, 297.196f), s * 0.6981317f, M(40.0f), M(124.0f), bodyTag, bodyCat, bodyMask);
    foot = MakeBox(at(-236.403f, 400.185f), 0.0f, M(72.8f), M(28.4f), bodyTag, bodyCat, bodyMask);

    // Limits of the left player; the right player's change sign and swap.
    auto limits = [&](float lo, float hi, float* outLo, float* outHi) {
        if (side == 0) {
            *outLo = lo;
            *outHi = hi;
        } else {
            *outLo = -hi;
            *outHi = -lo;
        }
    };
    float lo, hi;
    // The shoulder has no limit and sits at -321.046 px, a quarter of a box length inside arm[0]'s
    // back end.
    shoulder = Revolute(world, torso, arm[0], at(-321.046f, 0.0f), false, 0.0f, 0.0f, Assets::armTorque);
    {
        b2WeldJointDef def;
        // The weld sits near the torso's top edge (87.491 - 128 ≈ -40.5 px) and holds the head
        // rigidly until _BreakNeck destroys it.
        def.Initialize(torso, head, at(-309.3f, -39.745f));
        def.collideConnected = false;
        neck = static_cast<b2WeldJoint*>(world->CreateJoint(&def));
    }
    // Left hip limits [-1.414, 2.356] rad become [-2.356, 1.414] for the right player.
    limits(-1.4137167f, 2.3561945f, &lo, &hi);
    hip = Revolute(world, torso, thigh, at(-301.045f, 175.236f), true, lo, hi, Assets::armTorque);
    limits(-1.9195132f, 0.3141593f, &lo, &hi);
    knee = Revolute(world, thigh, shin, at(-143.503f, 232.848f), true, lo, hi, Assets::armTorque);
    limits(-0.1570796f, 1.4137167f, &lo, &hi);
    ankle = Revolute(world, shin, foot, at(-277.2f, 392.19f), true, lo, hi, Assets::armTorque);
}

void Player::Update(float dt) {
    // Rumble.
    rumbleTime -= dt;
    // The level decays by 5% per call, but never below 0.1.
    rumbleLevel = std::max(0.1f, 0.95f * rumbleLevel);
    if (rumbleTime > 0.0f) {
        // The low motor gets only the part above 0.5: a level of 0.8 sends 0.3 low and 0.8 high.
        _UpdateVibration(rumbleLevel > 0.5f ? rumbleLevel - 0.5f : 0.0f, rumbleLevel);
    } else {
        rumbleTime = 0.0f;
        _UpdateVibration(0.0f, 0.0f);
    }

    _UpdateSticks();

    // This runs before the torso check, and only here, outside contact callbacks, is the neck
    // joint destroyed.
    if (neckBreakPending) {
        _BreakNeck();
        neckBreakPending = false;
    }
    if (!torso) return;

    float leftLen = StickLength(leftStick.x, leftStick.y);
    float rightLen = StickLength(rightStick.x, rightStick.y);

    // GetReactionForce(1.0f) returns the joint's last impulse, since Box2D scales by the inverse
    // step it is given. The sum is weighted by how far the stick is pushed.
    float newLegStrain =
        (Length(knee->GetReactionForce(1.0f)) + Length(hip->GetReactionForce(1.0f))) * leftLen;
    // A kick sound plays only when strain is above 3 and rising, not on every step it stays high.
    if (newLegStrain > 3.0f && newLegStrain > legStrain) PlayKickSound(0.6f);
    legStrain = newLegStrain;

    float newArmStrain = Length(shoulder->GetReactionForce(1.0f)) * rightLen;
    if (newArmStrain > 1.5f && newArmStrain > armStrain && alive) PlayStrainSound(0.4f);
    armStrain = newArmStrain;

    float lx = leftStick.x;
    // The right player's vertical stick is flipped so that both players pose their legs the same
    // way.
    float ly = side == 1 ? -leftStick.y : leftStick.y;

    // There are three modes. Before activation, zero speed at full torque holds the pose. Once
    // dead, all motors go limp. Alive and active, the sticks steer.
    if (!active) {
        shoulder->SetMotorSpeed(0.0f);
        shoulder->SetMaxMotorTorque(Assets::armTorque);
        for (b2RevoluteJoint* j : {hip, knee, ankle}) {
            j->SetMotorSpeed(0.0f);
            j->SetMaxMotorTorque(Assets::legTorque);
        }
    } else if (!alive) {
        for (b2RevoluteJoint* j : {hip, knee, ankle}) {
            j->SetMotorSpeed(0.0f);
            j->SetMaxMotorTorque(0.0f);
        }
        shoulder->EnableMotor(false);
        shoulder->SetMotorSpeed(0.0f);
        shoulder->SetMaxMotorTorque(0.0f);
    } else {
        // Legs: the stick poses hip, knee and ankle together.
        b2Vec2 pq;
        if (StickLength(lx, ly) > _deadZone) {
            // From 0, controlRamp reaches 1 after 50 such Updates.
            controlRamp = std::min(1.0f, controlRamp + 0.02f);
            poised = false;
            pq = _Parametrize(lx, -ly);
        } else {
            // Inside the dead zone, the previous step's stick values are used, as saved at the end
            // of this method.
            pq = _Parametrize(lastLeftX, -lastLeftY);
        }
        auto target = [](b2RevoluteJoint* j, float f) {
            float range = j->GetUpperLimit() - j->GetLowerLimit();
            // This maps f in [-1, 1] linearly onto the joint range: -1 gives the lower limit and 1
            // the upper. For the left hip, f = 0 gives 0.471 rad.
            return j->GetLowerLimit() + 0.5f * range * (1.0f + f);
        };
        float hipError = target(hip, pq.y) - hip->GetJointAngle();
        float kneeError = target(knee, pq.x) - knee->GetJointAngle();
        float ankleError = target(ankle, -pq.x) - ankle->GetJointAngle();
        // Speed is proportional to the angle error, and torque shrinks with |error|, so joints
        // yield near their target. The ankle speed is not scaled by controlRamp.
        hip->SetMotorSpeed(hipError * Assets::legSpeedFactor * controlRamp);
        knee->SetMotorSpeed(kneeError * Assets::legSpeedFactor * controlRamp);
        ankle->SetMotorSpeed(ankleError * Assets::legSpeedFactor);
        hip->SetMaxMotorTorque(std::fabs(hipError) * Assets::legTorque);
        knee->SetMaxMotorTorque(std::fabs(kneeError) * Assets::legTorque);
        ankle->SetMaxMotorTorque(std::fabs(ankleError) * Assets::legTorque);

        // Arm: the stick's direction is the arm's angle.
        float rx = rightStick.x, ry = rightStick.y;
        if (rightLen > _deadZone) {
            // poised is checked before it is cleared, so the right stick starts adding 0.01 per
            // step only once some earlier step has cleared it.
            if (controlRamp < 1.0f && !poised) controlRamp = std::min(1.0f, controlRamp + 0.01f);
            shoulder->EnableMotor(true);
            poised = false;
            float theta;
            // A small push just past the dead zone (up to 0.3) aims at a fixed ±0.15 rad rather
            // than the noisy stick angle.
            if (rightLen > 0.3f)
                theta = side == 0 ? std::atan2(ry, rx) : std::atan2(-ry, -rx);
            else
                theta = side == 0 ? 0.15f : -0.15f;
            // Both angles are wrapped to [0, 2π), and the difference is folded into (-π, π], so
            // the shoulder turns the short way round.
            float d = Wrap(Wrap(-arm[0]->GetAngle()) - Wrap(theta));
            if (d > kPi) d -= kTwoPi;
            // The 0.004 term opposes arm[0]'s spin and damps overshoot.
            float e = 0.06f * d + 0.004f * -arm[0]->GetAngularVelocity();
            float ramp = controlRamp;
            // Speed scales with ramp³ and torque with ramp²: at ramp 0.5 these are 0.125 and 0.25
            // of full.
            shoulder->SetMotorSpeed(Assets::armSpeedFactor * e * ramp * ramp * ramp);
            shoulder->SetMaxMotorTorque(Assets::armTorque * std::fabs(e) * ramp * ramp);
        } else {
            shoulder->SetMotorSpeed(0.0f);
            shoulder->SetMaxMotorTorque(0.0f);
        }
    }
    lastLeftX = lx;
    lastLeftY = ly;
}

void Player::_UpdateSticks() {
    // Without activation or a controller (controller < 0), both sticks read as zero.
    if (active && controller >= 0) {
        leftStick = Common::Input::LeftStick(controller);
        rightStick = Common::Input::RightStick(controller);
    } else {
        leftStick = rightStick = brisvel::Vector4();
    }
}

b2Vec2 Player::_Parametrize(float x, float y) {
    float theta = std::atan2(y, x);
    float r = std::min(StickLength(x, y), 1.0f);
    // The two sines are a quarter turn apart, so the vector's length equals r. Normalising then
    // makes any non-zero stick give length 1: (1, 0) gives about (-0.707, -0.707). A zero stick
    // gives (0, 0), which puts every leg joint at mid-range.
    b2Vec2 uv(r * std::sin(theta - 2.3561945f), r * std::sin(theta - 0.7853982f));
    float len = uv.Length();
    if (len > 1.1920929e-7f) uv *= 1.0f / len;
    return uv;
}

// Catmull-Rom evaluated at t = 0.5 between p1 and p2. Evenly spaced collinear points 0, 1, 2, 3
// give 1.5, the midpoint.
b2Vec2 Player::_PointOnCurve(b2Vec2 p0, b2Vec2 p1, b2Vec2 p2, b2Vec2 p3) {
    auto one = [](float a, float b, float c, float d) {
        return 0.5f * (2.0f * b + 0.5f * (c - a) + 0.25f * (2.0f * a - 5.0f * b + 4.0f * c - d) +
                       0.125f * (3.0f * b - a - 3.0f * c + d));
    };
    return b2Vec2(one(p0.x, p1.x, p2.x, p3.x), one(p0.y, p1.y, p2.y, p3.y));
}

void Player::BreakNeck(b2Vec2 point) {
    breakPoint = point;
    neckBreakPending = true;
}

void Player::_BreakNeck() {
    if (neck) {
        world->DestroyJoint(neck);
        neck = nullptr;
    }
    active = false;
    if (head && torso && head->GetType() == b2_dynamicBody) {
        head->SetAwake(true);
        // The impulse runs along the torso-to-head vector, throwing the head away from the body,
        // with a size equal to their distance in metres.
        head->ApplyLinearImpulse(head->GetPosition() - torso->GetPosition(), head->GetPosition(), true);
    }
    PlayDeathSound(0.8f);
    for (b2RevoluteJoint* j : armJoints) {
        if (!j) continue;
        j->EnableMotor(false);
        // With motors off and limits widened to ±0.2 rad, the dead arm flops more than the living
        // one.
        j->SetLimits(-0.2f, 0.2f);
    }
    targetColor = kTargetGrey;
    if (dust) {
        for (int i = 0; i < 32; ++i) {
            float r1 = float(brisvel::rand()) / 32767.0f;
            float r2 = float(brisvel::rand()) / 32767.0f;
            // Thirty-two particles start at the recorded break point, each with a velocity built
            // from two rand draws.
            dust->AddParticle(breakPoint, b2Vec2(-10.0f + 20.0f * r2, -15.0f + 30.0f * r1));
        }
    }
}

// Once the neck is destroyed, this returns 0.
float Player::GetNeckReactionForce() const { return neck ? neck->GetReactionForce(1.0f).Length() : 0.0f; }

void Player::Land() {
    // This counts overlapping floor contacts, so onFloor stays true while any remain: two Lands
    // then one LiftOff leaves 1.
    if (floorContacts <= 0) {
        floorContacts = 1;
        onFloor = true;
    } else {
        ++floorContacts;
    }
}

void Player::LiftOff() {
    --floorContacts;
    if (floorContacts <= 0) {
        // The count is clamped at zero, so an extra LiftOff cannot leave it negative.
        floorContacts = 0;
        onFloor = false;
    }
}

void Player::SetColor(brisvel::Color32 c) {
    // A player without a controller keeps its colour unchanged, not only its light.
    if (controller < 0) return;
    color = c;
    Common::Input::SetLightColor(controller, c);
}

void Player::PlayKickSound(float volume) {
    (brisvel::rand() % 2 == 0 ? kickA : kickB)->Play(volume, 0.0f, 1.0f);
    // Each sound adds to the rumble, capped at level 1, and extends its time: 0.15 s for a kick,
    // 0.3 s for strain and 0.6 s for death.
    rumbleLevel = std::min(rumbleLevel + 0.6f, 1.0f);
    rumbleTime += 0.15f;
}

void Player::PlayStrainSound(float volume) {
    strain->Play(volume, 0.0f, 1.0f);
    rumbleLevel = std::min(rumbleLevel + 0.2f, 1.0f);
    rumbleTime += 0.3f;
}

void Player::PlayDeathSound(float volume) {
    // deathSoundArmed is set at each spawn, so the death sound plays at most once per life.
    if (!deathSoundArmed) return;
    (brisvel::rand() % 2 == 0 ? deathA : deathB)->Play(volume, 0.0f, 1.0f);
    rumbleLevel = std::min(rumbleLevel + 0.4f, 1.0f);
    deathSoundArmed = false;
    rumbleTime += 0.6f;
}

void Player::RumbleBump(float level, float time) {
    rumbleLevel = std::min(rumbleLevel + level, 1.0f);
    rumbleTime += time;
}

void Player::_UpdateVibration(float low, float high) {
    // Players without a controller send no vibration.
    if (controller >= 0) Common::Input::UpdateVibration(controller, low, high);
}

}  // namespace SecretGame
