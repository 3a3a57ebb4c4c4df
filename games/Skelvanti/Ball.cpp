/*
 * Builds the match ball in Box2D, steps it and draws it. CreateBody makes three bodies: the
 * visible ball, a carrier joined to it by a zero-length distance joint, and a static anchor whose
 * prismatic joint keeps the carrier sliding horizontally at the spawn height. Each Update retunes
 * that joint from the ball's x and pushes the ball towards x = 0. Once Ghost has set the frozen
 * flag, Update turns the ball static. Draw reads the spin and appear clocks that Update advances.
 */
#include "games/Skelvanti/Ball.h"

#include <algorithm>
#include <cmath>

#include "SpriteSheet.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Render.h"

namespace Skelvanti {

// Every fixture AddFixture makes uses these three: ball, carrier and rail anchor alike.
const float Ball::_density = 4.2f;
const float Ball::_restitution = 0.9f;
const float Ball::_friction = 0.1f;

namespace {
const float kTwoPi = 6.2831855f;

// The category says what a fixture is and the mask what it may touch; Box2D lets two fixtures
// collide only when each mask holds the other's category.
b2Fixture* AddFixture(b2Body* body, const b2Shape& shape, uint16 category, uint16 mask) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = Ball::_friction;
    fd.restitution = Ball::_restitution;
    fd.density = Ball::_density;
    fd.filter.categoryBits = category;
    fd.filter.maskBits = mask;
    return body->CreateFixture(&fd);
}

// Truncates towards zero, then clamps to a colour byte: 127.9 gives 127, -76.5 gives 0.
int Channel(float v) { return std::max(0, std::min(255, int(v))); }
}  // namespace

Ball::Ball(float, float y, b2World* world_, SpriteSheet* ballSheet_, SpriteSheet* glowSheet_, float width_)
    : world(world_), spawnHeight(y), ballSheet(ballSheet_), glowSheet(glowSheet_), width(width_) {}

// Box2D destroys a body's joints along with it, so the spring and rail go with the carrier.
Ball::~Ball() {
    if (!world) return;
    if (ball) world->DestroyBody(ball);
    if (carrier) world->DestroyBody(carrier);
}

void Ball::CreateBody() {
    const b2Vec2 at(0.0f, spawnHeight / Assets::ratio);
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = at;
    bd.linearDamping = Assets::ballDamping;
    bd.userData.pointer = Assets::TagData(Assets::BODY_BALL);
    ball = world->CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = 24.0f / Assets::ratio;
    AddFixture(ball, circle, 0x0020, 0xFFFF);

    // bd is reused, so the carrier starts at the same point with the same tag, but with three
    // times the damping.
    bd.linearDamping = 3.0f * Assets::ballDamping;
    carrier = world->CreateBody(&bd);
    b2CircleShape small;
    small.m_radius = 10.0f / Assets::ratio;
    // An empty mask keeps the carrier out of all contacts.
    AddFixture(carrier, small, 0x0100, 0x0000);

    b2DistanceJointDef sd;
    sd.bodyA = carrier;
    sd.bodyB = ball;
    sd.localAnchorA.SetZero();
    sd.localAnchorB.SetZero();
    // All three lengths are 0, so the joint ties the two centres together.
    sd.length = 0.0f;
    sd.minLength = 0.0f;
    sd.maxLength = 0.0f;
    b2LinearStiffness(sd.stiffness, sd.damping, 2.0f, 0.2f, carrier, ball);
    sd.collideConnected = false;
    spring = static_cast<b2DistanceJoint*>(world->CreateJoint(&sd));

    b2BodyDef ad;
    ad.type = b2_staticBody;
    ad.allowSleep = false;
    // The prismatic joint below runs along x with no limit, so this far-left x only fixes the
    // line's origin, not a bound.
    ad.position.Set(-3000.0f / Assets::ratio, ball->GetPosition().y);
    ad.userData.pointer = Assets::TagData(Assets::BODY_ANCHOR);
    b2Body* anchor = world->CreateBody(&ad);
    b2PolygonShape box;
    box.SetAsBox(50.0f / Assets::ratio, 50.0f / Assets::ratio);
    AddFixture(anchor, box, 0x0100, 0x0000);

    b2PrismaticJointDef rail;
    rail.bodyA = anchor;
    rail.bodyB = carrier;
    rail.localAnchorA = anchor->GetLocalCenter();
    rail.localAnchorB = carrier->GetLocalCenter();
    rail.localAxisA.Set(1.0f, 0.0f);
    rail.referenceAngle = 0.0f;
    rail.enableLimit = false;
    rail.enableMotor = false;
    rail.collideConnected = true;
    world->CreateJoint(&rail);
}

