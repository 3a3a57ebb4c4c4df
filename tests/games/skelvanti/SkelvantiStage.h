// Staging a Skelvanti scene by hand: a player moved whole, pole and all, its
// pole turned about the player's hands, and the whole of it set moving.
#pragma once

#include <box2d/box2d.h>

#include <cmath>

#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/Pole.h"

namespace skelvantitest {

// Calls fn on the player's body, its pole's segments and its hammer.
template <typename Fn>
void ForEachRigBody(Skelvanti::Player* p, Fn fn) {
    if (p->Body()) fn(p->Body());
    if (Skelvanti::Pole* pole = p->GetPole()) {
        for (int i = 0; i < Skelvanti::Pole::kSegments; ++i) fn(pole->Segment(i));
        if (pole->Hammer()) fn(pole->Hammer());
    }
}

// Puts a player's body at (x, y) metres, its pole moved alike.
inline void MovePlayer(Skelvanti::Player* p, float x, float y) {
    const b2Vec2 d = b2Vec2(x, y) - p->Body()->GetPosition();
    ForEachRigBody(p, [&](b2Body* b) { b->SetTransform(b->GetPosition() + d, b->GetAngle()); });
}

// Turns a player's pole about its hands so that it points along `angle`
// (radians, y down) from the handle to the tip; the body stays upright.
inline void AimPole(Skelvanti::Player* p, float angle) {
    Skelvanti::Pole* pole = p->GetPole();
    if (!pole || !p->GripJoint(0)) return;
    const b2Vec2 hands = p->GripJoint(0)->GetAnchorA();
    const b2Vec2 along = pole->Segment(9)->GetPosition() - pole->Segment(0)->GetPosition();
    const b2Rot turn(angle - std::atan2(along.y, along.x));
    auto turned = [&](b2Body* b) {
        b->SetTransform(hands + b2Mul(turn, b->GetPosition() - hands), b->GetAngle() + turn.GetAngle());
    };
    for (int i = 0; i < Skelvanti::Pole::kSegments; ++i) turned(pole->Segment(i));
    if (pole->Hammer()) turned(pole->Hammer());
}

// Sets a player's body and pole moving at v, none of them turning.
inline void LaunchPlayer(Skelvanti::Player* p, b2Vec2 v) {
    ForEachRigBody(p, [&](b2Body* b) {
        b->SetLinearVelocity(v);
        b->SetAngularVelocity(0.0f);
        b->SetAwake(true);
    });
}

}  // namespace skelvantitest