float Ball::CentringForce(float x) const {
    // Dividing by the width in metres and cubing keeps the pull weak near the centre. At half the
    // width, r = 0.5 gives -35 × 0.125 = -4.375, opposite in sign to x.
    float r = x / (width / Assets::ratio);
    return -35.0f * r * r * r;
}

void Ball::Update(float dt) {
    // For the first second, spin and appear both equal the time since construction.
    spin += dt;
    while (spin >= kTwoPi) spin -= kTwoPi;
    if (appear < 1.0f) appear += dt;
    if (!ball) return;
    // Ghost only sets the flag; the body type changes here, on the next update.
    if (frozen) ball->SetType(b2_staticBody);
    float x = ball->GetPosition().x;
    if (spring) {
        float stiffness, damping;
        // Example: with width 1600 and x = 5 m, SpringFrequency gives 64 × 5 / 1600 + 2 = 2.2 Hz.
        b2LinearStiffness(stiffness, damping, SpringFrequency(x), 0.2f, carrier, ball);
        spring->SetStiffness(stiffness);
        spring->SetDamping(damping);
    }
    if (ball->GetType() == b2_dynamicBody) {
        ball->SetAwake(true);
        ball->ApplyForce(b2Vec2(CentringForce(x), 0.0f), ball->GetWorldCenter(), true);
    }
}

void Ball::Ghost() {
    frozen = true;
    b2Filter f;
    f.categoryBits = 0x0020;
    f.maskBits = 0x0000;
    f.groupIndex = 0;
    for (b2Body* b : {ball, carrier})
        if (b)
            for (b2Fixture* fx = b->GetFixtureList(); fx; fx = fx->GetNext()) fx->SetFilterData(f);
}

float Ball::PopIn(float spin) {
    // An elastic ease out from 0 to 1 whose swing is measured in the width's
    // own units: the quarter period (0.075 s) makes it start at exactly 0.
    if (spin <= 0.0f) return 0.0f;
    const float period = 0.3f;
    // Example: at spin 0.15 the exponent gives 2^-1.5 ≈ 0.354 and the sine reaches 1, so the
    // factor is about 1.354.
    return 1.0f + std::exp2(-10.0f * spin) * std::sin((spin - period / 4.0f) * kTwoPi / period);
}

brisvel::Color32 Ball::Tint(float spin, bool faint) {
    // At p = 1 all three channels are 127. At p = -1, green and blue clamp to 0 and red is 114.
    float p = std::sin(8.0f * spin);
    brisvel::u32 r = brisvel::u32(Channel(127.5f * (0.95f + 0.05f * p)));
    brisvel::u32 g = brisvel::u32(Channel(127.5f * (0.2f + 0.8f * p)));
    brisvel::u32 b = brisvel::u32(Channel(127.5f * (0.5f + 0.5f * p)));
    brisvel::u32 a = faint ? 63u : 255u;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void Ball::Draw(brisvel::Transform transform, bool faint) {
    if (!ball) return;
    brisvel::Color32 tint = Tint(spin, faint);
    b2Vec2 pos = ball->GetPosition();
    pos.y -= 5.0f / 64.0f;
    float scale = 1.0f;
    if (frozen) {
        scale = 0.5f;
        // A frozen ball draws at half width and is pushed 16/64 m further from x = 0; a ball
        // exactly at 0 stays put.
        if (pos.x > 0.0f) pos.x += 16.0f / 64.0f;
        else if (pos.x < 0.0f) pos.x -= 16.0f / 64.0f;
    }
    if (!faint && glowSheet)
        Render::DrawTransformedSprite(pos.x, pos.y, glowSheet->GetSpriteFrame("BallGlow"), transform,
                                      TextureDraw::kFlipNone, 0.0f, -1, -1, scale, 1.0f, 0xFFFFFFFFu);
    if (!ballSheet) return;
    const SpriteFrame* frame = ballSheet->GetSpriteFrame("Ball");
    if (frame && frame->record) {
        float w = float(frame->record->width) / 64.0f * scale;
        float h = float(frame->record->height) / 64.0f;
        if (appear < 1.0f) w *= PopIn(spin);
        // Recorded even when zero, so DrawnWidth reports an unseen ball as 0.
        drawnWidth = w;
        if (w > 0.0f)
            Render::DrawTransformedSprite(pos.x, pos.y, frame, transform, TextureDraw::kFlipNone, 0.0f, -1, -1,
                                          w * 64.0f / float(frame->record->width),
                                          h * 64.0f / float(frame->record->height), tint);
    }
    Render::DrawTransformedSprite(pos.x, pos.y, ballSheet->GetSpriteFrame("BallRig"), transform,
                                  TextureDraw::kFlipNone, 0.0f, -1, -1,
                                  Assets::christmas ? 0xFF40B420u : 0xFF808080u);
}

}  // namespace Skelvanti
